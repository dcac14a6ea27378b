#!/usr/bin/env bash
# CPU an idle door costs: the input loop waiting with nobody typing, for $1 seconds
# (default 10). Prints the figure; an idle door should stay well under 1 % of a core.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${BENCH_BIN:-build/bin/bench_idle_wait}
[ -x "$bin" ] || scripts/build.sh build >/dev/null
"$bin" "${1:-10}"
