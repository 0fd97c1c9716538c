#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs
# every test headless. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

./scripts/install-deps.sh

export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
# ccache keeps its cache in the home folder, or in /tmp where there is none.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/ccache}"
JOBS=$(nproc)

# Headless: SDL renders offscreen through Mesa, OpenAL opens no device,
# and the per-user folder is a throw-away one.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
XDG_TMP=$(mktemp -d)
trap 'rm -rf "$XDG_TMP"' EXIT
export XDG_DATA_HOME="$XDG_TMP"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

cmake --preset asan >/dev/null
# Every include against the layers and the link graph the configure step
# wrote; a second or so, so before the long build.
python3 scripts/check_layers.py build/asan
cmake --build build/asan -j"$JOBS"
ctest --test-dir build/asan -j"$JOBS" --output-on-failure --no-tests=error
echo "test.sh: sanitizer build and tests done after ${SECONDS}s"

# The threading tests once more under ThreadSanitizer (a build of only those binaries).
if [ "${PELLORIN_SKIP_TSAN:-0}" != "1" ]; then
  cmake --preset tsan >/dev/null
  cmake --build build/tsan -j"$JOBS" --target threads_tests
  # TSan needs a fixed address layout on kernels with high mmap randomisation.
  TSAN_OPTIONS="halt_on_error=1" setarch "$(uname -m)" -R \
    ctest --test-dir build/tsan -j"$JOBS" -L threads --output-on-failure --no-tests=error
  echo "test.sh: ThreadSanitizer pass done after ${SECONDS}s"
fi

# The fuzz targets' sources, compiled with clang, so they never stop compiling
# unseen (./fuzz.sh builds and runs a whole target; their seed corpora already
# ran as tests above, linked from the same sources and libraries, so only
# these sources are compiled here, not the game's libraries a third time).
# PELLORIN_SKIP_FUZZ_BUILD=1 skips it.
if [ "${PELLORIN_SKIP_FUZZ_BUILD:-0}" != "1" ]; then
  cmake --preset fuzz >/dev/null
  cmake --build build/fuzz -j"$JOBS" --target fuzz_sources
  echo "test.sh: fuzz sources compiled with clang after ${SECONDS}s"
fi

# Every test once more against the Release build players run (on by
# default; PELLORIN_RELEASE_TESTS=0 skips it). The game's libraries get the
# Release flags; the tests' own code is compiled at -O1, in little more than
# half the time -O3 takes on it. Faults the sanitizer build hides (its
# allocator, -O0 code) show here.
if [ "${PELLORIN_RELEASE_TESTS:-1}" != "0" ]; then
  cmake --preset release-tests >/dev/null
  cmake --build build/release-tests -j"$JOBS"
  # Optimised, a test of the real program leaves its core idle for much of
  # its run (the first screen's: 19 s of CPU in 42 s), so twice as many
  # tests as cores run at once.
  ctest --test-dir build/release-tests -j"$((JOBS * 2))" --output-on-failure --no-tests=error
  echo "test.sh: release tests done after ${SECONDS}s"
fi
