#!/usr/bin/python3
"""The fast exp's reduction, in exact rationals.

k = round(p.h C) with C the double 2^16 / ln 2 of the code, p.h C rounded
to a double first; r0 = p.h - k h with h the top 26 bits of L = ln 2 /
2^16; r = r0 + p.l - k m - k t with m and t L's next 53 bits each, so that
r = p - k L to within k times what the three parts leave of L. For |p.h|
<= 709 and |p.l| <= ulp(p.h) / 2, prints the figures (|x| <= 2^f) of |r0|
and |r|, the largest |k|, and whether r0 is exact: p.h and k h are
multiples of the finer of their grids, so r0 is a double when it needs no
more than 53 bits of that grid, binade by binade of p.h."""
import math
import sys
from fractions import Fraction

import tables

source = tables.text(sys.argv[1] if len(sys.argv) > 1 else tables.HEADER)
L_low = tables.constant(source, "kLn2By65536")
L_high = L_low + Fraction(1, 2**240)  # L lies in [L_low, L_high)
h, m, t = tables.split(L_low, 26)
C = Fraction(94548.46219969911)  # as the code writes it
P = Fraction(709)


def k_error(top):
    # |fl(p.h C) - p.h / L| for |p.h| <= top: C's error and the product's rounding.
    exact = top / L_low
    return exact * abs(C * L_low - 1) + top * C / 2**53 + top * C * abs(C * L_low - 1) / 2**53


delta = k_error(P)
k_most = math.floor(P * C * (1 + Fraction(1, 2**52)) + Fraction(1, 2))  # |round(x)| <= floor(|x| + 1/2)
# |p.h - k L| <= (1/2 + delta) L; p.l within ulp(709) / 2 = 2^-44.
left_of_L = max(abs(L_high - h - m - t), abs(L_low - h - m - t))
r_bound = (Fraction(1, 2) + delta) * L_high + Fraction(1, 2**44) + k_most * left_of_L
r0_bound = (Fraction(1, 2) + delta) * L_high + k_most * (L_high - h)
# r0 exact: binade by binade of |p.h| in [2^E, 2^(E+1)), E from -1074 up.
exact = True
for E in range(-1074, 10):
    top = min(Fraction(2) ** (E + 1), P)
    k_top = math.floor(top * C * (1 + Fraction(1, 2**52)) + Fraction(1, 2))
    if k_top == 0:
        continue  # r0 = p.h
    grid = min(Fraction(2) ** max(E - 52, -1074), Fraction(2) ** -42)  # p.h's and h's: h is a multiple of 2^-42
    r0_most = (Fraction(1, 2) + k_error(top)) * L_high + k_top * (L_high - h)
    exact = exact and r0_most <= grid * 2**53 and (h / Fraction(2) ** -42).denominator == 1
print(f"exp-r0 {tables.log2_up(r0_bound):.2f}")
print(f"exp-r {tables.log2_up(r_bound):.2f}")
print(f"exp-k {tables.log2_up(k_most):.2f}")
print(f"exp-r0-exact {'yes' if exact else 'no'}")
print(f"exp-r-bound {tables.double_up(r_bound).hex()}")
