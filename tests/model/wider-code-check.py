#!/usr/bin/python3
"""Checks the objects of a static library for code of a wider instruction set
that could run before the processor is asked.

The library's files are compiled for the build's baseline; only functions of
internal linkage may hold AVX or AVX-512 instructions (VEX or EVEX encoded:
their mnemonics begin with "v" in objdump's AT&T syntax, or they name ymm,
zmm or mask registers). A global or weak function that did would be code of
a wider set that another file calls without asking, or that the linker picks
for every caller of an inline function. No object may run a constructor when
the program is loaded either (.init_array), since such code runs before
anything can be asked.

Usage: wider-code-check.py LIBRARY.a
"""
import pathlib
import re
import subprocess
import sys
import tempfile

WIDER = re.compile(r"^\s*[0-9a-f]+:\s+(v[a-z0-9]+\b|.*%[yz]mm|.*%k[0-7]\b)")


def check(library: pathlib.Path) -> list:
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["ar", "x", str(library.resolve())], cwd=folder, check=True)
        objects = sorted(pathlib.Path(folder).glob("*.o"))
        if not objects:
            return [f"{library} holds no objects"]
        for obj in objects:
            sections = subprocess.run(["objdump", "-h", str(obj)], capture_output=True, text=True, check=True).stdout
            if ".init_array" in sections or ".ctors" in sections:
                problems.append(f"{obj.name}: runs code when the program is loaded (.init_array)")
            symbols = subprocess.run(["nm", "--defined-only", str(obj)], capture_output=True, text=True, check=True).stdout
            shared = {line.split()[2] for line in symbols.splitlines()
                      if len(line.split()) == 3 and line.split()[1] in "TWV"}
            listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", str(obj)], capture_output=True, text=True,
                                     check=True).stdout
            current = None
            for line in listing.splitlines():
                head = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
                if head:
                    current = head.group(1)
                    continue
                if current in shared and WIDER.match(line):
                    problems.append(f"{obj.name}: {current} (global or weak) holds '{line.split(':', 1)[1].strip()}'")
                    shared.discard(current)  # one line a function
    return problems


def main() -> int:
    problems = check(pathlib.Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} places where code of a wider set could run unasked")
        return 1
    print("no global or weak function holds code of a wider set, and nothing runs at load")
    return 0


if __name__ == "__main__":
    sys.exit(main())
