#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*.cpp) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for the
# given number of seconds (default 60), starting from its seeds
# (fuzz/corpus/<name>/ and what fuzz/seeds/<name>.sh makes). Fails on any
# crash, leak (found input by input), timeout or sanitizer report; the input
# that caused it is kept in <build>/findings/<name>/ and the run's output in
# <build>/logs/<name>.log.
#
# Usage: scripts/fuzz.sh [seconds] [target ...]
#   VORN_FUZZ_JOBS=n   runs n targets at once (default 1)
#   VORN_FUZZ_BUILD    the build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${VORN_FUZZ_BUILD:-build-fuzz}
jobs=${VORN_FUZZ_JOBS:-1}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVORN_FUZZ=ON -DVORN_TESTS=OFF -DVORN_BENCH=OFF -DVORN_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

run_target() {
  local name=$1
  local corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$findings" "$build/logs"
  if [ -d "fuzz/corpus/$name" ]; then cp -n "fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true; fi
  if [ -x "fuzz/seeds/$name.sh" ]; then "fuzz/seeds/$name.sh" "$corpus"; fi
  # Each target runs in an empty folder of its own, input at its end.
  # Leaks are caught input by input (libFuzzer's -detect_leaks, on by
  # default), which names the input behind them. The extra leak check at exit
  # stays off: with the video module's libraries loaded, LeakSanitizer's
  # tracer reads a bogus dynamic TLS range there and dies ("Tracer caught
  # signal 11"), with no input of ours behind it.
  local work
  work=$(mktemp -d)
  local status=0
  (cd "$work" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}leak_check_at_exit=0" \
     exec "$OLDPWD/$build/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$OLDPWD/$findings/" "$OLDPWD/$corpus") </dev/null >"$log" 2>&1 || status=$?
  rm -rf "$work"
  if [ $status -ne 0 ] || grep -q "runtime error:" "$log"; then
    echo "fuzz_$name: FAILED (status $status); see $log and $findings/"
    tail -n 30 "$log"
    return 1
  fi
  echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds}s, no finding"
}

failed=0
running=0
for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz_$name" ]; then
    echo "ERROR: no fuzz target fuzz_$name" >&2
    failed=1
    continue
  fi
  run_target "$name" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
