#!/usr/bin/env bash
# Seeds the chip-definition target with the built-in document itself.
# Usage: fuzz/seeds/chipdef.sh <corpus-folder>
set -euo pipefail
cd "$(dirname "$0")/../.."
sed -n '/R"CHIPDEF(/,/)CHIPDEF"/p' chipdef/ChipDefDocument.cpp |
  sed -e 's/^.*R"CHIPDEF(//' -e 's/)CHIPDEF".*$//' >"$1/builtin"
