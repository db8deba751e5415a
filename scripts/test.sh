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

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer (any
# report is fatal). The end-to-end tests (label e2e) are left out: the
# system libraries under SDL leak at exit, which their harness would report as
# failures; the robustness tests drive the sanitized program in Xvfb instead.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan --label-exclude e2e

# Bounded fuzzing runs with fixed seeds from the committed corpus, about a minute.
cmake --preset fuzz
cmake --build --preset fuzz
fuzz/run-bounded.sh build-fuzz
