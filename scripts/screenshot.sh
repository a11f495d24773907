#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture at the top of the README: the real
# program on a virtual X display with a window manager, under a comma locale
# (so that the designed alpha 1,9 animates), after its first few steps. With
# --windows, docs/screenshot-windows.png: the Windows program under Wine;
# with --arm64, docs/screenshot-arm64.png: the ARM64 program under qemu;
# with --web, docs/screenshot-web.png: the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test >/dev/null
if [ "${1:-}" = --web ]; then
  page=$(./scripts/web.sh | tail -n 1)
  mkdir -p docs
  exec /usr/bin/python3 scripts/web-screenshot.py "$page" docs/screenshot-web.png
fi
if [ "${1:-}" = --windows ]; then
  ./scripts/windows.sh >/dev/null
  command=(./scripts/wine-run.sh build-windows/app/growth.exe)
  picture=docs/screenshot-windows.png
elif [ "${1:-}" = --arm64 ]; then
  ./scripts/arm64.sh >/dev/null
  command=(./scripts/arm64-run.sh build-arm64/app/growth)
  picture=docs/screenshot-arm64.png
else
  cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF >/dev/null
  cmake --build build-app -j "$(nproc)" --target growth >/dev/null
  command=(./build-app/app/growth)
  picture=docs/screenshot.png
fi

. scripts/virtual-desktop.sh
program_pid=
# The program first, then the window manager and the display.
cleanup() {
  [ -z "$program_pid" ] || { kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; } || true
  stop_virtual_desktop
}
trap cleanup EXIT
start_virtual_desktop 800x600
(exec env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY="$display" LC_ALL=de_DE.UTF-8 "${command[@]}" \
  >/dev/null 2>&1) & program_pid=$!
wait_for_main_window
[ -n "$window" ] || { echo "screenshot: the window did not come up" >&2; exit 1; }
# Three steps of 500 ms: the states have begun to part, none is red yet.
sleep 1.7
mkdir -p docs
DISPLAY=$display import -window "$window" -frame "$picture"
echo "$(realpath "$picture")"
