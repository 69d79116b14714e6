#!/usr/bin/env bash
# Seeds for the video loader: tiny AVI, MKV and MP4 files in the codecs
# engineers use (uncompressed, MJPEG, H.264, FFV1), made with ffmpeg. The
# loader reads each as ".avi"; the container is found from its content.
set -u
out=${1:?usage: $0 corpus-folder}
mkdir -p "$out"
src="-v error -y -f lavfi -i testsrc=size=8x6:rate=5 -frames:v 3"
ffmpeg $src -c:v rawvideo -pix_fmt bgr24 "$out/seedraw.avi" 2>/dev/null
ffmpeg $src -c:v mjpeg "$out/seedmjpeg.avi" 2>/dev/null
ffmpeg $src -c:v libx264 -pix_fmt yuv420p "$out/seedh264.avi" 2>/dev/null
ffmpeg $src -c:v ffv1 "$out/seedffv1.mkv" 2>/dev/null
ffmpeg $src -c:v libx264 -pix_fmt yuv420p "$out/seedh264.mp4" 2>/dev/null
exit 0
