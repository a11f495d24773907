#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# Release builds with GCC and Clang as packagers make them, the Windows
# build cross-compiled with mingw-w64 and tested under Wine, the ARM64 build
# cross-compiled against Debian's arm64 Qt and tested under qemu, the page for
# the browser tested in node and in headless Chromium, the fuzz targets
# for a bounded time, the Debian package (made, checked, installed, started,
# removed), then the same tests built with AddressSanitizer and UBSan.
# Warnings are errors in every build here.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
werror=-DGROWTH_WARNINGS_AS_ERRORS=ON

./scripts/build.sh build $werror
(cd build && ctest --output-on-failure -j "$(nproc)")

for compiler in g++ clang++; do
  echo "== Release with $compiler =="
  CXX=$compiler ./scripts/build.sh "build-release-$compiler" -DCMAKE_BUILD_TYPE=Release $werror >/dev/null
  (cd "build-release-$compiler" && ctest --output-on-failure -j "$(nproc)")
done

echo "== the Windows build, its tests under Wine =="
./scripts/windows.sh --test $werror

echo "== the ARM64 build, its tests under qemu =="
./scripts/arm64.sh --test $werror

echo "== the page for the browser, its tests in node and in headless Chromium =="
./scripts/web.sh --test $werror

echo "== libFuzzer targets, about a minute each =="
./scripts/fuzz.sh

echo "== the Debian package =="
./tests/package/package-test.sh
echo "== the Debian package for ARM64 =="
./tests/package/package-test.sh --arm64

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
./scripts/build.sh build-sanitize -DGROWTH_SANITIZE=ON -DGROWTH_BENCHMARKS=OFF $werror
cd build-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)"
