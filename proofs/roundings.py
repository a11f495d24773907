#!/usr/bin/python3
"""The error bounds of the kernel's short roundings, in exact rationals: the
grey level's distance to its nearest integer, and the product alpha L.

The grey level (GreyLevels): y = fl(g.h next) in a binade [2^k, 2^(k+1)),
1/4 <= y < 2^50; y.l = g.h next - y exactly; N = round(y), y - N exact;
distance = fl((y - N) + fl(y.l + fl(g.l next))), g = g.h + g.l the extended
255 / max (|g.l| <= ulp(g.h) / 2). The rule's level rounds g next to 64
bits, then to an integer. Where |distance| < 1/2 - margin the level is N
when the margin exceeds the distance's three roundings and the 64-bit
rounding together: their sum, the largest over y < 2^30 and over y < 2^50,
is grey-error-30 and grey-error-50.

The product (ProductTo64Bits): alpha L with L = ln.h + ln.l a 64-bit value
(|ln.l| <= ulp(ln.h) / 2), a = alpha ln.h and b = alpha ln.l as exact
two-double products, low1 = a.l + b.h and low2 = low1.h + b.l exact
two-sums, the result a.h + fl(low2.h + fl(low1.l + low2.l)): two
roundings, relative to |alpha L|, then in units of the result's 64th bit
(more than 2^-64 |alpha L|, counting the binade below a power of two):
product-error.

The one test (OneTestDecides): the rule's E lies within 2^-64 S (1 +
2^-40) of T = exp(alpha ln Q), S = |alpha| + 2 |P| + 1 with the rule's P,
and the approximation A within 2^-74 S of T (the short ln's and exp's
errors as argued beside them); P within 2^-50 |p.h| + 2^-75 |alpha| of
p.h, so S within 2^-49 of spread = |alpha| + 2 |p.h| + 1. A and T lie below
2^53 ulps of e.h: E within 2^-11 spread (1 + x) units of A, x the figure
one-test-reach; the code's reach, spread (two roundings) times 1 + 2^-6
(one more), must exceed it. Usage: roundings.py (a header argument is
ignored)."""
from fractions import Fraction

import tables
from intervals import Range, floor_log2, half_ulp, rounded

U = Fraction(1, 2**53)  # a rounding moves a value of magnitude at most M by at most U M


def grey_error(k: int) -> Fraction:
    product = Range(Fraction(2) ** k * (1 - U), Fraction(2) ** (k + 1) * (1 + U))  # g.h next
    y_low = half_ulp(product.magnitude())
    g_low_next = Range(-U * product.hi, U * product.hi)  # |g.l next| <= U g.h next
    first, e1 = rounded(g_low_next)
    second, e2 = rounded(Range(-y_low, y_low) + first)
    # y - N within 1/2 of 0.
    _, e3 = rounded(Range(Fraction(-1, 2), Fraction(1, 2)) + second)
    exact = product.hi * (1 + U)  # g next
    extended = Fraction(2) ** (floor_log2(exact) - 64)  # half the 64-bit grid at g next
    return e1 + e2 + e3 + extended


def product_error() -> Fraction:
    # Magnitudes relative to |alpha L| = 1: |alpha ln.h| <= 1 / (1 - U).
    a = 1 / (1 - U)
    a_low = U * a
    b_high = U * a * (1 + U)
    b_low = U * b_high
    low1_high = (a_low + b_high) * (1 + U)
    low1_low = U * (a_low + b_high)
    low2_high = (low1_high + b_low) * (1 + U)
    low2_low = U * (low1_high + b_low)
    small = (low1_low + low2_low) * (1 + U)
    relative = U * (low1_low + low2_low) + U * (low2_high + small)
    return relative * 2**64 / (1 - 2 * U)


def one_test_reach() -> Fraction:
    t = Fraction(1, 2**74) * 2**20 * 2  # T / A - 1, and more, for spread < 2^20
    factor = (1 + Fraction(1, 2**40) + Fraction(1, 2**10)) * (1 + Fraction(1, 2**49)) * (1 + t)
    reach = Fraction(0x104, 0x100) * (1 - U) ** 3
    assert reach > factor, "the one test's reach is narrower than the bound on E"
    return factor - 1


print(f"grey-error-30 {tables.log2_up(max(grey_error(k) for k in range(-2, 30))):.2f}")
print(f"grey-error-50 {tables.log2_up(max(grey_error(k) for k in range(-2, 50))):.2f}")
print(f"product-error {tables.log2_up(product_error()):.2f}")
print(f"one-test-reach {tables.log2_up(one_test_reach()):.2f}")
