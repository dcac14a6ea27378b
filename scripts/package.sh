#!/usr/bin/env bash
# Builds the release programs in build-release/ and the Debian package of them (with
# CPack), into dist/ or the folder given. Install it with `apt-get install ./FILE.deb`.
#
#   scripts/package.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)"
build=build-release

# Only the installed programs are built: the package needs no test program.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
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
