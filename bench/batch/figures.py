#!/usr/bin/python3
"""growth-batch's figures, by hand after a Release build:

    bench/batch/figures.py [BUILD_DIR]      (default build-release-g++)

- per step beside NumPy: the tool on one core (--jobs 1) against the NumPy
  sweep of numpy_sweep.py, float64 and longdouble, on 20 x 20 and
  1000 x 1000 grids; the tool records only the mean and maximum at the
  first and last step, as the NumPy script computes no measures;
- scaling: a sweep of 2200 runs on 1, 2 and all cores, speed-up / N;
- memory: the peak resident memory of a sweep of 10 000 runs beside one of
  100 (GNU time's maximum resident set size).
Figures of one run on this machine, printed as a table.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-release-g++")
TOOL = os.path.join(BUILD, "batch", "growth-batch")
CORES = os.cpu_count() or 1
sys.path.insert(0, HERE)
import numpy as np  # noqa: E402
import numpy_sweep  # noqa: E402


def tool(*args, jobs):
    """Seconds of wall time and peak resident kilobytes of one sweep."""
    with tempfile.TemporaryDirectory() as out:
        command = ["/usr/bin/time", "-f", "%M", TOOL, *args, "--jobs", str(jobs), "--quiet", "--out", out + "/s"]
        start = time.perf_counter()
        done = subprocess.run(command, capture_output=True, text=True, check=True)
        seconds = time.perf_counter() - start
    return seconds, int(done.stderr.strip().splitlines()[-1])


def best(f, repeats=3):
    return min(f() for _ in range(repeats))


def main():
    if not os.access(TOOL, os.X_OK):
        sys.exit(f"figures: no {TOOL}; build it first (./scripts/build.sh build-release-g++ -DCMAKE_BUILD_TYPE=Release)")
    print(f"growth-batch figures, {CORES} cores, {os.uname().machine}; best of 3 where repeated\n")
    print("| per step, one core | growth-batch | NumPy float64 | ratio | NumPy longdouble | ratio |")
    print("|---|---|---|---|---|---|")
    for side, runs, steps in ((20, 400, 100), (1000, 1, 10)):
        sweep = ["--alpha", "1.9", "--size", f"{side}x{side}", "--seeds", f"0:{runs - 1}", "--steps", str(steps),
                 "--every", str(steps), "--measures", "mean,max"]
        ours = best(lambda: tool(*sweep, jobs=1)[0]) / (runs * steps)
        f64 = best(lambda: numpy_sweep.sweep(side, runs, steps, np.float64)) / (runs * steps)
        ld = best(lambda: numpy_sweep.sweep(side, runs, steps, np.longdouble)) / (runs * steps)
        unit, scale = ("µs", 1e6) if side <= 100 else ("ms", 1e3)
        print(f"| {side} × {side} | {ours * scale:.1f} {unit} | {f64 * scale:.1f} {unit} | {ours / f64:.2f} × "
              f"| {ld * scale:.1f} {unit} | {ours / ld:.2f} × |")

    print("\n| 2200 runs (11 alphas × 200 seeds, 20 × 20, 100 steps) | wall time | speed-up | speed-up / N |")
    print("|---|---|---|---|")
    sweep = ["--alpha", "0.5:1.5:0.1", "--seeds", "0:199", "--steps", "100", "--every", "10"]
    one = None
    for jobs in sorted({1, 2, CORES}):
        seconds = best(lambda: tool(*sweep, jobs=jobs)[0])
        one = one or seconds
        print(f"| {jobs} core{'s' if jobs > 1 else ''} | {seconds:.2f} s | {one / seconds:.2f} × | "
              f"{one / seconds / jobs:.2f} |")

    print("\n| peak resident memory, all cores, 20 × 20, 10 steps | kB |")
    print("|---|---|")
    small = tool("--seeds", "0:99", "--steps", "10", jobs=CORES)[1]
    large = tool("--seeds", "0:9999", "--steps", "10", jobs=CORES)[1]
    print(f"| 100 runs | {small} |")
    print(f"| 10 000 runs | {large} ({large / small:.2f} ×) |")


if __name__ == "__main__":
    main()
