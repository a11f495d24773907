"""growth: growth with increasing returns on a grid of cells, in Python.

Every cell of a grid holds a state; at every step each state becomes
(state / mean of all states) ** alpha. This package runs the model on the
same engine as the desktop program and ``growth-batch``, with the same
numbers, bit for bit, and gives the results as NumPy arrays and pandas
DataFrames.

Functions
---------
run
    One run: its states at every recorded step, and its measures.
step
    One exact step of the rule on any grid.
sweep
    Many runs over alpha, grid sizes and seeds, in parallel: the two tables
    of ``growth-batch``.
read
    The tables of a ``growth-batch`` output folder.
summarize
    The mean, spread, 95 % interval, median and quartiles of each measure
    over the seeds, per alpha, size and step.
"""
from __future__ import annotations

import io
import json
import os
import re
import sys
import warnings
from dataclasses import dataclass
from typing import Callable, Iterable, Optional, Sequence, Tuple, Union

try:
    import numpy as np
    import pandas as pd
except ImportError as missing:  # pragma: no cover - depends on the Python that imports it
    raise ImportError(f"growth needs NumPy and pandas, which {sys.executable} lacks ({missing.name}): run "
                      "/usr/bin/python3, Debian's Python, with its packages python3-numpy and python3-pandas "
                      "(apt-get install python3-numpy python3-pandas)") from None

from . import _growth
from ._cluster import ClusterSweepError, EngineMismatch

__all__ = ["Ending", "Result", "Tables", "run", "step", "sweep", "read", "summarize", "build_info", "PartialFolderWarning",
           "StepError", "MeasureError", "MEASURES", "ClusterSweepError", "EngineMismatch", "measure_columns"]

#: The measures the tables can hold, in the order of their columns.
MEASURES = tuple(name for name, _ in _growth.MEASURE_COLUMNS)

Number = Union[int, float, str]

#: A researcher's own measure failed: it raised, returned no real number or
#: kept the states it was given. The message names it; ``tables`` holds the
#: runs finished before it, where a sweep ran (None for one run).
MeasureError = _growth.MeasureError

# The columns of the tables before the measures.
_KEY_COLUMNS = ("run", "alpha", "cols", "rows", "seed", "step")


def measure_columns(steps: pd.DataFrame) -> list:
    """The measure columns of a steps table, in their order: the built-in
    ones, those with a parameter (``top_share:10``) and a researcher's own."""
    return [name for name in steps.columns if name not in _KEY_COLUMNS]


def build_info() -> dict:
    """What this engine is: its version, the kernel its steps run on (the
    widest this processor runs, or the one the environment variable
    ``GROWTH_KERNEL`` names), the kernels of the build and those this
    processor runs. Every kernel gives the same bits; they differ in speed.

    Examples
    --------
    >>> info = growth.build_info()
    >>> info["kernel"] in info["kernels_run_here"]
    True
    """
    return dict(_growth.build_info())


@dataclass(frozen=True)
class Ending:
    """How a run ended.

    Attributes
    ----------
    outcome : str
        ``"completed"``, ``"stopped"`` (a stopping rule held at step
        ``steps_done``) or ``"failed"``.
    steps_done : int
        The steps the run made.
    error_step : int or None
        The step that failed.
    error_cell : tuple of int or None
        The (column, row) of the cell where it failed, or None when it
        failed before reaching a cell.
    error_kind : str or None
        The kind of error (``"EOverflow"``, ``"EInvalidOp"``, ...).
    error_message : str or None
        The German text the window's report shows.
    """

    outcome: str
    steps_done: int
    error_step: Optional[int] = None
    error_cell: Optional[Tuple[int, int]] = None
    error_kind: Optional[str] = None
    error_message: Optional[str] = None

    @property
    def failed(self) -> bool:
        """True when a step failed."""
        return self.outcome == "failed"


@dataclass(frozen=True)
class Result:
    """One run's results.

    Attributes
    ----------
    steps : numpy.ndarray
        The recorded steps (int64), 0 first.
    states : numpy.ndarray
        The states at each recorded step, float64, of shape
        (len(steps), rows, columns): the engine's exact doubles.
    grey_levels : numpy.ndarray
        The cells' grey levels (int32) at each recorded step, as drawn.
    measures : pandas.DataFrame
        One row per recorded step, with the columns of ``growth-batch``'s
        steps.csv.
    ending : Ending
        How the run ended.
    table_row : pandas.DataFrame
        The run's row of ``growth-batch``'s runs.csv.
    """

    steps: np.ndarray
    states: np.ndarray
    grey_levels: np.ndarray
    measures: pd.DataFrame
    ending: Ending
    table_row: pd.DataFrame


