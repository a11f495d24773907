#!/usr/bin/env bash
# The Windows build's step under Wine beside the Linux build's, on the same
# processor and core, for each kernel variant this processor runs (each
# forced): growth-batch.exe and growth-batch run one 1000 x 1000 grid for 0
# and for 60 steps (best of 3 each), and the difference over 60 is the time
# of a step, without the start of the program, of Wine, or the seeding. The
# window's program steps through the same library.
# Needs the Release builds the test command makes (build-windows,
# build-release-g++).
set -euo pipefail
cd "$(dirname "$0")/.."
windows=${1:-build-windows}
linux=${2:-build-release-g++}
core=${CORE:-1}
cmake --build "$windows" --target growth-batch >/dev/null
cmake --build "$linux" --target growth-batch >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
steps=60

# The least wall time, in microseconds, of three runs of a command.
best_of_three() {
  local best=
  for _ in 1 2 3; do
    rm -rf "$out/run"
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    local took=$(((end - start) / 1000))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  echo "$best"
}

# Microseconds a step: the run of $steps steps less the run of none.
per_step() {
  local kernel=$1 target=$2
  shift 2
  local none many
  none=$(GROWTH_KERNEL=$kernel best_of_three taskset -c "$core" "$@" --alpha 0.95 --size 1000x1000 --steps 0 \
    --every "$steps" --measures mean --jobs 1 --out "$target")
  many=$(GROWTH_KERNEL=$kernel best_of_three taskset -c "$core" "$@" --alpha 0.95 --size 1000x1000 --steps "$steps" \
    --every "$steps" --measures mean --jobs 1 --out "$target")
  echo $(((many - none) / steps))
}

echo "one 1000 x 1000 grid, alpha 0.95, one core ($core): ms a step"
printf '%-9s %8s %8s %6s\n' kernel Wine Linux ratio
for kernel in baseline avx2 avx512; do
  # A kernel this processor lacks is refused with exit 2.
  if ! GROWTH_KERNEL=$kernel "$linux/batch/growth-batch" --version >/dev/null 2>&1; then
    echo "$kernel: not run (this processor lacks it)"
    continue
  fi
  wine_us=$(per_step "$kernel" "Z:${out//\//\\}\\run" scripts/wine-run.sh "$windows/batch/growth-batch.exe")
  linux_us=$(per_step "$kernel" "$out/run" "$linux/batch/growth-batch")
  printf '%-9s %8s %8s %6s\n' "$kernel" "$((wine_us / 1000)).$(printf '%03d' $((wine_us % 1000)))" \
    "$((linux_us / 1000)).$(printf '%03d' $((linux_us % 1000)))" \
    "$((100 * wine_us / linux_us / 100)).$(printf '%02d' $((100 * wine_us / linux_us % 100)))"
done
echo "goal: Wine within 1.2 x Linux"
