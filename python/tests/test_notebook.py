"""The notebook in docs/ runs from top to bottom on this build, and the
copy in the repository holds its figures, so a reader sees them on opening
it."""
import os
import pathlib

import pytest

nbformat = pytest.importorskip("nbformat")
nbclient = pytest.importorskip("nbclient")

NOTEBOOK = pathlib.Path(__file__).resolve().parents[2] / "docs" / "growth.ipynb"
FIGURES = ("image/png", "image/gif")


def figure_cells(notebook):
    return [cell for cell in notebook.cells if cell.cell_type == "code" and "plot." in cell.source]


def figures_of(cell):
    return [kind for output in cell.get("outputs", []) for kind in output.get("data", {}) if kind in FIGURES]


def test_the_notebook_runs_and_draws_every_figure(tmp_path, monkeypatch):
    monkeypatch.setenv("PYDEVD_DISABLE_FILE_VALIDATION", "1")
    monkeypatch.setenv("MPLBACKEND", "module://matplotlib_inline.backend_inline")
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    for cell in notebook.cells:
        if cell.cell_type == "code":
            cell.outputs = []
    # Run where it may write its animation: a folder of the test's own.
    nbclient.NotebookClient(notebook, timeout=600, kernel_name="python3",
                            resources={"metadata": {"path": str(tmp_path)}}).execute()
    errors = [output for cell in notebook.cells for output in cell.get("outputs", [])
              if output.output_type == "error"]
    assert not errors
    cells = figure_cells(notebook)
    assert len(cells) == 5  # the grid, the steps, the phase diagram, the own measure, the animation
    for cell in cells:
        assert figures_of(cell), cell.source
    assert (tmp_path / "growth.gif").stat().st_size > 0
    # The sweep's table is shown.
    assert any("alpha_text" in output.get("data", {}).get("text/html", "")
               for cell in notebook.cells for output in cell.get("outputs", []))


def test_the_notebook_in_the_repository_holds_its_figures():
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    nbformat.validate(notebook)
    for cell in figure_cells(notebook):
        assert figures_of(cell), cell.source
