#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then
# configures and builds VORN. Usage: scripts/setup.sh [build-folder] [cmake options...]
#   VORN_SETUP_TESTS=1          also the packages the tests need (below)
#   VORN_SETUP_TARGET=<target>  build only that target and what it needs
#                               (default: everything)
#   VORN_SETUP_PACKAGES_ONLY=1  install the packages, build nothing
set -euo pipefail
cd "$(dirname "$0")/.."

# What the program needs to build.
packages=(build-essential cmake pkg-config libexpat1-dev libusb-1.0-0-dev libpng-dev
          libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libsdl2-dev
          libgtest-dev libgmock-dev pybind11-dev python3-dev)
# What the tests and benchmarks need besides: the outside oracles
# (ImageMagick, netpbm, ffmpeg, a virtual X server), umockdev for the
# emulated USB adapter, clang for the fuzz targets, tclsh for the script
# benchmark, lintian, hardening-check (devscripts) and man for the package
# test, pytest, numpy and Pillow for the Python module's tests.
# VORN_SETUP_TESTS=1 asks for them.
if [ "${VORN_SETUP_TESTS:-0}" = 1 ]; then
  packages+=(imagemagick netpbm ffmpeg xvfb xauth clang lintian devscripts man-db
             libclang-rt-14-dev tcl python3-pytest python3-numpy python3-pil umockdev libumockdev-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1; then
    apt_get=(sudo apt-get)
  else
    echo "ERROR: these Debian packages are missing and I cannot install them (not root, no sudo): ${missing[*]}" >&2
    echo "       Install them with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  if ! DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y "${missing[@]}"; then
    DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" update &&
      DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y "${missing[@]}" || {
        echo "ERROR: apt-get could not install: ${missing[*]}" >&2
        exit 1
      }
  fi
fi

[ "${VORN_SETUP_PACKAGES_ONLY:-0}" = 1 ] && exit 0

build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" ${VORN_SETUP_TARGET:+--target "$VORN_SETUP_TARGET"}
