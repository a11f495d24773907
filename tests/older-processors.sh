#!/usr/bin/env bash
# The programs of a build on older x86-64 processors, emulated by qemu: the
# first x86-64 (qemu64: SSE2, Debian's amd64 baseline), Nehalem (SSE4.2, no
# AVX) and Haswell (AVX2 and FMA). On each: growth-batch runs a small sweep
# whose tables are this machine's, byte for byte, with the kernel the
# emulated processor calls for; the window starts from a run of that sweep
# under Qt's offscreen platform and ends with 0 on SIGTERM; Debian's Python
# imports the package and makes a run with this machine's numbers.
# (Debian's qemu emulates no AVX-512; that variant is tested natively.)
#
# Usage: older-processors.sh GROWTH_BATCH GROWTH PROBE_LIBRARY PYTHON_PATH
set -euo pipefail
batch=$1 window=$2 probe=$3 python_path=$4
work=$(mktemp -d)
window_pid=
cleanup() {
  [ -z "$window_pid" ] || kill -KILL "$window_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "older-processors: $*" >&2
  exit 1
}
command -v qemu-x86_64 >/dev/null || fail "qemu-x86_64 is missing (Debian's qemu-user)"

sweep=(--alpha 0.9,1.9,-0.5 --size 20x20,33x17,300x250 --seeds 1:2 --steps 12 --jobs 2 --quiet)
"$batch" "${sweep[@]}" --out "$work/native"
run_in_python='
import hashlib, sys, growth
result = growth.run(1.9, 7, size=(31, 17), steps=20)
print(growth.build_info()["kernel"], hashlib.sha256(result.states.tobytes() + result.measures.to_csv().encode()).hexdigest())
'
native_python=$(PYTHONPATH=$python_path /usr/bin/python3 -c "$run_in_python" | cut -d' ' -f2)

for cpu in qemu64 Nehalem Haswell; do
  expected=baseline
  [ "$cpu" = Haswell ] && expected=avx2
  emulate=(qemu-x86_64 -cpu "$cpu")

  version=$("${emulate[@]}" "$batch" --version 2>/dev/null) || fail "$cpu: growth-batch --version ended with $?"
  [ "$version" = "growth-batch $(cut -d' ' -f2 <<<"$version") (kernel $expected)" ] ||
    fail "$cpu: growth-batch says '$version', not kernel $expected"
  "${emulate[@]}" "$batch" "${sweep[@]}" --out "$work/$cpu" 2>/dev/null || fail "$cpu: the sweep ended with $?"
  for table in steps.csv runs.csv; do
    cmp -s "$work/native/$table" "$work/$cpu/$table" || fail "$cpu: $table differs from this machine's"
  done
  grep -q "\"kernel\": \"$expected\"" "$work/$cpu/metadata.json" || fail "$cpu: metadata.json names another kernel"

  # The window, from run 1 of the sweep (its grid is the window's 20 x 20);
  # the probe logs "Run" when its event loop has begun.
  log=$work/$cpu.log
  QT_QPA_PLATFORM=offscreen "${emulate[@]}" -E LD_PRELOAD="$probe" -E GROWTH_PROBE_LOG="$log" \
    "$window" --run "$work/native" 1 >"$work/$cpu.out" 2>&1 &
  window_pid=$!
  for _ in $(seq 600); do
    grep -qx Run "$log" 2>/dev/null && break
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -qx Run "$log" 2>/dev/null || fail "$cpu: the window did not start: $(head -c 400 "$work/$cpu.out")"
  kill -TERM "$window_pid"
  status=0
  wait "$window_pid" || status=$?
  window_pid=
  [ "$status" -eq 0 ] || fail "$cpu: the window ended with $status after SIGTERM"

  said=$(PYTHONPATH=$python_path "${emulate[@]}" /usr/bin/python3 -c "$run_in_python" 2>"$work/$cpu.python") ||
    fail "$cpu: Python: $(tail -n 3 "$work/$cpu.python")"
  [ "$said" = "$expected $native_python" ] || fail "$cpu: Python said '$said', not '$expected $native_python'"
  echo "older-processors: $cpu: kernel $expected, the sweep's tables as this machine's, the window started and ended with 0, Python's run as this machine's"
done
