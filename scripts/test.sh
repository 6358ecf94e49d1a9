#!/bin/sh
# Installs what is missing, builds, and runs every test; then the checks: the whole test suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz driver.
# Every stage prints its time; any failure ends the script with a non-zero status.
# Folders: build (the normal build, shared with scripts/run.sh), build-asan, build-fuzz.
set -eu
cd "$(dirname "$0")/.."
JOBS="$(nproc)"
# Seconds each fuzz driver runs on its corpus.
FUZZ_SECONDS="${KVL_FUZZ_SECONDS:-5}"

T_START="$(date +%s)"
TIMES=""
PASSED=0
FAILED=0
stage_begin() {
  STAGE="$1"
  T_STAGE="$(date +%s)"
  echo "==== $STAGE"
}
stage_end() {
  t="$(($(date +%s) - T_STAGE))"
  TIMES="$TIMES$(printf '  %-16s %4d:%02d' "$STAGE" $((t / 60)) $((t % 60)))
"
  echo "==== $STAGE: $((t / 60)) min $((t % 60)) s"
}
# Runs ctest in the given build folder; adds its counts to PASSED / FAILED.
run_ctest() {
  log="$(pwd)/$1/ctest-output.log"
  status=0
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS" --timeout 600 \
     --output-log "$log") || status=$?
  line="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
  if [ -n "$line" ]; then
    total="$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')"
    bad="$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed.*/\1/')"
    PASSED=$((PASSED + total - bad))
    FAILED=$((FAILED + bad))
  fi
  return "$status"
}

# The times of the stages run so far, also when a stage fails.
summary() {
  total="$(($(date +%s) - T_START))"
  echo "==== times (min:s)"
  printf '%s' "$TIMES"
  printf '  %-16s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
  echo "checks: $PASSED passed, $FAILED failed"
}
trap summary EXIT

stage_begin "setup"
scripts/setup.sh --packages
stage_end

stage_begin "build"
scripts/setup.sh build
stage_end

stage_begin "tests"
run_ctest build
stage_end

stage_begin "lint"
scripts/lint.sh build
stage_end

# The sanitizer build: a unity build without optimisation (-O0 with line tables: compiles about
# as fast as the normal build would in a third of the time, and the tests run fast enough),
# without the benchmarks. The tests and the programs they start run with scripts/sanitizer_env.sh.
. scripts/sanitizer_env.sh
stage_begin "asan build"
cmake -S . -B build-asan -DKVL_SANITIZE=ON -DKVL_UNITY_BUILD=ON -DKVL_WERROR=ON -DKVL_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build build-asan -j"$JOBS"
stage_end

stage_begin "asan tests"
run_ctest build-asan
stage_end

stage_begin "fuzz build"
cmake -S . -B build-fuzz -DKVL_BUILD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DKVL_WERROR=ON \
  -DKVL_BUILD_TESTS=OFF -DKVL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$JOBS" --target kvl_fuzz
stage_end

# Each driver runs on a scratch copy of its seeds (the committed corpus stays as it is); a crash,
# leak, sanitizer report or time-out fails the stage and leaves the input in build-fuzz/artifacts.
stage_begin "fuzz runs"
FUZZ_BAD=""
for dir in fuzz/corpus/*/; do
  d="$(basename "$dir")"
  work="build-fuzz/work/$d"
  art="build-fuzz/artifacts/$d"
  rm -rf "$work" "$art"
  mkdir -p "$work" "$art"
  extra=""
  if [ "$d" = fuzz_config_file ]; then extra="-max_len=12000"; fi
  status=0
  # shellcheck disable=SC2086
  "build-fuzz/fuzz/$d" "$work" "$dir" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$art/" $extra >"build-fuzz/$d.log" 2>&1 || status=$?
  if [ "$status" = 0 ]; then
    PASSED=$((PASSED + 1))
    echo "$d: $(grep -E '^Done [0-9]+ runs' "build-fuzz/$d.log" | tail -n 1)"
  else
    FAILED=$((FAILED + 1))
    FUZZ_BAD="$FUZZ_BAD $d"
    tail -n 60 "build-fuzz/$d.log"
    echo "$d: FAILED (exit $status); input in $art:"
    ls "$art"
  fi
done
stage_end

if [ -n "$FUZZ_BAD" ]; then echo "fuzz drivers that failed:$FUZZ_BAD"; fi
[ "$FAILED" = 0 ]
