#!/usr/bin/env bash
# Seeds for the probe: the first byte picks the kind (0 BMP, 1 PPM, 2 PNG,
# 3 video, 4 PGM), the rest is a small file of that kind.
set -u
out=${1:?usage: $0 corpus-folder}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 4x3 xc:red "$tmp/a.ppm" || exit 0
convert "$tmp/a.ppm" BMP3:"$tmp/a.bmp"
convert "$tmp/a.ppm" "$tmp/a.png"
ppmtopgm "$tmp/a.ppm" >"$tmp/a.pgm" 2>/dev/null
ffmpeg -v error -y -f lavfi -i testsrc=size=8x6:rate=5 -frames:v 2 -c:v mjpeg "$tmp/a.avi" 2>/dev/null
i=0
for f in a.bmp a.ppm a.png a.avi a.pgm; do
  [ -f "$tmp/$f" ] && { printf "\\$(printf '%03o' $i)"; cat "$tmp/$f"; } >"$out/seed-$f"
  i=$((i + 1))
done
exit 0
