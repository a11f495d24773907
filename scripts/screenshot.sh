#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture at the top of the README: the real
# program on a virtual X display with a window manager, under a comma locale
# (so that the designed alpha 1,9 animates), after its first few steps.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test >/dev/null
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGROWTH_TESTS=OFF -DGROWTH_BENCHMARKS=OFF >/dev/null
cmake --build build-app -j "$(nproc)" --target growth >/dev/null

display=:$((160 + RANDOM % 30))
pids=()
# The program first, then the window manager, then the display.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp -noreset >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display openbox >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
(exec env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY="$display" LC_ALL=de_DE.UTF-8 ./build-app/app/growth \
  >/dev/null 2>&1) & pids+=($!)
window=
for _ in $(seq 100); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --name '^growth with increasing returns$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: the window did not come up" >&2; exit 1; }
# Three steps of 500 ms: the states have begun to part, none is red yet.
sleep 1.7
mkdir -p docs
DISPLAY=$display import -window "$window" -frame docs/screenshot.png
echo "$(realpath docs/screenshot.png)"
