#!/usr/bin/env bash
# The packages for every architecture and the ARM programs' tests: the three packages made by
# scripts/package.sh (into build-packages/), the unit tests built with Debian's cross
# compilers for arm64 and armhf in the packages' release builds (build-release-arm64/,
# build-release-armhf/) and run under qemu-user, and
# tests/e2e/test_packages.py on them: lintian, their fields and files, and the programs run
# (the ARM ones under qemu-user). Needs what `scripts/setup.sh --cross` installs.
#
#   scripts/test-cross.sh [PYTEST OPTIONS]
set -euo pipefail
cd "$(dirname "$0")/.."

# Tests that start the test program again as a child process: without binfmt_misc (which a
# container cannot register) the kernel cannot run an ARM program, and qemu-user follows no
# exec. Their code is the same on every architecture, and they run in the amd64 unit tests.
starts_itself='^Clock\.(StartMomentFromTheEnvironmentThenRunsOn|MalformedStartMomentLeavesTheRealClock)$'

packages="$PWD/build-packages"
rm -rf "$packages"
for arch in amd64 arm64 armhf; do
  echo "== $arch: package"
  scripts/package.sh "$arch" "$packages" >/dev/null
  [ "$arch" != amd64 ] || continue
  echo "== $arch: unit tests under qemu-user"
  # In the package's own release build (build-release-$arch): the tests are built against
  # the libraries the packaged programs were made of, with no second build of them.
  build="build-release-$arch"
  cmake --build "$build" -j "$(nproc)" --target unit_tests
  # ctest runs the test program through the toolchain's emulator, each test on its own
  # (the build listed them with the program run under qemu-user).
  (cd "$build" && ctest --output-on-failure --no-tests=error -j "$(nproc)" -E "$starts_itself")
done
echo "== packages"
RAFFLE_PACKAGES="$packages" /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e/test_packages.py "$@"
