#!/usr/bin/env bash
# Bounded fuzzing runs with fixed seeds: each target starts from its committed
# seed corpus (read only; new inputs go to a scratch directory) and runs for a
# fixed time. A crash or a broken invariant fails the run and leaves the input
# that caused it in the scratch directory, whose path is printed.
#
# usage: fuzz/run-bounded.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run-bounded.sh BUILD_DIR [SECONDS]}
default_seconds=${2:-}

# target and seconds: the animation has the most state to explore.
targets=(fuzz_animation:30 fuzz_input:15 fuzz_raster:10)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kavort-fuzz.XXXXXX")
status=0
for entry in "${targets[@]}"; do
  target=${entry%%:*}
  seconds=${default_seconds:-${entry##*:}}
  bin=$build/fuzz/$target
  corpus=$here/corpus/${target#fuzz_}
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin is missing" >&2
    status=1
    continue
  fi
  mkdir -p "$scratch/$target/new"
  echo "fuzz: $target for ${seconds}s from $corpus"
  if ! "$bin" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$scratch/$target/" \
      "$scratch/$target/new" "$corpus" >"$scratch/$target.log" 2>&1; then
    echo "fuzz: $target FAILED; log and crashing input in $scratch" >&2
    tail -n 40 "$scratch/$target.log" >&2
    status=1
    continue
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$scratch/$target.log" || true
done
[ $status -eq 0 ] && rm -rf "$scratch"
exit $status
