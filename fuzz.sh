#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: ./fuzz.sh TARGET [SECONDS]
# New inputs go to fuzz-out/TARGET; the committed seeds stay in fuzz/corpus/TARGET.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
target=${1:?usage: ./fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# ccache keeps its cache in the home folder, or in /tmp where there is none.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$(nproc)" --target "fuzz_$target"
mkdir -p "fuzz-out/$target"
exe=$(find build/fuzz -type f -name "fuzz_$target" | head -n1)
"$exe" -max_total_time="$seconds" -print_final_stats=1 "fuzz-out/$target" "fuzz/corpus/$target"
