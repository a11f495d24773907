#!/usr/bin/env bash
# Measures the real program beside the bare Qt window (bench/BareWindow.cpp)
# on a virtual X display with a window manager: time to the first painted
# window, resident memory, and processor time over 10 s while running and
# while paused (focus off the edit box, so no caret blinks). The two programs
# are measured alternately, RUNS times each (default 5); medians are printed
# with their ratios. Run by hand: ./bench/desktop.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
for tool in Xvfb openbox xdotool; do command -v $tool >/dev/null || { echo "desktop.sh: $tool is missing (scripts/install-deps.sh)"; exit 1; }; done
[ -x "$build/bench/first_paint" ] || { echo "desktop.sh: build first: ./scripts/build.sh $build"; exit 1; }

. scripts/virtual-desktop.sh
trap stop_virtual_desktop EXIT
start_virtual_desktop
export DISPLAY=$display
export LC_ALL=C   # the script's own numbers; the programs get a comma locale below

# Processor time of all threads of a process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

measure() {  # program -> "startup_ms rss_kb running_ms paused_ms"
  local out pid startup rss c0 c1 running paused id
  # Under a comma locale "1,9" is a number, so the program runs its steps.
  out=$(LC_ALL=de_DE.UTF-8 "$build/bench/first_paint" "$1" 2>/dev/null)
  pid=${out%% *}; startup=${out#* }
  sleep 2
  rss=$(awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status)
  c0=$(cpu_ns "$pid"); sleep 10; c1=$(cpu_ns "$pid")
  running=$(( (c1 - c0) / 1000000 ))
  # Pause: type into the alpha box, then move the focus on with Tab.
  id=$(xdotool search --onlyvisible --name '^growth with increasing returns$' | head -1)
  eval "$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { print "x=" $4 } /Absolute upper-left Y/ { print "y=" $4 }')"
  xdotool mousemove $((x + 480)) $((y + 82)) click 1 type 5
  xdotool key Tab
  sleep 1
  c0=$(cpu_ns "$pid"); sleep 10; c1=$(cpu_ns "$pid")
  paused=$(( (c1 - c0) / 1000000 ))
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$startup $rss $running $paused"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

: > /tmp/desktop-growth.txt; : > /tmp/desktop-bare.txt
for i in $(seq "$runs"); do
  echo "run $i of $runs ..." >&2
  measure "$build/app/growth" >> /tmp/desktop-growth.txt
  measure "$build/bench/bare_window" >> /tmp/desktop-bare.txt
done

column() { awk -v c="$2" '{ print $c }' "$1" | median; }
gs=$(column /tmp/desktop-growth.txt 1); bs=$(column /tmp/desktop-bare.txt 1)
gm=$(column /tmp/desktop-growth.txt 2); bm=$(column /tmp/desktop-bare.txt 2)
gr=$(column /tmp/desktop-growth.txt 3); br=$(column /tmp/desktop-bare.txt 3)
gp=$(column /tmp/desktop-growth.txt 4); bp=$(column /tmp/desktop-bare.txt 4)
echo
echo "medians of $runs runs each, $(nproc) cores"
printf '%-34s %12s %12s %14s %s\n' "figure" "growth" "bare window" "ratio / diff" "goal"
printf '%-34s %12s %12s %14s %s\n' "start to first painted window, ms" "$gs" "$bs" "$(awk "BEGIN { printf \"%.2f x\", $gs / $bs }")" "at most 1.1 x"
printf '%-34s %12s %12s %14s %s\n' "resident memory, MB" "$(awk "BEGIN { printf \"%.1f\", $gm / 1024 }")" "$(awk "BEGIN { printf \"%.1f\", $bm / 1024 }")" "$(awk "BEGIN { printf \"%+.1f MB\", ($gm - $bm) / 1024 }")" "at most +5 MB"
printf '%-34s %12s %12s %14s %s\n' "processor time running, ms in 10 s" "$gr" "$br" "$(awk "BEGIN { printf \"%.2f x\", ($br > 0) ? $gr / $br : 0 }")" "at most 1.2 x"
printf '%-34s %12s %12s %14s %s\n' "processor time paused, ms in 10 s" "$gp" "$bp" "" "at most 5 ms"
