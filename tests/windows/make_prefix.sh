#!/usr/bin/env bash
# Makes a fresh 64-bit wine prefix in DIR for the Windows tests, which copy it
# (tests/windows/wine_prefix.cpp): wineboot -i, then waits for its wineserver
# to end so that every file is written.
# Usage: make_prefix.sh DIR
set -euo pipefail
dir=$1
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
export WINEPREFIX=$dir WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineboot -i
wineserver -w
test -f "$dir/system.reg"
echo "ok: a fresh wine prefix in $dir"
