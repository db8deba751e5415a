#!/usr/bin/env bash
# Builds the page and saves screenshots of it in headless Chromium: docs/web.png
# in a desktop window, docs/web-phone-portrait.png and docs/web-phone-landscape.png
# on an emulated phone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test web
make web
export PYTHONDONTWRITEBYTECODE=1
python3 tests/web/screenshot.py build-web/kavort.html docs/web.png
python3 tests/web/screenshot.py build-web/kavort.html docs/web-phone-portrait.png portrait
python3 tests/web/screenshot.py build-web/kavort.html docs/web-phone-landscape.png landscape
