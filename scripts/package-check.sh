#!/usr/bin/env bash
# CI check of the Debian package: builds it, installs it with apt-get, runs
# `vorn /nocard` from the PATH and `man vorn`, removes it again and checks
# that nothing of it is left behind. Needs root or sudo (it installs into
# the system). Usage: scripts/package-check.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "ERROR: installing the package needs root or sudo" >&2
  exit 1
fi
apt_get() { DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -y -q "$@"; }

if dpkg-query -W -f='${Status}' vorn 2>/dev/null | grep -q "install ok installed"; then
  echo "ERROR: a vorn package is installed already; remove it first" >&2
  exit 1
fi
deb=$(scripts/package.sh "$@" | tail -n 1)
echo "== built $deb"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')

fail() { echo "ERROR: $*" >&2; exit 1; }
cleanup() { apt_get purge vorn >/dev/null 2>&1 || true; }
trap cleanup EXIT

echo "== apt-get install ./$deb"
apt_get install "./$deb"
for f in $files; do [ -e "$f" ] || fail "$f was not installed"; done

echo "== vorn /nocard from the PATH"
[ "$(command -v vorn)" = /usr/bin/vorn ] || fail "vorn is not /usr/bin/vorn on the PATH"
out=$(cd /tmp && VORN_ADAPTER=sim vorn /nocard </dev/null 2>&1) || fail "vorn /nocard ended with status $?: $out"
grep -q "Detected /nocard switch" <<<"$out" || fail "vorn /nocard printed: $out"

echo "== the modules in /usr/lib/vorn: their libraries installed, found by vorn"
modules=$(grep '/vorn/vorn_.*\.so$' <<<"$files" || true)
[ -n "$modules" ] || fail "the package holds no modules"
for m in $modules; do
  if ldd "$m" | grep -q "not found"; then fail "$m needs libraries that are not installed: $(ldd "$m" | grep "not found")"; fi
done
# Without a display the panel module, once loaded, says so itself.
out=$(cd /tmp && VORN_ADAPTER=sim VORN_PANEL=window DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= vorn </dev/null 2>&1) ||
  fail "vorn with VORN_PANEL=window ended with status $?: $out"
grep -q "neither DISPLAY nor WAYLAND_DISPLAY is set" <<<"$out" || fail "the panel module was not loaded: $out"

echo "== man vorn"
page=$(MANPAGER=cat MANWIDTH=80 man vorn 2>&1) || fail "man vorn failed: $page"
grep -q "register-level debugger for the 52640" <<<"$page" || fail "man vorn shows no VORN page"

echo "== apt-get purge vorn"
trap - EXIT
apt_get purge vorn
if dpkg-query -W -f='${Status}' vorn 2>/dev/null | grep -q "installed"; then fail "vorn is still installed"; fi
for f in $files; do [ ! -e "$f" ] || fail "$f is left behind"; done
[ ! -e /usr/share/doc/vorn ] || fail "/usr/share/doc/vorn is left behind"
echo "== package check passed: $deb"
