"""The growth package against growth-batch, the engine's other front end:
the same experiment gives the same tables, value for value; one run's
arrays hold what its rows say; bad arguments fail with the command line's
words. GROWTH_BATCH names the growth-batch to compare with."""
import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import growth

BATCH = os.environ.get("GROWTH_BATCH", "growth-batch")


def batch(folder, *arguments):
    subprocess.run([BATCH, *arguments, "--out", str(folder), "--quiet"], check=False, capture_output=True)
    return growth.read(folder)


def fnv1a(states):
    # FNV-1a over the doubles' little-endian bytes, as runs.csv's final_digest.
    digest = 0xcbf29ce484222325
    for byte in np.ascontiguousarray(states, dtype="<f8").tobytes():
        digest = ((digest ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{digest:016x}"


@pytest.mark.parametrize("python, command_line", [
    (dict(alpha=[0.5, 1, 1.9], seeds="1:4", steps=20, every=5),
     ["--alpha", "0.5,1,1.9", "--seeds", "1:4", "--steps", "20", "--every", "5"]),
    # Failing runs: EInvalidOp at alpha 100, EOverflow for an alpha beyond the doubles.
    (dict(alpha=["100", "1E400", "-1.2"], size=[(5, 4), "3x7"], seeds=[0, 9], steps=6, measures=["gini", "red_cells"]),
     ["--alpha", "100,1E400,-1.2", "--size", "5x4,3x7", "--seeds", "0,9", "--steps", "6", "--measures", "gini,red_cells"]),
    # Runs that fail at later steps.
    (dict(alpha=[40, -3], seeds="0:2", steps=30), ["--alpha", "40,-3", "--seeds", "0:2", "--steps", "30"]),
    (dict(alpha="0.9:1.1:0.1", repetitions=3, seed=42, steps=3),
     ["--alpha", "0.9:1.1:0.1", "--repetitions", "3", "--seed", "42", "--steps", "3"]),
])
def test_a_sweep_gives_the_command_line_s_tables_value_for_value(tmp_path, python, command_line):
    ours = growth.sweep(**python, jobs=3, progress=False)
    theirs = batch(tmp_path / "out", *command_line)
    pd.testing.assert_frame_equal(ours.steps, theirs.steps, check_exact=True)
    pd.testing.assert_frame_equal(ours.runs, theirs.runs, check_exact=True)
    assert theirs.runs.attrs["metadata"]["complete"] is True


def test_the_number_of_threads_changes_nothing():
    one = growth.sweep(alpha=[1.5, 2.5], seeds="0:9", steps=15, jobs=1, progress=False)
    many = growth.sweep(alpha=[1.5, 2.5], seeds="0:9", steps=15, jobs=7, progress=False)
    pd.testing.assert_frame_equal(one.steps, many.steps, check_exact=True)
    pd.testing.assert_frame_equal(one.runs, many.runs, check_exact=True)


def test_a_run_s_arrays_hold_what_its_rows_say():
    result = growth.run(1.9, 7, size=(6, 4), steps=12, every=5)
    assert list(result.steps) == [0, 5, 10, 12]
    assert result.states.shape == (4, 4, 6) and result.states.dtype == np.float64
    assert result.grey_levels.shape == (4, 4, 6)
    assert list(result.measures["step"]) == [0, 5, 10, 12]
    assert result.ending.outcome == "completed" and result.ending.steps_done == 12
    assert fnv1a(result.states[-1]) == result.table_row["final_digest"][0]
    # The mean, by the x87 unit's extended arithmetic as the reference: the
    # states summed in pass order, each sum stored as a double, the
    # quotient by the cell count stored as a double.
    if np.finfo(np.longdouble).nmant == 63:
        for states, mean in zip(result.states, result.measures["mean"]):
            total = np.float64(0)
            for state in states.ravel():
                total = np.float64(np.longdouble(total) + np.longdouble(state))
            assert np.float64(np.longdouble(total) / np.longdouble(states.size)) == mean
    # The same run inside a sweep: the same rows.
    swept = growth.sweep(alpha=1.9, size=(6, 4), seeds=7, steps=12, every=5, progress=False)
    pd.testing.assert_frame_equal(result.measures, swept.steps, check_exact=True)


def test_a_failing_run_raises_nothing_and_tells_its_end():
    result = growth.run("1E400", 3)
    assert result.ending.failed
    assert (result.ending.error_step, result.ending.error_cell, result.ending.error_kind) == (1, (0, 0), "EOverflow")
    assert result.ending.error_message == "Gleitkommaüberlauf."
    assert list(result.steps) == [0]
    hundred = growth.run(100, 3)
    assert hundred.ending.failed and hundred.ending.error_kind == "EInvalidOp" and hundred.ending.error_step == 1


@pytest.mark.parametrize("call, error, words", [
    (lambda: growth.run("x", 1), ValueError, "alpha: 'x' is not a number"),
    (lambda: growth.run("1,9", 1), ValueError, "alpha:"),
    (lambda: growth.run(1.9, 1, size=(0, 20)), ValueError, "size:"),
    (lambda: growth.run(1.9, -1), ValueError, "seeds:"),
    (lambda: growth.run(1.9, 1, steps=-1), ValueError, "steps:"),
    (lambda: growth.run(1.9, 1, every=0), ValueError, "every:"),
    (lambda: growth.run(1.9, True), TypeError, "seed:"),
    (lambda: growth.run([1.9], 1), TypeError, "alpha:"),
    (lambda: growth.run(1.9, 1, size=20), TypeError, "size:"),
    (lambda: growth.sweep(measures=["entropy"], progress=False), ValueError, "measures:"),
    (lambda: growth.sweep(seeds="1:3", repetitions=2, seed=1, progress=False), ValueError, "give seeds, or repetitions"),
    (lambda: growth.sweep(jobs=0, progress=False), ValueError, "jobs:"),
])
def test_bad_arguments_fail_with_the_command_line_s_words(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
    assert "--" not in str(raised.value)


def test_the_progress_bar_counts_the_runs(capsys):
    growth.sweep(alpha=[1.1, 1.2], seeds="0:4", steps=2, progress=True)
    assert "10/10" in capsys.readouterr().err


def test_help_reads_like_numpy_s():
    import growth.plot
    for function in (growth.run, growth.sweep, growth.read, growth.plot.grid, growth.plot.measure, growth.plot.phase,
                     growth.plot.animate):
        text = function.__doc__
        for section in ("Parameters\n    ----------", "Returns\n    -------"):
            assert section in text, (function.__name__, section)
    assert os.path.exists(os.path.join(os.path.dirname(growth.__file__), "py.typed"))


def test_the_tables_are_read_into_the_doubles_their_texts_stand_for(tmp_path):
    # Against an independent parser, pandas' exact one (strtod), on a sweep
    # with infinities and nans in its measures.
    folder = tmp_path / "out"
    subprocess.run([BATCH, "--alpha", "0.3,1.9,40,1E400", "--seeds", "0:5", "--steps", "25", "--out", str(folder),
                    "--quiet"], check=True, capture_output=True)
    ours = growth.read(folder).steps
    theirs = pd.read_csv(folder / "steps.csv", keep_default_na=False, na_values=["nan"], float_precision="round_trip")
    assert list(ours.columns) == list(theirs.columns)
    for column in ours.columns:
        assert np.array_equal(ours[column].to_numpy(dtype=float), theirs[column].to_numpy(dtype=float), equal_nan=True)
    assert np.isinf(ours["alpha"]).any()  # 1E400 is beyond the doubles
    for table in (b"", b"a,b\n1,2\n3\n", b"a,b\n1,x\n", b"a\n1"):
        with pytest.raises(ValueError):
            growth._growth.number_columns(table)
