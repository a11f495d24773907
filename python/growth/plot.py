"""growth.plot: figures of runs and sweeps with Matplotlib.

Functions
---------
grid
    The grid of one run at a step, in the window's colours.
measure
    A measure against the step, one line per alpha, the spread over seeds
    as a band.
phase
    The phase diagram: a measure at each run's last step against alpha,
    median and inter-quartile range over seeds, one line per grid size.
animate
    An animation of a run, saved as a GIF.
main
    The ``growth-plot`` command: these figures of a ``growth-batch`` output
    folder, as PNG and SVG.
"""
from __future__ import annotations

import argparse
import os
import sys
from typing import Optional, Sequence, Tuple, Union

import numpy as np
import pandas as pd

from . import MEASURES, Result, Tables, _growth, read, run

__all__ = ["grid", "measure", "phase", "animate", "main", "MEASURE_NAMES"]

#: What each measure is, for the axes.
MEASURE_NAMES = {
    "mean": "mean state",
    "min": "smallest state",
    "max": "largest state",
    "max_share": "largest cell's share",
    "hhi": "Herfindahl-Hirschman index",
    "effective_cells": "effective number of cells",
    "gini": "Gini coefficient",
    "theil": "Theil index",
    "red_cells": "red cells (above 255)",
    "zero_cells": "cells at 0",
}

# Above this many cells a grid is drawn as an image of its fills: the
# outlines would be thinner than a pixel.
_OUTLINED_CELLS = 250 * 250


def _axes(ax):
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt
    return plt.subplots()[1]


def _recorded(result: Result, step: Optional[int]) -> int:
    # The index of the recorded step `step` (default: the last one recorded).
    if step is None:
        return len(result.steps) - 1
    found = np.flatnonzero(result.steps == step)
    if found.size == 0:
        raise ValueError(f"step: {step} was not recorded (recorded: {', '.join(map(str, result.steps))})")
    return int(found[0])


def _cells(states: np.ndarray, grey_levels: np.ndarray):
    # Every cell's corners, its fill and its outline as the window paints it.
    fills, outlines = _growth.cell_colours(states, grey_levels)
    rows, cols = states.shape
    corner_x, corner_y = np.meshgrid(np.arange(cols, dtype=float), np.arange(rows, dtype=float))
    square = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], dtype=float)
    corners = np.stack([corner_x.ravel(), corner_y.ravel()], axis=1)[:, None, :] + square[None, :, :]
    return corners, fills.reshape(-1, 3) / 255.0, outlines.reshape(-1, 3) / 255.0


def _alpha_text(result: Result) -> str:
    return str(result.table_row["alpha_text"].iloc[0])


def grid(result: Result, step: Optional[int] = None, ax=None):
    """Draw the grid of one run at a recorded step, as the window draws it.

    Every cell is a square with the window's green outline, filled with the
    grey of its grey level, or red when its state is above 255: the colours
    come from the window's own cell painting. Row 0 is at the top, as in the
    window. Grids of more than 250 x 250 cells are drawn without outlines.

    Parameters
    ----------
    result : Result
        A run, from :func:`growth.run`.
    step : int, optional
        A recorded step (default: the last one recorded).
    ax : matplotlib.axes.Axes, optional
        Where to draw (default: a new figure's axes).

    Returns
    -------
    matplotlib.axes.Axes
        The axes drawn on; the cells are the collection with gid ``"cells"``.

    Raises
    ------
    ValueError
        When ``step`` was not recorded.
    """
    from matplotlib.collections import PolyCollection

    ax = _axes(ax)
    index = _recorded(result, step)
    states, grey_levels = result.states[index], result.grey_levels[index]
    rows, cols = states.shape
    corners, fills, outlines = _cells(states, grey_levels)
    if states.size <= _OUTLINED_CELLS:
        cells = PolyCollection(corners, facecolors=fills, edgecolors=outlines, linewidths=0.6, antialiased=False)
        cells.set_gid("cells")
        ax.add_collection(cells)
    else:
        image = ax.imshow(fills.reshape(rows, cols, 3), extent=(0, cols, rows, 0), interpolation="nearest")
        image.set_gid("cells")
    from matplotlib.ticker import MaxNLocator
    ax.set_xlim(0, cols)
    ax.set_ylim(rows, 0)
    ax.xaxis.set_major_locator(MaxNLocator(integer=True))
    ax.yaxis.set_major_locator(MaxNLocator(integer=True))
    ax.set_aspect("equal")
    ax.set_xlabel("column")
    ax.set_ylabel("row")
    ax.set_title(f"alpha {_alpha_text(result)}, step {int(result.steps[index])}")
    return ax


