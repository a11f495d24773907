#!/usr/bin/python3
"""The kernel's rounding decisions on a scaled-down model of its formats,
for every input: doubles of P bits and an extended format of P + K bits
(the kernel's are 53 and 64). Each decision is written as the kernel's code
does it, operation by operation, every operation rounded to the model's
double (ties to even), and held against the rule's roundings done exactly:

- RoundTo64Bits: where it decides h + l with a bound of e units (or e < 0
  for an exact h + l), every value within e units of h + l rounds to h +
  low in the extended format, the halved grid below a power of two
  included;
- the double rounding of a decided result (the power's and Theil's): the
  tie of the extended value on a midpoint of the doubles, to even;
- the first pass's cell (AddToSumFast): the sum rounded to the extended
  format then to a double is s.h where it decides;
- the composed first pass (CellGrowth): a cell x < 2^(E-1) moves a sum N
  2^(E-P+1) in its binade by the growth the parity of N gives;
- the grey level (GreyLevels): where the distance to the nearest integer
  decides, that integer is the extended product's.

Then each check is run on a faulty form of its decision (the halved grid
left out, ties not to even, the first pass's band and tie band narrowed, the
grey margin removed) and must fail on it. Prints "model-roundings yes".
Usage: rounding_model.py (a header argument is ignored)."""
import concurrent.futures
import sys
from fractions import Fraction

from intervals import floor_log2

P = 7  # the model's double
K = 3  # the extended format's further bits
HALF = Fraction(1, 2)


def rne(x: Fraction, bits: int) -> Fraction:
    # x rounded to `bits` significant bits, ties to even; no range limits.
    if x == 0:
        return Fraction(0)
    shift = bits - 1 - floor_log2(x)  # x 2^shift in [2^(bits-1), 2^bits)
    n, d = (x.numerator << shift, x.denominator) if shift >= 0 else (x.numerator, x.denominator << -shift)
    q, r = divmod(n, d)
    if 2 * r > d or (2 * r == d and q % 2 == 1):
        q += 1
    return Fraction(q, 1 << shift) if shift >= 0 else Fraction(q << -shift)


def fl(x: Fraction) -> Fraction:
    return rne(x, P)


def ulp(x: Fraction) -> Fraction:
    return Fraction(2) ** (floor_log2(abs(x)) - P + 1)


def is_power_of_two(x: Fraction) -> bool:
    return abs(x) == Fraction(2) ** floor_log2(abs(x))


SHIFTER = 3 * Fraction(2) ** (P - 2)  # 1.5 x 2^(P-1): rounds |t| < 2^(P-2) to an integer, ties to even


def round_to_integer(t: Fraction) -> Fraction:
    return fl(fl(t + SHIFTER) - SHIFTER)


def doubles(lowest: int, highest: int, positive_only=False):
    # Every model double with exponent lowest .. highest, and 0.
    yield Fraction(0)
    for e in range(lowest, highest + 1):
        for m in range(2 ** (P - 1), 2**P):
            x = Fraction(m) * Fraction(2) ** (e - P + 1)
            yield x
            if not positive_only:
                yield -x


def round_to_extended(h, l, error_units, halved_grid=True):
    # RoundTo64Bits: (decided, n, low).
    below = halved_grid and is_power_of_two(h) and (l < 0) != (h < 0) and l != 0
    exponent = floor_log2(abs(h)) - (1 if below else 0)
    t = l * Fraction(2) ** (P + K - 1 - exponent)  # exact: a power of two
    n = round_to_integer(t)
    low = n * Fraction(2) ** (exponent - (P + K - 1))
    decided = error_units < 0 or abs(fl(t - n)) < fl(HALF - error_units)
    return decided, n, low


def check_round_to_extended(halved_grid=True) -> bool:
    for h in doubles(0, 0):
        if h == 0:
            continue
        for l in doubles(-2 * P - K, -P):
            if fl(h + l) != h:
                continue  # not a two-double: |l| <= ulp(h) / 2, to even
            for error_units in (-1, Fraction(1, 4), Fraction(1, 8), Fraction(1, 32)):
                decided, n, low = round_to_extended(h, l, error_units, halved_grid)
                if not decided:
                    continue
                below = is_power_of_two(h) and (l < 0) != (h < 0) and l != 0
                unit = Fraction(2) ** (floor_log2(abs(h)) - (1 if below else 0) - (P + K - 1))
                reach = 0 if error_units < 0 else error_units * unit
                if not rne(h + l - reach, P + K) == rne(h + l + reach, P + K) == h + low:
                    return False
    return True


