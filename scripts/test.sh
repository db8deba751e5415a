#!/usr/bin/env bash
# Builds and runs every test: the default build's suite (unit and end-to-end
# tests, each end-to-end test in an Xvfb of its own), the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and bounded fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test web deb windows
scripts/check-format.sh

cmake --preset default
cmake --build --preset default
ctest --preset default

# Bounded fuzzing runs with fixed seeds from the committed corpus, about a minute.
cmake --preset fuzz
cmake --build --preset fuzz
fuzz/run-bounded.sh build-fuzz

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer (any
# report is fatal), the end-to-end tests included.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