@dataclass(frozen=True)
class Tables:
    """The two tables of a sweep.

    Attributes
    ----------
    steps : pandas.DataFrame
        One row per run and recorded step: run, alpha, cols, rows, seed,
        step, then the measures.
    runs : pandas.DataFrame
        One row per run: run, alpha_text, alpha, cols, rows, seed,
        steps_done, outcome, error_step, error_col, error_row, error_kind,
        error_message, final_digest.
    """

    steps: pd.DataFrame
    runs: pd.DataFrame


_STEP_TYPES = {"run": "int64", "cols": "int32", "rows": "int32", "seed": "int64", "step": "int64",
               **{name: "int64" for name, whole in _growth.MEASURE_COLUMNS if whole}}
_RUN_TEXTS = ("alpha_text", "outcome", "error_kind", "error_message", "final_digest")
_RUN_WHOLE = ("error_step", "error_col", "error_row")
# The end run of a sweep of all its runs.
_ALL_RUNS = 2**64 - 1


def _steps_table(text: Union[bytes, str, os.PathLike]) -> pd.DataFrame:
    if not isinstance(text, bytes):
        with open(text, "rb") as file:
            text = file.read()
    # Every column is a number ("nan" and "inf" among them), read by the
    # engine into the doubles the texts stand for (pandas' default parser
    # can miss by a unit in the last place, its exact one is slow).
    return _steps_frame(*_growth.number_columns(text))


def _steps_frame(names, values) -> pd.DataFrame:
    def column(k, name):
        # Runs from given states have no seed: the column is then missing values.
        if name == "seed" and np.isnan(values[:, k]).any():
            return pd.array([None if np.isnan(v) else int(v) for v in values[:, k]], dtype="Int64")
        # above:X counts cells.
        return values[:, k].astype(_STEP_TYPES.get(name, "int64" if name.startswith("above:") else "float64"))
    return pd.DataFrame({name: column(k, name) for k, name in enumerate(names)})


def _runs_table(text: Union[bytes, str, os.PathLike]) -> pd.DataFrame:
    source = io.BytesIO(text) if isinstance(text, bytes) else text
    table = pd.read_csv(source, dtype={name: str for name in _RUN_TEXTS + _RUN_WHOLE + ("seed",)}, keep_default_na=False,
                        float_precision="round_trip")
    # A seed, or "sha256:..." naming the grid a run started from.
    if not table["seed"].str.startswith("sha256:").any():
        table["seed"] = table["seed"].astype("int64")
    for column in _RUN_WHOLE:
        table[column] = pd.array([int(v) if v != "" else None for v in table[column]], dtype="Int64")
    for column in ("error_kind", "error_message"):
        table[column] = table[column].where(table[column] != "", None)
    table["alpha"] = table["alpha"].astype("float64")
    for column in ("run", "steps_done"):
        table[column] = table[column].astype("int64")
    for column in ("cols", "rows"):
        table[column] = table[column].astype("int32")
    return table


def _python_words(text: str) -> str:
    # The command line's --name is the keyword argument name here.
    return re.sub(r"--([a-z][a-z-]*)", lambda found: found.group(1).replace("-", "_"), text)


def _engine(call: Callable, *arguments):
    try:
        return call(*arguments)
    except _growth.UsageError as error:
        raise ValueError(_python_words(error.args[1])) from None


def _text(value: Number, name: str) -> str:
    if isinstance(value, bool):
        raise TypeError(f"{name}: {value!r} is not a number")
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        # The shortest text that reads back as the same double, as the
        # tables write it: 1.9 is the alpha "1.9" of the command line.
        return repr(float(value))
    if isinstance(value, str):
        return value
    raise TypeError(f"{name}: {value!r} is not a number")


def _whole(value, name: str) -> str:
    if isinstance(value, bool) or not isinstance(value, (int, np.integer, str)):
        raise TypeError(f"{name}: {value!r} is not a whole number")
    return str(int(value)) if not isinstance(value, str) else value


def _size_text(size, name: str = "size") -> str:
    if isinstance(size, str):
        return size
    try:
        cols, rows = size
    except (TypeError, ValueError):
        raise TypeError(f"{name}: {size!r} is not a (columns, rows) pair") from None
    return _whole(cols, name) + "x" + _whole(rows, name)


def _list(values, name: str, convert) -> list:
    if values is None:
        return []
    if isinstance(values, (str, bytes)) or not isinstance(values, Iterable):
        values = [values]
    items = [convert(value, name) for value in values]
    if not items:
        # None gives the default; an empty list is more likely a mistake.
        raise ValueError(f"{name}: the list is empty (leave it out for the default)")
    return items


