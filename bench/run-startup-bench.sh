#!/usr/bin/env bash
# Start-up cost of Velkaro against the bare Qt window, both measured to the
# end of their first painted frame by the same hook (bench/first_paint_probe.h:
# Velkaro in the benchmark's own build, velkaro_first_paint),
# on a private X server (-noreset: a server that resets after each client
# refuses the next one for a moment):
#   - wall time from exec to the first mapped window and to the first frame,
#     and peak resident memory: interleaved pairs A B A B after a warm-up,
#     medians;
#   - instructions to the first frame under callgrind, which do not depend on
#     the machine's load.
# Every figure is also given as Velkaro / bare from the same run.
#   bench/run-startup-bench.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
build=${1:-build}
pairs=${2:-15}
velkaro=$build/bench/velkaro_first_paint
bare=$build/bench/bare_qt_window
probe=$build/bench/startup_probe

display=:${BENCH_DISPLAY:-87}
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $display" >&2; exit 1; }
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

results=$(mktemp)
for _ in 1 2; do "$probe" "$bare" >/dev/null; "$probe" "$velkaro" >/dev/null; done
for _ in $(seq "$pairs"); do
  echo "bare $("$probe" "$bare")" >>"$results"
  echo "velkaro $("$probe" "$velkaro")" >>"$results"
done

# A count that did not end at a painted frame is no count: the program says
# "first paint" only after one.
instructions() {
  local out said
  out=$(mktemp)
  said=$(valgrind --tool=callgrind --callgrind-out-file="$out" "$1" 2>/dev/null)
  [[ $said == "first paint" ]] || { echo "$1 ended without painting its first frame" >&2; exit 1; }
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
def median(name, index):
    return statistics.median(column(name, index))
print(f"Start-up to the first painted frame, {sys.argv[4]} interleaved pairs after a warm-up (medians):")
print(f"  {'':28} {'bare Qt':>12} {'Velkaro':>12} {'ratio':>7}")
for label, index, unit in (("wall time to the mapped window", 1, "ms"),
                           ("wall time to the first frame", 2, "ms"),
                           ("peak resident memory", 3, "kB")):
    b, v = median("bare", index), median("velkaro", index)
    print(f"  {label:28} {b:9.1f} {unit:2} {v:9.1f} {unit:2} {v / b:7.3f}")
b, v = int(sys.argv[2]), int(sys.argv[3])
print(f"  {'instructions (callgrind)':28} {b / 1e6:9.1f} M  {v / 1e6:9.1f} M  {v / b:7.3f}")
PY
rm -f "$results"
