#!/usr/bin/env bash
# Runs the libFuzzer targets side by side (each fuzzer uses one core), each
# for SECONDS, from its committed seeds plus what earlier runs found; fails
# if any target fails, and shows that target's log:
#   fuzz/run-fuzzers.sh BUILD_DIR SECONDS TARGET...
set -uo pipefail
build=$1 seconds=$2
shift 2
declare -A pids
for target in "$@"; do
  mkdir -p "$build/corpus/$target"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$build/corpus/$target" "fuzz/corpus/$target" \
    >"$build/$target.log" 2>&1 &
  pids[$target]=$!
done
status=0
for target in "$@"; do
  if wait "${pids[$target]}"; then
    echo "$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/$target.log")"
  else
    echo "$target failed:"
    tail -n 60 "$build/$target.log"
    status=1
  fi
done
exit $status
