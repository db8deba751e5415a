#!/usr/bin/env bash
# Long fuzzing runs, outside the test command: the three targets side by side
# for MINUTES minutes, two runs of the animation (it has the most state) with
# different seeds, each from the committed seed corpus (read only; new inputs
# go to a scratch directory). All four are pinned to the CPUs in
# KAVORT_FUZZ_CPUS (default 0-3), so the rest of the machine stays free. A
# crash or a broken invariant fails the run and leaves the log and the input
# in the scratch directory, whose path is printed; the executions of each run
# and their total are printed at the end.
#
# usage: fuzz/run-long.sh MINUTES [BUILD_DIR]   (BUILD_DIR defaults to build-fuzz)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
minutes=${1:?usage: run-long.sh MINUTES [BUILD_DIR]}
build=${2:-$here/../build-fuzz}
cpus=${KAVORT_FUZZ_CPUS:-0-3}
seconds=$((minutes * 60))

runs=(fuzz_animation:1 fuzz_animation:2 fuzz_input:1 fuzz_raster:1)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kavort-fuzz-long.XXXXXX")
pids=()
for i in "${!runs[@]}"; do
  target=${runs[$i]%%:*}
  seed=${runs[$i]##*:}
  bin=$build/fuzz/$target
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin is missing (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
    exit 1
  fi
  dir=$scratch/$target.seed$seed
  mkdir -p "$dir/new"
  taskset -c "$cpus" "$bin" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/new" "$here/corpus/${target#fuzz_}" \
    >"$dir.log" 2>&1 &
  pids+=($!)
done
echo "fuzz: ${#runs[@]} runs for ${minutes} min on CPUs $cpus, logs in $scratch"

status=0
total=0
for i in "${!runs[@]}"; do
  target=${runs[$i]%%:*}
  seed=${runs[$i]##*:}
  log=$scratch/$target.seed$seed.log
  if ! wait "${pids[$i]}"; then
    echo "fuzz: $target (seed $seed) FAILED; log and crashing input in $scratch" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "fuzz: $target seed $seed: ${executions:-?} executions, ${rate:-?} a second"
  total=$((total + ${executions:-0}))
done
echo "fuzz: $total executions in all"
[ $status -eq 0 ] && rm -rf "$scratch"
exit $status
