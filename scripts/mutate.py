#!/usr/bin/python3
"""A mutation campaign on the fast kernel, by hand (it takes some minutes):
each mutant below changes one decision, margin, term or table entry of
the kernel; each is built in a scratch copy of the tree and its tests run
(the kernel's, the accuracy tests against MPFR, the sweeps', the proofs).
A mutant the tests do not catch is reported; the campaign fails then.
Prints a Markdown table of the mutants and what caught each.

Usage: scripts/mutate.py [--jobs N] [NAME...]   (the names of mutants to run)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

KERNEL = "model/StepArithmetic.inc"
CONSTANTS = "model/StepConstants.h"
TABLES = "platform/rtl/ElementaryTables.h"

# (name, what it breaks, file, text, its replacement[, why it is
# equivalent]): each text occurs once. An equivalent mutant changes no
# result (the argument says why); it is run and reported, and it may survive.
MUTANTS = [
    ("power-tie-parity", "the power's tie to even ignored", KERNEL,
     "const Vd rounded = AsDouble(AsInt(eApprox.h) + (tie & odd & Select(n > 0, SplatInt(1), SplatInt(-1))));",
     "const Vd rounded = AsDouble(AsInt(eApprox.h) + (tie & odd & SplatInt(0)));"),
    ("theil-tie-parity", "Theil's term's tie to even ignored", KERNEL,
     "return AsDouble(AsInt(differenceApprox.h) + (tie & odd & Select(n > 0, SplatInt(1), SplatInt(-1))));",
     "return AsDouble(AsInt(differenceApprox.h) + (tie & odd & SplatInt(0)));"),
    ("first-pass-band", "the first pass's tie band shrunk to 2^-13", KERNEL,
     "constexpr double kTieFrom = 0.5 - 0x1p-12;", "constexpr double kTieFrom = 0.5 - 0x1p-13;"),
    ("first-pass-band-scalar", "the scalar first pass's band shrunk to 2^-13", KERNEL,
     "if (l >= halfUlp - halfUlp * 0x1p-11) return false;", "if (l >= halfUlp - halfUlp * 0x1p-13) return false;"),
    ("products-exact", "every product taken as exact", KERNEL,
     "Select(exact, Splat(-1.0), Splat(kProductErrorUnits))", "Splat(-1.0)"),
    ("no-halved-grid", "no halved grid below a power of two", KERNEL,
     "const Vi below = powerOfTwo & ((l < 0) != (h < 0)) & (l != 0);", "const Vi below = powerOfTwo & (l != l);"),
    ("cross-term", "a double-double product's cross term dropped", KERNEL,
     "return FastTwoSum(p.h, p.l + (a.h * b.l + a.l * b.h));", "return FastTwoSum(p.h, p.l + a.h * b.l);"),
    ("ln-exp-margin", "ln's and exp's margin tightened to 2^-45 units", CONSTANTS,
     "inline constexpr double kLnExpErrorUnits = 0x1p-21;", "inline constexpr double kLnExpErrorUnits = 0x1p-45;"),
    ("ln-exp-margin-halved", "ln's and exp's margin halved", CONSTANTS,
     "inline constexpr double kLnExpErrorUnits = 0x1p-21;", "inline constexpr double kLnExpErrorUnits = 0x1p-22;"),
    ("quotient-margin", "the quotient's margin tightened to 2^-60 units", KERNEL,
     "constexpr double kQuotientErrorUnits = 0x1p-40;", "constexpr double kQuotientErrorUnits = 0x1p-60;",
     "equivalent: the low part is one correctly rounded division of an exact remainder, scaled exactly, so it "
     "never crosses the midpoint n + 1/2, itself a double; the margin could be 0"),
    ("product-margin", "the product's margin tightened to 2^-60 units", KERNEL,
     "constexpr double kProductErrorUnits = 0x1p-36;", "constexpr double kProductErrorUnits = 0x1p-60;",
     "equivalent: alpha L of a double and a 64-bit value is a multiple of 2^-53 units, so it lies on a midpoint "
     "(decided exactly) or at least 2^-53 units from it, and its approximation, two rounded additions of terms "
     "below 2^-104 of it and one correct rounding, never crosses a midpoint that far"),
    ("grey-margin", "the grey level's margins tightened to 2^-60", KERNEL,
     "const Vd margin = Select(y < 0x1p30, Splat(0x1p-30), Splat(0x1p-10));",
     "const Vd margin = Select(y < 0x1p30, Splat(0x1p-60), Splat(0x1p-60));"),
    ("grey-dark", "the grey level's dark threshold moved to 1/2", KERNEL,
     "const Vi dark = y < 0.25;", "const Vi dark = y < 0.5;",
     "equivalent: a double product below 1/2 is at least 2^-55 below it, and the extended one within 2^-65 of "
     "it, so the level is 0 either way"),
    ("one-test-reach", "the one test's reach narrowed 2^10", KERNEL,
     "const Vd reach = spread * 0x1.04p-11;", "const Vd reach = spread * 0x1.04p-21;"),
    ("one-test-room", "the one test's room at the midpoints removed", KERNEL,
     "return (units + reach < 0.5 - 0x1p-30) & (units - reach > 0x1p-30 - below);",
     "return (units + reach < 0.5) & (units - reach > -below);",
     "equivalent: units + reach and units - reach are compared with doubles, 1/2 and -below, which their "
     "roundings never cross, and the reach already exceeds the bound on E (one-test-reach); the room only "
     "leaves cells within 2^-30 units of the band to the four tests"),
    ("ln-fine-entry", "a fine ln table entry's reciprocal's last bit flipped", TABLES,
     "    {16826512u, {{0xffffff3fb847ebb3u,", "    {16826513u, {{0xffffff3fb847ebb3u,"),
    ("ln-fine-constant", "a fine ln table constant's last bit flipped", TABLES,
     "0x339f839e4dee0da4u, 0xa6aa0bfaeaa23278u}}},", "0x339f839e4dee0da4u, 0xa6aa0bfaeaa23279u}}},"),
    ("ln-coarse-constant", "a coarse ln table constant's last bit flipped", TABLES,
     "0x5c249b43cdebefbcu, 0xf40bd1454e35cb38u}}},", "0x5c249b43cdebefbcu, 0xf40bd1454e35cb39u}}},"),
    ("ln2-constant", "ln 2's last bit flipped", TABLES,
     "0xf6af40f343267298u, 0xb62d8a0d175b8baau}};", "0xf6af40f343267298u, 0xb62d8a0d175b8babu}};"),
]

TESTS = "SameBits|GrowthKernel|StepArithmetic|ThreadTeam|Sweep\\.|Measures|StartStates|Experiment\\.|KernelCell"


def run(command, cwd, **kwargs):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, **kwargs)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("names", nargs="*")
    arguments = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    chosen = [m for m in MUTANTS if not arguments.names or m[0] in arguments.names]
    scratch = tempfile.mkdtemp(prefix="growth-mutants-")
    tree = os.path.join(scratch, "tree")
    try:
        shutil.copytree(root, tree, ignore=shutil.ignore_patterns("build*", ".git"))
        build = os.path.join(scratch, "build")
        configure = run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DGROWTH_BENCHMARKS=OFF"], tree)
        if configure.returncode != 0:
            sys.exit("mutate: cmake failed:\n" + configure.stderr[-2000:])
        targets = ["model_tests", "elementary_accuracy_tests", "experiments_tests"]

        def tests_fail():
            built = run(["cmake", "--build", build, "-j", str(arguments.jobs), "--target", *targets], tree)
            if built.returncode != 0:
                return "does not build"
            tested = run(["ctest", "-j", str(arguments.jobs), "-R", TESTS], build)
            failed = [line.split(" - ")[1].split(" (")[0] for line in tested.stdout.splitlines() if " - " in line and "(Failed)" in line]
            proofs = run([sys.executable, os.path.join(tree, "proofs", "check.py"), tree], tree)
            if proofs.returncode != 0:
                failed.append("proofs")
            return ", ".join(failed[:4]) + (f" and {len(failed) - 4} more" if len(failed) > 4 else "")

        if tests_fail():
            sys.exit("mutate: the tests fail on the tree as it is")
        rows, survivors = [], []
        for name, what, path, text, replacement, *equivalent in chosen:
            file = os.path.join(tree, path)
            with open(file) as f:
                original = f.read()
            if original.count(text) != 1:
                sys.exit(f"mutate: {name}: its text occurs {original.count(text)} times in {path}")
            with open(file, "w") as f:
                f.write(original.replace(text, replacement))
            try:
                caught = tests_fail()
            finally:
                with open(file, "w") as f:
                    f.write(original)
            verdict = caught or (f"none ({equivalent[0]})" if equivalent else "**survived**")
            rows.append(f"| `{name}` | {what} | {verdict} |")
            if not caught and not equivalent:
                survivors.append(name)
            print(f"mutate: {name}: {caught or 'SURVIVED'}", file=sys.stderr, flush=True)
        print("| mutant | what it breaks | caught by |\n|---|---|---|")
        print("\n".join(rows))
        return 1 if survivors else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
