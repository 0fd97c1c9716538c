#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (or those whose binary
# name matches the first argument). Each prints our time and its baseline's;
# at the end one table lists every ratio (median of its rounds, ours over
# the baseline, with its quartiles) against its target, with the cores the
# row ran on and the machine's load beside it.
# PELLORIN_BENCH_CPUS=LIST (taskset's form: "2,3" or "4-7") pins the binaries
# to those cores, which steadies the figures on a machine busy with other
# work: a benchmark of one thread runs on the first core of the list, one
# that runs the whole game (its rasteriser threads, its audio and loader
# threads) on all of them, so name at least three cores for those.
# PELLORIN_BENCH_CPU=N is the older form of a one-core list. bench_busy_level
# runs PELLORIN_BENCH_PROCESSES times (3 by default), both sides started
# afresh each time, its rows taken over the rounds of all of them. Where Xvfb is
# installed, bench_busy_level runs a second time in an X window on it.
# PELLORIN_BENCH_CAMPAIGN=1 also plays the whole sample campaign, every frame
# drawn, in an X window where there is one (bench_campaign_fps: minutes).
# PELLORIN_BENCH_JOBS=N limits the build to N parallel jobs (every core by
# default); PELLORIN_BENCH_NO_BUILD=1 runs what build/bench already holds.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${PELLORIN_BENCH_NO_BUILD:-}" != 1 ]; then
  ./scripts/install-deps.sh
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  # ccache keeps its cache in the home folder, or in /tmp where there is none.
  export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
  cmake --preset bench >/dev/null
  cmake --build build/bench -j"${PELLORIN_BENCH_JOBS:-$(nproc)}"
