#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own with German
# regional settings (decimal comma): an older version (built here from the
# same script, with one file more) installed silently, then this version over
# it (the older file must be gone), the uninstaller in the apps list, the
# licence notices and the GMP/MPFR DLLs in the install folder, velkaro.exe's
# manifest and version resource read back from the installed file, the
# installed program started from its Start menu entry (its main window must
# appear; a calculation is typed in German numbers and the screen is kept as
# a screenshot if asked for), the test log opened from the Action menu with a
# setup, a propeller and a run typed in (its file must then hold the run, in
# the user's application data folder), a silent setup and a silent uninstall
# refused while it runs with nothing changed, a silent downgrade refused (and
# allowed with /ALLOWDOWNGRADE), silent uninstall, and nothing left behind
# (files, Start menu entry, registry key) but the user's own test log.
#   tests/windows/check-installer.sh <windows build folder> [screenshot.png [test-log.png]]
# Needs an X display for the program's window; without one it runs itself
# under xvfb-run. Wine is not Windows: README, Platforms.
set -euo pipefail

build=$(cd "${1:?usage: $0 <windows build folder> [screenshot.png [test-log.png]]}" && pwd)
screenshot=${2:-}
log_screenshot=${3:-}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
setup=$(ls "$build"/velkaro-*-setup.exe)
version=$(basename "$setup" -setup.exe)
version=${version#velkaro-}
# Debian's wine64 keeps wine64 and wineserver out of PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
[ -x "$wine" ] && [ -x "$wineserver" ] || { echo "check-installer: no wine64/wineserver" >&2; exit 1; }
winepath() { "$wine" winepath "$@"; }
wineserver() { "$wineserver" "$@"; }
# No .NET or web engine, and no Linux menu entries for the Start menu
# (Wine's winemenubuilder would write them into the home folder).
export WINEPREFIX=$build/wine-install WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8

fail() { echo "check-installer: FAILED: $*" >&2; exit 1; }
step() { echo "check-installer: $*"; }
# Waits up to $2 seconds for a visible window titled $1 (a pattern) to
# appear, or with `gone`, to disappear.
await_window() {
  local pattern=$1 seconds=$2 want=${3:-shown}
  for _ in $(seq 1 $((seconds * 4))); do
    if xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; then
      [ "$want" = shown ] && return 0
    else
      [ "$want" = gone ] && return 0
    fi
    sleep 0.25
  done
  return 1
}
# Types the first text into the focused field, and each further one into the
# next field along the Tab order.
type_fields() {
  xdotool type --delay 50 "$1"
  shift
  for text in "$@"; do
    xdotool key Tab
    xdotool type --delay 50 "$text"
  done
}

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

# An older version of this installer with one file more: built from the
# same script and the same staged program.
old=$build/check-installer-old
rm -rf "$old"
mkdir -p "$old"
cp -a "$build/velkaro" "$old/stage"
echo "a file only the older version has" >"$old/stage/older-only.txt"
cmake -DSTAGE="$old/stage" -DOUTPUT="$old/files.nsh" -P "$here/packaging/windows/list-files.cmake"
old_setup=$old/velkaro-1.0-setup.exe
makensis -V1 -NOCD -DVERSION=1.0 -DVERSION_QUAD=1.0.0.0 -DFILES="$old/files.nsh" -DSETUP="$old_setup" \
  "$build/velkaro.nsi" >/dev/null

registry_value() {
  "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { print $3 }'
}
# Runs a program under Wine and prints its exit code (Wine passes it on).
exit_code() {
  local code=0
  "$wine" "$@" || code=$?
  echo "$code"
}
# What the install folder and the apps list entry hold: a refused run must
# leave both as they were.
snapshot() {
  (cd "$install_dir" && find . -type f -printf '%p %s %T@\n' | sort)
  "$wine" reg query "$key" 2>/dev/null | tr -d '\r'
}

# Debian's Wine starts a prefix as Windows 7, which Qt 6 does not run on.
step "silent setup on Windows 7: refused, nothing installed"
code=$(exit_code "$setup" /S)
[ "$code" = 5 ] || fail "the silent setup returned $code on Windows 7 (5 expected)"
[ ! -e "$install_dir" ] || fail "the refused setup created $install_dir_win"
"$wine" winecfg -v win10
wineserver -w

step "silent install of the older version 1.0 (with older-only.txt)"
"$wine" "$old_setup" /S
wineserver -w
[ -f "$install_dir/older-only.txt" ] || fail "the older version did not install older-only.txt"
[ "$(registry_value DisplayVersion)" = 1.0 ] || fail "the apps list does not say 1.0"

step "silent install of $(basename "$setup") over it"
"$wine" "$setup" /S
wineserver -w
[ -f "$install_dir/velkaro.exe" ] || fail "no $install_dir_win\\velkaro.exe"
[ ! -e "$install_dir/older-only.txt" ] || fail "the upgrade left the older version's older-only.txt behind"
[ "$(registry_value DisplayVersion)" = "$version" ] || fail "the apps list does not say $version"
for file in velkaro-log.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll libgmp-10.dll libmpfr-6.dll \
  licenses/NOTICE.txt licenses/LGPL-3.txt licenses/GPL-3.txt licenses/Qt-third-party.txt \
  licenses/libjpeg-turbo.txt licenses/expat.txt licenses/GCC-runtime.txt licenses/mingw-w64-runtime.txt; do
  [ -f "$install_dir/$file" ] || fail "no $file in the install folder"
done
# The command-line tool runs from the install folder with what is there.
log_help=$("$wine" "$install_dir/velkaro-log.exe" --help 2>/dev/null | tr -d '\r') ||
  fail "velkaro-log.exe --help did not end with 0"
grep -q "^Usage: velkaro-log" <<<"$log_help" || fail "velkaro-log.exe --help printed no usage: $log_help"
grep -q "Qt 6.4.2" "$install_dir/licenses/NOTICE.txt" || fail "NOTICE.txt does not name Qt 6.4.2"
grep -q "expat 2.5.0" "$install_dir/licenses/NOTICE.txt" || fail "NOTICE.txt does not name expat 2.5.0"
grep -q "velkaro-$version-windows-sources.tar.xz" "$install_dir/licenses/NOTICE.txt" ||
  fail "NOTICE.txt does not name the source bundle"
# The compiler runtime's source packages, by the version of a binary
# package of each (the notice's lines are wrapped: compared as one line).
notice=$(tr -d '\r' <"$install_dir/licenses/NOTICE.txt" | tr '\n' ' ' | tr -s ' ')
for pair in gcc-mingw-w64:gcc-mingw-w64-base mingw-w64:mingw-w64-common; do
  debian_version=$(dpkg-query -W -f='${Version}' "${pair#*:}")
  grep -qF "${pair%%:*} $debian_version" <<<"$notice" ||
    fail "NOTICE.txt does not name the compiler runtime's source ${pair%%:*} $debian_version"
done
grep -q "based in part on the work of the Independent JPEG Group" "$install_dir/licenses/libjpeg-turbo.txt" ||
  fail "libjpeg-turbo.txt lacks the IJG's statement"
[ -f "$start_menu" ] || fail "no Start menu entry $start_menu_win"
registry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r')
echo "$registry" | sed 's/^/    /'
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString EstimatedSize; do
  echo "$registry" | grep -q "^ *$value " || fail "the apps list entry has no $value"
done

step "velkaro.exe's manifest and version resource, read back from the installed file"
resources=$(x86_64-w64-mingw32-windres -i "$install_dir/velkaro.exe" -O rc 2>/dev/null)
for text in 'level=""asInvoker""' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>PerMonitorV2<' \
  '<longPathAware' '>true</longPathAware>' 'name=""Microsoft.Windows.Common-Controls""' 'version=""6.0.0.0""'; do
  grep -qF -- "$text" <<<"$resources" || fail "the manifest lacks $text"
done
# windres writes the figures as "1, 2, 0, 0".
quad=$(IFS=.; set -- $version 0 0 0; echo "$1, $2, $3, $4")
for text in "FILEVERSION $quad" "PRODUCTVERSION $quad" 'BLOCK "040904b0"' "VALUE \"FileVersion\", \"$version\"" \
  "VALUE \"ProductVersion\", \"$version\"" 'VALUE "LegalCopyright", "Copyright (C) 2006-2026 T. Berger"' \
  'VALUE "Translation", 0x409, 1200'; do
  grep -qiF -- "$text" <<<"$resources" || fail "the version resource lacks $text"
done
# VS_FF_PRERELEASE is 0x2 (windres leaves FILEFLAGS out when it is 0).
flags=$(sed -n 's/^ *FILEFLAGS \(0x[0-9a-fA-F]*\).*/\1/p' <<<"$resources")
if (( ${flags:-0} & 2 )); then
  fail "the version resource carries the pre-release flag ($flags)"
fi
grep -E 'FILEVERSION|PRODUCTVERSION|FILEFLAGS |VALUE' <<<"$resources" | sed 's/^/    /'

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

# The test log, driven by keys as a user would: its file is made in the
# user's application data folder the first time the window opens. The
# numbers are German; 5500 RPM at 84 and 85,44 km/h with 21 in pitch and a
# gear ratio of 1,87 is a two-way speed of 84,72 km/h at 10 % slip.
appdata=$(winepath -u "$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
log_file=$appdata/Velkaro/velkaro/test-log.velkarolog
[ ! -e "$log_file" ] || fail "a test log is there before the window first opened: $log_file"
step "the test log from Action > Test log: a setup, a propeller and a run typed in"
xdotool key alt+a
sleep 0.5
xdotool key t
await_window '^Test log - Velkaro' 30 || fail "the test log window did not appear within 30 s"
sleep 1
# Add setup…: name, engine, gear ratio, WOT from, WOT to; Save.
xdotool key alt+a
await_window '^Add setup$' 10 || fail "Add setup… did not open its form"
type_fields Testboot Testmotor 1,87 5000 5800
xdotool key alt+s
await_window '^Add setup$' 10 gone || fail "the setup form did not close on Save"
# Each page has its access key: Propellers (Alt+P), then Add propeller
# (Alt+R) on it.
xdotool key alt+p
sleep 0.5
xdotool key alt+r
await_window '^Add propeller$' 10 || fail "Add propeller… did not open its form"
type_fields P21 Testwerft Vier 14 21 3
xdotool key alt+s
await_window '^Add propeller$' 10 gone || fail "the propeller form did not close on Save"
xdotool key alt+n
sleep 0.5
# Add run…: the date, the setup and the propeller are filled in already.
xdotool key alt+r
await_window '^Add run$' 10 || fail "Add run… did not open its form"
xdotool key Tab Tab Tab
type_fields 5500 84 85,44
xdotool key alt+s
await_window '^Add run$' 10 gone || fail "the run form did not close on Save"
sleep 1
if [ -n "$log_screenshot" ]; then
  import -window root "$log_screenshot"
  step "screenshot: $log_screenshot"
fi
xdotool key alt+l
await_window '^Test log - Velkaro' 10 gone || fail "the test log window did not close"
step "silent setup and silent uninstall while the program runs: refused, nothing changed"
before=$(snapshot)
code=$(exit_code "$setup" /S)
[ "$code" = 3 ] || fail "the silent setup returned $code while the program ran (3 expected)"
# In place (_?=): the uninstaller's own exit code, not its copy's.
# Through a batch file: Wine would quote the _?= argument, which must not be.
printf '@"%s\\uninstall.exe" /S _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$install_dir_win" "$install_dir_win" \
  >"$WINEPREFIX/drive_c/uninstall-in-place.bat"
code=$(exit_code cmd /c 'C:\uninstall-in-place.bat')
rm -f "$WINEPREFIX/drive_c/uninstall-in-place.bat"
[ "$code" = 3 ] || fail "the silent uninstall returned $code while the program ran (3 expected)"
[ "$(snapshot)" = "$before" ] || fail "a refused run changed the install: $(diff <(echo "$before") <(snapshot) | head)"
[ -f "$start_menu" ] || fail "a refused run removed the Start menu entry"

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

# Closed, the program has written back everything from its write-ahead log.
step "the test log holds the run typed in: $log_file"
[ -f "$log_file" ] || fail "no test log in the user's application data folder ($log_file)"
[ ! -e "$log_file-wal" ] || fail "the closed program left its write-ahead log $log_file-wal"
runs=$(sqlite3 -readonly "$log_file" "SELECT s.name || '|' || p.label || '|' || printf('%.0f|%.2f|%.2f',
  r.engine_rpm, r.two_way_speed, r.slip_percent) FROM run r JOIN setup s ON s.id = r.setup_id
  JOIN propeller p ON p.id = r.propeller_id") || fail "sqlite3 cannot read $log_file"
[ "$runs" = "Testboot|P21|5500|84.72|10.00" ] || fail "the test log holds '$runs', not the run typed in"
step "    run: $runs"

step "silent downgrade to 1.0: refused without /ALLOWDOWNGRADE, nothing changed"
before=$(snapshot)
code=$(exit_code "$old_setup" /S)
[ "$code" = 4 ] || fail "the silent downgrade returned $code (4 expected)"
[ "$(snapshot)" = "$before" ] || fail "a refused downgrade changed the install"
step "silent downgrade with /ALLOWDOWNGRADE, then this version again"
"$wine" "$old_setup" /S /ALLOWDOWNGRADE
wineserver -w
[ "$(registry_value DisplayVersion)" = 1.0 ] || fail "/ALLOWDOWNGRADE did not install 1.0"
"$wine" "$setup" /S
wineserver -w
[ "$(registry_value DisplayVersion)" = "$version" ] || fail "the upgrade after the downgrade did not install $version"
[ ! -e "$install_dir/older-only.txt" ] || fail "the second upgrade left older-only.txt behind"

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
# The user's test log is the user's data: the uninstaller keeps it, as it
# keeps saved .pmd files.
[ -f "$log_file" ] || fail "the uninstaller removed the user's test log"
rm -rf "$appdata/Velkaro"
leftovers=$(find "$WINEPREFIX/drive_c" -iname '*velkaro*' 2>/dev/null | head -n5)
[ -z "$leftovers" ] || fail "left behind: $leftovers"
if grep -qil velkaro "$WINEPREFIX"/*.reg; then
  fail "the registry still names Velkaro: $(grep -i -B2 velkaro "$WINEPREFIX"/*.reg | head -n 12)"
fi
rm -rf "$old"
step "passed: upgraded, refused while running and to downgrade, started, its test log used, uninstalled without a trace but that log"
