#!/usr/bin/env bash
# The layer check catches an upward include and an upward symbol: each is
# planted in a scratch copy of the sources and of the built libraries, and
# the check must fail and name it. The unchanged copy must pass.
# Usage: tests/layers/plant-upward-use.sh <build-folder> <c++ compiler> <ar>
set -euo pipefail
export LC_ALL=C
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 cxx=$2 ar=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/scripts" "$scratch/build"
cp "$source_dir/scripts/check-layers.sh" "$scratch/scripts/"
for folder in platform hcl value lang console chipdef regmem display shell sim simdriver; do
  cp -r "$source_dir/$folder" "$scratch/"
done
find "$build" -name 'libvorn_*.a' -exec cp {} "$scratch/build/" \;

out=$scratch/out.txt
check() { bash "$scratch/scripts/check-layers.sh" "$scratch/build" >"$out" 2>&1; }
fail() {
  echo "FAIL: $1"
  cat "$out"
  exit 1
}
expect() { grep -qF -- "$1" "$out" || fail "the check does not say: $1"; }

check || fail "the unchanged copy does not pass"

# An upward include of header-only constants: the console including the
# evaluator's messages, which no symbol would show.
cp "$scratch/console/Log.h" "$scratch/Log.h.orig"
printf '#include "lang/Evaluator.h"\n' >>"$scratch/console/Log.h"
if check; then fail "an upward include passed"; fi
expect "vorn_console includes lang/Evaluator.h of vorn_lang, which is not below it"
cp "$scratch/Log.h.orig" "$scratch/console/Log.h"
check || fail "the copy does not pass again once the include is gone"

# An upward symbol: the HCL calling the shell's FindCommand.
printf 'namespace shell { bool FindCommand(const char* word, int* position); }\nbool PlantedUpwardCall() { return shell::FindCommand("q", nullptr); }\n' \
  >"$scratch/planted.cpp"
"$cxx" -c "$scratch/planted.cpp" -o "$scratch/planted.o"
"$ar" r "$scratch/build/libvorn_hcl.a" "$scratch/planted.o" 2>/dev/null
if check; then fail "an upward symbol passed"; fi
expect "vorn_hcl needs symbols of libraries not below it:"
expect "shell: shell::FindCommand(char const*, int*)"
echo "The layer check failed on the planted upward include and on the planted upward symbol."
