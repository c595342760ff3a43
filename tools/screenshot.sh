#!/usr/bin/env bash
# Starts the program on a private X server and saves what the screen shows:
#   tools/screenshot.sh OUTPUT.png [xdotool commands to run first...]
# e.g. tools/screenshot.sh about.png "key alt+m" "key a"
# VELKARO_SCREEN sets the screen size (2560x2048 for QT_SCALE_FACTOR=2);
# VELKARO_WINDOW, a title (or part of one), photographs that window alone.
# Needs xvfb, imagemagick and xdotool.
set -euo pipefail
out=$1; shift
binary=${VELKARO_BINARY:-"$(dirname "$0")/../build/app/velkaro"}
display=:${VELKARO_DISPLAY:-97}
Xvfb "$display" -screen 0 "${VELKARO_SCREEN:-1280x1024}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display "$binary" &
app=$!
DISPLAY=$display xdotool search --sync --onlyvisible --pid "$app" >/dev/null
sleep 1
for keys in "$@"; do
  DISPLAY=$display xdotool $keys
  sleep ${VELKARO_STEP_WAIT:-0.7}
done
# xwd misses the contents of some windows on Xvfb; import reads them all.
window=root
if [ -n "${VELKARO_WINDOW:-}" ]; then
  window=$(DISPLAY=$display xdotool search --onlyvisible --name "$VELKARO_WINDOW" | head -n 1)
  [ -n "$window" ] || { echo "no window \"$VELKARO_WINDOW\" on the screen" >&2; exit 1; }
fi
DISPLAY=$display import -window "$window" "$out"
