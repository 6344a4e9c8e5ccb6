#!/usr/bin/env bash
# Sets everything up and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=${VESTREL_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The build must stay free of compiler warnings, tests included.
log=build/build-output.txt
cmake --build build -j "$jobs" 2>&1 | tee "$log"
if grep -q "warning:" "$log"; then
  echo "The build printed compiler warnings:" >&2
  grep "warning:" "$log" >&2
  exit 1
fi
ctest --test-dir build --output-on-failure -j "$jobs"
