#!/usr/bin/env bash
# Unpacks the .deb that `make package` built into a scratch root, checks what
# it installs and what it depends on, runs Debian's checks on it (lintian,
# desktop-file-validate, appstreamcli) and starts the packaged program
# offscreen; any error fails it.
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

# The packaged binary starts, paints its window and quits by itself.
painted=$(XDG_RUNTIME_DIR=$root QT_QPA_PLATFORM=offscreen VELKARO_QUIT_AFTER_FIRST_PAINT=1 timeout 30 "$root/usr/bin/velkaro")
[ "$painted" = "first paint" ] || { echo "the packaged program did not paint its window"; exit 1; }
# The packaged command-line tool runs and says which version it is.
[ "$("$root/usr/bin/velkaro-log" --version)" = "velkaro-log 1.2" ] ||
  { echo "the packaged velkaro-log does not run"; exit 1; }
echo "package check passed"
