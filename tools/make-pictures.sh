#!/usr/bin/env bash
# Draws the program's pictures and icon with ImageMagick. The results are
# committed under data/; run this again only to change them:
#   tools/make-pictures.sh [output-folder]
# Same ImageMagick version, same bytes: metadata is stripped.
set -euo pipefail
out=${1:-"$(dirname "$0")/../data"}
mkdir -p "$out/pictures" "$out/icons"
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
jpeg=(-strip -sampling-factor 4:2:0 -quality 90)

# Banner, 650 x 392: a sport boat with an outboard at speed. The window shows
# only the middle 185 rows, so everything that matters sits in rows 110..285.
convert -size 650x392 gradient:'#3b7fd0'-'#bfe3ff' \
  \( -size 650x200 gradient:'#0d4f8b'-'#06223f' \) -geometry +0+192 -composite \
  -fill '#e8f4ff' -stroke none \
  -draw "polygon 40,250 140,236 300,226 560,236 640,252 640,270 40,270" \
  -fill '#ffffff' -draw "ellipse 120,258 90,14 0,360" -draw "ellipse 60,262 60,10 0,360" \
  -fill '#f4f4f4' -stroke '#1a1a1a' -strokewidth 2 \
  -draw "polygon 190,232 470,196 540,206 560,222 540,240 230,244" \
  -fill '#c01818' -stroke none -draw "polygon 236,234 540,222 548,230 240,240" \
  -fill '#1c2c44' -draw "polygon 380,202 430,180 470,182 470,198" \
  -fill '#2a2a2a' -draw "polygon 162,170 206,170 210,214 200,252 186,252 176,214 158,206" \
  -fill '#d0d0d0' -draw "rectangle 166,178 202,186" \
  -fill '#ffffff' -draw "ellipse 186,262 30,10 0,360" \
  -fill '#ffd000' -font "$font" -pointsize 30 -stroke '#203040' -strokewidth 1 \
  -annotate +300+150 'VELKARO' \
  "${jpeg[@]}" "$out/pictures/banner.jpg"

# A propeller seen from the side, 250 x 350, with the rake and the vent hole
# marked in red and captioned in German. The window cuts 14 rows off the top
# and 15 off the bottom, so the captions keep clear of them; the rake caption
# ends left of the upright arrow and above the hub, so nothing drawn covers it.
convert -size 250x350 xc:'#e9e6df' \
  -fill '#8a8f96' -stroke '#3d4147' -strokewidth 2 \
  -draw "rectangle 105,40 145,320" \
  -draw "polygon 145,70 222,40 236,120 150,170" \
  -draw "polygon 105,190 30,150 16,240 102,280" \
  -draw "polygon 145,200 200,230 190,300 148,290" \
  -fill '#2f3338' -draw "circle 125,250 125,258" \
  -stroke '#d01010' -strokewidth 4 -fill none \
  -draw "line 236,120 236,30" -draw "line 150,170 236,40" \
  -fill '#d01010' -draw "polygon 231,42 241,42 236,28" \
  -draw "line 60,312 118,258" -draw "polygon 112,256 122,264 124,250" \
  -stroke none -fill '#d01010' -font "$font" -pointsize 16 \
  -annotate +104+32 'Rake (Neigung)' \
  -annotate +8+328 'Ventilationsloch' \
  "${jpeg[@]}" "$out/pictures/propeller_rake.jpg"

# Close-ups of a cupped trailing edge with yellow arrows and the word CUP;
# each arrow starts above its caption, clear of the letters. Arguments: size, blade outline, lip curve, arrow line, arrow head, text
# position, text size, output name.
cup() {
  local size=$1 blade=$2 lip=$3 arrow=$4 head=$5 at=$6 points=$7 name=$8
  convert -size "$size" gradient:'#545a60'-'#1d2024' \
    -fill '#b9bec4' -stroke '#8a9096' -strokewidth 2 -draw "path '$blade'" \
    -fill none -stroke '#f2f5f7' -strokewidth 6 -draw "path '$lip'" \
    -stroke '#ffd200' -strokewidth 7 -draw "line $arrow" \
    -fill '#ffd200' -stroke none -draw "polygon $head" \
    -font "$font" -pointsize "$points" -annotate "$at" 'CUP' \
    "${jpeg[@]}" "$out/pictures/$name"
}
cup 450x450 "M 0,60 C 200,40 380,140 430,330 L 430,450 L 0,450 Z" "M 330,170 C 380,230 420,280 430,330" \
  "130,362 300,230" "285,220 312,250 318,214" "+60+430" 72 cup_closeup.jpg
cup 500x315 "M 0,40 C 220,20 420,90 490,230 L 490,315 L 0,315 Z" "M 380,110 C 430,150 470,190 490,230" \
  "112,246 330,165" "315,152 338,182 352,150" "+40+300" 60 cup_edge.jpg

# Program icon: a three-blade propeller on a sea-blue disc.
icon() {
  convert -size 256x256 xc:none -fill '#0d4f8b' -draw "circle 128,128 128,4" \
    -fill '#ffd000' -stroke '#203040' -strokewidth 4 \
    -draw "ellipse 128,70 30,58 0,360" \
    -draw "rotate 120 ellipse 0,0 0,0 0,0" \
    -draw "translate 128,128 rotate 120 ellipse 0,-58 30,58 0,360" \
    -draw "translate 128,128 rotate 240 ellipse 0,-58 30,58 0,360" \
    -fill '#c8ccd0' -draw "circle 128,128 128,104" \
    -strip -depth 8 -resize "$1x$1" "$out/icons/velkaro-$1.png"
}
for size in 16 32 48 64 128 256; do icon "$size"; done
# The window icon the program carries; the installed icons cover the other sizes.
cp "$out/icons/velkaro-64.png" "$out/icons/velkaro.png"
# The Windows build's executable icon.
convert "$out/icons/velkaro-16.png" "$out/icons/velkaro-32.png" "$out/icons/velkaro-48.png" \
  "$out/icons/velkaro-256.png" "$out/icons/velkaro.ico"
