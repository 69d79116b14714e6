#!/usr/bin/env bash
# Seeds for the netpbm loaders: binary and text PPM and PGM files, comment
# lines, 16-bit samples and fewer than 256 levels, made with ImageMagick and
# netpbm.
set -u
out=${1:?usage: $0 corpus-folder}
mkdir -p "$out"
convert -size 5x3 xc: -channel R -fx i/4 -channel G -fx j/2 +channel -depth 8 "$out/seed6.ppm" || exit 0
pnmtoplainpnm "$out/seed6.ppm" >"$out/seed3.ppm" 2>/dev/null
convert "$out/seed6.ppm" -depth 16 "$out/seed16.ppm"
{ printf 'P6\n# a comment\n2 1\n255\n'; printf '\001\002\003\004\005\006'; } >"$out/seedcomment.ppm"
pamdepth 15 "$out/seed6.ppm" >"$out/seed15.ppm" 2>/dev/null
ppmtopgm "$out/seed6.ppm" >"$out/seed5.pgm" 2>/dev/null
pnmtoplainpnm "$out/seed5.pgm" >"$out/seed2.pgm" 2>/dev/null
convert "$out/seed5.pgm" -depth 16 "$out/seed16.pgm"
{ printf 'P2 # grey\n2 # w\n1\n# max\n15 0 15\n'; } >"$out/seedcomment.pgm"
exit 0
