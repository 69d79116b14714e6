#!/usr/bin/env bash
# Seeds for the BMP loader: small BMP files of every layout VORN reads (and
# a few it refuses), made with ImageMagick and netpbm.
set -u
out=${1:?usage: $0 corpus-folder}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 5x3 xc: -channel R -fx i/4 -channel G -fx j/2 -channel B -fx '(i+j)/6' +channel -depth 8 "$tmp/src.ppm" || exit 0
convert "$tmp/src.ppm" -type TrueColor BMP3:"$out/seed24.bmp"
convert "$tmp/src.ppm" -colors 12 -type Palette -compress none BMP3:"$out/seed8.bmp"
convert "$tmp/src.ppm" -colors 12 -type Palette BMP3:"$out/seed8rle.bmp"
convert "$tmp/src.ppm" -define bmp:subtype=RGB555 BMP:"$out/seed555.bmp"
convert "$tmp/src.ppm" -define bmp:subtype=RGB565 BMP:"$out/seed565.bmp"
convert "$tmp/src.ppm" -alpha set -define bmp:subtype=ARGB32 BMP:"$out/seed32.bmp"
convert "$tmp/src.ppm" -flip -define bmp:top-down=true BMP3:"$out/seedtop.bmp" 2>/dev/null
ppmtobmp -bpp 8 "$tmp/src.ppm" >"$out/seednetpbm8.bmp" 2>/dev/null
ppmtobmp -bpp 24 "$tmp/src.ppm" >"$out/seednetpbm24.bmp" 2>/dev/null
exit 0
