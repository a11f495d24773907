#!/usr/bin/env bash
# Runs the end-to-end tests of a build (default: build) with as many CPU
# hogs beside them as the machine has cores (stress-ng), until they have
# passed ROUNDS times in a row (default 10); a failing round starts the
# count again, and after MAX_ROUNDS (default 3 x ROUNDS) it gives up.
# Run by hand: a test that passes only on a quiet machine waits for a fixed
# time instead of for what it needs.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build}
rounds=${ROUNDS:-10}
max=${MAX_ROUNDS:-$((3 * rounds))}
stress-ng --cpu "$(nproc)" --timeout 0 --quiet & hogs=$!
trap 'kill "$hogs" 2>/dev/null || true' EXIT
passed=0
for ((round = 1; round <= max && passed < rounds; ++round)); do
  if (cd "$dir" && ctest -R 'EndToEnd|Wayland|Styles' --output-on-failure >"/tmp/growth-under-load-$round.log" 2>&1); then
    passed=$((passed + 1))
    echo "under-load: round $round passed ($passed in a row)"
  else
    passed=0
    echo "under-load: round $round failed: $(grep -E '^\s+[0-9]+ - ' "/tmp/growth-under-load-$round.log" | tr -s ' ' | tr '\n' ';')"
  fi
done
[ "$passed" -ge "$rounds" ]
