#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo door directory demo/ and runs the
# door there: for now its status report, shown below.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
tools/setup-demo.sh demo

cd demo
../build/bin/raffle STATUS
echo
echo "demo/status.txt:"
tr -d '\r' <status.txt
