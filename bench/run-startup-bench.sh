#!/usr/bin/env bash
# Start-up cost of Velkaro against the bare Qt window, measured in one run on
# a private X server: wall time from exec to the first mapped window and peak
# resident memory, interleaved A B A B after a warm-up; then instructions to
# the first shown window under callgrind, which does not depend on load.
#   bench/run-startup-bench.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
build=${1:-build}
pairs=${2:-15}
velkaro=$build/app/velkaro
bare=$build/bench/bare_qt_window
probe=$build/bench/startup_probe

display=:${BENCH_DISPLAY:-87}
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

results=$(mktemp)
for _ in 1 2; do "$probe" "$bare" >/dev/null; "$probe" "$velkaro" >/dev/null; done
for _ in $(seq "$pairs"); do
  echo "bare $("$probe" "$bare")" >>"$results"
  echo "velkaro $("$probe" "$velkaro")" >>"$results"
done

instructions() {
  local out
  out=$(mktemp)
  VELKARO_QUIT_AFTER_SHOW=1 valgrind --tool=callgrind --callgrind-out-file="$out" "$1" >/dev/null 2>&1
  awk '/^summary:|^totals:/ {print $2; exit}' "$out"
  rm -f "$out"
}
bare_ir=$(instructions "$bare")
velkaro_ir=$(instructions "$velkaro")

python3 - "$results" "$bare_ir" "$velkaro_ir" "$pairs" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def column(name, index):
    return [float(r[index]) for r in rows if r[0] == name]
def line(label, values, unit):
    return f"  {label:8} median {statistics.median(values):9.1f} {unit}  min {min(values):9.1f}  max {max(values):9.1f}"
print(f"Start-up, {sys.argv[4]} interleaved pairs after a warm-up:")
print("wall time from exec to first mapped window")
for name in ("bare", "velkaro"):
    print(line(name, column(name, 1), "ms"))
print("peak resident memory")
for name in ("bare", "velkaro"):
    print(line(name, column(name, 2), "kB"))
bare_ir, velkaro_ir = int(sys.argv[2]), int(sys.argv[3])
print("instructions to the first shown window (callgrind)")
print(f"  bare     {bare_ir:,}")
print(f"  velkaro  {velkaro_ir:,}")
wall = statistics.median(column("velkaro", 1)) / statistics.median(column("bare", 1))
memory = statistics.median(column("velkaro", 2)) / statistics.median(column("bare", 2))
print(f"ratios Velkaro / bare Qt: wall time {wall:.3f}, peak memory {memory:.3f}, instructions {velkaro_ir / bare_ir:.3f}")
PY
rm -f "$results"
