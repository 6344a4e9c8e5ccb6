#!/usr/bin/env bash
# Fuzzes the outside-input targets under fuzz/ with libFuzzer (clang 16, with
# address and undefined-behaviour checks), each for SECONDS, several at once.
# New inputs go to build-fuzz/corpus/<target>, crashes to build-fuzz/crashes/.
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]   (default 600 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
tools/install-deps.sh
need=()
for p in clang-16 libclang-rt-16-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_TESTS=OFF -DVESTREL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/corpus/*/; do targets+=("$(basename "$f")"); done
fi
jobs=${VESTREL_JOBS:-$(nproc)}
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"
mkdir -p build-fuzz/crashes
status=0
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  (cd build-fuzz && ./fuzz/"fuzz_$t" "corpus/$t" "../fuzz/corpus/$t" -max_total_time="$seconds" \
     -rss_limit_mb=2048 -timeout=20 -artifact_prefix="crashes/$t-" -print_final_stats=1 \
     >"crashes/$t.log" 2>&1) &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz_${targets[$i]}: found a failure (see build-fuzz/crashes/${targets[$i]}.log)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "No failures in ${#targets[@]} targets after $seconds s each."
exit $status