def check_double_rounding(to_even=True) -> bool:
    # A decided extended value h + n units (h > 0: the power's and Theil's
    # results) to a double: a tie moves an odd h one ulp, toward n.
    for h in doubles(0, 0, positive_only=True):
        if h == 0:
            continue
        for n in range(-(2 ** (K - 1)), 2 ** (K - 1) + 1):
            below = is_power_of_two(h) and n < 0
            value = h + n * Fraction(2) ** (floor_log2(h) - (1 if below else 0) - (P + K - 1))
            tie = abs(n) == 2 ** (K - 1)
            odd = (h / ulp(h)) % 2 == 1
            result = h + (ulp(h) if n > 0 else -ulp(h)) if tie and odd and to_even else h
            if result != rne(value, P):
                return False
    return True


def add_to_sum(total, state, band_bits=K):
    # AddToSumFast: the new sum, or None where the rule decides.
    h = fl(total + state)
    l = total + state - h
    if l == 0:
        return h
    if is_power_of_two(h):
        return None
    half_ulp = ulp(h) / 2
    return None if abs(l) >= fl(half_ulp - half_ulp * Fraction(2) ** -band_bits) else h


def check_add_to_sum(band_bits=K) -> bool:
    for total in doubles(2, 3):
        if total == 0:
            continue
        for state in doubles(-P - K - 3, 4):
            fast = add_to_sum(total, state, band_bits)
            if fast is not None and fast != fl(rne(total + state, P + K)):
                return False
    return True


def cell_growth(y, parity, tie_from=HALF - Fraction(1, 2 ** (K + 1))):
    nearest = round_to_integer(y)
    f = fl(y - nearest)
    if -tie_from < f < tie_from:
        return nearest
    q = nearest if f > 0 else nearest - 1
    return q + (parity + q) % 2


def check_cell_growth(tie_from=HALF - Fraction(1, 2 ** (K + 1))) -> bool:
    # S = N u in [2^E, 2^(E+1)), u = 2^(E-P+1), E = 0; x < 2^(E-1).
    u = Fraction(2) ** (1 - P)
    for N in range(2 ** (P - 1), 2**P):
        for x in doubles(-P - K - 3, -2, positive_only=True):
            growth = cell_growth(x / u, N % 2, tie_from)
            if N + growth >= 2**P:
                continue  # the composition declines a sum that leaves its binade
            if fl(rne(N * u + x, P + K)) != (N + growth) * u:
                return False
    return True


def grey_level(g_high, g_low, state, margin):
    # GreyLevels: the level, or None where the rule decides.
    y = fl(g_high * state)
    if y < Fraction(1, 4):
        return 0
    y_high = y
    y_low = g_high * state - y  # exact
    nearest = round_to_integer(y_high)
    distance = fl(fl(y_high - nearest) + fl(y_low + fl(g_low * state)))
    return nearest if abs(distance) < fl(HALF - margin) else None


def check_grey_levels(margin=Fraction(1, 16)) -> bool:
    # g = 255 / max in the extended format (here any of [1, 2)), states up
    # to where g state reaches 2^3 (the model's smaller range): the
    # extended rounding moves g state by at most 2^-8, the distance's
    # roundings by about 3 2^-8, inside the margin 2^-4.
    for m in range(2 ** (P + K - 1), 2 ** (P + K)):
        g = Fraction(m, 2 ** (P + K - 1))
        g_high = fl(g)
        g_low = g - g_high
        for state in doubles(-6, 1, positive_only=True):
            if g_high * state >= 8:
                continue
            level = grey_level(g_high, g_low, state, margin)
            if level is not None and level != round(rne(g * state, P + K)):
                return False
    return True


CHECKS = [(check_round_to_extended, {}), (check_double_rounding, {}), (check_add_to_sum, {}), (check_cell_growth, {}),
          (check_grey_levels, {})]
FAULTS = [(check_round_to_extended, {"halved_grid": False}), (check_double_rounding, {"to_even": False}),
          (check_add_to_sum, {"band_bits": K + 2}), (check_cell_growth, {"tie_from": HALF}),
          (check_grey_levels, {"margin": Fraction(0)})]


def run(check) -> bool:
    function, arguments = check
    return function(**arguments)


def main() -> int:
    with concurrent.futures.ProcessPoolExecutor() as pool:
        sound = list(pool.map(run, CHECKS))
        faulty = list(pool.map(run, FAULTS))
    if not all(sound):
        print(f"rounding_model: a decision differs from the rule's rounding: {sound}", file=sys.stderr)
    if any(faulty):
        print(f"rounding_model: a faulty decision passed its check: {faulty}", file=sys.stderr)
    print(f"model-roundings {'yes' if all(sound) and not any(faulty) else 'no'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
