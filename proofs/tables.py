"""The run-time library's tables as exact rationals, for the proofs, and
the one rounding of a bound to the figure a comment writes."""
import math
import re
from fractions import Fraction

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


def constant(source: str, name: str) -> Fraction:
    # A constant's value 2^240, truncated toward minus infinity (within 2^-240 below it).
    found = re.search(r"constexpr Constant " + name + r" = \{\{(0x[0-9a-f]+)u, (0x[0-9a-f]+)u, (0x[0-9a-f]+)u, (0x[0-9a-f]+)u\}\};",
                      source)
    value = 0
    for limb in found.groups():
        value = value << 64 | int(limb, 16)
    if value >> 255:
        value -= 1 << 256
    return Fraction(value, 2**240)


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
