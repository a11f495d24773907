#!/usr/bin/env bash
# Cross-builds the program for Linux on ARM64 into build-arm64 (further
# arguments go to CMake) against Debian's arm64 Qt, unpacked into a folder
# of its own by scripts/arm64-sysroot.sh; nothing is installed for arm64 on
# this machine. With --test, runs the unit tests under qemu-aarch64 and the
# end-to-end tests of the program under qemu on Xvfb. Prints the paths of
# what it made last.
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=false
if [ "${1:-}" = --test ]; then
  run_tests=true
  shift
fi
./scripts/install-deps.sh arm64
SYSROOT=$(./scripts/arm64-sysroot.sh | tail -n 1)
export SYSROOT
dir=build-arm64
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DGROWTH_ARM64_SYSROOT="$SYSROOT" \
  -DCMAKE_BUILD_TYPE=Release -DGROWTH_BENCHMARKS=OFF "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
if $run_tests; then
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)")
fi
realpath "$dir/app/growth"
