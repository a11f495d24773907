#!/usr/bin/python3
"""Runs every proof of the fast kernel's bounds and holds its figures
against the comments that state them.

Each proof prints lines "NAME FIGURE": a figure f of a bound |x| <= 2^f
(rounded up to 0.01), a range "LOW HIGH", or "yes" for a fact. A comment
states the figure right before its name in brackets, "|r| <= 2^-15.99
[ln-r]", "entries 11 .. 181 [ln-fine-entries]", "exact [exp-r0-exact]".
Fails when a proof fails, when a proven fact does not hold, when a
comment's figure is not the proof's, or when a proof's figure or a
comment's name is not found. A fact reads "exact [name]" or "checked
[name]". Usage: proofs/check.py [SOURCE_ROOT]."""
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tables  # noqa: E402

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
PROOFS = os.path.join(ROOT, "proofs")
HEADER = os.path.join(ROOT, "platform", "rtl", "ElementaryTables.h")
SOURCES = [os.path.join(ROOT, "model", "StepArithmetic.inc"), os.path.join(ROOT, "model", "StepTables.h")]


def figures_of(output: str) -> dict:
    found = {}
    for line in output.splitlines():
        parts = line.split()
        if len(parts) >= 2 and re.fullmatch(r"[a-z0-9-]+", parts[0]):
            found[parts[0]] = parts[1:]
    return found


def same_figure(stated: list, proven: list) -> bool:
    # Figures as numbers (2^26 is 2^26.00), ranges and facts as texts.
    if len(stated) != len(proven):
        return False
    try:
        return all(abs(float(a) - float(b)) < 1e-9 for a, b in zip(stated, proven))
    except ValueError:
        return stated == proven


def python_proof(name: str, *arguments: str) -> dict:
    done = subprocess.run([sys.executable, os.path.join(PROOFS, name), HEADER, *arguments], capture_output=True,
                          text=True, cwd=PROOFS)
    if done.returncode != 0:
        sys.exit(f"proofs: {name} failed: {done.stderr.strip()}")
    return figures_of(done.stdout)


def sollya_proof(name: str, prelude: str) -> dict:
    with tempfile.NamedTemporaryFile("w", suffix=".sollya", delete=False) as script:
        script.write(prelude + "\n")
        with open(os.path.join(PROOFS, name)) as body:
            script.write(body.read())
    try:
        done = subprocess.run(["sollya", "--flush", script.name], capture_output=True, text=True, timeout=600)
    finally:
        os.unlink(script.name)
    if done.returncode != 0 or "error" in done.stdout.lower() or "warning" in done.stdout.lower():
        sys.exit(f"proofs: {name} failed: {(done.stdout + done.stderr).strip()}")
    figures = figures_of(done.stdout)
    # Sollya prints hundredths: the figure is the integer over 100.
    return {key: [f"{int(value[0]) / 100:.2f}"] for key, value in figures.items()}


def gappa_bound(name: str, values: dict) -> Fraction:
    # The largest magnitude of the goals' proven intervals, exactly from
    # Gappa's dyadic bounds (mantissa b exponent).
    with open(os.path.join(PROOFS, name)) as file:
        script = file.read()
    for key, value in values.items():
        script = script.replace(f"@{key}@", value)
    done = subprocess.run(["gappa"], input=script, capture_output=True, text=True, timeout=600)
    output = done.stdout + done.stderr
    # Gappa notes the divisors it takes as nonzero (the series, near 1); any other word of warning fails.
    notes = [line for line in output.splitlines() if line.startswith("Warning") and "assumed to be nonzero" not in line]
    bounds = re.findall(r"in \[(-?\d+)b(-?\d+) \{[^}]*\}, (-?\d+)b(-?\d+) \{", output)
    if done.returncode != 0 or notes or not bounds or "Results:" not in output:
        sys.exit(f"proofs: {name} failed: {output.strip()}")
    return max(abs(Fraction(int(m)) * Fraction(2) ** int(e)) for low_m, low_e, high_m, high_e in bounds
               for m, e in ((low_m, low_e), (high_m, high_e)))


