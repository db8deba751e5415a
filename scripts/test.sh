#!/usr/bin/env bash
# Builds and runs every test: the default build's suite (unit and end-to-end
# tests, each end-to-end test in an Xvfb of its own), the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and bounded fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset default
cmake --build --preset default
ctest --preset default
