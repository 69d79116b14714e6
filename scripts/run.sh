#!/usr/bin/env bash
# Builds VORN (installing what is missing) and starts it on the simulated board.
# Arguments are passed to vorn; VORN_ADAPTER=usb selects the real adapter.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
export VORN_ADAPTER=${VORN_ADAPTER:-sim}
exec build/vorn "$@"
