#!/usr/bin/python3
"""Runs docs/growth.ipynb from top to bottom and saves it with its outputs,
so that a reader sees its figures on opening it. Usage, from the source
root after a build: PYTHONPATH=build/python /usr/bin/python3 python/refresh-notebook.py"""
import os
import sys
import tempfile

import nbclient
import nbformat

path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "growth.ipynb")
nb = nbformat.read(path, as_version=4)
with tempfile.TemporaryDirectory() as scratch:
    nbclient.NotebookClient(nb, timeout=600, kernel_name="python3", resources={"metadata": {"path": scratch}}).execute()
for cell in nb.cells:
    cell.metadata.pop("execution", None)
nbformat.write(nb, path)
