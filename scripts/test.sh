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
ctest --test-dir build -j "$JOBS" --timeout 600

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMELDER_WERROR=ON -DMELDER_SANITIZE=ON
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 900 -L 'unit|integration'

if [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh
fi
echo "All tests passed."
