#!/usr/bin/python3
"""LnApproximation's result against ln q, relative to |ln q|, in exact
rationals: the fine reduction's roundings, the series' proven bounds, the
tables' truncations and the final sum's seven roundings, over every coarse
entry and every exponent e the kernel meets (|e| < 2^11).

The final sum is e ln2.h (exact), the exact two-sums u = e ln2.h - ln c1.h,
v = u.h - ln c2.h, w = v.h + s.h, and the low parts u.l + v.l + w.l - ln
c1.l - ln c2.l + s.l + fl(e ln2.l) in six rounded additions. Each rounding
moves a value by at most half an ulp of the largest magnitude it can have;
where every input of an operation is a constant (e, c1 and c2 fixed) its
rounding is done exactly instead. The classes: e = 0 with each coarse entry
(c1 = 1 with each fine entry), e = -15 .. 15 with each coarse entry, and
the binades of |e| beyond with every entry at once. |ln q| is bounded below
by ln of the ends of the interval of m an entry is chosen for.

Usage: ln_sum.py HEADER R SERIES EVALUATION: R the bound on |r| of
ln_reduction.py, then the proven figures of the series' truncation and its
evaluation relative to |r|. Prints the figure
of the bound (ln-approximation), the figure of the fine reduction's
absolute error, and whether r1 is exact (ln-r1-exact): q.l, the low part of
a 64-bit rounding, has at most 11 significant bits."""
import sys
from fractions import Fraction

import mpmath

import tables
from intervals import Range, half_ulp, rounded, two_sum

mpmath.mp.prec = 300
source = tables.text(sys.argv[1])


R = Fraction(float.fromhex(sys.argv[2]))
series_relative = sum(tables.figure_bound(f) for f in sys.argv[3:5])
TINY = Fraction(1, 2**240)  # a constant lies within this below its value


def double_double(value: Fraction):
    # A table constant as the step's tables take it: its top 53 bits and the next 53, truncated.
    if value == 0:
        return Fraction(0), Fraction(0), Fraction(0)
    high, low, rest = tables.split(abs(value), 53)
    sign = 1 if value > 0 else -1
    return sign * high, sign * low, sign * rest


def entries(table: str, scale: int) -> list:
    # (c, -ln c's two doubles, their distance from -ln c) of every entry.
    found = []
    for reciprocal, value in zip(tables.reciprocals(source, table), tables.table_constants(source, table)):
        high, low, rest = double_double(Fraction(value, 2**240))
        found.append((Fraction(reciprocal, 2**scale), high, low, abs(rest) + TINY))
    return found


coarse = entries("kLnTable", 16)
fine = entries("kLnFineTable", 24)
ln2 = tables.constant(source, "kLn2")
ln2_high, ln2_low, _ = tables.split(ln2, 42)
ln2_error = abs(ln2 - ln2_high - ln2_low) + TINY
E_MOST = 2047  # |e| < 2^11, so that e ln2.h (42 bits) is exact
assert (ln2_high * 2**42).denominator == 1 and ln2_high < 1


def ln_up(x: Fraction) -> Fraction:
    return tables.exact(mpmath.log(mpmath.mpf(x.numerator) / x.denominator)) + Fraction(1, 2**250)


def ln_down(x: Fraction) -> Fraction:
    return tables.exact(mpmath.log(mpmath.mpf(x.numerator) / x.denominator)) - Fraction(1, 2**250)


# The coarse step: m in [0.75, 1.5) and ml (|ml| <= 2^-53) as the entry i =
# round(256 m) - 192 takes them; r1 = (m + ml) c1 - 1, its range.
SLACK = Fraction(1, 2**53)


def m_range(i: int) -> Range:
    n = i + 192
    return Range(max(Fraction(3, 4), Fraction(2 * n - 1, 512)) - SLACK, min(Fraction(3, 2), Fraction(2 * n + 1, 512)) + SLACK)


R1 = max((m_range(i) * Range(c1) + Range(-1)).magnitude() for i, (c1, *_) in enumerate(coarse))


def r1_exact() -> bool:
    # m c1 as two doubles (Dekker's product, exact), m c1 - 1 exact
    # (Sterbenz), ml c1 and mc.l + ml c1 exact when their grids leave them
    # 53 bits: mc.l lies on the grid of m (2^-53) times c1's, within 2^-53;
    # ml = n 2^-65 at the finest (n < 2^10, a 64-bit rounding's low part of
    # q scaled by 2^-e, one binade lower below a power of two), within
    # 2^-53.
    for c1, *_ in coarse:
        grid = Fraction(1, 2**65) * Fraction(1, c1.denominator)
        product = SLACK * c1
        total = SLACK + product
        if (product / grid) >= 2**53 or (total / grid) >= 2**53 or not Fraction(1, 2) <= c1 * Fraction(3, 4) <= 2:
            return False
    return True


