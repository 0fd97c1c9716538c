#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them:
#   ./fuzz.sh TARGET [SECONDS]        one target, its output on the terminal
#   ./fuzz.sh all SECONDS [PARALLEL [TARGET...]]
#       every target (or those named), PARALLEL (3 unless given) at a time under nice, each one's
#       output in fuzz-out/logs/TARGET.log, then a table of execs/s, coverage at half time and at
#       the end, and findings (the answer is 1 when there is one, or when a target's run ended
#       without libFuzzer's statistics: it never started, or did not end as a fuzzer ends)
# New inputs go to fuzz-out/TARGET; the committed seeds stay in fuzz/corpus/TARGET.
# The targets run headless, as ./test.sh runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
target=${1:?usage: ./fuzz.sh TARGET [SECONDS] | ./fuzz.sh all SECONDS [PARALLEL]}
seconds=${2:-60}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# ccache keeps its cache in the home folder, or in /tmp where there is none.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
cmake --preset fuzz >/dev/null

# Headless: SDL renders offscreen through Mesa, OpenAL opens no device,
# and the per-user folder is a throw-away one.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
XDG_TMP=$(mktemp -d)
trap 'rm -rf "$XDG_TMP"' EXIT
export XDG_DATA_HOME="$XDG_TMP"

fuzzer_of() { find build/fuzz -type f -name "fuzz_$1" | head -n1; }

if [ "$target" != all ]; then
  cmake --build build/fuzz -j4 --target "fuzz_$target"
  mkdir -p "fuzz-out/$target"
  "$(fuzzer_of "$target")" -max_total_time="$seconds" -print_final_stats=1 "fuzz-out/$target" "fuzz/corpus/$target"
  exit 0
fi

parallel=${3:-3}
cmake --build build/fuzz -j4 --target fuzz_targets
mkdir -p fuzz-out/logs fuzz-out/findings

# One target, each line of its output stamped with the seconds since its
# start (for the coverage at half time); a finding (a crash, a leak, an input
# running over 60 s or out of memory) lands in fuzz-out/findings, beside the
# slowest input when one took over 10 s (listed, not a finding). The log's
# last line is the fuzzer's exit status.
run_one() {
  local name=$1 start=$SECONDS line fuzzer status
  mkdir -p "fuzz-out/$name"
  rm -f "fuzz-out/findings/$name-"*
  fuzzer=$(fuzzer_of "$name")
  {
    if [ -z "$fuzzer" ]; then
      echo "fuzz.sh: no fuzzer fuzz_$name was built (the fuzz targets: fuzz/*/CMakeLists.txt)"
      status=127
    else
      status=0
      nice -n 10 "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=60 \
        -artifact_prefix="fuzz-out/findings/$name-" "fuzz-out/$name" "fuzz/corpus/$name" 2>&1 || status=$?
    fi
    echo "fuzz.sh: exit status $status"
  } | while IFS= read -r line; do printf '%d %s\n' $((SECONDS - start)) "$line"; done >"fuzz-out/logs/$name.log"
  echo "$name done"
}
export -f run_one fuzzer_of
export seconds

shift 2 || true
shift || true
targets=${*:-$(ls fuzz/corpus)}
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one {}'

# The last coverage figure at or before a time (a line "T #N ... cov: C ...").
cov_at() { awk -v t="$2" '$1 <= t && match($0, /cov: [0-9]+/) { c = substr($0, RSTART + 5, RLENGTH - 5) } END { print c + 0 }' "$1"; }
printf '%-22s %10s %10s %10s %8s %s\n' target execs/s "cov@half" "cov@end" findings slowest
status=0
problems=()
for name in $targets; do
  log=fuzz-out/logs/$name.log
  rate=$(awk '/stat::average_exec_per_sec/ { print $NF }' "$log")
  found=$(ls fuzz-out/findings | grep -c "^$name-\(crash\|leak\|timeout\|oom\)-" || true)
  grep -q "ERROR: libFuzzer\|ERROR: no interesting\|ERROR: AddressSanitizer\|runtime error:" "$log" && found=$((found > 0 ? found : 1))
  exited=$(awk '/^[0-9]+ fuzz.sh: exit status/ { s = $NF } END { print s }' "$log")
  # libFuzzer prints its statistics as it ends, also after a finding: a run
  # without them never fuzzed (no such target, a fuzzer that did not start)
  # or was ended from outside, and says nothing of the target.
  if [ -z "$rate" ]; then
    problems+=("$name: no statistics line (exit status ${exited:-unknown}); see $log")
  elif [ "$exited" != 0 ] && [ "$found" -eq 0 ]; then
    problems+=("$name: the fuzzer ended with status $exited and no finding; see $log")
  fi
  [ "$found" -eq 0 ] && [ -n "$rate" ] && [ "$exited" = 0 ] || status=1
  slowest=$(awk '/Slowest unit:/ { s = $4 "s" } END { print s }' "$log")
  printf '%-22s %10s %10s %10s %8s %s\n' "$name" "${rate:-?}" "$(cov_at "$log" $((seconds / 2)))" \
    "$(cov_at "$log" $((seconds + 60)))" "$found" "${slowest:--}"
done
for problem in "${problems[@]}"; do
  echo "fuzz.sh: $problem" >&2
done
exit $status
