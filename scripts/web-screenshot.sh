#!/usr/bin/env bash
# Builds the page and saves a screenshot of it in headless Chromium as docs/web.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test web
make web
PYTHONDONTWRITEBYTECODE=1 python3 tests/web/screenshot.py build-web/kavort.html docs/web.png
