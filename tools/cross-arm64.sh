#!/usr/bin/env bash
# Cross-builds engine/core and rules/ with their tests for arm64 and runs the
# tests under qemu, so the run simulation's golden traces are checked on the
# phones' architecture too. Build trees live in build-arm64/ (GoogleTest is
# built once there for the target and reused).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
root=$(pwd)
out=${VESTREL_CROSS_BUILD:-$root/build-arm64}
jobs=${VESTREL_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
toolchain=$root/cmake/aarch64-linux-gnu.cmake
gtest_prefix=$out/googletest-install

if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "== GoogleTest for aarch64"
  cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$out/googletest" -j "$jobs"
  cmake --install "$out/googletest" >/dev/null
fi

echo "== engine/core and rules/ for aarch64"
cmake -S . -B "$out/vestrel" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESTREL_CORE_ONLY=ON \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
  -Dnlohmann_json_DIR=/usr/share/cmake/nlohmann_json >/dev/null
cmake --build "$out/vestrel" -j "$jobs"
ctest --test-dir "$out/vestrel" --output-on-failure -j "$jobs"
