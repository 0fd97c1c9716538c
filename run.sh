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
# The game, and the content made from text (the mesh scenes, pictures and
# sounds of tools/scenec/sample, the fonts baked from the DejaVu faces by
# tools/fontbake, the sample movie): the build remakes content only when its
# inputs change, and places into data/ only the files that differ.
cmake --build build/release -j"$(nproc)" --target pellorin pellorin_game_content

# shellcheck source=scripts/headless-env.sh
. "$ROOT/scripts/headless-env.sh"
# The game folder is the repository root, where data/ is. Closing the window,
# Ctrl-C or SIGTERM ends the game cleanly: settings saved, log closed.
exec "$ROOT/build/release/app/pellorin" "$@"