fi
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
filter=${1:-}
cpus=${PELLORIN_BENCH_CPUS:-${PELLORIN_BENCH_CPU:-}}
# The benchmarks whose figure comes from several busy threads at once.
several=" bench_busy_level bench_startup bench_memory bench_campaign_fps bench_level_overlay "
# Those whose figure moves with each process's luck (where the kernel puts the
# game's and the rasteriser's threads, how memory lies): both sides start
# afresh PELLORIN_BENCH_PROCESSES times (3 by default) and the row is taken
# over the rounds of every run.
restarted=" bench_busy_level "
processes=${PELLORIN_BENCH_PROCESSES:-3}
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
export PELLORIN_BENCH_SUMMARY="$summary"
load() { cut -d' ' -f1 /proc/loadavg; }
# What the figures depend on beyond the code: the commit, the rasteriser's threads and the processor.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
git diff --quiet HEAD 2>/dev/null || commit="$commit with uncommitted changes"
processor=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
conditions="commit $commit; LP_NUM_THREADS=${LP_NUM_THREADS:-unset, so 2 in the busy level and the campaign and the number of cores elsewhere}; ${processor:-processor unknown}"
echo "== $conditions"
# run LABEL CORES CORELIST COMMAND...: runs a benchmark binary; each row it
# adds to the summary gets its cores and the load at its start and end.
run() {
  local label=$1 cores=$2 use=$3 before start
  shift 3
  before=$(wc -l <"$summary")
  start=$(load)
  echo "== $label (cores: $use, $cores of $(nproc --all); load $start)"
  # A binary that fails still leaves its line, and the others run.
  local status=0
  "$@" || status=$?
  [ "$status" = 0 ] || printf '%s\t%s\n' "$label" "failed with exit status $status" >>"$summary"
  tail -n +"$((before + 1))" "$summary" | awk -F'\t' -v OFS='\t' -v c="$cores" -v l="$start-$(load)" \
    '{ print $0, c, l }' >"$summary.rows"
  head -n "$before" "$summary" >"$summary.head"
  cat "$summary.head" "$summary.rows" >"$summary"
  rm -f "$summary.head" "$summary.rows"
}
# pooled COMMAND...: runs a restarted benchmark; the earlier runs only add
# their rounds to the pool, the last one writes the rows.
pooled() {
  local pool status=0 i
  pool=$(mktemp)
  for ((i = 1; i < processes; i++)); do
    echo "-- run $i of $processes"
    PELLORIN_BENCH_POOL="$pool" PELLORIN_BENCH_SUMMARY='' "$@" || status=$?
  done
  echo "-- run $processes of $processes"
  PELLORIN_BENCH_POOL="$pool" "$@" || status=$?
  rm -f "$pool"
  return "$status"
}
for b in $(find build/bench/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  name=$(basename "$b")
  case "$name" in *"$filter"*) ;; *) continue ;; esac
  if [ "$name" = bench_campaign_fps ] && [ "${PELLORIN_BENCH_CAMPAIGN:-}" != 1 ]; then continue; fi
  pin=() use=all
  if [ -n "$cpus" ]; then
    use=$cpus
    case "$several" in *" $name "*) ;; *) use=${cpus%%[,-]*} ;; esac
    pin=(taskset -c "$use")
  fi
  cores=$(${pin[@]+"${pin[@]}"} nproc)
  cpu_pin=(${pin[@]+"${pin[@]}"})
  case "$restarted" in *" $name "*) pin=(pooled ${pin[@]+"${pin[@]}"}) ;; esac
  if [ "$name" != bench_campaign_fps ] || ! command -v Xvfb >/dev/null; then
    run "$name" "$cores" "$use" ${pin[@]+"${pin[@]}"} "$b" --benchmark_min_time=0.2
  fi
  # The busy level again, and the campaign, in an X window, where the present waits for the rasteriser.
  if { [ "$name" = bench_busy_level ] || [ "$name" = bench_campaign_fps ]; } && command -v Xvfb >/dev/null; then
    # A display number no other X server holds.
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    # The X server and the window manager work for the game's window: they run on the row's cores.
    # The screen is wide enough for the busy level's game window and its floor's side by side, both
    # shown whole, as the X server copies only what shows.
    ${cpu_pin[@]+"${cpu_pin[@]}"} Xvfb ":$n" -screen 0 2560x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    # A window manager gives the game's window the focus: without it the game counts itself in the
    # background and waits between frames.
    wm=
    if command -v openbox >/dev/null; then
      DISPLAY=:$n ${cpu_pin[@]+"${cpu_pin[@]}"} openbox >/dev/null 2>&1 &
      wm=$!
      sleep 1
    fi
    SDL_VIDEODRIVER=x11 DISPLAY=:$n run "$name in an X window" "$cores" "$use" \
      ${pin[@]+"${pin[@]}"} "$b" --benchmark_min_time=0.2 || true
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
  fi
done
echo
echo "== Summary: median ratio of the rounds (ours / baseline), quartiles, target, cores, load (1-minute average at start-end)"
echo "   ok: the upper quartile meets the target; OVER: the lower quartile misses it; crosses: the target lies between"
echo "   the quartiles. The machine has $(nproc --all) cores; $conditions."
# Without Xvfb the rows in an X window are missing, not passed: say so where the rows are read.
command -v Xvfb >/dev/null ||
  echo "   No rows in an X window: Xvfb is not installed (apt-get install xvfb openbox adds them)."
# Read twice: the first pass finds the widest name, so the columns line up.
awk -F'\t' '
  NR == FNR { if (length($1) > w) w = length($1); next }
  NF <= 4 { printf "%-*s %s\n", w, $1, $2; next }
  { status = $5 == 0 ? "no target" : ($4 <= $5 ? "ok" : ($3 > $5 ? "OVER" : "crosses"));
    target = $5 == 0 ? "-" : sprintf("<= %.2f", $5);
    printf "%-*s %7.2f  [%6.2f - %6.2f]  %-8s %-9s %2s core(s), load %s\n", w, $1, $2, $3, $4, target, status, $6, $7;
    if (status == "OVER") over++; if (status == "crosses") crosses++ }
  END { if (over || crosses) printf "%d ratio(s) over target, %d crossing it\n", over, crosses;
        else print "every ratio with a target meets it" }
' "$summary" "$summary"
