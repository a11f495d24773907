#!/usr/bin/python3
"""The sweep as a user would otherwise write it: NumPy, one process,
x = (x / x.mean()) ** alpha for every run and step. Prints the seconds per
step of one grid.

    numpy_sweep.py SIDE RUNS STEPS [float64|longdouble]
"""
import sys
import time

import numpy as np


def sweep(side, runs, steps, dtype=np.float64, alpha=1.9):
    """Runs `runs` grids of side x side cells for `steps` steps; returns the seconds."""
    rng = np.random.default_rng(7)
    start = time.perf_counter()
    for _ in range(runs):
        x = rng.random((side, side)).astype(dtype)
        for _ in range(steps):
            x = (x / x.mean()) ** alpha
    return time.perf_counter() - start


if __name__ == "__main__":
    side, runs, steps = (int(a) for a in sys.argv[1:4])
    dtype = np.longdouble if sys.argv[4:5] == ["longdouble"] else np.float64
    seconds = sweep(side, runs, steps, dtype)
    print(f"{seconds / (runs * steps):.9f}")
