#!/usr/bin/env bash
# Builds the Debian packages in the project folder, one per install component
# (cmake/Packaging.cmake): vorn_VERSION_amd64.deb (the program) and its
# modules vorn-video_VERSION_amd64.deb and vorn-panel_VERSION_amd64.deb, and
# the Python module python3-vorn_VERSION_amd64.deb.
# Prints their file names, one a line, on standard output; what the set-up
# and the build print goes to standard error.
# Usage: scripts/package.sh [build-folder]   (default build-package)
# The build has no tests or benchmarks and uses Debian's build flags with
# every hardening feature (dpkg-buildflags with DEB_BUILD_MAINT_OPTIONS
# hardening=+all; on Debian 12: -fstack-protector-strong,
# -D_FORTIFY_SOURCE=2, -Werror=format-security, -z relro -z now, and PIE,
# which the compiler makes by default). The packages' run-time dependencies
# come from dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
VORN_SETUP_PACKAGES_ONLY=1 scripts/setup.sh >&2  # dpkg-dev comes with build-essential
for tool in dpkg-buildflags dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "ERROR: $tool is missing (apt-get install dpkg-dev)" >&2; exit 1; }
done
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# CMake reads no CPPFLAGS: the preprocessor's flags go with the compilers'.
# Given on every configure, so that an older build folder gets them too.
scripts/setup.sh "$build" -DVORN_TESTS=OFF -DVORN_BENCH=OFF -DVORN_PYTHON=ON \
  "-DCMAKE_C_FLAGS=$(flags CFLAGS) $(flags CPPFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$(flags LDFLAGS)" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$(flags LDFLAGS)" >&2
rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
for deb in "$build"/cpack/*.deb; do
  mv -f "$deb" .
  basename "$deb"
done
