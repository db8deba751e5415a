#!/usr/bin/env bash
# Builds and runs one benchmark (or all of them) on the default build:
#   bench/run.sh frame     a frame's cost without a window, against a plain loop
#   bench/run.sh cpu       CPU while animating in Xvfb, beside the spinning copy
#   bench/run.sh pacing    frames per second and the longest frame, in Xvfb
#   bench/run.sh startup   exec to the first presented title screen, in Xvfb
#   bench/run.sh memory    resident and private memory and threads on each way of presenting
#   bench/run.sh displays  CPU of the program and the X server per kind of X display
#   bench/run.sh remote    bytes to a TCP display without MIT-SHM; a 10 Mbit/s link
#   bench/run.sh wayland   CPU of the program and the compositor on a headless sway
#   bench/run.sh web-cpu   CPU of the page (renderer and GPU process) beside a minimal canvas page drawing one line a frame, side by side in headless Chromium, in a window and on an emulated phone
#   bench/run.sh peers [runs] [seconds] [another kavort]
#                          the program and its screen saver (build/kavort-saver, in a
#                          640x480 window of its own) beside xscreensaver's qix at the
#                          same frame rate, in the same runs (installs qix)
#   bench/run.sh scale [runs] [seconds]
#                          the same three at 1x and at 4x (2560x1920) side by side: CPU
#                          and the saver's memory as what is drawn grows (installs qix)
#   bench/run.sh windows [seconds]
#                          kavort.exe under wine beside the Linux program: CPU and
#                          wake-ups a frame (builds build-windows; installs windows.txt)
#   bench/run.sh all       all but peers, scale and windows
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
scripts/install-deps.sh build test web
case $what in peers | scale) scripts/install-deps.sh bench ;; windows) scripts/install-deps.sh windows ;; esac
cmake --preset default >/dev/null
cmake --build --preset default --target kavort_frame_bench kavort_window_bench kavort_peer_bench
[ "$what" = windows ] && cmake --build --preset default --target kavort_wine_bench

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
run() {
  case $1 in
    frame) build/bench/kavort_frame_bench --benchmark_min_time=1 ;;
    cpu | pacing | startup | memory | displays | remote | wayland) build/bench/kavort_window_bench "$1" ;;
    web-cpu) cmake --preset web >/dev/null && cmake --build --preset web && python3 bench/web_cpu.py build-web/kavort.html 10 window && python3 bench/web_cpu.py build-web/kavort.html 10 phone ;;
    peers) shift; build/bench/kavort_peer_bench "$@" ;;
    windows)
      shift
      cmake --preset windows >/dev/null && cmake --build --preset windows
      # The tests' fresh prefix, which the benchmark copies; made when missing.
      [ -d build/tests/windows/wine-template/drive_c ] || tests/windows/make_prefix.sh build/tests/windows/wine-template
      build/bench/kavort_wine_bench "$@" ;;
    scale) shift; build/bench/kavort_peer_bench scale "$@" ;;
    *) echo "unknown benchmark: $1" >&2; exit 2 ;;
  esac
}
if [ "$what" = all ]; then
  for b in frame cpu pacing startup memory displays remote wayland web-cpu; do echo "== $b"; run "$b"; done
else
  run "$@"
fi
