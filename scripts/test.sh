#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the normal
# build, then the fuzz targets for a bounded time, then the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

./scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")

echo "== libFuzzer targets, about a minute each =="
./scripts/fuzz.sh

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
./scripts/build.sh build-sanitize -DGROWTH_SANITIZE=ON -DGROWTH_BENCHMARKS=OFF
cd build-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)"
