#!/usr/bin/env python3
"""Writes the page script's constants from their one definition in C++: the
view kinds of WebViews.h (enum class TWebViewKind) and the message box flags
of TApplication.h (MB_...), as a JavaScript library ($GrowthConstants), so
that views.js and the program never disagree on a number.

Run by the build: page-constants.py WebViews.h TApplication.h OUTPUT"""
import re
import sys


def view_kinds(header):
    found = re.search(r"enum class TWebViewKind\s*\{([^}]*)\}", header)
    if not found:
        sys.exit("page-constants: no enum class TWebViewKind")
    kinds = {}
    for item in found.group(1).split(","):
        name, value = (part.strip() for part in item.split("="))
        kinds[name] = int(value, 0)
    return kinds


def message_box_flags(header):
    flags = {name: int(value, 0) for name, value in re.findall(r"inline constexpr int (MB_\w+) = (0x[0-9A-Fa-f]+|\d+);", header)}
    if "MB_ICONERROR" not in flags:
        sys.exit("page-constants: no MB_ICONERROR")
    return flags


def main(views_header, application_header, output):
    with open(views_header, encoding="utf-8") as source:
        kinds = view_kinds(source.read())
    with open(application_header, encoding="utf-8") as source:
        flags = message_box_flags(source.read())
    lines = ["// Written by page-constants.py from WebViews.h and TApplication.h: do not edit.",
             "mergeInto(LibraryManager.library, {",
             "  $GrowthConstants: {",
             "    viewKind: {" + ", ".join(f"{name}: {value}" for name, value in kinds.items()) + "},"]
    lines += [f"    {name}: {value}," for name, value in flags.items()]
    lines += ["  },", "});", ""]
    with open(output, "w", encoding="utf-8") as target:
        target.write("\n".join(lines))


if __name__ == "__main__":
    main(*sys.argv[1:4])
