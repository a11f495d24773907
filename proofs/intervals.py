"""Ranges of exact values and the most a rounding to a normal double moves
them, for the proofs that bound a chain of roundings: each rounding moves a
value by at most half an ulp of the largest magnitude it can have, and a
rounding of a constant is done exactly."""
from fractions import Fraction


def floor_log2(x: Fraction) -> int:
    # e with 2^e <= |x| < 2^(e+1), for x not 0, in integers.
    n, d = abs(x.numerator), x.denominator
    e = n.bit_length() - d.bit_length()
    if (n < d << e) if e >= 0 else (n << -e < d):
        e -= 1
    return e


def half_ulp(magnitude: Fraction) -> Fraction:
    # The most a rounding to a normal double moves a value of at most this magnitude.
    return Fraction(0) if magnitude == 0 else Fraction(2) ** (floor_log2(magnitude) - 53)


def double(x: Fraction) -> Fraction:
    return Fraction(float(x))  # Python's float of a Fraction rounds correctly, ties to even


class Range:
    """The values a quantity can take; a constant where lo == hi."""

    def __init__(self, a, b=None):
        a, b = Fraction(a), Fraction(a if b is None else b)
        self.lo, self.hi = min(a, b), max(a, b)

    def constant(self) -> bool:
        return self.lo == self.hi

    def magnitude(self) -> Fraction:
        return max(abs(self.lo), abs(self.hi))

    def __add__(self, other):
        return Range(self.lo + other.lo, self.hi + other.hi)

    def __neg__(self):
        return Range(-self.hi, -self.lo)

    def __mul__(self, other):
        ends = [a * b for a in (self.lo, self.hi) for b in (other.lo, other.hi)]
        return Range(min(ends), max(ends))

    def hull(self, other):
        return Range(min(self.lo, other.lo), max(self.hi, other.hi))

    def widened(self, by: Fraction):
        return Range(self.lo - by, self.hi + by)


def rounded(exact: Range):
    # fl(x) for x in the range: its range and the most it moves x.
    if exact.constant():
        value = double(exact.lo)
        return Range(value), abs(value - exact.lo)
    error = half_ulp(exact.magnitude())
    return exact.widened(error), error


def two_sum(exact: Range):
    # h = fl(x) and l = x - h, exactly.
    high, error = rounded(exact)
    if exact.constant():
        return high, Range(exact.lo - high.lo)
    return high, Range(-error, error)