def _jobs(jobs) -> int:
    # A number of threads, the machine's processor count by default.
    if jobs is None:
        jobs = os.cpu_count() or 1
    if isinstance(jobs, bool) or not isinstance(jobs, (int, np.integer)) or not 1 <= int(jobs) <= 4096:
        raise ValueError(f"jobs: {jobs!r} is not a number of threads (1 to 4096)")
    return int(jobs)


def run(alpha: Number, seed: Optional[int] = None, size: Optional[Tuple[int, int]] = None, steps: int = 100,
        every: int = 1, until: Union[str, Sequence[str], None] = None, jobs: Optional[int] = None,
        states=None, measures=None) -> Result:
    """Run the model once.

    The grid is seeded as the window's "new setup" seeds it from ``seed``
    (or starts from ``states``), then grows for ``steps`` steps with exponent ``alpha``; the states are
    recorded at step 0, every ``every`` steps and at the last step made. A
    step that fails (an overflow, an invalid operation) ends the run: the
    failure is part of the result, nothing is raised.

    Parameters
    ----------
    alpha : float or str
        The exponent. A float is taken as its shortest decimal text
        (``1.9`` is ``"1.9"``); a str is read as the window reads its text,
        with the point as the decimal separator.
    seed : int
        The seed of the random states, 0 to 2**32 - 1; or leave it out and
        give ``states``.
    size : (int, int), optional
        Columns and rows of the seeded grid (20 x 20 by default).
    steps : int, optional
        How many steps to make at most.
    every : int, optional
        Record every ``every``-th step.
    until : str or sequence of str, optional
        Stopping rules, ``"MEASURE>=VALUE"`` or ``"MEASURE<=VALUE"`` (for
        instance ``"max_share>=0.9"``): the run ends at the first step, 0
        included, where any of them holds, with the outcome ``"stopped"``
        and that step recorded.
    jobs : int, optional
        Threads for the steps of a large grid (from 131 072 cells on; a
        smaller one takes one): the same bits on any number. The default is
        the machine's processor count.
    states : array_like, optional
        The grid to start from instead of a seeded one: rows x columns of
        numbers (float64), any of them (negative, NaN and infinite states
        meet the rule as in the window). Its grey levels at step 0 are
        255 x state rounded, as a seeded grid's (0 where that is no 64-bit
        whole number). The tables' seed column names it by its SHA-256
        (``sha256:...`` in runs.csv, empty in steps.csv).
    measures : str, dict or sequence of them, optional
        The measures to record, as :func:`sweep` takes them (default every
        built-in one).

    Returns
    -------
    Result
        The recorded steps, states and grey levels as NumPy arrays, the
        measures as a DataFrame with ``growth-batch``'s columns, and how the
        run ended.

    Raises
    ------
    ValueError
        A value out of range or no number, with the words of
        ``growth-batch``'s messages.
    TypeError
        An argument of the wrong type.

    Examples
    --------
    >>> result = growth.run(1.9, 7, steps=10)
    >>> result.states.shape
    (11, 20, 20)
    >>> result.measures[["step", "max_share"]].tail(1)  # doctest: +SKIP
    """
    if (seed is None) == (states is None):
        raise ValueError("seed, states: give the seed of a seeded grid, or the states to start from"
                         if seed is None else "states: not with seed: the run starts from the states given")
    names, own = _measures(measures)
    experiment = {"alpha": [_text(alpha, "alpha")], "size": None if size is None else [_size_text(size)],
                  "seeds": None if seed is None else [_whole(seed, "seed")], "steps": _whole(steps, "steps"),
                  "every": _whole(every, "every"), "until": _rules(until), "states": _grids(states),
                  "measures": names, "own_measures": own}
    if experiment["states"] is not None and len(experiment["states"]) != 1:
        raise ValueError("states: give one grid for one run (sweep takes several)")
    found = _engine(_growth.run, experiment, _jobs(jobs))
    row = _runs_table(found["runs_table"].encode())
    first = row.iloc[0]
    ending = Ending(outcome=first["outcome"], steps_done=int(first["steps_done"]),
                    error_step=None if pd.isna(first["error_step"]) else int(first["error_step"]),
                    error_cell=None if pd.isna(first["error_col"]) else (int(first["error_col"]), int(first["error_row"])),
                    error_kind=first["error_kind"], error_message=first["error_message"])
    return Result(steps=found["steps"], states=found["states"], grey_levels=found["grey_levels"],
                  measures=_steps_table(found["steps_table"].encode()), ending=ending, table_row=row)


