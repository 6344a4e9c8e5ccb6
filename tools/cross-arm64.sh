#!/usr/bin/env bash
# Cross-builds the whole game (every library, the test binaries and the
# `vestrel` executable) for arm64 against Debian's arm64 packages, runs the
# tests that need no GL context under qemu, and plays one scripted batch
# session on both architectures, failing when their per-frame traces differ.
# The asset generators are host programs: the arm64 tree takes the generated
# assets of the host tree (build/, made here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
root=$(pwd)
out=${VESTREL_CROSS_BUILD:-$root/build-arm64}
host=${VESTREL_HOST_BUILD:-$root/build}
jobs=${VESTREL_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
toolchain=$root/cmake/aarch64-linux-gnu.cmake

echo "== host tree: the asset generators and the x86-64 executable"
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$host" --target vestrel -j "$jobs"

echo "== the whole game for aarch64"
cmake -S . -B "$out/vestrel" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESTREL_HOST_ASSETS="$host/bin/assets" -DVESTREL_HOST_VESTREL="$host/bin/vestrel" >/dev/null
cmake --build "$out/vestrel" -j "$jobs"

# Under qemu-aarch64: every test but those that need a GL context or real
# time, and the game's whole-game flows: the director's and the screens'
# cases (several hundred, over an hour of emulated CPU), the draw budget's
# whole runs and the layout audit's screens. The traced session below plays
# the game end to end instead and compares its draw, triangle and GUI counts
# frame by frame (VESTREL_CROSS_ALL_TESTS=1 runs them all). The tests that
# draw through an offscreen GLES context would run Mesa's software renderer
# under emulation: with no EGL vendor library they find no context and skip
# themselves. Left out: the window tests (they need a window), the video
# sound tests (a decoder thread against a fixed number of mixed steps, too
# slow under emulation). vestrel_trace_matches_host plays the scripted
# session with the host's executable and this one and fails on any
# difference in their traces.
echo "== tests under qemu-aarch64"
skip='^engine_app[.]OffscreenWindow[.]|^engine_video[.]VideoSoundTest[.]'
[ "${VESTREL_CROSS_ALL_TESTS:-0}" = 1 ] || skip="$skip|^director[.]|^screens[.]|^director_draw_budget_|^screen_layout_audit[.]"
__EGL_VENDOR_LIBRARY_FILENAMES=/dev/null \
  ctest --test-dir "$out/vestrel" --output-on-failure -j "$jobs" -LE needs_gl -E "$skip"
