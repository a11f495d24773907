#!/usr/bin/python3
"""Writes StudentT95Table.inc beside this script: for every degree of freedom
from 1 to 2100 and some beyond, the t with P(|T| <= t) = 0.95, from
mpmath (the regularized incomplete beta function, findroot, 40 digits),
to 21 significant digits, as C++ initializers {df, t}. A by-hand run; the
C++ tests include the file.

P(|T| <= t) = 1 - I_x(df / 2, 1 / 2) with x = df / (df + t^2)."""
import os

import mpmath

mpmath.mp.dps = 40


def t95(df):
    nu = mpmath.mpf(df)
    tail = lambda t: mpmath.betainc(nu / 2, mpmath.mpf(1) / 2, 0, nu / (nu + t * t), regularized=True) - mpmath.mpf("0.05")
    return mpmath.findroot(tail, mpmath.mpf("1.96") + 3 / nu)


dfs = list(range(1, 2101)) + [2500, 3000, 5000, 10_000, 100_000, 10_000_000]
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "StudentT95Table.inc")
with open(path, "w") as out:
    out.write("// t with P(|T| <= t) = 0.95 by degrees of freedom, from mpmath: written by student-t-table.py.\n")
    for df in dfs:
        out.write(f"{{{df}, {mpmath.nstr(t95(df), 21, min_fixed=-1, max_fixed=3)}}},\n")
