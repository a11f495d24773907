#!/usr/bin/env bash
# Runs the real program headless under valgrind's memcheck for a few seconds
# of steps, ends it with SIGTERM, and fails on any invalid access or on
# memory definitely lost.
set -u
binary=$1
seconds=${2:-8}
log=$(mktemp)
QT_QPA_PLATFORM=offscreen LC_ALL=de_DE.UTF-8 valgrind --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --error-exitcode=99 "$binary" >"$log" 2>&1 &
pid=$!
sleep "$seconds"
kill -TERM "$pid"
wait "$pid"
status=$?
grep -E 'ERROR SUMMARY|definitely lost' "$log"
[ "$status" -eq 0 ] || { cat "$log"; echo "memcheck: exit status $status"; }
rm -f "$log"
exit "$status"
