#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to ctest (e.g. -R Logger).
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
zel_install_deps

BUILD_DIR="${ZEL_BUILD_DIR:-build/test}"
SANITIZE="${ZEL_SANITIZE:-OFF}"
JOBS="$(nproc)"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${ZEL_BUILD_TYPE:-RelWithDebInfo}" \
  -DZEL_SANITIZE="$SANITIZE" -DZEL_FUZZ="${ZEL_FUZZ:-OFF}" -DZEL_FUZZ_COVERAGE="${ZEL_FUZZ_COVERAGE:-ON}" -DZEL_WERROR="${ZEL_WERROR:-OFF}" -DZEL_TESTS=ON -DZEL_BENCH="${ZEL_BENCH:-ON}" -DZEL_FUZZ_REPLAY="${ZEL_FUZZ_REPLAY:-ON}" \
  -DZEL_PREBUILT_DATA="${ZEL_PREBUILT_DATA:-OFF}" -DZEL_SUITES_PER_TEST="${ZEL_SUITES_PER_TEST:-1}" -DZEL_HEADER_CHECK="${ZEL_HEADER_CHECK:-OFF}" >/dev/null
# One job more than cores: a link or a data step waiting on the disk leaves its core to a compile.
cmake --build "$BUILD_DIR" -j "$((JOBS + 1))"

# Headless: no display, no sound card.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
