#!/usr/bin/python3
"""The growth package's figures, by hand after a Release build:

    PYTHONPATH=build-release-g++/python bench/python/figures.py [BUILD_DIR]   (default build-release-g++)

- a step of growth.run on a 1000 x 1000 grid beside NumPy float64's
  (x / x.mean()) ** alpha (bench/batch/numpy_sweep.py);
- a sweep of 4400 runs through growth.sweep beside growth-batch's time for
  it, on every core (goal: within 1.1 x);
- the same sweep on a Dask cluster of two local one-thread workers beside
  growth.sweep(jobs=2) (goal: within 1.2 x).
Medians of a few rounds, printed as a table.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-release-g++")
sys.path.insert(0, os.path.join(BUILD, "python"))
sys.path.insert(0, os.path.join(ROOT, "bench", "batch"))
import growth  # noqa: E402
import numpy_sweep  # noqa: E402

TOOL = os.path.join(BUILD, "batch", "growth-batch")
CORES = os.cpu_count() or 1
SWEEP = dict(alpha="0:2:0.2", seeds="0:399", steps=50)
SWEEP_LINE = ["--alpha", "0:2:0.2", "--seeds", "0:399", "--steps", "50", "--quiet"]


def median_time(call, rounds=3):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def command_line(jobs):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([TOOL, *SWEEP_LINE, "--jobs", str(jobs), "--out", os.path.join(folder, "out")], check=True)


def main():
    rows = []
    steps = 10
    ours = median_time(lambda: growth.run(1.9, 7, size=(1000, 1000), steps=steps, every=steps)) / steps
    numpy = numpy_sweep.sweep(1000, 3, steps) / (3 * steps)
    rows.append(("a step of a 1000 x 1000 grid", f"growth.run {ours * 1e3:.1f} ms", f"NumPy {numpy * 1e3:.1f} ms",
                 f"{ours / numpy:.2f} x"))
    cli = median_time(lambda: command_line(CORES))
    python = median_time(lambda: growth.sweep(**SWEEP, jobs=CORES, progress=False))
    rows.append((f"4400 runs on {CORES} threads", f"growth.sweep {python:.2f} s", f"growth-batch {cli:.2f} s",
                 f"{python / cli:.2f} x (goal 1.1)"))
    from distributed import Client, LocalCluster
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        client.wait_for_workers(2)
        dask = median_time(lambda: growth.sweep(**SWEEP, client=client, progress=False))
    two = median_time(lambda: growth.sweep(**SWEEP, jobs=2, progress=False))
    rows.append(("4400 runs on 2", f"Dask, 2 workers {dask:.2f} s", f"growth.sweep(jobs=2) {two:.2f} s",
                 f"{dask / two:.2f} x (goal 1.2)"))
    for row in rows:
        print(" | ".join(f"{cell:<34}" for cell in row))


if __name__ == "__main__":
    main()
