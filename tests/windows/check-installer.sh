#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own with German
# regional settings (decimal comma): silent install (/S), the uninstaller in
# the apps list, the installed program started from its Start menu entry
# (its main window must appear; a calculation is typed in German numbers and
# the screen is kept as a screenshot if asked for), silent uninstall, and nothing left behind
# (files, Start menu entry, registry key).
#   tests/windows/check-installer.sh <windows build folder> [screenshot.png]
# Needs an X display for the program's window; without one it runs itself
# under xvfb-run. Wine is not Windows: README, Platforms.
set -euo pipefail

build=$(cd "${1:?usage: $0 <windows build folder> [screenshot.png]}" && pwd)
screenshot=${2:-}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

setup=$(ls "$build"/velkaro-*-setup.exe)
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine64
# No .NET or web engine, and no Linux menu entries for the Start menu
# (Wine's winemenubuilder would write them into the home folder).
export WINEPREFIX=$build/wine-install WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8

fail() { echo "check-installer: FAILED: $*" >&2; exit 1; }
step() { echo "check-installer: $*"; }

wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
step "new Wine prefix $WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1
wineserver -w
# German regional settings: Wine takes the user's locale from LC_ALL; the
# registry says the same, as Windows' regional settings would.
intl='HKCU\Control Panel\International'
for value in "LocaleName de-DE" "Locale 00000407" "sDecimal ," "sThousand ." "sList ;"; do
  "$wine" reg add "$intl" /v "${value%% *}" /t REG_SZ /d "${value#* }" /f >/dev/null
done

program_files=$("$wine" cmd /c echo %ProgramW6432% 2>/dev/null | tr -d '\r')
install_dir_win="$program_files\\Velkaro"
install_dir=$(winepath -u "$install_dir_win" 2>/dev/null)
start_menu_win='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Velkaro.lnk'
start_menu=$(winepath -u "$start_menu_win" 2>/dev/null)
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkaro'

step "silent install of $(basename "$setup")"
"$wine" "$setup" /S
wineserver -w
[ -f "$install_dir/velkaro.exe" ] || fail "no $install_dir_win\\velkaro.exe"
[ -f "$install_dir/platforms/qwindows.dll" ] || fail "no platforms\\qwindows.dll"
[ -f "$install_dir/styles/qwindowsvistastyle.dll" ] || fail "no styles\\qwindowsvistastyle.dll"
[ -f "$start_menu" ] || fail "no Start menu entry $start_menu_win"
registry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r')
echo "$registry" | sed 's/^/    /'
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString EstimatedSize; do
  echo "$registry" | grep -q "^ *$value " || fail "the apps list entry has no $value"
done

step "starting the installed program from $start_menu_win"
"$wine" start "$start_menu_win" &
window=
for _ in $(seq 1 60); do
  window=$(xdotool search --onlyvisible --name '^VELKARO V' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 1
done
[ -n "$window" ] || fail "the main window did not appear within 60 s"
sleep 3
step "main window: $(xdotool getwindowname "$window"), $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"
# A calculation with German numbers, typed as a user would: the fields in
# their focus order (RPM, slip, gear ratio, pitch), then Action > Calculate
# new. Expected on screen: 84,72 / 52,65 / 45,75.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool type --delay 50 5500
for text in 10 1,87 21; do
  xdotool key Tab
  xdotool type --delay 50 "$text"
done
xdotool key alt+a
sleep 0.5
xdotool key c
sleep 2
if [ -n "$screenshot" ]; then
  import -window root "$screenshot"
  step "screenshot: $screenshot"
fi
# As closing it from its menu would: WM_CLOSE, not a kill.
"$wine" taskkill /IM velkaro.exe >/dev/null 2>&1 || true
for _ in $(seq 1 20); do
  xdotool search --onlyvisible --name '^VELKARO V' >/dev/null 2>&1 || break
  sleep 0.5
done
if xdotool search --onlyvisible --name '^VELKARO V' >/dev/null 2>&1; then
  "$wine" taskkill /F /IM velkaro.exe >/dev/null 2>&1 || true
  fail "the main window did not close on WM_CLOSE"
fi

step "silent uninstall"
# The uninstaller starts a copy of itself and returns: wait for Wine's server.
"$wine" "$install_dir_win\\uninstall.exe" /S
wineserver -w
[ ! -e "$install_dir" ] || fail "left behind: $(find "$install_dir" | head)"
[ ! -e "$start_menu" ] || fail "the Start menu entry is left behind"
if "$wine" reg query "$key" >/dev/null 2>&1; then
  fail "the apps list entry is left behind"
fi
# Nor anything the program or the installer wrote elsewhere (the registry
# files are written when Wine's server ends).
wineserver -k 2>/dev/null || true
wineserver -w
leftovers=$(find "$WINEPREFIX/drive_c" -iname '*velkaro*' 2>/dev/null | head -n5)
[ -z "$leftovers" ] || fail "left behind: $leftovers"
if grep -qil velkaro "$WINEPREFIX"/*.reg; then
  fail "the registry still names Velkaro: $(grep -i -B2 velkaro "$WINEPREFIX"/*.reg | head -n 12)"
fi
step "passed: installed, started, uninstalled without a trace"
