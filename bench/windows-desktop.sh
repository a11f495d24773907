#!/usr/bin/env bash
# Measures the Windows program beside the bare Win32 window
# (bench/BareWin32Window.cpp) under Wine on a virtual X display with a window
# manager, both under a comma locale (so that growth runs its steps): the
# processor time of the program and of the wineserver over 10 s running,
# the time from start to the first painted grid with Wine already running,
# resident memory, and the repaint rhythm. The two are measured
# alternately, RUNS pairs (default 10) after a warm-up pair; medians are
# printed with their ratios and goals.
#
#   ./bench/windows-desktop.sh [linux build folder] [windows build folder]
#
# Needs the Linux build's probes (./scripts/build.sh build) and the Windows
# build (./scripts/windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
windows=${2:-build-windows}
runs=${RUNS:-10}
for tool in Xvfb openbox; do command -v $tool >/dev/null || { echo "windows-desktop.sh: $tool is missing (scripts/install-deps.sh)"; exit 1; }; done
for made in "$build/bench/first_paint" "$build/bench/frame_rhythm"; do
  [ -x "$made" ] || { echo "windows-desktop.sh: build first: ./scripts/build.sh $build"; exit 1; }
done
for made in "$windows/app/growth.exe" "$windows/bench/bare_window.exe" "$windows/bench/keep_desktop.exe"; do
  [ -f "$made" ] || { echo "windows-desktop.sh: build first: ./scripts/windows.sh"; exit 1; }
done

. scripts/virtual-desktop.sh
export LC_ALL=C   # the script's own numbers; the programs get a comma locale
wine_run=(/usr/bin/env LC_ALL=de_DE.UTF-8 scripts/wine-run.sh)
# The prefix scripts/wine-run.sh uses for that locale with a display; made
# on first use (wine --version needs no display to reach).
export WINEPREFIX=${GROWTH_WINE_PREFIXES:-${XDG_CACHE_HOME:-$HOME/.cache}/growth/wine}/de_DE.UTF-8
DISPLAY=${DISPLAY:-unused} "${wine_run[@]}" --version >/dev/null
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w

server_pid= keeper_pid=
finish() {
  [ -n "$keeper_pid" ] && kill "$keeper_pid" 2>/dev/null
  [ -n "$server_pid" ] && { /usr/lib/wine/wineserver -k 2>/dev/null; wait "$server_pid" 2>/dev/null; }
  stop_virtual_desktop
}
trap finish EXIT
start_virtual_desktop
export DISPLAY=$display
# A wineserver that stays, and a windowless program that holds the desktop
# process: every start then finds Wine running, as a start on Windows finds
# the system.
/usr/lib/wine/wineserver64 -f -p & server_pid=$!
"${wine_run[@]}" "$windows/bench/keep_desktop.exe" & keeper_pid=$!
sleep 3

# Processor time of all threads of a process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

end_program() {
  kill "$1" 2>/dev/null || true
  while [ -e /proc/"$1" ]; do sleep 0.05; done
  sleep 0.5
}

measure() {  # program.exe -> "startup_ms rss_kb program_ms server_ms"
  local out pid startup rss c0 c1 s0 s1
  out=$("$build/bench/first_paint" "${wine_run[@]}" "$1")
  pid=${out%% *}; startup=${out#* }
  [ "$startup" != timeout ] || { echo "windows-desktop.sh: $1 showed no grid" >&2; end_program "$pid"; return 1; }
  sleep 2
  rss=$(awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status)
  c0=$(cpu_ns "$pid"); s0=$(cpu_ns "$server_pid")
  sleep 10
  c1=$(cpu_ns "$pid"); s1=$(cpu_ns "$server_pid")
  end_program "$pid"
  echo "$startup $rss $(awk "BEGIN { printf \"%.1f %.1f\", ($c1 - $c0) / 1e6, ($s1 - $s0) / 1e6 }")"
}

rhythm() {  # program.exe x y width height -> "frames shortest_ms longest_ms"
  local out pid
  out=$("$build/bench/first_paint" "${wine_run[@]}" "$1")
  pid=${out%% *}
  sleep 1
  "$build/bench/frame_rhythm" "$2" "$3" "$4" "$5" 10
  end_program "$pid"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
range() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

growth=$windows/app/growth.exe bare=$windows/bench/bare_window.exe
echo "warm-up ..." >&2
measure "$growth" >/dev/null; measure "$bare" >/dev/null
results=$(mktemp -d)
for i in $(seq "$runs"); do
  echo "pair $i of $runs ..." >&2
  measure "$growth" >> "$results/growth"
  measure "$bare" >> "$results/bare"
done
# The step count's label in growth, the changed pixels in the bare window.
growth_rhythm=$(rhythm "$growth" 462 48 39 12)
bare_rhythm=$(rhythm "$bare" 200 211 20 1)

column() { awk -v c="$2" '{ print $c }' "$results/$1" | median; }
spread() { awk -v c="$2" '{ print $c }' "$results/$1" | range; }
gs=$(column growth 1) bs=$(column bare 1)
gm=$(column growth 2) bm=$(column bare 2)
gp=$(column growth 3) bp=$(column bare 3)
gw=$(column growth 4) bw=$(column bare 4)
gt=$(awk '{ print $3 + $4 }' "$results/growth" | median) bt=$(awk '{ print $3 + $4 }' "$results/bare" | median)
ratio() { awk "BEGIN { printf \"%.2f x\", ($2 > 0) ? $1 / $2 : 0 }"; }
echo
echo "medians of $runs pairs (range), Wine $(/usr/lib/wine/wine64 --version 2>/dev/null | sed 's/^wine-//'), $(nproc) cores"
printf '%-46s %18s %18s %12s  %s\n' "figure" "growth.exe" "bare window" "ratio" "goal"
printf '%-46s %18s %18s %12s  %s\n' "processor time of the program in 10 s, ms" "$gp ($(spread growth 3))" "$bp ($(spread bare 3))" "$(ratio "$gp" "$bp")" ""
printf '%-46s %18s %18s %12s  %s\n' "processor time of the wineserver in 10 s, ms" "$gw ($(spread growth 4))" "$bw ($(spread bare 4))" "$(ratio "$gw" "$bw")" ""
printf '%-46s %18s %18s %12s  %s\n' "both together in 10 s (20 steps), ms" "$gt" "$bt" "$(ratio "$gt" "$bt")" "at most 1.2 x"
printf '%-46s %18s %18s %12s  %s\n' "start to the first painted grid, ms" "$gs ($(spread growth 1))" "$bs ($(spread bare 1))" "$(ratio "$gs" "$bs")" "at most 1.1 x"
printf '%-46s %18s %18s %12s  %s\n' "resident memory, MB" "$(awk "BEGIN { printf \"%.1f\", $gm / 1024 }")" "$(awk "BEGIN { printf \"%.1f\", $bm / 1024 }")" "$(awk "BEGIN { printf \"%+.1f MB\", ($gm - $bm) / 1024 }")" "at most +5 MB"
read -r gf gl gh <<<"$growth_rhythm"; read -r bf bl bh <<<"$bare_rhythm"
printf '%-46s %18s %18s %12s  %s\n' "repaint rhythm in 10 s: frames, ms apart" "$gf, $gl-$gh" "$bf, $bl-$bh" "" "unchanged"
rm -r "$results"
