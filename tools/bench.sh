#!/usr/bin/env bash
# Builds the benchmarks and runs each one. BENCH_MIN_TIME shortens the runs (CI uses a tiny one).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VESTREL_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  if [ -n "${BENCH_MIN_TIME:-}" ]; then
    "$b" --benchmark_min_time="$BENCH_MIN_TIME"
  else
    "$b"
  fi
done
