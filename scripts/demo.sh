#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo door directory (demo/, or the one
# given) and starts a local visit of the door there, in this terminal: it asks for the
# name to play under, then plays as a caller would. Run it again to play on.
#
#   scripts/demo.sh [DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
dir="${1:-demo}"
scripts/setup.sh
# Only the door: the tests and the other programs are left for scripts/test.sh.
BUILD_TARGETS=raffle scripts/build.sh build
tools/setup-demo.sh "$dir"

cd "$dir"
exec "$top/build/bin/raffle" LOCAL
