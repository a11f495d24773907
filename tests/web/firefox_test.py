#!/usr/bin/python3
"""The page in a second engine: Firefox ESR's headless screenshot of the
page loaded from file:// shows the grid.
Run: /usr/bin/python3 firefox_test.py path/to/growth.html"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import grid_picture  # noqa: E402


def main(page):
    with tempfile.TemporaryDirectory() as home:
        picture = os.path.join(home, "page.png")
        # A profile of its own, so that nothing of the machine's Firefox is used or changed.
        subprocess.run(["firefox-esr", "--headless", "--no-remote", "--profile", home, "--window-size=700,500",
                        "--screenshot", picture, "file://" + os.path.abspath(page)],
                       env=dict(os.environ, HOME=home), check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = grid_picture.faults(Image.open(picture).convert("RGB"))
    if found:
        print("firefox_test: the picture is not the grid:", found[:10])
        return 1
    print("firefox_test: Firefox shows the grid")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
