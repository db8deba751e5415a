#!/usr/bin/env bash
# Makes the icons in packaging/icons/ from the program's own picture: runs kavort in
# a private Xvfb, starts the animation, lets the ribbon grow, grabs the window, crops
# a square from it and scales that to each icon size; the 64 x 64 one also as the
# PPM that the build compiles in as the window's icon.
# Usage: scripts/make-icons.sh [PROGRAM]   (PROGRAM defaults to build/kavort)
# Needs xvfb, xdotool and imagemagick. The PNGs are committed, so the build needs none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/kavort}")
out=$root/packaging/icons
sizes=(48 64 128 256)
settle=${KAVORT_ICON_SECONDS:-6}

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A screen of exactly one picture, so the window opens at 640 x 480 with no border.
Xvfb -screen 0 640x480x24 -nolisten tcp -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

# Standard input is not redirected from a file or pipe, so the window keyboard is the console.
"$program" </dev/null >/dev/null 2>"$work/program.log" &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^KAVORT$' | head -1) ||
  { cat "$work/program.log" >&2; echo "no KAVORT window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
sleep 0.5
# Enter leaves the title screen; both mirrors make the picture symmetric like an icon.
xdotool key Return
sleep 0.5
xdotool key h v
sleep "$settle"
import -window "$window" "$work/window.png"
xdotool key Escape

# The middle 480 x 480 of the picture, reduced by area averaging. One-pixel lines would
# fade to a tenth at 48 x 48, so the smaller sizes first thicken them by a disk of the
# radius below.
declare -A thicken_radius=([48]=2 [64]=1 [128]=1 [256]=0)
convert "$work/window.png" -gravity center -crop 480x480+0+0 +repage "$work/square.png"
mkdir -p "$out"
for size in "${sizes[@]}"; do
  radius=${thicken_radius[$size]}
  if [ "$radius" -gt 0 ]; then
    thicken=(-morphology Dilate "Disk:$radius")
  else
    thicken=()
  fi
  convert "$work/square.png" "${thicken[@]}" -filter Box -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "$out/kavort-$size.png"
  echo "$out/kavort-$size.png"
done
# The window icon the build compiles in: the 64 x 64 icon as a PPM, which a
# few lines of C++ can read.
convert "$out/kavort-64.png" -strip "$out/kavort-64.ppm"
echo "$out/kavort-64.ppm"
