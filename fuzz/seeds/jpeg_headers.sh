#!/usr/bin/env bash
# Seeds for the Motion JPEG frame check: JPEG frames of 16x8 and 8x8 made
# with ffmpeg, each after the byte that picks the frame size the check
# expects (bits 0-1 the width, 2-3 the height, as 8 << n; bit 4 the
# standard Huffman tables).
set -u
out=${1:?usage: $0 corpus-folder}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i testsrc=size=16x8 -frames:v 1 -c:v mjpeg "$work/a.jpg" 2>/dev/null &&
  { printf '\x11'; cat "$work/a.jpg"; } >"$out/seed16x8.bin"
ffmpeg -v error -y -f lavfi -i testsrc=size=8x8 -frames:v 1 -c:v mjpeg -huffman default "$work/b.jpg" 2>/dev/null &&
  { printf '\x10'; cat "$work/b.jpg"; } >"$out/seed8x8.bin"
exit 0
