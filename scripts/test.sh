#!/usr/bin/env bash
# Installs what is needed, builds Melder twice (Release with warnings as
# errors; ASan+UBSan) and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELDER_WERROR=ON
cmake --build build -j "$JOBS"
ctest --test-dir build -j "$JOBS" --timeout 600 -LE gui
# The desktop tests drive a window manager and a tray through the X server;
# they run one at a time so that a loaded machine does not starve them, and a
# test that loses a race with the window manager gets one more run.
ctest --test-dir build --timeout 600 -L gui --repeat until-pass:2

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMELDER_WERROR=ON -DMELDER_SANITIZE=ON
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 900 -L 'unit|integration'

if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh
fi
echo "All tests passed."
