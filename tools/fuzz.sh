#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
# ZEL_FUZZ_BUILD_DIR may name a build already made with ZEL_FUZZ=ON (CI's sanitizer build).
# ZEL_FUZZ_SEED fixes libFuzzer's seed, so that one commit always meets the same inputs (CI);
# without it each run draws a random seed and explores further than the last.
# ZEL_FUZZ_RUNS bounds each target by its number of inputs instead (CI): with a fixed seed the
# same inputs then run however busy the machine is. The seconds stay as a safety bound.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
BUILD_DIR="${ZEL_FUZZ_BUILD_DIR:-build/fuzz}"
if ! grep -qs '^ZEL_FUZZ:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEL_FUZZ=ON -DZEL_TESTS=OFF -DZEL_BENCH=OFF -DZEL_WERROR="${ZEL_WERROR:-OFF}" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target fuzz_targets
# Leaks inside system libraries (named in the suppression list) are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Targets run side by side, one per core: each is single-threaded, and a 2-core CI machine
# then spends half the wall time here.
JOBS="$(nproc)"
BOUND_FLAGS=()
if [ -n "${ZEL_FUZZ_SEED:-}" ]; then BOUND_FLAGS=(-seed="$ZEL_FUZZ_SEED"); fi
if [ -n "${ZEL_FUZZ_RUNS:-}" ]; then BOUND_FLAGS+=(-runs="$ZEL_FUZZ_RUNS"); fi
# The targets' data folders (zel-fuzz-*) go under a folder of this run's own, removed however
# the run ends: a target that crashes or is stopped leaves its folder behind.
RUN_TMP="$(mktemp -d "${TMPDIR:-/tmp}/zel-fuzz-run.XXXXXX")"
trap 'rm -rf "$RUN_TMP"' EXIT
run_one() {
  local f="$1" name short work seeds
  name="$(basename "$f")"; short="${name#fuzz_}"
  work="$BUILD_DIR/corpus/$short"; mkdir -p "$work"
  seeds="tests/fuzz/corpus/$short"
  if ! TMPDIR="$RUN_TMP" "$f" "${BOUND_FLAGS[@]}" -max_total_time="$SECONDS_EACH" -max_len=65536 -rss_limit_mb=2048 \
       -artifact_prefix="$BUILD_DIR/crash-$short-" "$work" $( [ -d "$seeds" ] && echo "$seeds" ) \
       > "$BUILD_DIR/$short.log" 2>&1; then
    echo "fuzz target $short failed:"; tail -n 60 "$BUILD_DIR/$short.log"; return 1
  fi
  echo "== fuzzed $short: $(tail -n 1 "$BUILD_DIR/$short.log")"
}
status=0
running=0
for f in "$BUILD_DIR"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$f" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
