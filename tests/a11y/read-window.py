#!/usr/bin/python3
"""Reads a program's window as a screen reader does, over the AT-SPI bus.

    read-window.py ROLE CAPTION [SECONDS]

Finds the top-level window of that role ("frame" for a main window, "alert"
for a message box) named CAPTION on the desktop, prints it and every
accessible below it as "role | name | description | text" (text: what its
Text interface holds, if it has one), then listens SECONDS (default 0) for
changes of accessible names and prints each as "name-changed | role | new
name". Exits with 1 when no such window appears within 10 seconds.
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def window_named(role, caption):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.getRoleName() == role and window.name == caption:
                return window
    return None


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, text.characterCount)


def dump(accessible):
    for child in accessible:
        if child is None:
            continue
        print(f"{child.getRoleName()} | {child.name} | {child.description} | {text_of(child)}", flush=True)
        dump(child)


def main():
    role, caption = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 0
    deadline = time.monotonic() + 10
    window = window_named(role, caption)
    while window is None and time.monotonic() < deadline:
        time.sleep(0.2)
        window = window_named(role, caption)
    if window is None:
        print(f"no {role} named {caption!r}", file=sys.stderr)
        return 1
    print(f"{role} | {window.name} | {window.description} | {text_of(window)}", flush=True)
    dump(window)
    if seconds > 0:
        def changed(event):
            source = event.source
            print(f"name-changed | {source.getRoleName()} | {source.name}", flush=True)

        pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
        GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
        pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
