#!/usr/bin/env bash
# Builds the game and starts it on the bundled demo data.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
zel_install_deps

BUILD_DIR="${ZEL_BUILD_DIR:-build/run}"
# ZEL_DEVELOPER=ON builds the developer build (cheat panel, widget gallery, cutscene stage); unset,
# the build directory keeps what it had.
# A configured folder needs no new configure: the build itself re-runs CMake when a list file
# changes, and a start with nothing changed should take seconds.
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ -n "${ZEL_DEVELOPER:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF -DZEL_BENCH=OFF \
      ${ZEL_DEVELOPER:+-DZEL_DEVELOPER="$ZEL_DEVELOPER"} >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" --target zel
exec "$BUILD_DIR/src/game/zel" --data "$PWD/data" "$@"
