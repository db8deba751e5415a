#!/usr/bin/env bash
# Makes a fresh 64-bit wine prefix for the Windows tests, which copy it
# (tests/windows/wine_prefix.cpp, run_units.sh): wineboot -i, then waits for its
# wineserver to end so that every file is written. DIR becomes a link to the
# new prefix, switched at once, so that a test still copying the one before
# (ctest --repeat runs this again beside them) copies a whole one; of the
# older ones only the last stays.
# Usage: make_prefix.sh DIR
set -euo pipefail
link=$1
mkdir -p "$(dirname "$link")"
[ -L "$link" ] || rm -rf "$link"
dir=$link.$(date +%s%N)
export WINEPREFIX=$dir
# shellcheck source=wine_env.sh
. "$(dirname "$0")/wine_env.sh"
wineboot -i
wineserver -w
test -f "$dir/system.reg"
ln -sfn "$(basename "$dir")" "$link.new"
mv -T "$link.new" "$link"
# Every prefix but the newest two.
find "$(dirname "$link")" -maxdepth 1 -name "$(basename "$link").[0-9]*" -type d | sort | head -n -2 |
  while read -r old; do rm -rf "$old"; done
echo "ok: a fresh wine prefix in $dir"
