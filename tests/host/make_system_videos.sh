#!/usr/bin/env bash
# make_system_videos.sh: the small video files the Windows program's tests open through the system's
# filters, made by Debian's ffmpeg. Frame i shows i in binary: eight bands of 8 rows, top band the
# lowest bit, white for 1 and black for 0, so that even a lossy codec keeps it readable.
set -euo pipefail
folder=$1
mkdir -p "$folder"
pattern="nullsrc=s=96x64:r=30:d=2,geq=lum='255*mod(floor(N/pow(2,floor(Y/8))),2)':cb=128:cr=128"
make() {
  local name=$1
  shift
  ffmpeg -v error -y -f lavfi -i "$pattern" "$@" "$folder/$name.tmp" && mv "$folder/$name.tmp" "$folder/$name"
}
make yuy2.avi -c:v rawvideo -pix_fmt yuyv422 -f avi
make rgb24.avi -c:v rawvideo -pix_fmt bgr24 -f avi
make cinepak.avi -c:v cinepak -g 10 -f avi
make msvideo1.avi -c:v msvideo1 -g 10 -f avi
# No B-frames: their reordering delay is not taken off the stamps on the way through Wine's
# GStreamer bridge.
make h264.mp4 -c:v libx264 -pix_fmt yuv420p -g 10 -bf 0 -f mp4
# MPEG-4 video under a FourCC that no decoder claims.
ffmpeg -v error -y -f lavfi -i "nullsrc=s=96x64:r=30:d=1" -c:v mpeg4 -f avi - |
  sed 's/FMP4/ZNS0/g' >"$folder/undecodable.avi"
