#!/usr/bin/env bash
# Builds VORN (installing what is missing) and starts it on the simulated board.
# Arguments are passed to vorn; VORN_ADAPTER=usb selects the real adapter.
# Only the program and its modules are built (scripts/test.sh builds the
# tests and benchmarks too). What the set-up and the build print goes to
# standard error, and nothing at all when nothing changed, so standard output
# carries VORN's answer alone: printf 'x 02\nq\n' | scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# Standard input is VORN's: nothing of the set-up may read it.
VORN_SETUP_TARGET=vorn scripts/setup.sh build </dev/null 2>&1 |
  { grep -v -E '^(\[ *[0-9]+%\] Built target |Consolidate compiler generated dependencies of target )' || true; } >&2
export VORN_ADAPTER=${VORN_ADAPTER:-sim}
exec build/vorn "$@"
