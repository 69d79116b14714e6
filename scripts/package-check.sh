#!/usr/bin/env bash
# CI check of the Debian packages that scripts/package.sh builds (vorn and
# its two modules, vorn-video and vorn-panel):
#  1. each one's dependency closure, as apt-get --simulate computes it for a
#     system with nothing installed (so the host's own packages do not hide
#     any): vorn's holds neither FFmpeg nor SDL2 nor X, the modules' do;
#  2. lintian: no error, no warning, no hardening tag at any level; and
#     hardening-check on every ELF file;
#  3. vorn installed alone with apt-get: `vorn /nocard` from the PATH,
#     `man vorn`, and a video file and the panel window asked for: VORN names
#     the package that brings the module, and goes on;
#  4. then vorn-video and vorn-panel: the video file loads, the window module
#     loads;
#  5. everything purged: nothing of any package is left.
# Needs root or sudo (it installs into the system).
# Usage: scripts/package-check.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "ERROR: installing the packages needs root or sudo" >&2
  exit 1
fi
apt_get() { DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -y -q "$@"; }
fail() { echo "ERROR: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# Every package, each with a check_<name> function below (a new package, such
# as python3-vorn, adds its name here and its check_python3_vorn).
packages=(vorn vorn-video vorn-panel python3-vorn)
for p in "${packages[@]}"; do
  if installed "$p"; then fail "the package $p is installed already; remove it first"; fi
done
# lintian, hardening-check (devscripts), man and ffmpeg (for a video file).
VORN_SETUP_TESTS=1 VORN_SETUP_PACKAGES_ONLY=1 scripts/setup.sh

built=$(scripts/package.sh "$@") || fail "scripts/package.sh failed"
declare -A deb
for d in $built; do deb[$(dpkg-deb -f "$d" Package)]=./$d; done
for p in "${packages[@]}"; do
  [ -n "${deb[$p]:-}" ] || fail "scripts/package.sh built no package $p"
  echo "== built ${deb[$p]}"
done
# The files (not folders) of package $1, as absolute paths.
files_of() { dpkg-deb -c "${deb[$1]}" | awk '$1 !~ /^d/ {print substr($6, 2)}'; }

work=$(mktemp -d)
cleanup() {
  apt_get purge "${packages[@]}" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== 1. the dependency closures, from a system with nothing installed"
: >"$work/status"
# The packages apt-get would install for the .deb files given.
closure() {
  apt-get install --simulate -o Dir::State::status="$work/status" "$@" 2>&1 |
    awk '/^Inst / {print $2}' | sort
}
heavy='^(libav|libsw|libpostproc|libsdl2|libx11|libxcb|libwayland|libpulse|libgl|libdrm|mesa)'
# check_closure <name> <most packages> <regex it must match>... -- <.deb>...
# "!regex" must match none.
check_closure() {
  local name=$1 most=$2 list count
  shift 2
  local patterns=()
  while [ "$1" != -- ]; do patterns+=("$1"); shift; done
  shift
  list=$(closure "$@")
  count=$(grep -c . <<<"$list" || true)
  echo "   $name: $count packages"
  [ "$count" -ge 1 ] || fail "apt-get --simulate installs nothing for $*"
  [ "$count" -le "$most" ] || fail "$name brings $count packages, more than $most: $(tr '\n' ' ' <<<"$list")"
  for pattern in "${patterns[@]}"; do
    if [[ $pattern == !* ]]; then
      if grep -E "${pattern#!}" <<<"$list" >/dev/null; then
        fail "$name brings $(grep -E "${pattern#!}" <<<"$list" | tr '\n' ' ')"
      fi
    else
      grep -E "$pattern" <<<"$list" >/dev/null || fail "$name does not bring $pattern: $(tr '\n' ' ' <<<"$list")"
    fi
  done
}
# vorn alone: libusb, expat, libpng and the C and C++ libraries.
check_closure "vorn" 20 '^libusb-1\.0-0$' '^libexpat1$' '^libpng16-16$' "!$heavy" -- "${deb[vorn]}"
check_closure "vorn with vorn-video" 400 '^libavcodec' '!^libsdl2' -- "${deb[vorn]}" "${deb[vorn-video]}"
check_closure "vorn with vorn-panel" 400 '^libsdl2-2\.0-0$' '!^libav' -- "${deb[vorn]}" "${deb[vorn-panel]}"
check_closure "vorn with both" 400 '^libavcodec' '^libsdl2-2\.0-0$' -- "${deb[vorn]}" "${deb[vorn-video]}" "${deb[vorn-panel]}"
check_closure "vorn with python3-vorn" 150 '^python3$' "!$heavy" -- "${deb[vorn]}" "${deb[python3-vorn]}"

echo "== 2. lintian and hardening-check"
# Every tag, infos and pedantic ones too, is shown; errors, warnings and any
# hardening tag fail.
tags=$(lintian --display-info --pedantic "${deb[@]}" 2>&1 | grep -v "^running with root privileges" || true)
[ -z "$tags" ] || echo "$tags"
if grep -E '^[EW]: ' <<<"$tags" >/dev/null; then fail "lintian reports errors or warnings"; fi
if grep -E '^[A-Z]: [^ ]+: hardening-' <<<"$tags" >/dev/null; then fail "lintian reports hardening tags"; fi
for p in "${packages[@]}"; do dpkg-deb -x "${deb[$p]}" "$work/unpacked"; done
elves=$(cd "$work/unpacked" && find . -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print | sort)
[ "$(wc -l <<<"$elves")" -ge 4 ] || fail "the packages hold fewer ELF files than the program, its two modules and the Python module: $elves"
# Control-flow protection (IBT, SHSTK) is not asked for: Debian 12's
# dpkg-buildflags does not give it, and its C library's start files carry no
# such note, so no program linked on Debian 12 has it.
(cd "$work/unpacked" && hardening-check --nocfprotection $elves) || fail "hardening-check failed"

# What VORN prints for the input $1 on the simulated board, in $work, with
# the environment that follows; fails unless VORN ends with status 0.
run_vorn() {
  local input=$1 out
  shift
  out=$(cd "$work" && printf '%b' "$input" | env VORN_ADAPTER=sim "$@" vorn 2>&1) ||
    fail "vorn ended with status $? for '$input': $out"
  printf '%s\n' "$out"
}
ffmpeg -v error -y -f lavfi -i testsrc=size=8x6:rate=5 -frames:v 3 -c:v mjpeg "$work/m.avi"
load='fload m.avi MEM 0 * F=1 A=ON\nw16 0 1234\nq\n'
no_display=(VORN_PANEL=window DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER=)

# One function per package: what it does once installed. Every package's
# files are checked in the same way (installed, then gone after the purge).
check_vorn() {
  [ "$(command -v vorn)" = /usr/bin/vorn ] || fail "vorn is not /usr/bin/vorn on the PATH"
  local out
  out=$(cd /tmp && VORN_ADAPTER=sim vorn /nocard </dev/null 2>&1) || fail "vorn /nocard ended with status $?: $out"
  grep -q "Detected /nocard switch" <<<"$out" || fail "vorn /nocard printed: $out"
  out=$(MANPAGER=cat MANWIDTH=80 man vorn 2>&1) || fail "man vorn failed: $out"
  grep -q "register-level debugger for the 52640" <<<"$out" || fail "man vorn shows no VORN page"
  if ! installed vorn-video; then
    out=$(run_vorn "$load")
    grep -q "vorn_video.so is missing (looked in /usr/bin and /usr/lib/.*/vorn); it comes with the package vorn-video)" \
      <<<"$out" || fail "a video file without vorn-video: $out"
    grep -q "^00000000:  1234" <<<"$out" || fail "vorn did not go on after the video file: $out"
  fi
  if ! installed vorn-panel; then
    out=$(run_vorn 'q\n' VORN_PANEL=window,panel.png DISPLAY=:97)
    grep -q "vorn_panel.so is missing (looked in /usr/bin and /usr/lib/.*/vorn); it comes with the package vorn-panel)" \
      <<<"$out" || fail "the window without vorn-panel: $out"
  fi
}
check_vorn_video() {
  local out
  out=$(run_vorn "$load")
  grep -q "AVI file: 8x6, 3 total frames found, codec=MJPG" <<<"$out" || fail "the video file did not load: $out"
  grep -q "^00000000:  1234" <<<"$out" || fail "vorn did not go on after the video file: $out"
}
check_vorn_panel() {
  local out
  # Without a display the module, once loaded, says so itself.
  out=$(run_vorn 'q\n' "${no_display[@]}")
  grep -q "neither DISPLAY nor WAYLAND_DISPLAY is set" <<<"$out" || fail "the panel module was not loaded: $out"
}
check_python3_vorn() {
  local out
  # Debian's python3 finds the module, on the simulated board, with the
  # program's video module (vorn-video is installed by now).
  out=$(cd "$work" && VORN_ADAPTER=sim /usr/bin/python3 -c '
import vorn
with vorn.open("sim") as b:
    b.init()
    b.reg16[0x2A] = 0x1234
    print("reg", hex(b.reg16[0x2A]))
    b.fload("m.avi", area="mem", start=0, all_frames=True, format=1)
    print("mem", b.mem[0:2].hex())
' 2>&1) || fail "import vorn failed: $out"
  grep -q "^reg 0x1234" <<<"$out" || fail "python3-vorn did not reach the board: $out"
}
# check_installed <package>...: its files are there, its libraries found, and
# its function passes.
check_installed() {
  local p f
  for p in "$@"; do
    installed "$p" || fail "$p is not installed"
    for f in $(files_of "$p"); do
      [ -e "$f" ] || fail "$f ($p) was not installed"
      if [[ $f == *.so || $f == /usr/bin/* ]] && ldd "$f" | grep -q "not found"; then
        fail "$f needs libraries that are not installed: $(ldd "$f" | grep "not found")"
      fi
    done
    echo "   $p"
    "check_${p//-/_}"
  done
}

echo "== 3. apt-get install ${deb[vorn]} (alone)"
apt_get install "${deb[vorn]}" >/dev/null
for p in "${packages[@]:1}"; do if installed "$p"; then fail "installing vorn alone installed $p"; fi; done
check_installed vorn

others=()
for p in "${packages[@]:1}"; do others+=("${deb[$p]}"); done
echo "== 4. apt-get install ${others[*]}"
apt_get install "${others[@]}" >/dev/null
check_installed "${packages[@]}"

echo "== 5. apt-get purge ${packages[*]}"
trap 'rm -rf "$work"' EXIT
apt_get purge "${packages[@]}" >/dev/null
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "installed"; then fail "$p is still installed"; fi
  for f in $(files_of "$p"); do [ ! -e "$f" ] || fail "$f ($p) is left behind"; done
  [ ! -e "/usr/share/doc/$p" ] || fail "/usr/share/doc/$p is left behind"
done
for d in /usr/lib/*/vorn /usr/lib/vorn; do [ ! -e "$d" ] || fail "$d is left behind"; done
echo "== package check passed: ${deb[*]}"
