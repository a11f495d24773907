"""The run-time library's tables as exact rationals, for the proofs, and
the one rounding of a bound to the figure a comment writes."""
import math
import re
from fractions import Fraction

import mpmath

HEADER = "platform/rtl/ElementaryTables.h"


def log2_up(x) -> float:
    # The least multiple f of 0.01 with x <= 2^f; the 1e-9 covers the error
    # of a double's log2, so that the figure never falls below the bound.
    return math.ceil(math.log2(x) * 100 + 1e-9) / 100


def text(header: str = HEADER) -> str:
    with open(header) as file:
        return file.read()


def reciprocals(source: str, table: str) -> list:
    body = source[source.index(f"{table}[193] = {{"):]
    body = body[:body.index("};")]
    return [int(value) for value in re.findall(r"\{(\d+)u, \{\{", body)]


LIMBS = r"\{\{(0x[0-9a-f]+)u, (0x[0-9a-f]+)u, (0x[0-9a-f]+)u, (0x[0-9a-f]+)u\}\}"


def stored(limbs) -> int:
    # Four limbs, most significant first, as the 256-bit two's complement value they hold.
    value = 0
    for limb in limbs:
        value = value << 64 | int(limb, 16)
    return value - (1 << 256) if value >> 255 else value


def table_constants(source: str, table: str) -> list:
    # Every constant of a table as its stored integer (value 2^240, truncated).
    body = source[source.index(f"{table}["):]
    body = body[:body.index("};")]
    return [stored(limbs) for limbs in re.findall(LIMBS, body)]


def constant(source: str, name: str) -> Fraction:
    # A constant's value 2^240, truncated toward minus infinity (within 2^-240 below it).
    found = re.search(r"constexpr Constant " + name + r" = " + LIMBS + ";", source)
    return Fraction(stored(found.groups()), 2**240)


def exact(x) -> Fraction:
    # An mpmath number's value.
    mantissa, exponent = x.man_exp
    return Fraction(mantissa) * Fraction(2) ** exponent


def figure_bound(figure: str) -> Fraction:
    # 2^figure for a proven figure, at 300 bits, raised by far more than their error.
    with mpmath.workprec(300):
        return exact(mpmath.mpf(2) ** mpmath.mpf(figure)) * (1 + Fraction(1, 2**200))


def split(x: Fraction, high_bits: int, low_bits: int = 53):
    # x's top high_bits significant bits and the next low_bits, truncated
    # (as the step's tables take their doubles), and what is left.
    exponent = math.floor(math.log2(x))
    while Fraction(2) ** exponent > x:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= x:
        exponent += 1
    high_unit = Fraction(2) ** (exponent - high_bits + 1)
    high = (x // high_unit) * high_unit
    low_unit = high_unit / 2**low_bits
    low = ((x - high) // low_unit) * low_unit
    return high, low, x - high - low


def double_up(x: Fraction) -> float:
    # The least double at or above x, for a bound handed to another proof.
    up = float(x)
    return up if Fraction(up) >= x else math.nextafter(up, math.inf)