def fine_error() -> Fraction:
    # r = TwoSum(rHigh.h, rHigh.l + (rc.l + fl(r1.l c2))), rc = r1.h c2 as
    # two doubles, rHigh = (c2 - 1) + rc.h as an exact two-sum: three
    # roundings, fine entry by fine entry (r1.h within half an entry's
    # step of j 2^-15).
    worst = Fraction(0)
    for j in range(-85, 86):
        c2 = fine[j + 96][0]
        r1h = Range(Fraction(2 * j - 1, 2**16), Fraction(2 * j + 1, 2**16)).widened(R1 / 2**52)
        r1l = Range(-half_ulp(R1), half_ulp(R1))
        product = r1h * Range(c2)
        rc_low = half_ulp(product.magnitude())
        high = Range((1 + r1h.lo) * c2 - 1, (1 + r1h.hi) * c2 - 1).widened(rc_low)
        high_low = half_ulp(high.magnitude())
        first, e1 = rounded(r1l * Range(c2))
        second, e2 = rounded(Range(-rc_low, rc_low) + first)
        _, e3 = rounded(Range(-high_low, high_low) + second)
        worst = max(worst, e1 + e2 + e3)
    return worst


R_ERROR = fine_error()
assert R_ERROR <= Fraction(1, 2**111), "the fine step's roundings exceed what ln_reduction.py allows"
SERIES_ERROR = series_relative * R + R_ERROR / (1 - R)
S = R / (1 - R) + SERIES_ERROR  # |ln(1 + r)| for |r| <= R, and the series' error


def class_bound(e: Range, c1h: Range, c1l: Range, c1_error: Fraction, c2h: Range, c2l: Range, c2_error: Fraction,
                series: Range, least: Fraction, series_error: Fraction) -> Fraction:
    # The bound relative to the least |ln q| of the class.
    s_high = series.widened(series.magnitude() / 2**52)
    s_low = Range(-half_ulp(s_high.magnitude()), half_ulp(s_high.magnitude()))
    u_high, u_low = two_sum(e * Range(ln2_high) + c1h)
    v_high, v_low = two_sum(u_high + c2h)
    w_high, w_low = two_sum(v_high + s_high)
    e_low, error = rounded(e * Range(ln2_low))
    total = error
    low = u_low
    for term in (v_low, w_low, c1l, c2l, s_low, e_low):
        low, error = rounded(low + term)
        total += error
    total += e.magnitude() * ln2_error + c1_error + c2_error + series_error
    # The last fast two-sum is exact where |w.h| >= |low|.
    assert least - total - 2 * low.magnitude() > 0
    return total / least


def least_ln(e: Range, m: Range) -> Fraction:
    # The least |e ln 2 + ln x| over the class (increasing in e and x; ln 2
    # within TINY above its constant).
    lo = min(e.lo * ln2, e.lo * (ln2 + TINY)) + ln_down(m.lo)
    hi = max(e.hi * ln2, e.hi * (ln2 + TINY)) + ln_up(m.hi)
    assert lo > 0 or hi < 0
    return min(abs(lo), abs(hi))


def every(values) -> Range:
    values = list(values)
    return Range(min(values), max(values))


all_c1h = every(c[1] for c in coarse)
all_c1l = every(c[2] for c in coarse)
all_c2h = every(c[1] for c in fine)
all_c2l = every(c[2] for c in fine)
c1_most = max(c[3] for c in coarse)
c2_most = max(c[3] for c in fine)
series_all = Range(-S, S)
worst = Fraction(0)
one = next(i for i, c in enumerate(coarse) if c[0] == 1)
for i, (c1, c1h, c1l, c1_error) in enumerate(coarse):
    exponents = [Range(e) for e in range(-15, 16) if e != 0 or i != one]
    for e in exponents:
        worst = max(worst, class_bound(e, Range(c1h), Range(c1l), c1_error, all_c2h, all_c2l, c2_most, series_all,
                                       least_ln(e, m_range(i)), SERIES_ERROR))
# c1 = 1 and e = 0: q = m + ml near 1, each fine entry but c2 = 1.
c1, c1h, c1l, c1_error = coarse[one]
for j in range(-85, 86):
    c2, c2h, c2l, c2_error = fine[j + 96]
    if c2 == 1:
        continue
    r1 = Range(Fraction(2 * j - 1, 2**16), Fraction(2 * j + 1, 2**16)).widened(R1 / 2**52)
    worst = max(worst, class_bound(Range(0), Range(c1h), Range(c1l), c1_error, Range(c2h), Range(c2l), c2_error, series_all,
                                   least_ln(Range(0), Range(1 + r1.lo, 1 + r1.hi)), SERIES_ERROR))
# Beyond |e| = 15, a binade of e at a time, every entry at once.
for low_e in (16, 32, 64, 128, 256, 512, 1024):
    for sign in (1, -1):
        e = Range(sign * low_e, sign * min(2 * low_e - 1, E_MOST))
        worst = max(worst, class_bound(e, all_c1h, all_c1l, c1_most, all_c2h, all_c2l, c2_most, series_all,
                                       least_ln(e, Range(Fraction(3, 4) - SLACK, Fraction(3, 2) + SLACK)), SERIES_ERROR))
# c1 = c2 = 1 and e = 0: r exact, the sum only the series: relative to
# |ln(1 + r)| >= |r| (1 - |r| / 2).
worst = max(worst, series_relative / (1 - R / 2))
print(f"ln-approximation {tables.log2_up(worst):.2f}")
print(f"ln-reduction-error {tables.log2_up(R_ERROR):.2f}")
print(f"ln-r1-exact {'yes' if r1_exact() else 'no'}")
