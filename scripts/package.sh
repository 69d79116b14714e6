#!/usr/bin/env bash
# Builds the Debian package vorn_VERSION_amd64.deb in the project folder.
# Usage: scripts/package.sh [build-folder]   (default build-package)
# The build has no tests or benchmarks; the package's run-time dependencies
# come from dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
scripts/setup.sh "$build" -DVORN_TESTS=OFF -DVORN_BENCH=OFF
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "ERROR: $tool is missing (apt-get install dpkg-dev)" >&2; exit 1; }
done
(cd "$build" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
deb=$(ls "$build"/cpack/vorn_*_*.deb)
mv -f "$deb" .
echo "$(basename "$deb")"
