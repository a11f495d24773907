#!/usr/bin/env bash
# Installs what building and running the program needs and is missing, builds
# the program and the Python package alone, makes the package importable for
# this user, and starts the program on the current display (X11 or Wayland, as
# Qt chooses).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF >/dev/null
cmake --build build-app -j "$(nproc)" --target growth _growth >/dev/null
# `import growth` from Debian's Python, for this user: a .pth file in the
# user's site-packages names the package just built (remove the file to undo).
site=$(/usr/bin/python3 -m site --user-site)
mkdir -p "$site"
echo "$PWD/build-app/python" >"$site/growth-build-tree.pth"
exec ./build-app/app/growth
