#!/usr/bin/env bash
# Unpacks the .deb that `make package` built into a scratch root, checks what
# it installs and what it depends on, runs Debian's checks on it (lintian,
# desktop-file-validate, appstreamcli) and starts the packaged program on a
# private X server; any error fails it.
#   tests/package/check-package.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
deb=$(ls "$build"/velkaro_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

echo "checking $deb"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libjpeg62-turbo libexpat1 libsqlite3-0 fonts-liberation2 qt6-qpa-plugins; do
  grep -q "$needed" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Version)" = "1.2" ] || { echo "wrong version"; exit 1; }

dpkg -x "$deb" "$root"
for file in usr/bin/velkaro usr/bin/velkaro-log \
            usr/share/applications/example.velkaro.Velkaro.desktop \
            usr/share/metainfo/example.velkaro.Velkaro.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/velkaro.png \
            usr/share/icons/hicolor/256x256/apps/velkaro.png; do
  [ -f "$root/$file" ] || { echo "missing $file"; exit 1; }
done
for file in usr/share/doc/velkaro/copyright usr/share/doc/velkaro/changelog.gz usr/share/man/man1/velkaro.1.gz \
            usr/share/man/man1/velkaro-log.1.gz; do
  [ -f "$root/$file" ] || { echo "missing $file"; exit 1; }
done

# Debian's checks: no lintian error or warning; the desktop entry and the
# AppStream metadata valid.
lintian --fail-on error,warning "$deb"
desktop-file-validate "$root/usr/share/applications/example.velkaro.Velkaro.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.velkaro.Velkaro.metainfo.xml"
file "$root/usr/bin/velkaro" | grep -q "stripped" && ! file "$root/usr/bin/velkaro" | grep -q "not stripped" ||
  { echo "the packaged program is not stripped"; exit 1; }

# The start-up benchmark's probe, which ends the program after its first
# frame, is built into the benchmark's own executable only.
! strings "$root/usr/bin/velkaro" | grep -q -e VELKARO_QUIT_AFTER_FIRST_PAINT -e "first paint" ||
  { echo "the packaged program has the start-up probe"; exit 1; }

# The packaged binary starts and shows its window on a private X server,
# and is still running then; it has no switch that ends it by itself.
display=:${PACKAGE_CHECK_DISPLAY:-89}
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$root"' EXIT
for _ in $(seq 200); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display XDG_RUNTIME_DIR=$root HOME=$root "$root/usr/bin/velkaro" &
app=$!
DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --pid "$app" >/dev/null ||
  { echo "the packaged program did not show its window"; kill "$app" 2>/dev/null || true; exit 1; }
kill -0 "$app" 2>/dev/null || { echo "the packaged program ended by itself"; exit 1; }
kill "$app"
wait "$app" 2>/dev/null || true
# The packaged command-line tool runs and says which version it is.
[ "$("$root/usr/bin/velkaro-log" --version)" = "velkaro-log 1.2" ] ||
  { echo "the packaged velkaro-log does not run"; exit 1; }
echo "package check passed"
