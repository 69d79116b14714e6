#!/usr/bin/env bash
# Seeds for the PPM loader: binary and text PPM files, a comment line, and
# 16-bit samples, made with ImageMagick and netpbm.
set -u
out=${1:?usage: $0 corpus-folder}
mkdir -p "$out"
convert -size 5x3 xc: -channel R -fx i/4 -channel G -fx j/2 +channel -depth 8 "$out/seed6.ppm" || exit 0
pnmtoplainpnm "$out/seed6.ppm" >"$out/seed3.ppm" 2>/dev/null
convert "$out/seed6.ppm" -depth 16 "$out/seed16.ppm"
{ printf 'P6\n# a comment\n2 1\n255\n'; printf '\001\002\003\004\005\006'; } >"$out/seedcomment.ppm"
exit 0
