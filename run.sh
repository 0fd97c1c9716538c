#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it on the
# sample content in data/. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

./scripts/install-deps.sh
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
# ccache keeps its cache in the home folder, or in /tmp where there is none.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)" --target pellorin pellorin_sample_content pellorin_fontbake pellorin_moviefix_tool
# The mesh scenes and pictures of the first screen and the cursor, and the
# buttons' sounds, are made from their text descriptions
# (tools/scenec/sample); they are not kept in the repository.
"$ROOT/build/release/tools/scenec/pellorin_sample_content" "$ROOT/data" "$ROOT/tools/scenec/sample"
# So are the bitmap fonts, baked from the DejaVu faces (tools/fontbake/fonts.txt).
"$ROOT/build/release/tools/fontbake/pellorin_fontbake" "$ROOT/data" "$ROOT/tools/fontbake/fonts.txt"
# And the sample movie: a moving test pattern with a tone, 2 s at 128 x 96.
mkdir -p "$ROOT/data/movies"
"$ROOT/build/release/tools/moviefix/pellorin_moviefix" "$ROOT/data/movies/intro.ogv" 20 10 128 96 2.0 440

# shellcheck source=scripts/headless-env.sh
. "$ROOT/scripts/headless-env.sh"
# The game folder is the repository root, where data/ is. Closing the window,
# Ctrl-C or SIGTERM ends the game cleanly: settings saved, log closed.
exec "$ROOT/build/release/app/pellorin" "$@"
