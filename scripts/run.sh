#!/usr/bin/env bash
# Installs what building and running the program needs and is missing, builds
# the program, and starts it on the current display (X11 or Wayland, as Qt
# chooses). While the window runs, the tools are built beside it at a low
# priority: growth-batch and the Python package growth, made importable for
# this user, with growth, growth-batch and growth-plot linked into
# ~/.local/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF >/dev/null
cmake --build build-app -j "$(nproc)" --target growth >/dev/null

tools() {
  nice -n 19 cmake --build build-app -j "$(nproc)" --target growth-batch _growth >build-app/tools.log 2>&1 || {
    echo "run.sh: building growth-batch and the Python package failed; see build-app/tools.log" >&2
    return 1
  }
  ./scripts/link-tools.sh build-app
}
tools &
exec ./build-app/app/growth
