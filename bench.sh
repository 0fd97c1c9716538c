#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (or those whose binary
# name matches the first argument). Each prints our time and its baseline's.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# ccache keeps its cache in the home folder, or in /tmp where there is none.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
cmake --preset bench >/dev/null
cmake --build build/bench -j"$(nproc)"
filter=${1:-}
for b in $(find build/bench/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  case "$(basename "$b")" in *"$filter"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
