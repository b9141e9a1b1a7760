#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench) and runs them: Melder's mail
# check against Dovecot on loopback for 100, 1,000 and 10,000 messages next
# to a minimal poplib script with the same dialogue, the history file at
# 65,535 records next to `wc -l`, and the whole program's peak RSS.
# Measures only; nothing here passes or fails on a time.
#   BENCH_SIZES="100 1000"  BENCH_REPEAT=5  BENCH_PREVIEW=0  bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD:-build-bench}
JOBS=${JOBS:-2}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELDER_BENCH=ON -DMELDER_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target melder_check_bench melder_bench_mailbox melder_netcount \
  melder_history_bench melder_history_once
# The whole program is optional: its peak RSS is reported when it builds.
cmake --build "$BUILD" -j "$JOBS" --target melder >/dev/null 2>&1 || echo "(melder not built: no whole-program RSS)"

python3 bench/run_bench.py --build "$BUILD" --netcount "$BUILD/libmelder_netcount.so" \
  --sizes ${BENCH_SIZES:-100 1000 10000} --repeat "${BENCH_REPEAT:-3}" --preview "${BENCH_PREVIEW:-0}"
