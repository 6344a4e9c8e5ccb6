#!/usr/bin/env bash
# Sets everything up, builds and starts the game. Extra arguments go to vestrel.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=${VESTREL_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target vestrel
exec build/bin/vestrel "$@"