class StepError(ArithmeticError):
    """A step of :func:`step` failed, as the window's step would.

    Attributes
    ----------
    kind : str
        The kind of error (``"EOverflow"``, ``"EInvalidOp"``, ...).
    message : str
        The German text the window's report shows.
    cell : tuple of int or None
        The (column, row) of the cell where it failed, or None when it
        failed before reaching a cell (in the sum of the states).
    states, grey_levels : numpy.ndarray
        The grid as the rule left it: the cells before the failed one
        stepped, the others as they were.
    """

    def __init__(self, kind: str, message: str, cell, states: np.ndarray, grey_levels: np.ndarray):
        where = "before its first cell" if cell is None else f"at cell (column {cell[0]}, row {cell[1]})"
        super().__init__(f"{kind} {where}: {message}")
        self.kind, self.message, self.cell = kind, message, None if cell is None else tuple(cell)
        self.states, self.grey_levels = states, grey_levels


def step(states, alpha: Number, grey_levels=None, jobs: Optional[int] = None) -> Tuple[np.ndarray, np.ndarray]:
    """Make one step of the rule on a grid: each state becomes
    (state / mean of all states) ** alpha, with the engine's exact
    arithmetic, the same bits as every step of :func:`run` and the window.

    Parameters
    ----------
    states : array_like
        The grid, rows x columns of numbers (taken as float64). Any state
        is taken as it is: negative, NaN and infinite ones meet the rule as
        in the window, and fail as there.
    alpha : float or str
        The exponent, as :func:`run` takes it.
    grey_levels : array_like, optional
        The grey levels (int32, rows x columns) before the step, which a
        failed step leaves in the cells it did not reach; by default those
        of the states as :func:`run` gives a grid it starts from.
    jobs : int, optional
        Threads for a large grid (the same bits on any number).

    Returns
    -------
    (numpy.ndarray, numpy.ndarray)
        The new states (float64) and grey levels (int32), rows x columns.

    Raises
    ------
    StepError
        The step failed; the error holds its kind, its cell and the grid
        as the rule left it.
    ValueError
        The states are not a grid (no cells, not two dimensions), or alpha
        is no number.

    Examples
    --------
    >>> new, grey = growth.step(np.array([[1.0, 2.0], [3.0, 4.0]]), 2)
    >>> new.tolist()
    [[0.16, 0.64], [1.44, 2.56]]
    """
    grids = _grids(states)
    if len(grids) != 1:
        raise ValueError("states: give one grid, a 2-D array of rows x columns")
    grid = grids[0]
    levels = None
    if grey_levels is not None:
        levels = np.asarray(grey_levels)
        if levels.dtype.kind not in "iu":
            raise ValueError(f"grey_levels: holds values of type {levels.dtype}: give whole numbers (int32)")
        levels = np.ascontiguousarray(levels, dtype="int32")
    found = _engine(_growth.step, grid, _text(alpha, "alpha"), levels, _jobs(jobs))
    if "error" in found:
        kind, message, cell = found["error"]
        raise StepError(kind, message, cell, found["states"], found["grey_levels"])
    return found["states"], found["grey_levels"]


