#!/usr/bin/env bash
# Renames a player in the real program and kills it with SIGKILL at varied
# moments of the rename, RUNS times (50 unless given), each followed by a
# normal start that must find the progress; prints each run and the count
# of losses. Run from the work tree root after building test_app_rename_kill:
#   tests/scripts/rename_kill_loop.sh [RUNS] [BUILD_DIR]
set -euo pipefail
runs=${1:-50}
build=${2:-build/asan}
binary="$build/tests/app/test_app_rename_kill"
[ -x "$binary" ] || { echo "build $binary first"; exit 2; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null XDG_DATA_HOME="$home"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1}
PELLORIN_RENAME_KILL_RUNS="$runs" "$binary" 2>&1 | grep -E '^(run [0-9]+:|[0-9]+ runs,|aimed at|\[  (PASSED|FAILED) )'
