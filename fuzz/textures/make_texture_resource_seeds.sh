#!/usr/bin/env bash
# Writes the seeds of the texture_resource target: each file of the texture
# fixture tool behind the byte that picks its texture type (0 texture,
# 1 dds_texture, 2 jpg_texture, 3 jimg_texture, 4 alpha_texture; +128 for
# the high-quality default format).
#   fuzz/textures/make_texture_resource_seeds.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: make_texture_resource_seeds.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{png,tga,bmp,dds,jpeg,jimg,aimg,pvr,gim}
"$build/tools/texfix/pellorin_texfix" "$work"
out=$root/fuzz/corpus/texture_resource
mkdir -p "$out"
seed() { # type-byte source-file seed-name
    { printf "\\$(printf '%03o' "$1")"; cat "$work/$2"; } > "$out/$3"
}
seed 0 png/rgba.png rgba_png
seed 128 png/palette.png palette_png_high
seed 0 tga/rle32.tga rle32_tga
seed 128 bmp/indexed8.bmp indexed8_bmp_high
seed 0 pvr/pvrtc4.pvr pvrtc4_pvr
seed 0 gim/index8.gim index8_gim
seed 0 dds/argb.dds argb_dds_as_texture
seed 1 dds/dxt1.dds dxt1_dds
seed 129 dds/dxt5.dds dxt5_dds_high
seed 1 dds/argb.dds argb_dds
seed 2 jpeg/colour.jpg colour_jpg
seed 130 jpeg/grey.jpg grey_jpg_high
seed 3 jimg/pattern.jimg pattern_jimg
seed 4 aimg/png.aimg png_aimg
seed 132 aimg/jpeg.aimg jpeg_aimg_high
ls "$out"
