#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang-14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs every target for a bounded time,
# as many at once as there are cores (or --jobs). Each run starts from the target's seeds in
# tests/fuzz/corpus/<target> (which also keep the inputs of past findings) and from
# what earlier runs found, kept in build-fuzz/corpus/<target>.
#
#   scripts/fuzz.sh                  every target for 10 seconds (the run of the tests)
#   scripts/fuzz.sh --long 600       every target for 600 seconds
#   scripts/fuzz.sh fuzz_text ...    only the targets named
#   scripts/fuzz.sh --jobs 40 ...    that many targets at once (default: one per core), so a
#                                    long run of every target takes its time only once
#
# A crash, a sanitizer report, a failed check, an input running longer than 5 seconds or
# an exception other than the readers' own errors fails the run; the input is kept in
# build-fuzz/findings/<target>/ and the end of the target's log is shown.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=10
jobs=$(nproc)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --long) seconds=${2:?--long needs a number of seconds}; shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done

dir=build-fuzz
mkdir -p "$dir"
# One run at a time in the build folder: a second one would rebuild and clear under it.
exec 9>"$dir/fuzz.lock"
flock -n 9 || { echo "fuzz: another run is using $dir"; exit 1; }
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DRAFFLE_FUZZ=ON >/dev/null
cmake --build "$dir" --target fuzz_targets -j "$(nproc)" >"$dir/fuzz-build.log" 2>&1 || {
  tail -n 40 "$dir/fuzz-build.log"
  echo "fuzz: the build failed (whole log in $dir/fuzz-build.log)"
  exit 1
}

if [ ${#targets[@]} -eq 0 ]; then
  for t in "$dir"/fuzz/fuzz_*; do if [ -x "$t" ]; then targets+=("$(basename "$t")"); fi; done
  # A run that fuzzed nothing must not pass.
  [ ${#targets[@]} -gt 0 ] || { echo "fuzz: no target was built in $dir/fuzz" >&2; exit 1; }
fi

rm -rf "$dir/run" "$dir/logs"
mkdir -p "$dir/run" "$dir/logs" "$dir/findings" "$dir/corpus"

# One target: its own folder to run in (scratch files), its grown corpus first (where
# libFuzzer adds new inputs), the seeds after it (read only).
run_one() {
  local name=$1 seconds=$2 dir=$3 root
  root=$PWD
  mkdir -p "$dir/run/$name" "$dir/corpus/$name" "$dir/findings/$name"
  local seeds=()
  if [ -d "tests/fuzz/corpus/$name" ]; then seeds=("$root/tests/fuzz/corpus/$name"); fi
  (cd "$dir/run/$name" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "$root/$dir/fuzz/$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$root/$dir/findings/$name/" \
      "$root/$dir/corpus/$name" "${seeds[@]}") >"$dir/logs/$name.log" 2>&1
  echo $? >"$dir/logs/$name.rc"
}
export -f run_one

echo "fuzz: ${#targets[@]} targets, $seconds s each, $jobs at once"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$dir"

failed=0
for name in "${targets[@]}"; do
  rc=$(cat "$dir/logs/$name.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$name.log" | tail -n 1)
  inputs=$(find "$dir/corpus/$name" -type f | wc -l)
  if [ "$rc" -eq 0 ]; then
    printf '  %-28s ok      %10s runs  %6s inputs in corpus\n' "$name" "${runs:-?}" "$inputs"
  else
    printf '  %-28s FAILED  (log %s)\n' "$name" "$dir/logs/$name.log"
    failed=1
  fi
done

if [ $failed -ne 0 ]; then
  for name in "${targets[@]}"; do
    rc=$(cat "$dir/logs/$name.rc" 2>/dev/null || echo 1)
    if [ "$rc" -ne 0 ]; then
      echo "== $name"
      grep -v '^#' "$dir/logs/$name.log" | tail -n 30
      ls "$dir/findings/$name" 2>/dev/null | sed "s|^|  finding: $dir/findings/$name/|"
    fi
  done
  exit 1
fi
