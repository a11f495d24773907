#!/usr/bin/env bash
# The growth step per cell on one core, side by side in one run: NumPy's
# float64 step x = (x / x.mean()) ** alpha, the rule's per-cell extended
# arithmetic, and the headless kernel in each variant this processor runs
# (each forced), each beside NumPy limited to the same instruction sets
# (NPY_DISABLE_CPU_FEATURES), at alphas 0.95 and 1.05 on 20 x 20, 100 x 100
# and 1000 x 1000 grids.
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
import json, os, subprocess, sys

# NumPy's step in a process of its own for each instruction-set level, with
# the wider features disabled as NPY_DISABLE_CPU_FEATURES does it, so that
# each kernel variant is put beside NumPy limited the same way.
NUMPY_STEP = """
import sys, time
import numpy as np
side, alpha, steps, best_of = int(sys.argv[1]), float(sys.argv[2]), 20, 3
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
print(best * 1e9 / (repeats * steps * side * side))
"""
AVX512 = "AVX512F AVX512CD AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL AVX512_KNL AVX512_KNM AVX512_SPR"
AVX2 = "AVX F16C FMA3 AVX2"
BASELINE = "SSSE3 SSE41 POPCNT SSE42"
NUMPY_LEVELS = {"avx512": "", "avx2": AVX512, "baseline": f"{AVX512} {AVX2} {BASELINE}"}


def numpy_ns(level, side, alpha):
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)
    found = subprocess.run([sys.executable, "-c", "import numpy.core._multiarray_umath as m; print(' '.join(m.__cpu_features__))"],
                           capture_output=True, text=True).stdout.split()
    disabled = [f for f in NUMPY_LEVELS[level].split() if f in found]
    if disabled:
        env["NPY_DISABLE_CPU_FEATURES"] = " ".join(disabled)
    return float(subprocess.run([sys.executable, "-c", NUMPY_STEP, str(side), str(alpha)], env=env, check=True,
                                capture_output=True, text=True).stdout)


ns = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median" or b.get("error_occurred"):
        continue
    parts = b["run_name"].split("/")
    name, side, alpha = parts[:3]
    if name == "BM_KernelThreads":
        name += parts[3]
    ns[(name, int(side), int(alpha))] = 1e9 / b["items_per_second"]
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
variants = [(v, f"BM_Kernel{v.capitalize()}") for v in ("baseline", "avx2", "avx512")]
print(f"one core of {cpu}; ns per cell and step (kernel: medians of 3; NumPy: best of 3, limited to the same")
print("instruction sets; a kernel this processor lacks is '-')")
print(f"{'grid':>11} {'alpha':>5} {'rule':>7}  " + "  ".join(f"{v:>8} {'NumPy':>6} {'ratio':>6}" for v, _ in variants))
for side in (20, 100, 1000):
    for alpha in (95, 105):
        row = [f"{side:>5} x {side:<5} {alpha / 100:5.2f} {ns.get(('BM_RuleStep', side, alpha), 0):7.1f} "]
        for variant, bench in variants:
            kernel = ns.get((bench, side, alpha))
            if kernel is None:
                row.append(f"{'-':>8} {'-':>6} {'-':>6}")
                continue
            numpy = numpy_ns(variant, side, alpha / 100)
            row.append(f"{kernel:8.1f} {numpy:6.1f} {kernel / numpy:5.2f}x")
        print("  ".join(row))
numpy = numpy_ns("avx512", 1000, 0.95)
print("one 1000 x 1000 grid, alpha 0.95, on several threads (wall time), against NumPy on one core:")
for threads in (1, 2, 4, 8):
    v = ns.get((f"BM_KernelThreads{threads}", 1000, 95))
    if v:
        print(f"  {threads} threads: {v:5.1f} ns per cell and step, kernel / NumPy {v / numpy:5.2f}")
PY