def _tables(tables: Union[Tables, str, os.PathLike]) -> Tables:
    return tables if isinstance(tables, Tables) else read(tables)


def _check_measure(tables: Tables, name: str) -> None:
    if name not in MEASURES or name not in tables.steps.columns:
        present = [column for column in MEASURES if column in tables.steps.columns]
        raise ValueError(f"measure: '{name}' is not in the tables (they hold {', '.join(present)})")


def _alpha_texts(tables: Tables) -> pd.Series:
    # Each alpha's text as the experiment gave it, by alpha, in sweep order.
    first = tables.runs.drop_duplicates("alpha")
    return pd.Series(first["alpha_text"].values, index=first["alpha"].values)


def _colours(count: int):
    from matplotlib import colormaps
    return colormaps["viridis"](np.linspace(0.0, 0.9, max(count, 1)))


def _median_and_band(ax, values: pd.core.groupby.SeriesGroupBy, quantiles: Tuple[float, float], colour, label: str,
                     gid: str, **style) -> None:
    # One line of the groups' medians, named `gid`, over the band between
    # their two quantiles.
    median = values.median()
    line, = ax.plot(median.index, median.values, color=colour, label=label, **style)
    line.set_gid(gid)
    ax.fill_between(median.index, values.quantile(quantiles[0]).values, values.quantile(quantiles[1]).values,
                    color=colour, alpha=0.25, linewidth=0)


def measure(tables: Union[Tables, str, os.PathLike], measure: str = "max_share", size: Optional[Tuple[int, int]] = None,
            quantiles: Tuple[float, float] = (0.25, 0.75), ax=None):
    """Draw a measure against the step: one line per alpha, the median over
    the seeds, with the band between two quantiles over them.

    Parameters
    ----------
    tables : Tables, str or path-like
        A sweep's tables, or a ``growth-batch`` output folder.
    measure : str, optional
        One of the tables' measures (default ``"max_share"``).
    size : (int, int), optional
        The grid size (columns, rows) to draw (default: the sweep's first).
    quantiles : (float, float), optional
        The band's lower and upper quantile over the seeds (default the
        quartiles).
    ax : matplotlib.axes.Axes, optional
        Where to draw (default: a new figure's axes).

    Returns
    -------
    matplotlib.axes.Axes
        The axes drawn on; each alpha's line has the gid ``"alpha=TEXT"``.
        A run that failed counts at the steps it recorded.

    Raises
    ------
    ValueError
        A measure the tables do not hold, or a size the sweep did not run.
    """
    tables = _tables(tables)
    _check_measure(tables, measure)
    steps = tables.steps
    if size is None:
        size = (int(steps["cols"].iloc[0]), int(steps["rows"].iloc[0]))
    chosen = steps[(steps["cols"] == size[0]) & (steps["rows"] == size[1])]
    if chosen.empty:
        raise ValueError(f"size: the sweep ran no grid of {size[0]}x{size[1]}")
    ax = _axes(ax)
    texts = _alpha_texts(tables)
    alphas = list(dict.fromkeys(chosen["alpha"]))
    for alpha, colour in zip(alphas, _colours(len(alphas))):
        values = chosen[chosen["alpha"] == alpha].groupby("step")[measure]
        _median_and_band(ax, values, quantiles, colour, f"alpha {texts[alpha]}", f"alpha={texts[alpha]}")
    seeds = chosen.groupby("alpha")["seed"].nunique().max()
    ax.set_xlabel("step")
    ax.set_ylabel(f"{measure} ({MEASURE_NAMES[measure]})")
    ax.set_title(f"{size[0]} x {size[1]} cells, median and {quantiles[0]:g} to {quantiles[1]:g} quantiles "
                 f"over {seeds} seeds", fontsize="medium")
    _legend(ax, len(alphas))
    return ax


