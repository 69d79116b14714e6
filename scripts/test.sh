#!/usr/bin/env bash
# Builds VORN (installing what is missing) and runs every test.
# Usage: scripts/test.sh [build-folder] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
VORN_SETUP_TESTS=1 scripts/setup.sh "$@"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
