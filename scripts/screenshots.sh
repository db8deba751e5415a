#!/usr/bin/env bash
# Runs the program in an Xvfb of its own and saves screenshots of its window
# into docs/: title.png, ribbon.png and symmetry.png, and the ribbon fullscreen
# in fullscreen-1366x768.png and fullscreen-1920x1080.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
cmake --preset default >/dev/null
cmake --build --preset default --target kavort_screenshots
mkdir -p docs
build/tests/e2e/kavort_screenshots docs
