#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each for
# a short fixed time (FUZZ_TIME seconds, default 30) from its seed corpus
# in tests/fuzz/corpus/<target>/. Fails when any target finds a crash, a
# hang or a failed check; the input is left in build-fuzz/artifacts/.
# FUZZ_TARGETS="preview history" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_TIME=${FUZZ_TIME:-30}
JOBS=${JOBS:-2}
TARGETS=${FUZZ_TARGETS:-"header_scan preview decoders history ini"}
BUILD=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMELDER_FUZZ=ON -DMELDER_TESTS=OFF -DMELDER_BENCH=OFF >/dev/null
targets=()
for t in $TARGETS; do targets+=("fuzz_$t"); done
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"

mkdir -p "$BUILD/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in $TARGETS; do
  case $t in
    history) max_len=65536 ;;
    ini) max_len=16384 ;;
    *) max_len=32768 ;;
  esac
  seeds="tests/fuzz/corpus/$t"
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  work="$BUILD/corpus/$t"
  mkdir -p "$work"
  echo "== fuzz_$t for ${FUZZ_TIME}s"
  if ! "$BUILD/fuzz_$t" "$work" "$seeds" -max_total_time="$FUZZ_TIME" -max_len="$max_len" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$BUILD/artifacts/$t-" 2>"$BUILD/fuzz_$t.log"; then
    tail -n 40 "$BUILD/fuzz_$t.log"
    failed+=("$t")
  else
    grep -E "stat::number_of_executed_units|Done" "$BUILD/fuzz_$t.log" | tail -n 2 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]} (inputs in $BUILD/artifacts/)" >&2
  exit 1
fi
echo "Fuzzing passed."
