#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (or those whose binary
# name matches the first argument). Each prints our time and its baseline's;
# at the end one table lists every ratio (median of its rounds, ours over
# the baseline) against its target.
# PELLORIN_BENCH_CPU=N runs every binary pinned to that core, which steadies
# the figures on a machine that is busy with other work. PELLORIN_BENCH_JOBS=N
# limits the build to N parallel jobs (every core by default).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# ccache keeps its cache in the home folder, or in /tmp where there is none.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
cmake --preset bench >/dev/null
cmake --build build/bench -j"${PELLORIN_BENCH_JOBS:-$(nproc)}"
filter=${1:-}
pin=()
if [ -n "${PELLORIN_BENCH_CPU:-}" ]; then pin=(taskset -c "$PELLORIN_BENCH_CPU"); fi
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
export PELLORIN_BENCH_SUMMARY="$summary"
for b in $(find build/bench/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  case "$(basename "$b")" in *"$filter"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "${pin[@]}" "$b" --benchmark_min_time=0.2
done
echo
echo "== Summary: median ratio of the rounds (ours / baseline), quartiles, target"
# Read twice: the first pass finds the widest name, so the columns line up.
awk -F'\t' '
  NR == FNR { if (length($1) > w) w = length($1); next }
  NF == 2 { printf "%-*s %s\n", w, $1, $2; next }
  { status = $5 == 0 ? "no target" : ($2 <= $5 ? "ok" : "OVER");
    target = $5 == 0 ? "-" : sprintf("<= %.2f", $5);
    printf "%-*s %7.2f  [%6.2f - %6.2f]  %-8s %s\n", w, $1, $2, $3, $4, target, status;
    if (status == "OVER") over++ }
  END { if (over) printf "%d ratio(s) over target\n", over; else print "every ratio with a target meets it" }
' "$summary" "$summary"
