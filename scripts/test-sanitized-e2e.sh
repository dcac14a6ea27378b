#!/usr/bin/env bash
# Runs the whole end-to-end suite against instrumented programs and fails on any report.
#
#   scripts/test-sanitized-e2e.sh            # AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test-sanitized-e2e.sh valgrind   # valgrind memcheck over the plain build (slow; not in CI)
#
# Reports go to files in a log folder rather than to stderr: the door's standard streams may
# be the caller's line, and a test that reads them must not see a report as caller output.
# The run fails when a test fails or when any report file is not empty. Extra arguments go
# to pytest (e.g. -k status); SKIP_BUILD=1 uses the programs as last built. The tests run as
# scripts/e2e.sh runs them, less those marked clock_wait (pure waits, run by the plain pass).
#
# The sanitized programs are built with clang in build-asan-e2e/: GCC's combined ASan and
# UBSan runtime writes UBSan's reports to stderr whatever log_path says.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=asan
if [ "${1:-}" = valgrind ] || [ "${1:-}" = asan ]; then
  mode=$1
  shift
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/raffle-$mode.XXXXXX")
trap 'rm -rf "$logs"' EXIT
# Some tests run the programs as another user (nobody): they must reach the programs and
# be able to write their reports.
chmod 1777 "$logs"

if [ "$mode" = asan ]; then
  build="$PWD/build-asan-e2e"
  if [ -z "${SKIP_BUILD:-}" ]; then
    targets=(raffle drawdesk door_probe drop_format_table league_seller standings_probe)  # the programs the tests run
    for tool in tools/*.cc; do targets+=("$(basename "$tool" .cc)"); done
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
      -DRAFFLE_SANITIZE=ON >/dev/null
    cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
  fi
  # abort_on_error: a report also ends the program at once, so the test sees it fail too.
  # One log_path for all three: the runtimes share it and the last one read would win.
  export ASAN_OPTIONS="log_path=$logs/san:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
  export UBSAN_OPTIONS="log_path=$logs/san:print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="log_path=$logs/san"
else
  command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
  [ -n "${SKIP_BUILD:-}" ] || scripts/build.sh build
  # A build folder whose programs are the real ones run under memcheck. exec keeps the
  # process id, so signals the tests send (hang-up, terminate) reach the program.
  build="$logs/build"
  mkdir -p "$build/bin"
  for program in "$PWD"/build/bin/*; do
    [ -x "$program" ] && [ -f "$program" ] || continue
    name=$(basename "$program")
    # valgrind writes files of its own as it starts, so under a file-size limit (the tests
    # of a full disk) the program runs by itself.
    cat >"$build/bin/$name" <<EOF
#!/bin/sh
[ "\$(ulimit -f)" = unlimited ] || exec "$program" "\$@"
exec valgrind --quiet --vgdb=no --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \\
  --errors-for-leak-kinds=definite,indirect --track-origins=yes --log-file="$logs/valgrind.$name.%p" \\
  "$program" "\$@"
EOF
    chmod 755 "$build/bin/$name"
  done
fi

echo "== end-to-end tests, $mode"
# The tests whose length is a wait on the real clock are left out: the plain pass runs
# them, and here they would only wait again.
set +e
RAFFLE_BUILD="$build" E2E_EXCLUDE=clock_wait scripts/e2e.sh "$@"
rc=$?
set -e

reports=0
for f in "$logs"/san.* "$logs"/valgrind.*; do
  [ -s "$f" ] || continue
  reports=$((reports + 1))
  echo "== report: $(basename "$f")"
  cat "$f"
done
if [ $reports -gt 0 ]; then
  echo "$reports $mode report(s) found" >&2
  exit 1
fi
if [ "$mode" = valgrind ]; then
  echo "no valgrind reports in $(find "$logs" -name 'valgrind.*' | wc -l) program runs"
else
  echo "no sanitizer reports"
fi
exit $rc
