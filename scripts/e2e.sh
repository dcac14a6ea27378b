#!/usr/bin/env bash
# Runs the end-to-end tests against the programs in $RAFFLE_BUILD: first spread over
# several workers (pytest-xdist), then the tests marked `alone` one at a time, with the
# machine to themselves. Extra arguments go to pytest in both runs (e.g. -k status).
#
#   RAFFLE_BUILD=$PWD/build scripts/e2e.sh [PYTEST OPTIONS]
#
#   E2E_JOBS     workers of the parallel run; by default twice the processors this process
#                may use (nproc, which honours taskset), at least 4: the tests mostly wait
#                on the programs they drive, not on a processor
#   E2E_EXCLUDE  a marker whose tests both runs leave out (the sanitized pass: clock_wait)
#
# Fails when either run fails, or when neither ran a test.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${E2E_JOBS:-$(( $(nproc) * 2 ))}
[ "$jobs" -ge 4 ] || jobs=4
shared="not alone"
apart="alone"
if [ -n "${E2E_EXCLUDE:-}" ]; then
  shared="$shared and not $E2E_EXCLUDE"
  apart="$apart and not $E2E_EXCLUDE"
fi
pytest=(/usr/bin/python3 -m pytest -q -p no:cacheprovider)

status=0
ran=0
# pytest answers 5 when it collected no test.
run() {
  local rc=0
  "${pytest[@]}" "$@" || rc=$?
  if [ $rc -eq 0 ]; then ran=1; elif [ $rc -ne 5 ]; then ran=1; status=1; fi
}

echo "-- in parallel, $jobs workers"
# loadgroup deals the tests out one at a time, so the long waits sorted first (conftest.py)
# each start on a worker of their own.
run -n "$jobs" --dist loadgroup -m "$shared" tests/e2e "$@"
echo "-- alone"
run -m "$apart" tests/e2e "$@"

if [ $ran -eq 0 ]; then
  echo "no end-to-end test ran" >&2
  exit 5
fi
exit $status
