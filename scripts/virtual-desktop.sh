# Sourced by the scripts and tests that show the real program on a virtual
# X display: Xvfb on a free display with openbox on it, and the wait for the
# program's main window.
#
#   start_virtual_desktop [WIDTHxHEIGHT]  sets display, display_pid, wm_pid
#   wait_for_main_window                  sets window; empty when none came within 10 s
#   stop_virtual_desktop                  ends openbox, then Xvfb

start_virtual_desktop() {
  local size=${1:-1024x768}
  display=:140
  while [ -e "/tmp/.X${display#:}-lock" ]; do display=":$(( ${display#:} + 1 ))"; done
  # -noreset: otherwise the server resets when its first client (the check
  # below) leaves, and refuses connections meanwhile.
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 & display_pid=$!
  for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  DISPLAY=$display openbox >/dev/null 2>&1 & wm_pid=$!
  for _ in $(seq 100); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}

wait_for_main_window() {
  window=
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^growth with increasing returns$' 2>/dev/null |
      head -n 1) || true
    [ -n "$window" ] && return
    sleep 0.1
  done
}

stop_virtual_desktop() {
  local pid
  for pid in ${wm_pid:-} ${display_pid:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  wm_pid= display_pid=
}
