#!/usr/bin/env bash
# Checks that the product's includes point down, then builds and runs every test: the unit
# tests plainly and under AddressSanitizer and UndefinedBehaviorSanitizer (ctest runs each
# test on its own, over every processor), a short run of the fuzz targets, then the
# end-to-end tests against the real programs, plainly and under the sanitizers (in
# parallel, scripts/e2e.sh), and last the arm64 and armhf builds (their unit tests under qemu-user) and
# the packages of all three architectures. A stage that runs no test (ctest or pytest finding
# none, no fuzz target) fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --cross

echo "== includes point down"
/usr/bin/python3 scripts/check-includes.py

scripts/build.sh build -DRAFFLE_WERROR=ON
# One sanitized build (clang) for the unit tests and the sanitized end-to-end pass, whose
# programs need clang (scripts/test-sanitized-e2e.sh); the plain build above is GCC's.
scripts/build.sh build-asan-e2e -DCMAKE_CXX_COMPILER=clang++-14 -DRAFFLE_SANITIZE=ON

echo "== unit tests"
(cd build && ctest --output-on-failure --no-tests=error -j "$(nproc)")
echo "== unit tests under sanitizers"
(cd build-asan-e2e && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --no-tests=error -j "$(nproc)")

echo "== fuzzing, 10 seconds per target"
scripts/fuzz.sh

echo "== end-to-end tests"
# In parallel, then the tests that need the machine alone; it fails when none ran. The plain
# pass plays the whole league (50 boards, 3 rounds); the sanitized pass the small one.
RAFFLE_BUILD="$PWD/build" LEAGUE_SIM=full scripts/e2e.sh

echo "== end-to-end tests under sanitizers"
scripts/test-sanitized-e2e.sh

echo "== arm64 and armhf under qemu-user, and the packages"
scripts/test-cross.sh
