#!/usr/bin/env bash
# Writes the seeds of the texanim target with the flip-book writer.
#   fuzz/texanim/make_texanim_seeds.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: make_texanim_seeds.sh BUILD_DIR}" && pwd)
out=$root/fuzz/corpus/texanim
mkdir -p "$out"
"$build/tools/texanim/pellorin_texanim" seeds "$out"