def sweep(alpha: Union[Number, Sequence[Number]] = None, size=None, seeds=None, steps: int = 100, every: int = 1,
          measures: Optional[Sequence[str]] = None, jobs: Optional[int] = None, repetitions: Optional[int] = None,
          seed: Optional[int] = None, progress: bool = True, client=None, chunk_runs: Optional[int] = None,
          until: Union[str, Sequence[str], None] = None, out: Union[str, os.PathLike, None] = None,
          resume: bool = False, force: bool = False, points=None, states=None) -> Tables:
    """Run a sweep: every combination of the alphas, sizes and seeds.

    The same experiment as ``growth-batch`` runs, in the same order (alpha
    outermost, then size, then seed), with the same tables, value for
    value; the runs are spread over ``jobs`` threads, and Python's other
    threads go on meanwhile.

    Parameters
    ----------
    alpha : float, str or sequence of them, optional
        The exponents (default 1.9). A str may be a decimal range
        ``"start:stop:step"`` as on the command line.
    size : (int, int), str or sequence of them, optional
        Grid sizes as (columns, rows) or ``"20x20"`` (default 20 x 20).
    seeds : int, str or sequence of them, optional
        The seeds, or ranges ``"first:last"`` (default 0).
    steps, every : int, optional
        As for :func:`run`.
    measures : sequence of str, optional
        The measures to record (default every one of :data:`MEASURES`):
        names of :data:`MEASURES`, measures with a parameter
        (``"top_share:10"``, the share of the largest 10 % of cells;
        ``"above:1.5"``, the cells above 1.5; ``"quantile:0.99"``, the
        state at the 99th percentile), and a dict of your own,
        ``{"name": function}``: each function is called with the states
        (a read-only float64 view, rows x columns, no copy: copy it to keep
        it) at every recorded step and returns a real number, written in
        its column after the others. A dict alone comes beside every
        built-in measure; on a cluster the functions travel with the chunks.
        Stopping rules (``until``) take every one of them.
    jobs : int, optional
        Threads; default all of the machine's processors.
    repetitions, seed : int, optional
        Instead of ``seeds``: this many runs per alpha and size, their seeds
        derived from ``seed`` as ``growth-batch --repetitions --seed`` does.
    progress : bool, optional
        A progress bar (tqdm) in a terminal or a notebook.
    client : distributed.Client, optional
        A Dask cluster to run the sweep on instead of this machine's
        threads (``jobs`` is then not used): its workers run chunks of
        consecutive runs, each chunk on one of their threads, and the chunks'
        rows are gathered as they complete. A chunk whose worker is lost is
        run again by another one. The tables are the same, bit for bit, as on
        one machine. The workers need this package too.
    chunk_runs : int, optional
        Runs per chunk on a cluster (default: about eight chunks per worker
        thread).
    until : str or sequence of str, optional
        Stopping rules, as for :func:`run` and ``growth-batch --until``.
    points : pandas.DataFrame or sequence of dicts, optional
        The runs as a list of points instead of every combination, in their
        order, as ``growth-batch --points``: columns ``alpha`` and ``size``
        (or ``cols`` and ``rows``), and ``seed`` (one run a row), or
        ``repetitions`` (that many runs a row, their seeds derived from
        ``seed``), or neither (every row with ``seeds``). ``alpha`` and
        ``size`` are then not given.
    states : array_like or sequence of them, optional
        Grids to start from instead of seeded ones (rows x columns of
        numbers each, as :func:`run` takes one); the runs are every alpha
        with every grid, in that order, and neither ``size`` nor seeds are
        given. With ``out`` the folder keeps each grid as ``start-K.npy``,
        which experiment.json names by its SHA-256, so that ``resume`` and
        ``growth-batch --resume`` find them there.
    out : str or path-like, optional
        A folder to write the sweep into as it goes: the four files of
        ``growth-batch --out``, the tables the same bytes, each run written
        (on a cluster, in run order as the chunks complete) and a checkpoint
        every two seconds, so that an interrupted sweep keeps its complete
        runs. The tables are then read back from it (:func:`read`).
    resume : bool, optional
        With ``out``: continue the sweep the folder holds after its last
        complete run (on this machine or on a cluster), once it is found to
        be the same experiment, as ``growth-batch --resume`` does.
    force : bool, optional
        With ``out``: replace the sweep the folder holds.

    Returns
    -------
    Tables
        ``steps`` and ``runs``, the DataFrames of steps.csv and runs.csv.

    Raises
    ------
    ValueError, TypeError
        As for :func:`run`.
    KeyboardInterrupt
        Ctrl+C ends the runs under way within a tenth of a second and is
        raised again.
    RuntimeError
        The system would not start a thread (give fewer ``jobs``).
    OSError
        With ``out``: the folder cannot be made or written (a full disk);
        the runs written before stay whole and ``resume=True`` goes on.
    EngineMismatch
        On a cluster: a worker runs another build of the package than this
        client (it is named); no chunk has run.
    ClusterSweepError
        On a cluster: some chunks failed; the error names their runs and
        holds the other chunks' rows.
    """
    jobs = _jobs(jobs)
    experiment = _experiment(alpha=alpha, size=size, seeds=seeds, repetitions=repetitions, seed=seed, steps=steps,
                             every=every, measures=measures, until=until, points=points, states=states)
    total = _engine(_growth.run_count, experiment)
    if chunk_runs is not None and (isinstance(chunk_runs, bool) or not isinstance(chunk_runs, (int, np.integer))
                                   or chunk_runs < 1):
        raise ValueError(f"chunk_runs: {chunk_runs!r} is not a number of runs (1 or more)")
    if out is None and (resume or force):
        raise ValueError("resume, force: give out, the folder to resume or replace")
    if resume and force:
        raise ValueError("force: not with resume: replace the sweep, or continue it")
    if out is not None:
        return _sweep_into(os.fspath(out), "resume" if resume else "overwrite" if force else "fresh", experiment, total,
                           int(jobs), progress, client, chunk_runs, _call_description(locals()))
    bar = _progress_bar(total) if progress else None
    advance = None if bar is None else lambda done: bar.update(done - bar.n)
    try:
        if client is None:
            (names, values), runs_text, _, failed = _engine(_growth.sweep, experiment, int(jobs), advance, 0, _ALL_RUNS,
                                                            True)
            tables = Tables(steps=_steps_frame(names, values), runs=_runs_table(runs_text))
            if failed:
                raise _measure_error(failed, tables)
            return tables
        from . import _cluster
        # sweep_rows checks the experiment on this machine before any worker sees it.
        steps_text, runs_text = _engine(_cluster.sweep_rows, client, experiment, total,
                                        _cluster.chunk_size(total, client, chunk_runs), advance)
        return Tables(steps=_steps_table(steps_text), runs=_runs_table(runs_text))
    finally:
        if bar is not None:
            bar.close()


