#!/usr/bin/env bash
# Installs what building and running the program needs and is missing, builds
# the program alone, and starts it on the current display (X11 or Wayland, as
# Qt chooses).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF >/dev/null
cmake --build build-app -j "$(nproc)" --target growth >/dev/null
exec ./build-app/app/growth
