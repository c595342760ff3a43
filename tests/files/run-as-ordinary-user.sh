#!/usr/bin/env bash
# Runs the file tests as an ordinary user, where folder and file permissions
# really apply (root passes most of them by its override):
#   tests/files/run-as-ordinary-user.sh [BUILD_DIR]
# As root it runs them as "nobody" from a copy that user can read; as anyone
# else it runs them as they are.
set -euo pipefail
build=${1:-build}
tests=$build/tests/files/files_tests
if [ "$(id -u)" -ne 0 ]; then
  exec "$tests"
fi
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
cp "$tests" "$place/"
chmod 755 "$place" "$place/files_tests"
cd "$place"
TMPDIR=/tmp runuser -u nobody -- ./files_tests
