#!/usr/bin/env python3
"""Makes the page: one file from the shell page, the program's script as
emscripten wrote it and its WebAssembly, the last as base64 text
(growthProgram) that the script's own loader decodes (load-program.js).
Then seals it: its Content-Security-Policy allows exactly the page's own
inline script and style (by their SHA-256 hashes) and the compiling of its
WebAssembly, nothing else: no other script, no style from elsewhere, no
network request of any kind.

Run by the build: make-page.py shell.html growth.js growth.wasm growth.html"""
import base64
import hashlib
import re
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def main(shell_path, script_path, program_path, page_path):
    with open(shell_path, encoding="utf-8") as shell:
        html = shell.read()
    with open(script_path, encoding="utf-8") as script:
        program_script = script.read()
    with open(program_path, "rb") as program:
        program_text = base64.b64encode(program.read()).decode("ascii")
    if html.count("@GROWTH_PROGRAM@") != 1 or "@GROWTH_CSP@" not in html or "</script" in program_script:
        sys.exit("make-page: " + shell_path + " or " + script_path + " is not what this script expects")
    html = html.replace("@GROWTH_PROGRAM@",
                        '<script>\nconst growthProgram = "' + program_text + '";\n' + program_script + "</script>", 1)
    scripts = re.findall(r"<script>(.*?)</script>", html, re.S)
    styles = re.findall(r"<style>(.*?)</style>", html, re.S)
    if "<script src" in html:
        sys.exit("make-page: the page would load a script of another file")
    policy = ("default-src 'none'; script-src " + " ".join(digest(s) for s in scripts) + " 'wasm-unsafe-eval'; "
              "style-src " + " ".join(digest(s) for s in styles) + "; img-src data:; base-uri 'none'; form-action 'none'")
    with open(page_path, "w", encoding="utf-8") as page:
        page.write(html.replace("@GROWTH_CSP@", policy, 1))


if __name__ == "__main__":
    main(*sys.argv[1:5])
