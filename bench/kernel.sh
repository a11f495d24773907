#!/usr/bin/env bash
# The growth step per cell on one core, side by side in one run: NumPy's
# float64 step x = (x / x.mean()) ** alpha, the rule's per-cell extended
# arithmetic, and the headless kernel in each variant this processor runs,
# at alphas 0.95 and 1.05 on 20 x 20, 100 x 100 and 1000 x 1000 grids.
# Needs a Release build (the test command makes build-release-g++).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-g++}
core=${CORE:-1}
cmake --build "$build" --target kernel_bench >/dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
taskset -c "$core" "$build/bench/kernel_bench" --benchmark_filter=-Threads --benchmark_format=json --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$json"
"$build/bench/kernel_bench" --benchmark_filter=Threads --benchmark_format=json --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$json.threads"
/usr/bin/python3 -c 'import json, sys; a = json.load(open(sys.argv[1])); a["benchmarks"] += json.load(open(sys.argv[2]))["benchmarks"]; json.dump(a, open(sys.argv[1], "w"))' "$json" "$json.threads"
rm -f "$json.threads"
taskset -c "$core" /usr/bin/python3 - "$json" <<'PY'
import json, sys, time
import numpy as np

def numpy_ns(side, alpha, steps=20, best_of=3):
    x0 = np.random.default_rng(7).random((side, side))
    repeats = max(1, 2_000_000 // (side * side * steps))
    best = float("inf")
    for _ in range(best_of):
        start = time.perf_counter()
        for _ in range(repeats):
            x = x0.copy()
            for _ in range(steps):
                x = (x / x.mean()) ** alpha
        best = min(best, time.perf_counter() - start)
    return best * 1e9 / (repeats * steps * side * side)

ns = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    parts = b["run_name"].split("/")
    if b.get("error_occurred"):
        continue
    name, side, alpha = parts[:3]
    if name == "BM_KernelThreads":
        name += parts[3]
    ns[(name, int(side), int(alpha))] = 1e9 / b["items_per_second"]
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
print(f"one core of {cpu}; ns per cell and step (medians of 3; NumPy best of 3)")
print(f"{'grid':>11} {'alpha':>5} {'NumPy':>7} {'rule':>7} {'baseline':>9} {'FMA':>7}  kernel/NumPy")
for side in (20, 100, 1000):
    for alpha in (95, 105):
        numpy = numpy_ns(side, alpha / 100)
        row = [ns.get((n, side, alpha)) for n in ("BM_RuleStep", "BM_KernelBaseline", "BM_KernelFusedMultiplyAdd")]
        best = min(v for v in row[1:] if v)
        cells = " ".join(f"{v:7.1f}" if v else "      -" for v in row)
        print(f"{side:>5} x {side:<5} {alpha / 100:5.2f} {numpy:7.1f} {cells}  {best / numpy:6.2f} x")
numpy = numpy_ns(1000, 0.95)
print("one 1000 x 1000 grid, alpha 0.95, on several threads (wall time), against NumPy on one core:")
for threads in (1, 2, 4, 8):
    v = ns.get((f"BM_KernelThreads{threads}", 1000, 95))
    if v:
        print(f"  {threads} threads: {v:5.1f} ns per cell and step, NumPy / kernel {numpy / v:5.2f}")
PY
