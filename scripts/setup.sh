#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, then
# configures and builds VORN. Usage: scripts/setup.sh [build-folder] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config libexpat1-dev libusb-1.0-0-dev libgtest-dev libgmock-dev tcl)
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

build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