def gappa_relative(name: str, top: str, lowest: int, figure: str) -> dict:
    # A bound relative to |r| from absolute ones: the proof run on pieces
    # [lo, hi] of the range 2^lowest <= |r| <= top, each bound over its lo;
    # eighths of a binade near the top, where the bound grows fastest.
    top_value = Fraction(float.fromhex(top))
    pieces = []
    exponent = math.floor(math.log2(top_value))
    pieces.append((f"1b{exponent}", top, Fraction(2) ** exponent))
    for k in range(-exponent, -lowest):
        if k <= 19:
            for j in range(8):
                lo = Fraction(8 + j, 2 ** (k + 4))
                pieces.append((f"{8 + j}b-{k + 4}", f"{9 + j}b-{k + 4}", lo))
        else:
            pieces.append((f"1b-{k + 1}", f"1b-{k}", Fraction(1, 2 ** (k + 1))))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        bounds = list(pool.map(lambda piece: gappa_bound(name, {"LO": piece[0], "HI": piece[1]}) / piece[2], pieces))
    largest = max(bounds)
    return {figure: [f"{tables.log2_up(largest):.2f}"]}


def gappa_proof(name: str, values: dict, figure: str) -> dict:
    # gappa_bound's bound as one figure.
    return {figure: [f"{tables.log2_up(gappa_bound(name, values)):.2f}"]}


def main() -> int:
    proven = {}
    proven.update(python_proof("tables_check.py"))
    proven.update(python_proof("ln_reduction.py"))
    proven.update(python_proof("exp_reduction.py"))
    proven.update(python_proof("roundings.py"))
    proven.update(python_proof("rounding_model.py"))
    proven.update(sollya_proof("ln_series.sollya", f"R = {proven['ln-r-bound'][0]};"))
    proven.update(sollya_proof("exp_series.sollya", f"R = {proven['exp-r-bound'][0]};"))
    proven.update(gappa_proof("exp_evaluation.g", {"R": proven["exp-r-bound"][0]}, "exp-evaluation"))
    proven.update(python_proof("exp_sum.py", proven["exp-r-bound"][0], proven["exp-series"][0],
                               proven["exp-evaluation"][0]))
    # r is 0, where the series is exactly 0, or a multiple of 2^-103 (the
    # grid of (1 + r1) c2); its two-sum within 2^-111: from 2^-250 up is ample.
    proven.update(gappa_relative("ln_evaluation.g", proven["ln-r-bound"][0], -250, "ln-evaluation"))
    proven.update(python_proof("ln_sum.py", proven["ln-r-bound"][0], proven["ln-series"][0], proven["ln-evaluation"][0]))
    for name in ("ln-r-bound", "exp-r-bound"):  # handed on, stated nowhere
        proven.pop(name)
    failures = [f"{name} is not proven ({' '.join(value)})" for name, value in proven.items() if value == ["no"]]
    stated = {}
    for path in SOURCES:
        with open(path) as file:
            text = file.read()
        for match in re.finditer(r"(?:2\^(-?[0-9.]+)|(\d+) \.\. (\d+)|(exact|checked)) \[([a-z0-9-]+)\]", text):
            power, low, high, fact, name = match.groups()
            figure = [power] if power else [low, high] if low else ["yes"]
            stated.setdefault(name, []).append((figure, os.path.relpath(path, ROOT), text.count("\n", 0, match.start()) + 1))
    for name, places in stated.items():
        for figure, path, line in places:
            if name not in proven:
                failures.append(f"{path}:{line}: [{name}] names no proof")
            elif not same_figure(figure, proven[name]):
                failures.append(f"{path}:{line}: [{name}] states {' '.join(figure)}, the proof gives {' '.join(proven[name])}")
    for name in proven:
        if name not in stated:
            failures.append(f"[{name}]: proven ({' '.join(proven[name])}) but stated in no comment")
    for name, value in sorted(proven.items()):
        print(f"proofs: {name} {' '.join(value)}")
    for failure in failures:
        print(f"proofs: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