def _legend(ax, lines: int) -> None:
    # A few lines' legend inside the axes; more of them beside the axes, so
    # that it covers no line.
    if lines <= 6:
        ax.legend(fontsize="small")
    else:
        ax.legend(fontsize="small", loc="center left", bbox_to_anchor=(1.01, 0.5), ncol=1 + (lines - 1) // 16)


def _last_steps(tables: Tables) -> pd.DataFrame:
    # Every run's last recorded row: its last step done.
    return tables.steps.groupby("run", sort=False).tail(1)


def phase(tables: Union[Tables, str, os.PathLike], measure: str = "max_share",
          quantiles: Tuple[float, float] = (0.25, 0.75), ax=None):
    """Draw the phase diagram: a measure at each run's last step against
    alpha, the median over the seeds with the band between two quantiles,
    one line per grid size, and alpha = 1, where the regime changes.

    Parameters
    ----------
    tables : Tables, str or path-like
        A sweep's tables, or a ``growth-batch`` output folder.
    measure : str, optional
        One of the tables' measures (default ``"max_share"``).
    quantiles : (float, float), optional
        The band's quantiles over the seeds (default the quartiles).
    ax : matplotlib.axes.Axes, optional
        Where to draw (default: a new figure's axes).

    Returns
    -------
    matplotlib.axes.Axes
        The axes drawn on; each size's line has the gid ``"size=COLSxROWS"``.
        A run that failed counts with its last step done.

    Raises
    ------
    ValueError
        A measure the tables do not hold.
    """
    tables = _tables(tables)
    _check_measure(tables, measure)
    last = _last_steps(tables)
    ax = _axes(ax)
    sizes = list(dict.fromkeys(zip(last["cols"], last["rows"])))
    for (cols, rows), colour in zip(sizes, _colours(len(sizes))):
        values = last[(last["cols"] == cols) & (last["rows"] == rows)].groupby("alpha")[measure]
        _median_and_band(ax, values, quantiles, colour, f"{cols} x {rows} cells", f"size={cols}x{rows}", marker="o",
                         markersize=3)
    ax.axvline(1.0, color="grey", linestyle="--", linewidth=1).set_gid("alpha=1")
    ax.set_xlabel("alpha")
    ax.set_ylabel(f"{measure} ({MEASURE_NAMES[measure]}) at the last step")
    seeds = last.groupby(["cols", "rows", "alpha"])["seed"].nunique().max()
    ax.set_title(f"median and {quantiles[0]:g} to {quantiles[1]:g} quantiles over {seeds} seeds", fontsize="medium")
    _legend(ax, len(sizes))
    return ax


def animate(result: Result, path: Union[str, os.PathLike, None] = None, interval: int = 500, figure=None):
    """Animate a run: its grid at every recorded step, as :func:`grid` draws
    it, one frame every ``interval`` milliseconds (the window's 500).

    Parameters
    ----------
    result : Result
        A run, from :func:`growth.run`.
    path : str or path-like, optional
        Where to save the animation as a GIF (through Pillow); not saved
        when None.
    interval : int, optional
        Milliseconds per frame.
    figure : matplotlib.figure.Figure, optional
        The figure to draw in (default: a new one).

    Returns
    -------
    matplotlib.animation.FuncAnimation
        The animation, one frame per recorded step.
    """
    from matplotlib.animation import FuncAnimation, PillowWriter

    if figure is None:
        import matplotlib.pyplot as plt
        figure = plt.figure()
    ax = figure.add_subplot()
    grid(result, step=int(result.steps[0]), ax=ax)
    cells = next(artist for artist in ax.get_children() if artist.get_gid() == "cells")
    alpha = _alpha_text(result)

    def show(frame: int):
        _, fills, _ = _cells(result.states[frame], result.grey_levels[frame])
        if hasattr(cells, "set_facecolors"):
            cells.set_facecolors(fills)
        else:
            cells.set_data(fills.reshape(result.states.shape[1], result.states.shape[2], 3))
        ax.set_title(f"alpha {alpha}, step {int(result.steps[frame])}")
        return (cells,)

    animation = FuncAnimation(figure, show, frames=len(result.steps), interval=interval, blit=False)
    if path is not None:
        animation.save(os.fspath(path), writer=PillowWriter(fps=1000.0 / interval))
    return animation


def _run_of(tables: Tables, number: int) -> Result:
    # The run `number` of a sweep again, with its states: the same engine
    # and the same seed give the same bits as the sweep's own run.
    found = tables.runs[tables.runs["run"] == number]
    if found.empty:
        raise ValueError(f"run: the sweep has no run {number}")
    row = found.iloc[0]
    experiment = tables.runs.attrs.get("metadata", {}).get("experiment", {})
    recorded = tables.steps[tables.steps["run"] == number]["step"]
    steps = int(experiment.get("steps", recorded.iloc[-1]))
    every = int(experiment.get("every", recorded.iloc[1] - recorded.iloc[0] if len(recorded) > 1 else 1))
    return run(row["alpha_text"], int(row["seed"]), size=(int(row["cols"]), int(row["rows"])), steps=steps,
               every=every)


def main(argv: Optional[Sequence[str]] = None) -> int:
    """The ``growth-plot`` command: figures of a ``growth-batch`` output
    folder, as PNG and SVG, into its ``figures`` folder (or ``--to``)."""
    parser = argparse.ArgumentParser(
        prog="growth-plot",
        description="Draws the figures of a growth-batch output folder: every measure against the step and the "
                    "phase diagram, as PNG and SVG, and one run's grid (PNG, SVG) and animation (GIF).")
    parser.add_argument("folder", help="the folder growth-batch --out wrote")
    parser.add_argument("--to", help="where to write the figures (default: FOLDER/figures)")
    parser.add_argument("--measure", action="append", choices=MEASURES,
                        help="a measure to draw (repeatable; default: every measure in the tables)")
    parser.add_argument("--run", type=int, default=0, help="the run whose grid and animation to draw (default 0)")
    arguments = parser.parse_args(argv)

    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.figure import Figure

    try:
        tables = read(arguments.folder)
    except (OSError, ValueError, pd.errors.ParserError) as error:
        print(f"growth-plot: cannot read {arguments.folder}: {error}", file=sys.stderr)
        return 1
    if tables.steps.empty:
        print(f"growth-plot: {arguments.folder} holds no steps", file=sys.stderr)
        return 1
    out = arguments.to or os.path.join(arguments.folder, "figures")
    os.makedirs(out, exist_ok=True)
    names = arguments.measure or [column for column in MEASURES if column in tables.steps.columns]
    written = []

    def save(figure, name: str, kinds=("png", "svg")):
        for kind in kinds:
            path = os.path.join(out, f"{name}.{kind}")
            figure.savefig(path, dpi=100, metadata={"Date": None} if kind == "svg" else None)
            written.append(path)

    try:
        for name in names:
            _check_measure(tables, name)
            for draw, title in ((measure, "steps"), (phase, "phase")):
                figure = Figure(figsize=(7, 4.5), layout="constrained")
                draw(tables, name, ax=figure.add_subplot())
                save(figure, f"{title}-{name}")
        result = _run_of(tables, arguments.run)
        figure = Figure(figsize=(6, 6), layout="constrained")
        grid(result, ax=figure.add_subplot())
        save(figure, f"grid-run{arguments.run}")
        animation_path = os.path.join(out, f"animation-run{arguments.run}.gif")
        animate(result, animation_path, figure=Figure(figsize=(5, 5), layout="constrained"))
        written.append(animation_path)
    except ValueError as error:
        print(f"growth-plot: {error}", file=sys.stderr)
        return 2
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
