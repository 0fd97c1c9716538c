#!/usr/bin/env bash
# Writes the seed packs of the pack_reader target that hold typed entries: a
# game folder with one file of every resource type, made by our fixture tools
# and the test fixtures, packed by the game's own "-pack" (stored) and
# "-pack -compress".
#   fuzz/resources/make_pack_seeds.sh BUILD_DIR      (a built asan or release folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: make_pack_seeds.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work"/tex/{png,tga,bmp,dds,jpeg,jimg,aimg,pvr,gim}
"$build/tools/texfix/pellorin_texfix" "$work/tex"
"$build/tools/soundfix/pellorin_soundfix" "$work/tone" 0.05 8000 1 440 0.1
"$build/tools/gscene/pellorin_gscene" sample "$work/sample.gscene"

game=$work/game
mkdir -p "$game/data/textures" "$game/data/sounds" "$game/data/scenes"
cp "$work/tex/png/rgba.png" "$work/tex/dds/dxt1.dds" "$work/tex/jpeg/grey.jpg" \
   "$work/tex/jimg/pattern.jimg" "$work/tex/aimg/png.aimg" "$game/data/textures/"
cp "$work/tone.wav" "$work/tone.ogg" "$game/data/sounds/"
cp "$root/data/ui/start.rscene" "$work/sample.gscene" "$game/data/scenes/"
cp "$root/tests/fixtures/text/hud.resource" "$root/tests/fixtures/text/strings.xml" "$game/data/"

out=$root/fuzz/corpus/pack_reader
for mode in stored compressed; do
    rm -f "$game/data.pack"
    switches=-pack
    [ "$mode" = compressed ] && switches="-pack -compress"
    (cd "$game" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
        XDG_DATA_HOME="$work/xdg" "$build/app/pellorin" $switches >/dev/null 2>&1)
    cp "$game/data.pack" "$out/typed_$mode.pack"
done
ls -l "$out"/typed_*.pack
