#!/usr/bin/env bash
# Runs the real program headless under valgrind's memcheck: once its event
# loop runs (the test probe reports it), a few seconds of steps, then SIGTERM.
# Fails on any invalid access or on memory definitely lost.
set -u
binary=$1
probe=$2
seconds=${3:-5}
log=$(mktemp)
events=$(mktemp)
QT_QPA_PLATFORM=offscreen LC_ALL=de_DE.UTF-8 LD_PRELOAD="$probe" GROWTH_PROBE_LOG="$events" \
  valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite --error-exitcode=99 \
  "$binary" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  grep -q '^Run$' "$events" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^Run$' "$events" || { cat "$log"; echo "memcheck: the event loop never ran"; kill -KILL "$pid" 2>/dev/null; exit 1; }
sleep "$seconds"
kill -TERM "$pid"
wait "$pid"
status=$?
grep -E 'ERROR SUMMARY|definitely lost' "$log"
[ "$status" -eq 0 ] || { cat "$log"; echo "memcheck: exit status $status"; }
rm -f "$log" "$events"
exit "$status"
