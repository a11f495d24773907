"""growth.plot: figures of runs and sweeps with Matplotlib.

Functions
---------
grid
    The grid of one run at a step, in the window's colours.
measure
    A measure against the step, one line per alpha with a band over the
    seeds (the mean's 95 % interval, or the quartiles), a panel per size.
phase
    The phase diagram: a measure against alpha at each run's last step or
    at a step, one line per grid size, failed runs drawn apart.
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
import warnings
from typing import Optional, Sequence, Tuple, Union

import numpy as np
import pandas as pd

from . import MEASURES, PartialFolderWarning, Result, Tables, _growth, measure_columns, read, run

__all__ = ["grid", "measure", "phase", "animate", "main", "MEASURE_NAMES", "PALETTE", "BANDS"]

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

def _axis_label(measure: str) -> str:
    # A built-in measure with what it is, one with a parameter said in
    # words, one's own by its name.
    if measure in MEASURE_NAMES:
        return f"{measure} ({MEASURE_NAMES[measure]})"
    kind, _, parameter = measure.partition(":")
    words = {"top_share": f"largest {parameter} %'s share", "above": f"cells above {parameter}",
             "quantile": f"{parameter} quantile"}
    return f"{measure} ({words[kind]})" if parameter and kind in words else measure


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
    if name not in measure_columns(tables.steps):
        present = measure_columns(tables.steps)
        raise ValueError(f"measure: '{name}' is not in the tables (they hold {', '.join(present)})")


def _alpha_texts(tables: Tables) -> pd.Series:
    # Each alpha's text as the experiment gave it, by alpha, in sweep order.
    first = tables.runs.drop_duplicates("alpha")
    return pd.Series(first["alpha_text"].values, index=first["alpha"].values)


def _chosen_alphas(tables: Tables, summary: pd.DataFrame, alphas) -> pd.DataFrame:
    # The summary's rows of the alphas asked for (texts or numbers, as the
    # sweep's values), every alpha's by default.
    if alphas is None:
        return summary
    ran = _alpha_texts(tables)
    wanted = []
    for alpha in [alphas] if isinstance(alphas, (str, int, float)) else alphas:
        try:
            value = float(alpha)
        except (TypeError, ValueError):
            raise ValueError(f"alphas: {alpha!r} is not a number") from None
        if value not in ran.index:
            raise ValueError(f"alphas: the sweep ran no alpha {alpha} (it ran {', '.join(map(str, ran.values))})")
        wanted.append(value)
    return summary[summary["alpha"].isin(wanted)]


#: The lines' colours: those of Okabe and Ito's palette, which people with
#: every kind of colour blindness tell apart, that stand out from white by a
#: contrast of 3:1 or more (blue, vermillion, bluish green, reddish purple,
#: black); beyond five lines, viridis from its dark end up to the same contrast.
PALETTE = ("#0072B2", "#D55E00", "#009E73", "#CC79A7", "#000000")

#: The bands a figure can draw: the line's statistic and the band's ends,
#: as summarize names them, and how the title says it.
BANDS = {"ci95": ("mean", "ci95_low", "ci95_high", "mean and its 95 % interval"),
         "quartiles": ("median", "q1", "q3", "median and quartiles")}
#: The fewest runs with values at a step that a band is drawn for.
MIN_BAND_RUNS = 3


def _colours(count: int):
    if count <= len(PALETTE):
        return list(PALETTE[:count])
    from matplotlib import colormaps
    return list(colormaps["viridis"](np.linspace(0.0, 0.6, count)))


def _sizes(tables: Tables):
    return list(dict.fromkeys(zip(tables.runs["cols"].astype(int), tables.runs["rows"].astype(int))))


def _chosen_sizes(tables: Tables, size, ax):
    # The sizes to draw: the one asked for, or every size of the sweep when
    # the figure is ours to make (a panel each).
    sizes = _sizes(tables)
    if size is not None:
        size = (int(size[0]), int(size[1]))
        if size not in sizes:
            raise ValueError(f"size: the sweep ran no grid of {size[0]}x{size[1]}")
        return [size]
    if len(sizes) > 1 and ax is not None:
        listed = ", ".join(f"{c}x{r}" for c, r in sizes)
        raise ValueError(f"size: the sweep ran {len(sizes)} grid sizes ({listed}): give one, or no ax for a panel each")
    return sizes


def _columns(count: int) -> int:
    # Up to three panels a row, as many columns as leave the fewest empty
    # cells (four sizes: two rows of two).
    return min(range(min(count, 3), 0, -1), key=lambda columns: -(-count // columns) * columns - count)


def _panels(ax, count: int, width: float = 7.0):
    # The axes to draw on: the one given, or a figure with a panel per size.
    if ax is not None:
        return [ax]
    import matplotlib.pyplot as plt
    figure, axes = plt.subplots(1, count, figsize=(width * min(count, 3) / 1.4, 4.5), squeeze=False, sharey=True,
                                layout="constrained")
    return list(axes[0])


def _scales(ax, log: Optional[str]) -> None:
    if log is None:
        return
    if log not in ("x", "y", "xy"):
        raise ValueError(f"log: {log!r} is not 'x', 'y' or 'xy'")
    from matplotlib import ticker

    # Ticks at 1, 2 and 5 of every decade, each labelled as a plain number:
    # an axis that spans a decade or two keeps labels where its values are.
    for axis, name in ((ax.xaxis, "x"), (ax.yaxis, "y")):
        if name in log:
            (ax.set_xscale if name == "x" else ax.set_yscale)("log")
            axis.set_major_locator(ticker.LogLocator(base=10, subs=(1.0, 2.0, 5.0)))
            axis.set_major_formatter(ticker.FuncFormatter(lambda value, _: f"{value:g}"))
            axis.set_minor_formatter(ticker.NullFormatter())


def _band(ax, x, rows: pd.DataFrame, measure: str, band: str, colour, label: str, gid: str, **style) -> None:
    # The line of the band's statistic, named `gid`, over its band.
    statistic, low, high, _ = BANDS[band]
    line, = ax.plot(x, rows[f"{measure}_{statistic}"].to_numpy(), color=colour, label=label, **style)
    line.set_gid(gid)
    # No band where fewer than three runs have values: an interval or
    # quartiles of one or two values would mislead.
    ax.fill_between(x, rows[f"{measure}_{low}"].to_numpy(), rows[f"{measure}_{high}"].to_numpy(), color=colour,
                    alpha=0.2, linewidth=0, where=rows["runs"].to_numpy() >= MIN_BAND_RUNS).set_gid(f"band {gid}")


def _check_band(band: str) -> None:
    if band not in BANDS:
        raise ValueError(f"band: {band!r} is not one of {', '.join(BANDS)}")


def _ended(failed: int, stopped: int, where: str) -> str:
    parts = ([f"{failed} failed"] if failed else []) + ([f"{stopped} stopped"] if stopped else [])
    return f" ({', '.join(parts)} {where})" if parts else ""


def measure(tables: Union[Tables, str, os.PathLike], measure: str = "max_share", size: Optional[Tuple[int, int]] = None,
            band: str = "ci95", log: Optional[str] = None, ax=None, legend: bool = True, alphas=None):
    """Draw a measure against the step: one line per alpha over the seeds,
    with a band, from :func:`growth.summarize`; a panel per grid size.

    Runs that failed or that a stopping rule ended count only at the steps
    they reached: the legend says how many of each alpha's runs ended so,
    and a line ends where no run of its alpha goes on.

    Parameters
    ----------
    tables : Tables, str or path-like
        A sweep's tables, or a ``growth-batch`` output folder.
    measure : str, optional
        One of the tables' measures (default ``"max_share"``).
    size : (int, int), optional
        The grid size (columns, rows) to draw; default every size, a panel
        each (then ``ax`` must be None when the sweep ran several).
    band : str, optional
        ``"ci95"``: the mean over the seeds and its 95 % interval (default);
        ``"quartiles"``: the median and the quartiles.
    log : str, optional
        ``"x"``, ``"y"`` or ``"xy"``: those axes in a log scale.
    ax : matplotlib.axes.Axes, optional
        Where to draw one size (default: a new figure).
    legend : bool, optional
        Whether to draw the legend (in each panel).
    alphas : sequence of numbers or texts, optional
        Only these of the sweep's alphas (default every one).

    Returns
    -------
    matplotlib.axes.Axes or list of them
        The axes drawn on, one per size; each alpha's line has the gid
        ``"alpha=TEXT"``, its band ``"band alpha=TEXT"``.

    Raises
    ------
    ValueError
        A measure the tables do not hold, a size the sweep did not run, or
        several sizes and one ``ax``.
    """
    from . import summarize

    tables = _tables(tables)
    _check_measure(tables, measure)
    _check_band(band)
    sizes = _chosen_sizes(tables, size, ax)
    summary = _chosen_alphas(tables, summarize(tables), alphas)
    texts = _alpha_texts(tables)
    axes = _panels(ax, len(sizes))
    for (cols, rows), panel in zip(sizes, axes):
        chosen = summary[(summary["cols"] == cols) & (summary["rows"] == rows)]
        alphas = list(dict.fromkeys(chosen["alpha"]))
        for alpha, colour in zip(alphas, _colours(len(alphas))):
            lines = chosen[chosen["alpha"] == alpha]
            final = lines.iloc[-1]
            ended = lines[(lines["failed"] == final["failed"]) & (lines["stopped"] == final["stopped"])]
            label = f"alpha {texts[alpha]}" + _ended(int(final["failed"]), int(final["stopped"]),
                                                     f"by step {int(ended['step'].iloc[0])}")
            if final["failed"] + final["stopped"] > 0:
                # Past a run's end the line is of the others alone.
                label += f": the {BANDS[band][0]} of the runs going on"
            _band(panel, lines["step"].to_numpy(), lines, measure, band, colour, label, f"alpha={texts[alpha]}")
            # Where runs end, the number of runs behind the line from there on.
            counts = lines["runs"].to_numpy()
            for at in np.flatnonzero(counts[1:] != counts[:-1]) + 1:
                value = lines[f"{measure}_{BANDS[band][0]}"].iloc[at]
                if np.isfinite(value) and counts[at] > 0:
                    panel.annotate(f"n={int(counts[at])}", (lines["step"].iloc[at], value), textcoords="offset points",
                                   xytext=(-2, 4), ha="right", fontsize="x-small", color=colour).set_gid(f"runs alpha={texts[alpha]}")
        seeds = int((chosen["runs"] + chosen["failed"] + chosen["stopped"]).max())
        panel.set_xlabel("step")
        panel.set_ylabel(_axis_label(measure))
        panel.set_title(f"{cols} x {rows} cells, {seeds} seeds", fontsize="medium")
        _scales(panel, log)
        if legend:
            _legend(panel, len(alphas), f"{BANDS[band][3]} over the seeds")
    return axes[0] if ax is not None or len(axes) == 1 else axes


def _legend(ax, lines: int, title: Optional[str] = None) -> None:
    # A few lines' legend inside the axes; more of them beside the axes, so
    # that it covers no line.
    if lines <= 6:
        ax.legend(fontsize="small", title=title, title_fontsize="small")
    else:
        ax.legend(fontsize="small", title=title, title_fontsize="small", loc="center left", bbox_to_anchor=(1.01, 0.5),
                  ncol=1 + (lines - 1) // 16)


def phase(tables: Union[Tables, str, os.PathLike], measure: str = "max_share", at: Union[int, str] = "last",
          band: str = "ci95", log: Optional[str] = None, size: Optional[Tuple[int, int]] = None, ax=None,
          alphas=None):
    """Draw the phase diagram: a measure against alpha over the seeds, with
    a band, one line per grid size, and alpha = 1, where the regime changes.

    The values are those of :func:`growth.summarize` at ``at``: by default
    each completed or stopped run at its last step. Runs that failed have no
    value there and are never drawn as one: each alpha where runs failed
    gets a cross at the top of the axes, and the legend counts them.

    Parameters
    ----------
    tables : Tables, str or path-like
        A sweep's tables, or a ``growth-batch`` output folder.
    measure : str, optional
        One of the tables' measures (default ``"max_share"``).
    at : int or "last", optional
        The step to draw (runs that ended before it, failed or stopped,
        are counted apart), or ``"last"`` (default).
    band : str, optional
        ``"ci95"`` (default) or ``"quartiles"``, as for :func:`measure`.
    log : str, optional
        ``"x"``, ``"y"`` or ``"xy"``: those axes in a log scale.
    size : (int, int), optional
        Only this grid size (default: every size, a line each).
    ax : matplotlib.axes.Axes, optional
        Where to draw (default: a new figure's axes).
    alphas : sequence of numbers or texts, optional
        Only these of the sweep's alphas (default every one).

    Returns
    -------
    matplotlib.axes.Axes
        The axes drawn on; each size's line has the gid ``"size=COLSxROWS"``,
        the crosses of its failed runs ``"failed size=COLSxROWS"``.

    Raises
    ------
    ValueError
        A measure the tables do not hold, a step no run recorded, a size the
        sweep did not run.
    """
    from . import summarize

    tables = _tables(tables)
    _check_measure(tables, measure)
    _check_band(band)
    sizes = _chosen_sizes(tables, size, None)
    summary = _chosen_alphas(tables, summarize(tables, at=at), alphas)
    ax = _axes(ax)
    for index, ((cols, rows), colour) in enumerate(zip(sizes, _colours(len(sizes)))):
        chosen = summary[(summary["cols"] == cols) & (summary["rows"] == rows)].sort_values("alpha", kind="stable")
        # Each size's crosses on a strip of its own at the top.
        strip = 0.97 - 0.04 * index
        failed, stopped = int(chosen["failed"].sum()), int(chosen["stopped"].sum())
        label = f"{cols} x {rows} cells" + (_ended(0, stopped, f"before step {at}") if at != "last" else "")
        gid = f"size={cols}x{rows}"
        _band(ax, chosen["alpha"].to_numpy(), chosen, measure, band, colour, label, gid, marker="o", markersize=3)
        failing = chosen[chosen["failed"] > 0]
        if not failing.empty:
            crosses = ax.scatter(failing["alpha"].to_numpy(), np.full(len(failing), strip), marker="x", color=colour,
                                 transform=ax.get_xaxis_transform(), clip_on=False, zorder=3,
                                 label=f"{cols} x {rows}: {failed} of {int((chosen['runs'] + chosen['failed']).sum())} "
                                       "runs failed, no value")
            crosses.set_gid(f"failed {gid}")
            for _, row in failing.iterrows():
                ax.annotate(str(int(row["failed"])), (row["alpha"], strip), xycoords=ax.get_xaxis_transform(),
                            textcoords="offset points", xytext=(4, -3), fontsize="x-small", color=colour)
    ax.axvline(1.0, color="grey", linestyle="--", linewidth=1).set_gid("alpha=1")
    # Every alpha in view, those without a value (all their runs failed) too.
    shown = summary["alpha"][np.isfinite(summary["alpha"])]
    if not shown.empty and shown.min() < shown.max():
        low, high = float(shown.min()), float(shown.max())
        if log is not None and "x" in log and low > 0:
            margin = (high / low) ** 0.03
            ax.set_xlim(low / margin, high * margin)
        else:
            ax.set_xlim(low - 0.03 * (high - low), high + 0.03 * (high - low))
    ax.set_xlabel("alpha")
    step = "at each run's last step" if at == "last" else f"at step {at}"
    ax.set_ylabel(f"{_axis_label(measure)} {step}")
    seeds = int((summary["runs"] + summary["failed"] + (summary["stopped"] if at != "last" else 0)).max())
    ax.set_title(f"{BANDS[band][3]} over {seeds} seeds", fontsize="medium")
    _scales(ax, log)
    _legend(ax, len(ax.get_legend_handles_labels()[0]))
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


def _run_of(tables: Tables, number: int, folder: Optional[str] = None) -> Result:
    # The run `number` of a sweep again, with its states: the same engine
    # and the same seed (or the same start, the folder's copy) give the
    # same bits as the sweep's own run.
    found = tables.runs[tables.runs["run"] == number]
    if found.empty:
        raise ValueError(f"run: the sweep has no run {number}")
    row = found.iloc[0]
    experiment = tables.runs.attrs.get("metadata", {}).get("experiment", {})
    recorded = tables.steps[tables.steps["run"] == number]["step"]
    steps = int(experiment.get("steps", recorded.iloc[-1]))
    every = int(experiment.get("every", recorded.iloc[1] - recorded.iloc[0] if len(recorded) > 1 else 1))
    seed = str(row["seed"])
    if seed.startswith("sha256:"):
        starts = {start["sha256"]: start["file"] for start in experiment.get("states", [])}
        if folder is None or seed[len("sha256:"):] not in starts:
            raise ValueError(f"run: run {number} starts from a grid that the folder's experiment does not name")
        import numpy as np
        states = np.load(os.path.join(folder, starts[seed[len("sha256:"):]]), allow_pickle=False)
        return run(row["alpha_text"], states=states, steps=steps, every=every)
    return run(row["alpha_text"], int(seed), size=(int(row["cols"]), int(row["rows"])), steps=steps, every=every)


def main(argv: Optional[Sequence[str]] = None) -> int:
    """The ``growth-plot`` command: figures of a ``growth-batch`` output
    folder, as PNG and SVG, into its ``figures`` folder (or ``--to``)."""
    parser = argparse.ArgumentParser(
        prog="growth-plot",
        description="Draws the figures of a growth-batch output folder: every measure against the step and the "
                    "phase diagram, as PNG and SVG, and one run's grid (PNG, SVG) and animation (GIF).")
    parser.add_argument("folder", help="the folder growth-batch --out wrote")
    parser.add_argument("--to", help="where to write the figures (default: FOLDER/figures)")
    parser.add_argument("--measure", action="append",
                        help="a measure to draw, one of the tables' columns (repeatable; default: every measure in them)")
    parser.add_argument("--run", type=int, help="the run whose grid and animation to draw (default: the folder's first)")
    parser.add_argument("--size", help="only this grid size, COLSxROWS (default: a panel, or a line, per size)")
    parser.add_argument("--log", choices=("x", "y", "xy"), help="these axes in a log scale")
    parser.add_argument("--at", default="last",
                        help="the step of the phase diagram (default last: each run's last step)")
    parser.add_argument("--alpha", help="only these alphas, a comma-separated list (default: every alpha)")
    parser.add_argument("--band", choices=tuple(BANDS), default="ci95",
                        help="the bands: the mean's 95%% interval over the seeds (ci95, the default) or the quartiles")
    arguments = parser.parse_args(argv)
    size = None
    if arguments.size is not None:
        try:
            size = tuple(int(part) for part in arguments.size.lower().split("x"))
            if len(size) != 2:
                raise ValueError
        except ValueError:
            parser.error(f"--size: {arguments.size!r} is not COLSxROWS, for instance 20x20")
    at = arguments.at
    if at != "last":
        if not at.isdigit():
            parser.error(f"--at: {at!r} is not a step or last")
        at = int(at)

    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.figure import Figure

    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always", PartialFolderWarning)
            tables = read(arguments.folder)
    except (OSError, ValueError, pd.errors.ParserError) as error:
        print(f"growth-plot: cannot read {arguments.folder}: {error}", file=sys.stderr)
        return 1
    for warning in caught:
        print(f"growth-plot: {warning.message}; the figures show those", file=sys.stderr)
    if tables.steps.empty:
        print(f"growth-plot: {arguments.folder} holds no steps", file=sys.stderr)
        return 1
    out = arguments.to or os.path.join(arguments.folder, "figures")
    os.makedirs(out, exist_ok=True)
    names = arguments.measure or measure_columns(tables.steps)
    for name in names:
        # A name of no measure at all (a known one these tables lack is said below).
        if name not in MEASURES and ":" not in name and name not in measure_columns(tables.steps):
            print(f"growth-plot: argument --measure: invalid choice: '{name}' (the tables hold "
                  f"{', '.join(measure_columns(tables.steps))})", file=sys.stderr)
            return 2
    written = []

    part = tables.runs.attrs.get("runs_done", 0) < tables.runs.attrs.get("runs_total", 0)

    def save(figure, name: str, kinds=("png", "svg")):
        if part:
            # Figures of a partial folder say so where a reader looks first.
            figure.suptitle(f"{tables.runs.attrs['runs_done']} of {tables.runs.attrs['runs_total']} runs "
                            "(a partial folder)", fontsize="medium", color="#b00000")
        for kind in kinds:
            # A measure with a parameter (top_share:10) names its file without the colon.
            path = os.path.join(out, f"{name.replace(':', '_')}.{kind}")
            figure.savefig(path, dpi=100, metadata={"Date": None} if kind == "svg" else None)
            written.append(path)

    alphas = None if arguments.alpha is None else [text.strip() for text in arguments.alpha.split(",")]
    try:
        sizes = _chosen_sizes(tables, size, None)
        for name in names:
            _check_measure(tables, name)
            # A panel per size, side by side, up to three to a row.
            columns = _columns(len(sizes))
            figure = Figure(figsize=(5.2 * columns if columns > 1 else 7, 4.5 * -(-len(sizes) // columns)),
                            layout="constrained")
            panels = figure.subplots(-(-len(sizes) // columns), columns, squeeze=False, sharey=True).ravel()
            for chosen, panel in zip(sizes, panels):
                # A legend in every panel: each size may have other alphas
                # (points), other stopped or failed counts.
                measure(tables, name, size=chosen, band=arguments.band, log=arguments.log, ax=panel, alphas=alphas)
            for panel in panels[len(sizes):]:
                panel.set_visible(False)
            save(figure, f"steps-{name}")
            figure = Figure(figsize=(7, 4.5), layout="constrained")
            phase(tables, name, at=at, band=arguments.band, log=arguments.log, size=size, ax=figure.add_subplot(),
                  alphas=alphas)
            save(figure, f"phase-{name}")
        # The folder's first run by default: a shard's first is not run 0.
        if arguments.run is None:
            arguments.run = int(tables.runs["run"].iloc[0])
        result = _run_of(tables, arguments.run, arguments.folder)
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