def _rules(until) -> list:
    return _list(until, "until", lambda value, name: value if isinstance(value, str) else _not_a_rule(value, name))


def _not_a_rule(value, name):
    raise TypeError(f"{name}: {value!r} is not a rule such as \"max_share>=0.9\"")


def _utc_now() -> str:
    import datetime
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def _call_description(arguments: dict) -> dict:
    # metadata.json's front-end fields: who wrote the folder, with what call.
    import platform
    call = {name: arguments[name] for name in ("alpha", "size", "seeds", "steps", "every", "measures", "repetitions",
                                               "seed", "until", "jobs", "chunk_runs") if arguments.get(name) is not None}
    if arguments.get("points") is not None:
        call["points"] = "given: see experiment"
    return {"program": "growth (Python)", "version": _growth.VERSION, "python": platform.python_version(),
            "platform": f"{platform.system()} {platform.machine()}", "call": json.loads(json.dumps(call, default=str)),
            "threads": int(arguments["jobs"]) if arguments.get("client") is None else None,
            "kernel": _growth.build_info()["kernel"], "started": _utc_now()}


def _sweep_into(out: str, mode: str, experiment: dict, total: int, jobs: int, progress: bool, client, chunk_runs,
                description: dict) -> Tables:
    if client is not None:
        from . import _cluster
        description["cluster"] = str(getattr(client, "scheduler", None) and client.scheduler.address)
        description["worker_kernels"] = _cluster.worker_kernels(client)
    folder = _engine(_growth.Folder, out, experiment, mode, json.dumps(description))
    first = folder.runs_done
    bar = _progress_bar(total) if progress else None
    failed = None
    if bar is not None:
        bar.update(first)
    advance = None if bar is None else lambda done: bar.update(first + done - bar.n)
    ended = False
    try:
        if client is None:
            _, failed = _engine(folder.sweep, jobs, advance)
        else:
            from . import _cluster
            _engine(_cluster.sweep_into_folder, client, experiment, total, _cluster.chunk_size(total - first, client,
                                                                                        chunk_runs), advance, folder)
        ended = True
    finally:
        if bar is not None:
            bar.close()
        # The runs written stay whole; the metadata says how many there are.
        folder.checkpoint(json.dumps({"ended": _utc_now(), "interrupted": not ended or folder.runs_done != total}))
        del folder  # closes the tables before they are read
    if failed:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", PartialFolderWarning)
            raise _measure_error(failed, read(out))
    return read(out)


def _measure_error(message: str, tables: Tables) -> MeasureError:
    error = MeasureError(f"{message}; the {len(tables.runs)} runs before it are kept (in the error's tables)")
    error.tables = tables
    return error


def _points_table(points) -> Optional[tuple]:
    # The points as a table of texts, the column names and each row's cells,
    # each cell by the rules of the other arguments; the engine checks the
    # columns and the cells as it checks a points file's. No CSV in
    # between, which a comma or a line end in a cell would change.
    if points is None:
        return None
    frame = points if isinstance(points, pd.DataFrame) else pd.DataFrame(list(points))
    convert = {"alpha": _text, "size": _size_text, "cols": _whole, "rows": _whole, "seed": _whole, "repetitions": _whole}
    columns = [str(name) for name in frame.columns]
    rows = [[convert.get(name, lambda value, _: str(value))(value, "points") for name, value in zip(columns, row)]
            for row in frame.itertuples(index=False, name=None)]
    return columns, rows


def _measures(measures) -> Tuple[list, list]:
    # The measures' names (built-in ones and those with a parameter, as
    # texts) and the researcher's own as (name, function) pairs: a name, a
    # dict of functions, or a sequence of both.
    if isinstance(measures, dict):
        measures = [measures]
    names, own = [], []
    for item in [] if measures is None else [measures] if isinstance(measures, str) else list(measures):
        if isinstance(item, dict):
            for name, function in item.items():
                if not isinstance(name, str) or not callable(function):
                    raise TypeError(f"measures: {name!r}: {function!r} is not a function of the states")
                own.append((name, function))
        elif isinstance(item, str):
            names.append(item)
        else:
            names.append(_text(item, "measures"))
    return names, own


