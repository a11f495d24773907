#!/usr/bin/env bash
# Installs what building and running the program needs and is missing, builds
# the program, and starts it on the current display (X11 or Wayland, as Qt
# chooses). While the window runs, the tools are built beside it at a low
# priority: growth-batch and the Python package growth, made importable for
# this user, with growth-batch and growth-plot linked into ~/.local/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF >/dev/null
cmake --build build-app -j "$(nproc)" --target growth >/dev/null

# `import growth` from Debian's Python, for this user: a .pth file in the
# user's site-packages names the package built here (remove the file to undo).
site=$(/usr/bin/python3 -m site --user-site)
bin="$HOME/.local/bin"
tools() {
  nice -n 19 cmake --build build-app -j "$(nproc)" --target growth-batch _growth >build-app/tools.log 2>&1 || {
    echo "run.sh: building growth-batch and the Python package failed; see build-app/tools.log" >&2
    return 1
  }
  mkdir -p "$site" "$bin"
  echo "$PWD/build-app/python" >"$site/growth-build-tree.pth"
  ln -sf "$PWD/build-app/batch/growth-batch" "$bin/growth-batch"
  printf '#!/bin/sh\nexec /usr/bin/python3 -m growth.plot "$@"\n' >"$bin/growth-plot"
  chmod +x "$bin/growth-plot"
  echo "run.sh: growth-batch and growth-plot are in $bin; import growth works in /usr/bin/python3" >&2
  case ":$PATH:" in
    *":$bin:"*) ;;
    *) echo "run.sh: $bin is not on your PATH: export PATH=\"$bin:\$PATH\"" >&2 ;;
  esac
}
tools &
exec ./build-app/app/growth
