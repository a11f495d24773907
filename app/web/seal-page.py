#!/usr/bin/env python3
"""Seals the built page: its Content-Security-Policy allows exactly the
page's own inline script and style (by their SHA-256 hashes) and the
compiling of its WebAssembly, nothing else: no other script, no style from
elsewhere, no network request of any kind."""
import base64
import hashlib
import re
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def main(path):
    with open(path, encoding="utf-8") as page:
        html = page.read()
    scripts = re.findall(r"<script>(.*?)</script>", html, re.S)
    styles = re.findall(r"<style>(.*?)</style>", html, re.S)
    if not scripts or "<script src" in html or "@GROWTH_CSP@" not in html:
        sys.exit("seal-page: " + path + " is not the page this script expects")
    policy = ("default-src 'none'; script-src " + " ".join(digest(s) for s in scripts) + " 'wasm-unsafe-eval'; "
              "style-src " + " ".join(digest(s) for s in styles) + "; img-src data:; base-uri 'none'; form-action 'none'")
    with open(path, "w", encoding="utf-8") as page:
        page.write(html.replace("@GROWTH_CSP@", policy, 1))


if __name__ == "__main__":
    main(sys.argv[1])
