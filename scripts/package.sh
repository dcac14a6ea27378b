#!/usr/bin/env bash
# Builds the release programs and the Debian package of them (with CPack), into dist/ or the
# folder given. The architecture is the machine's own (amd64 here) unless named: arm64 and
# armhf are built with Debian's cross compilers (`scripts/setup.sh --cross` installs them and
# the libraries of those architectures). Install a package with `apt-get install ./FILE.deb`.
#
#   scripts/package.sh [amd64|arm64|armhf] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

arch="$(dpkg --print-architecture)"
case "${1:-}" in
  amd64|arm64|armhf) arch="$1"; shift ;;
esac
out="$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)"

build=build-release
cross=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  build="build-release-$arch"
  cross=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/cross/$arch.cmake")
  [ -f "cmake/cross/$arch.cmake" ] || { echo "package: no cross build for $arch" >&2; exit 1; }
fi

# Only the installed programs are built: the package needs no test program.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${cross[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target raffle drawdesk
staging="$(mktemp -d "${TMPDIR:-/tmp}/raffle-package.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$staging" >"$staging/cpack.log" 2>&1 || {
  cat "$staging/cpack.log"
  echo "package: cpack failed" >&2
  exit 1
}
for deb in "$staging"/*.deb; do
  mv "$deb" "$out/"
  echo "Package: $out/$(basename "$deb")"
done
