#!/usr/bin/env bash
# Builds the program for the browser into build-web (further arguments go to
# CMake) with Debian's emscripten: one self-contained page, growth.html,
# that runs from file:// and from any static web server. With --test, runs
# the platform-free unit tests in WebAssembly under node and the page's
# tests in Debian's headless Chromium. Prints the page's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=false
if [ "${1:-}" = --test ]; then
  run_tests=true
  shift
fi
if $run_tests; then ./scripts/install-deps.sh web-test; else ./scripts/install-deps.sh web; fi
# Debian's emscripten finds its JavaScript tools (acorn, terser) here.
export NODE_PATH=/usr/share/nodejs
dir=build-web
# node as the tests' emulator, without the thread flag emcmake passes (node 20 refuses it).
emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DGROWTH_BENCHMARKS=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
if $run_tests; then
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)")
fi
realpath "$dir/app/growth.html"