def _experiment(*, alpha=None, size=None, seeds=None, repetitions=None, seed=None, steps=100, every=1, measures=None,
                until=None, points=None, states=None) -> dict:
    # The experiment as the engine takes it: the command line's texts under
    # the experiment file's keys, the points as a table of texts and the
    # states as grids.
    names, own = _measures(measures)
    return {"alpha": _list(alpha, "alpha", _text),
            "size": _list(size if size is None or isinstance(size, str) or _is_size_list(size) else [size], "size",
                          _size_text),
            "seeds": _list(seeds, "seeds", _text),
            "repetitions": None if repetitions is None else _whole(repetitions, "repetitions"),
            "seed": None if seed is None else _whole(seed, "seed"), "steps": _whole(steps, "steps"),
            "every": _whole(every, "every"),
            "measures": names, "own_measures": own,
            "until": _rules(until), "points": _points_table(points), "states": _grids(states)}


def _is_one_grid(states) -> bool:
    # Nested lists of numbers, rows of a grid, rather than a list of grids.
    try:
        array = np.asarray(states)
    except (TypeError, ValueError):
        return False
    return array.ndim == 2 and array.dtype.kind in "fiu"


def _grids(states) -> Optional[list]:
    # One grid, or a list of them: each a 2-D array of numbers (rows x
    # columns), handed over as float64.
    if states is None:
        return None
    if isinstance(states, np.ndarray):
        grids = list(states) if states.ndim == 3 else [states]
    elif isinstance(states, (list, tuple)) and not _is_one_grid(states):
        grids = list(states)
    else:
        grids = [states]
    converted = []
    for k, grid in enumerate(grids):
        name = "states" if len(grids) == 1 else f"states {k}"
        try:
            array = np.asarray(grid)
        except (TypeError, ValueError):
            raise ValueError(f"{name}: give a grid of numbers, a 2-D array of rows x columns") from None
        if array.dtype.kind not in "fiub" or array.dtype.kind == "b":
            raise ValueError(f"{name}: holds values of type {array.dtype}: give a grid of numbers (float64)")
        if array.ndim != 2:
            raise ValueError(f"{name}: is a {array.ndim}-D array: give a grid, a 2-D array of rows x columns")
        converted.append(np.ascontiguousarray(array, dtype="float64"))
    if not converted:
        raise ValueError("states: the list is empty (give a grid, or leave it out for seeded grids)")
    return converted


def _is_size_list(size) -> bool:
    # A list of sizes, not one (columns, rows) pair.
    return not isinstance(size, str) and isinstance(size, Iterable) and all(
        isinstance(item, (str, tuple, list)) for item in size)


def _progress_bar(total: int):
    # Only where a person watches: a terminal or a notebook, not a log file
    # that standard error is redirected into.
    if not (_in_notebook() or (hasattr(sys.stderr, "isatty") and sys.stderr.isatty())):
        return None
    from tqdm.auto import tqdm
    return tqdm(total=total, unit="run", desc="growth")


def _in_notebook() -> bool:
    shell = sys.modules.get("IPython")
    ipython = getattr(shell, "get_ipython", lambda: None)() if shell is not None else None
    return ipython is not None and type(ipython).__name__ == "ZMQInteractiveShell"


