#!/usr/bin/python3
"""Every constant of the run-time library's tables against mpmath at 500
bits: each is its value 2^240 truncated toward minus infinity (256-bit
two's complement), and each next limb the bits 2^-241 .. 2^-304 of the
value truncated at 304 fraction bits; the ln tables' constants are -ln c
of their own entry's c. Fails when a constant differs or lies too near a
truncation boundary for 500 bits to decide. Prints "tables-exact yes" and
how many constants it checked."""
import re
import sys

import mpmath

import tables

mpmath.mp.prec = 500
source = tables.text(sys.argv[1] if len(sys.argv) > 1 else tables.HEADER)


def limbs(name: str) -> list:
    body = source[source.index(f"{name}["):]
    body = body[:body.index("};")]
    return [int(value, 16) for value in re.findall(r"(0x[0-9a-f]+)u", body)]


def truncated(value, bits: int) -> int:
    scaled = value * mpmath.mpf(2) ** bits
    floor = int(mpmath.floor(scaled))
    # 500 bits decide the floor unless the value lies near a boundary
    # without being on it (as 0 and 1 are, exactly).
    fraction = scaled - floor
    if fraction != 0 and (fraction < mpmath.mpf(2) ** -150 or 1 - fraction < mpmath.mpf(2) ** -150):
        sys.exit(f"tables_check: a constant lies too near a truncation boundary: {value}")
    return floor


checked = 0
failures = []


def expect(name: str, index: int, value, stored: int, next_limb=None):
    global checked
    checked += 1
    if truncated(value, 240) != stored:
        failures.append(f"{name}[{index}] is not its value")
    if next_limb is not None and truncated(value, 304) % (1 << 64) != next_limb:
        failures.append(f"{name}[{index}]'s next limb is not its value's")


ln2 = mpmath.log(2)
for name, value in (("kLn2", ln2), ("kLn2By256", ln2 / 256), ("kLn2By65536", ln2 / 65536)):
    expect(name, 0, value, tables.constant(source, name) * 2**240)
coarse_c = [mpmath.mpf(c) / 2**16 for c in tables.reciprocals(source, "kLnTable")]
fine_c = [mpmath.mpf(c) / 2**24 for c in tables.reciprocals(source, "kLnFineTable")]
next_ln = limbs("kLnTableNextLimb")
next_exp2 = limbs("kExp2TableNextLimb")
for i, (c, stored) in enumerate(zip(coarse_c, tables.table_constants(source, "kLnTable"))):
    expect("kLnTable", i, -mpmath.log(c), stored, next_ln[i])
for i, (c, stored) in enumerate(zip(fine_c, tables.table_constants(source, "kLnFineTable"))):
    expect("kLnFineTable", i, -mpmath.log(c), stored)
for j, stored in enumerate(tables.table_constants(source, "kExp2Table")):
    expect("kExp2Table", j, mpmath.mpf(2) ** (mpmath.mpf(j) / 256), stored, next_exp2[j])
for j, stored in enumerate(tables.table_constants(source, "kExp2FineTable")):
    expect("kExp2FineTable", j, mpmath.mpf(2) ** (mpmath.mpf(j) / 65536), stored)
# Each reciprocal close to the value it stands for: c1 near 256 / i, c2 near 1 / (1 + i 2^-15).
for i, c in enumerate(coarse_c):
    if abs(c * (i + 192) / 256 - 1) > mpmath.mpf(2) ** -8:
        failures.append(f"kLnTable[{i}]'s reciprocal is far from 256 / {i + 192}")
for i, c in enumerate(fine_c):
    if abs(c * (1 + mpmath.mpf(i - 96) / 2**15) - 1) > mpmath.mpf(2) ** -16:
        failures.append(f"kLnFineTable[{i}]'s reciprocal is far from 1 / (1 + {i - 96} 2^-15)")
for failure in failures:
    print(f"tables_check: {failure}", file=sys.stderr)
print(f"tables-exact {'yes' if not failures else 'no'}")
print(f"tables_check: {checked} constants checked", file=sys.stderr)
sys.exit(1 if failures else 0)
