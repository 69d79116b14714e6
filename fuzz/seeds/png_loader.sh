#!/usr/bin/env bash
# Seeds for the PNG loader: colour, palette, grey, alpha, 16-bit and
# interlaced PNG files made with ImageMagick.
set -u
out=${1:?usage: $0 corpus-folder}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 5x3 xc: -channel R -fx i/4 -channel G -fx j/2 +channel -depth 8 "$tmp/src.ppm" || exit 0
convert "$tmp/src.ppm" PNG24:"$out/seedrgb.png"
convert "$tmp/src.ppm" PNG8:"$out/seedpal.png"
convert "$tmp/src.ppm" -colorspace Gray "$out/seedgrey.png"
convert "$tmp/src.ppm" -alpha set PNG32:"$out/seedalpha.png"
convert "$tmp/src.ppm" PNG48:"$out/seed16.png"
convert "$tmp/src.ppm" -interlace PNG "$out/seedlaced.png"
exit 0
