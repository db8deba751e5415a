#!/usr/bin/env bash
# Runs a unit test program built for Windows under wine, in a copy of the test
# run's fresh prefix of its own, and removes the copy after.
# Usage: run_units.sh TEMPLATE PROGRAM.exe [ARGS...]
set -euo pipefail
template=$1
shift
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kavort-wine-units.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
cp -a "$(readlink -f "$template")/." "$prefix/"
export WINEPREFIX=$prefix
# shellcheck source=wine_env.sh
. "$(dirname "$0")/wine_env.sh"
wine "$@"
