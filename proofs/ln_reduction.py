#!/usr/bin/python3
"""The ranges of ln's two table steps, over every entry, in exact rationals.

The fast ln reduces q = 2^e (m + ml), m in [0.75, 1.5), by c1 = reciprocal
/ 2^16 of entry i = round(256 m) - 192 of the coarse table, then r1 = (m +
ml) c1 - 1 by c2 = reciprocal / 2^24 of entry i2 = round(2^15 r1.h) + 96 of
the fine table: r = (1 + r1) c2 - 1. Both are linear in their argument, so
their extremes over the interval of arguments an entry is chosen for lie at
its ends. Prints the largest |r1| and |r| as figures f (|x| <= 2^f), the
fine entries reached, and the bound on |r| for the series' proof."""
import math
import sys
from fractions import Fraction

import tables

source = tables.text(sys.argv[1] if len(sys.argv) > 1 else tables.HEADER)
coarse = [Fraction(c, 2**16) for c in tables.reciprocals(source, "kLnTable")]
fine = [Fraction(c, 2**24) for c in tables.reciprocals(source, "kLnFineTable")]

# m + ml: m a double in [0.75, 1.5), |ml| <= ulp(m) / 2 <= 2^-53.
slack = Fraction(1, 2**53)
r1_low, r1_high = Fraction(0), Fraction(0)
for i, c1 in enumerate(coarse):
    n = i + 192
    low = max(Fraction(3, 4), Fraction(2 * n - 1, 512))
    high = min(Fraction(3, 2), Fraction(2 * n + 1, 512))
    for m in (low - slack, high + slack):
        r1 = m * c1 - 1
        r1_low, r1_high = min(r1_low, r1), max(r1_high, r1)
r1_bound = max(-r1_low, r1_high)
# r1.h rounds r1 (within 2^-52 |r1| with its low part); i2 = round(2^15 r1.h).
reached = range(math.floor(r1_low * 2**15 - Fraction(1, 2)), math.ceil(r1_high * 2**15 + Fraction(1, 2)) + 1)
r_bound = Fraction(0)
used = []
for j in reached:
    low = max(r1_low, Fraction(2 * j - 1, 2**16) - abs(r1_low) / 2**52)
    high = min(r1_high, Fraction(2 * j + 1, 2**16) + abs(r1_high) / 2**52)
    if low > high:
        continue
    if not 0 <= j + 96 < len(fine):
        sys.exit(f"ln_reduction: r1 reaches fine entry {j + 96}, beyond the table")
    used.append(j + 96)
    c2 = fine[j + 96]
    for r1 in (low, high):
        r_bound = max(r_bound, abs((1 + r1) * c2 - 1))
# The roundings that form r leave it within 2^-111 of exact (ln_sum.py
# proves 2^-112.67; r1 itself is exact); 2^-104 |r| more is slack.
r_bound = r_bound * (1 + Fraction(1, 2**104)) + Fraction(1, 2**111)
print(f"ln-r1 {tables.log2_up(r1_bound):.2f}")
print(f"ln-r {tables.log2_up(r_bound):.2f}")
print(f"ln-fine-entries {min(used)} {max(used)}")
print(f"ln-r-bound {tables.double_up(r_bound).hex()}")
