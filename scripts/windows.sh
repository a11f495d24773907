#!/usr/bin/env bash
# Cross-builds the Windows program on Debian with mingw-w64 into
# build-windows (further arguments go to CMake), and, with --test, runs its
# tests under Wine. Prints the paths of what it made last.
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=false
if [ "${1:-}" = --test ]; then
  run_tests=true
  shift
fi
./scripts/install-deps.sh windows
dir=build-windows
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
if $run_tests; then
  (cd "$dir" && ctest --output-on-failure)
fi
find "$dir" -maxdepth 2 -name '*.exe' -newer CMakeLists.txt | sort
