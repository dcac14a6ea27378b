#!/usr/bin/env bash
# Builds into build/ (or the folder given as $1, with further CMake options after it).
# BUILD_TARGETS names the targets to build (e.g. "raffle"); everything when unset.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
