#!/usr/bin/env bash
# Checks that each of VORN's static libraries uses only the libraries below
# it (the layer list below, lowest first; libraries on one line are one layer
# and do not use each other), in two ways:
# - includes: no source file of a library includes a header of a library not
#   below it, so a header-only type, template or constant is caught too;
# - symbols (nm): no built library needs a symbol that a library not below
#   it defines.
# The simulated board (sim) stands alone; simdriver, which plugs it into the
# USB transport, may use it and the layers under the HCL, and only the
# program (shell/main.cpp) uses simdriver.
# Usage: scripts/check-layers.sh [build-folder]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
build=${1:-build}

layers=(
  "platform compose"
  "hcl"
  "value"
  "console"
  "chipdef"
  "lang"
  "regmem display"
  "shell"
)

declare -A rank
for i in "${!layers[@]}"; do
  for lib in ${layers[$i]}; do rank[$lib]=$i; done
done
rank[sim]=alone
rank[simdriver]=driver

# allowed <user> <owner>: may library <user> use library <owner>?
allowed() {
  local user=$1 owner=$2
  case "$user:$owner" in
    sim:compose | simdriver:sim | simdriver:hcl | simdriver:platform) return 0 ;;
    sim:* | *:sim | simdriver:* | *:simdriver) return 1 ;;
  esac
  [ "${rank[$owner]}" -lt "${rank[$user]}" ]
}

status=0

# ---- includes ----------------------------------------------------------------

# library <folder/file>: sets lib to the library a source file belongs to
# ("" for none).
library() {
  local folder=${1%%/*}
  lib=
  case "$folder" in
    platform | hcl | value | console | chipdef | lang | regmem | display | shell | sim | simdriver) lib=$folder ;;
  esac
}

folders=(platform hcl value lang console chipdef regmem display shell sim simdriver)
sources=()
for folder in "${folders[@]}"; do
  for path in "$folder"/*.h "$folder"/*.cpp; do
    # shell/main.cpp is the program, above every library.
    [ -e "$path" ] && [ "$path" != shell/main.cpp ] && sources+=("$path")
  done
done
# Each line: path:line:#include "target"
while IFS=: read -r path line text; do
  target=${text#*\"}
  target=${target%%\"*}
  [[ "$target" == */* ]] || target="${path%%/*}/$target"  # beside the file
  library "$path"
  user=$lib
  library "$target"
  owner=$lib
  [ -n "$owner" ] && [ "$owner" != "$user" ] || continue
  if ! allowed "$user" "$owner"; then
    echo "$path:$line: vorn_$user includes $target of vorn_$owner, which is not below it"
    status=1
  fi
done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${sources[@]}")
[ $status -eq 0 ] && echo "Includes OK: no library includes a header of one not below it."

# ---- symbols -----------------------------------------------------------------

declare -A file
for lib in "${!rank[@]}"; do
  f=$(find "$build" -name "libvorn_$lib.a" -print -quit)
  if [ -z "$f" ]; then
    echo "ERROR: libvorn_$lib.a not found under $build (build first)" >&2
    exit 1
  fi
  file[$lib]=$f
done

# Strong definitions only: inline functions and templates are weak and may
# stand in every library that uses them.
defs=$(mktemp)
trap 'rm -f "$defs"' EXIT
for lib in "${!file[@]}"; do
  nm --defined-only "${file[$lib]}" 2>/dev/null |
    awk -v lib="$lib" 'NF == 3 && $2 ~ /^[TDBRC]$/ { print $3, lib }'
done | sort -u >"$defs"

for lib in $(printf '%s\n' "${!file[@]}" | sort); do
  needs=$(nm --undefined-only "${file[$lib]}" 2>/dev/null | awk '$1 == "U" { print $2 }' | sort -u |
          join -o 2.2,1.1 - "$defs")
  echo "vorn_$lib uses: $(echo "$needs" | awk -v lib="$lib" 'NF && $1 != lib { print $1 }' | sort -u | tr '\n' ' ')"
  bad=$(echo "$needs" | while read -r owner sym; do
          [ -n "$owner" ] || continue
          [ "$owner" = "$lib" ] && continue
          allowed "$lib" "$owner" || echo "  $owner: $(echo "$sym" | c++filt)"
        done)
  if [ -n "$bad" ]; then
    echo "vorn_$lib needs symbols of libraries not below it:"
    echo "$bad" | sort | uniq
    status=1
  fi
done
[ $status -eq 0 ] && echo "Layers OK: each library includes and needs only the libraries below it."
exit $status
