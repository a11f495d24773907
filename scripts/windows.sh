#!/usr/bin/env bash
# Cross-builds the Windows program on Debian with mingw-w64 into
# build-windows (further arguments go to CMake): growth.exe, its installer
# and the portable zip; with --test, runs the tests under Wine. Prints the
# paths of what it made last.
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
version=$(sed -n 's/^project(growth VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for made in "$dir/app/growth.exe" "$dir/growth-$version-windows-x64-setup.exe" "$dir/growth-$version-windows-x64-portable.zip"; do
  [ -f "$made" ] || { echo "windows.sh: $made was not made" >&2; exit 1; }
  realpath "$made"
done
