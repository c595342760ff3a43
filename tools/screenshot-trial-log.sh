#!/usr/bin/env bash
# docs/test-log.png: the real program's test log on its Chart page, with a
# small sample log (3 propellers x 4 two-way runs, made by
# tests/ui/trial_log_demo in a data folder of its own), photographed under
# Xvfb by tools/screenshot.sh:
#   tools/screenshot-trial-log.sh [OUTPUT.png]
# Opens the log from the Action menu (Alt+A, T) and turns to the Chart page
# by its access key (Alt+H).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../docs/test-log.png"}
build=${VELKARO_BUILD:-"$here/../build"}
cmake --build "$build" --target velkaro trial_log_demo >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME=$data
QT_QPA_PLATFORM=offscreen "$build/tests/ui/trial_log_demo" log
VELKARO_BINARY="$build/app/velkaro" VELKARO_WINDOW="Test log" \
  "$here/screenshot.sh" "$out" "key alt+a" "key t" "key alt+h"
