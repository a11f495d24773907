#!/usr/bin/python3
"""ExpApproximation's result against exp p, relative, in exact rationals:
the reduction's roundings, the series' proven bounds, the two tables'
truncations and the two double-double products.

r = r1.h + fl(fl(fl(r1.l + s.l) - km.l) - fl(k t)): r0 = p.h - k h exact,
s = r0 + p.l and r1 = s.h - km.h exact two-sums, km = k m an exact
two-double product, t the third part of ln 2 / 2^16; three roundings and
one product's, and k times what the three parts leave of ln 2 / 2^16
(exp-reduction-error, absolute). 2^(j1/256) and 2^(j2/65536) are their
top 53 bits and the next 53, truncated: within 2^-105 relative, the low
part below an ulp of the high. Multiply(a, b) = fast two-sum of a.h b.h
(exact) and fl(p.l + fl(fl(a.h b.l) + fl(a.l b.h))), dropping a.l b.l: four
roundings, relative to a b. The result: exp-approximation, relative.

Usage: exp_sum.py HEADER R SERIES EVALUATION: R the bound on |r| of
exp_reduction.py, then the proven figures of the series' truncation and
its evaluation, relative."""
import sys
from fractions import Fraction

import tables
from intervals import half_ulp

source = tables.text(sys.argv[1])
R = Fraction(float.fromhex(sys.argv[2]))
U = Fraction(1, 2**53)
L = tables.constant(source, "kLn2By65536")
h, m, t = tables.split(L, 26)
left_of_L = max(abs(L + Fraction(1, 2**240) - h - m - t), abs(L - h - m - t))
K_MOST = 2**26  # |k| <= 2^26.00 [exp-k]
P_LOW = Fraction(1, 2**44)  # |p.l| <= ulp(709) / 2


def reduction_error() -> Fraction:
    # |r0| below 3/4 2^-15 (exp_reduction.py: 2^-15.71); s.h - km.h below
    # R plus the low parts' magnitudes.
    r0 = Fraction(3, 2**17)
    s_low = half_ulp(r0 + P_LOW)
    km = K_MOST * m
    km_low = half_ulp(km)
    kt = K_MOST * t
    r1_low = half_ulp(R + 2 * km_low + s_low + kt)
    first = r1_low + s_low
    second = first + km_low
    return (half_ulp(first) + half_ulp(second * (1 + U)) + half_ulp(kt) +
            half_ulp((second + kt) * (1 + U) ** 2) + K_MOST * left_of_L)


def multiply_error(a_low: Fraction, b_low: Fraction) -> Fraction:
    # Relative to a b, with |a.l| <= a_low |a.h| and |b.l| <= b_low |b.h|.
    high = 1 / ((1 - a_low) * (1 - b_low))  # |a.h b.h| over |a b|
    cross1, cross2 = b_low * high, a_low * high
    crosses = (cross1 + cross2) * (1 + U)
    product_low = U * high
    return (U * cross1 + U * cross2 + U * crosses + U * (product_low + crosses * (1 + U)) + a_low * b_low * high)


def main() -> None:
    r_error = reduction_error()
    # exp(r computed) against exp(r exact): within e^|error| - 1.
    reduction = r_error * (1 + r_error)
    table = Fraction(1, 2**105) + Fraction(1, 2**240)
    first = multiply_error(2 * U, 2 * U)
    second = multiply_error(U, U)
    total = Fraction(1)
    for part in (table, table, first, second, tables.figure_bound(sys.argv[3]), tables.figure_bound(sys.argv[4]), reduction):
        total *= 1 + part
    print(f"exp-reduction-error {tables.log2_up(r_error):.2f}")
    print(f"exp-approximation {tables.log2_up(total - 1):.2f}")


main()