def read(path: Union[str, os.PathLike]) -> Tables:
    """Read the tables of a ``growth-batch`` output folder.

    The folder is checked as ``growth-batch --resume`` checks it: every run
    of runs.csv with its rows of steps.csv complete, the tables' bytes those
    metadata.json records. The runs that are whole are read; a run cut short
    by a stop or a crash is left out.

    Parameters
    ----------
    path : str or path-like
        The folder ``growth-batch --out`` wrote.

    Returns
    -------
    Tables
        The same DataFrames :func:`sweep` gives for that experiment, with
        the folder's metadata.json as ``Tables.steps.attrs["metadata"]``,
        whether the sweep is complete (every run of it whole, not one shard)
        as ``Tables.steps.attrs["complete"]``, and the runs read and the
        sweep's as ``attrs["runs_done"]`` and ``attrs["runs_total"]`` (the
        same in ``Tables.runs.attrs``). A folder of part of its sweep (a
        shard, or one not finished) is read with a
        :class:`PartialFolderWarning` that says so.

    Raises
    ------
    ValueError
        The folder is damaged (a run's rows missing, a table changed since
        its metadata was written, no metadata.json, ...) or is no
        ``growth-batch`` folder: the message says what is wrong.
    """
    folder = os.fspath(path)
    checked = _engine(_growth.check_folder, folder)

    def whole(name, size):
        with open(os.path.join(folder, name), "rb") as file:
            return file.read(size)

    tables = Tables(steps=_steps_table(whole("steps.csv", checked["steps_bytes"])),
                    runs=_runs_table(whole("runs.csv", checked["runs_bytes"])))
    metadata_path = os.path.join(folder, "metadata.json")
    metadata = None
    if os.path.exists(metadata_path):
        with open(metadata_path, encoding="utf-8") as file:
            metadata = json.load(file)
    for table in (tables.steps, tables.runs):
        if metadata is not None:
            table.attrs["metadata"] = metadata
        table.attrs["complete"] = checked["complete"]
        table.attrs["runs_done"], table.attrs["runs_total"] = checked["runs_done"], checked["runs_total"]
    if checked["part"]:
        # A folder of part of its sweep: said in one line, as summarize says it.
        warnings.warn(checked["part"], PartialFolderWarning, stacklevel=2)
    return tables


class PartialFolderWarning(UserWarning):
    """:func:`read` read a folder that holds only part of its sweep: a shard,
    or a sweep not yet finished. ``Tables.runs.attrs`` has ``runs_done`` and
    ``runs_total``."""


def summarize(tables: Tables, at: Union[None, int, str] = None) -> pd.DataFrame:
    """Summarize a sweep over its seeds, as ``growth-batch summarize`` does.

    One row per alpha, grid size and step: ``runs``, the runs with values
    there, ``failed`` and ``stopped``, the runs of that alpha and size that
    a failed step or a stopping rule ended before it (never counted as
    values at a step they did not reach), then for each measure ``M``:
    ``M_mean``, ``M_sd`` (with n - 1), ``M_se``, ``M_ci95_low`` and
    ``M_ci95_high`` (the mean's 95 % interval by Student's t), ``M_median``,
    ``M_q1`` and ``M_q3`` (linear quantiles, as NumPy's). NaN values are
    left out of a measure's statistics; with one value the spread and the
    interval are NaN.

    Parameters
    ----------
    tables : Tables
        From :func:`sweep` or :func:`read`.
    at : None, "all", int or "last", optional
        Every step at which every run that got that far has a row (the
        default), one step, or each completed or stopped run at its last
        step (one row per alpha and size; ``failed`` counts the runs left
        out, ``stopped`` the stopped ones among the values).

    Returns
    -------
    pandas.DataFrame
        The DataFrame that reading the summary.csv ``growth-batch
        summarize`` writes gives with
        ``pandas.read_csv(path, float_precision="round_trip")``.

    Examples
    --------
    >>> tables = growth.sweep(alpha=[0.9, 1.1], seeds="0:29", steps=50, progress=False)
    >>> summary = growth.summarize(tables, at=50)
    >>> summary[["alpha", "runs", "max_share_mean", "max_share_ci95_low", "max_share_ci95_high"]]  # doctest: +SKIP
    """
    steps, runs = tables.steps, tables.runs
    last, step = False, None
    if isinstance(at, str) and at in ("all", "last"):
        last = at == "last"
    elif at is not None:
        if isinstance(at, bool) or not isinstance(at, (int, np.integer)) or at < 0:
            raise ValueError(f"at: {at!r} is not a step: give a step number, 'last' or 'all'")
        step = int(at)
    measures = measure_columns(steps)
    names, values = _growth.summarize(
        measures,
        {"values": steps[measures].to_numpy(dtype="float64"), "run": steps["run"].to_numpy(dtype="uint64"),
         "step": steps["step"].to_numpy(dtype="int64")},
        {"run": runs["run"].to_numpy(dtype="uint64"), "alpha": runs["alpha"].to_numpy(dtype="float64"),
         "cols": runs["cols"].to_numpy(dtype="int32"), "rows": runs["rows"].to_numpy(dtype="int32"),
         "outcome": [str(outcome) for outcome in runs["outcome"]], "steps_done": runs["steps_done"].to_numpy(dtype="int64")},
        last, step)
    if step is not None and len(runs) > 0 and not (steps["step"] == step).any():
        raise ValueError(f"at: step {step} is recorded by no run")
    frame = pd.DataFrame({name: values[:, k] for k, name in enumerate(names)})
    for name in ("cols", "rows", "runs", "failed", "stopped"):
        frame[name] = frame[name].astype("int64")
    frame["step"] = "last" if last else frame["step"].astype("int64")
    return frame
