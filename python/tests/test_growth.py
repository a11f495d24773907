"""The growth package against growth-batch, the engine's other front end:
the same experiment gives the same tables, value for value; one run's
arrays hold what its rows say; bad arguments fail with the command line's
words. GROWTH_BATCH names the growth-batch to compare with."""
import os
import re
import subprocess
import sys
import time
import warnings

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
    # Points, in their order: dense alphas for the larger grid only.
    (dict(points=pd.DataFrame({"alpha": [0.9, 1.02, 1.05, "1.1"], "cols": [10, 30, 30, 30], "rows": [10, 30, 30, 30]}),
          seeds="1:4", steps=8),
     ["--points", "{points}", "--seeds", "1:4", "--steps", "8"]),
    # Stopping rules: stopped runs beside completed and failed ones.
    (dict(alpha=[0.8, 1, 1.3, 40], seeds="0:3", steps=60, every=7, until=["max_share>=0.2", "theil<=1e-4"]),
     ["--alpha", "0.8,1,1.3,40", "--seeds", "0:3", "--steps", "60", "--every", "7", "--until", "max_share>=0.2",
      "--until", "theil<=1e-4"]),
])
def test_a_sweep_gives_the_command_line_s_tables_value_for_value(tmp_path, python, command_line):
    (tmp_path / "points.csv").write_text("alpha,size\n0.9,10x10\n1.02,30x30\n1.05,30x30\n1.1,30x30\n")
    command_line = [argument.replace("{points}", str(tmp_path / "points.csv")) for argument in command_line]
    ours = growth.sweep(**python, jobs=3, progress=False)
    theirs = batch(tmp_path / "out", *command_line)
    pd.testing.assert_frame_equal(ours.steps, theirs.steps, check_exact=True)
    pd.testing.assert_frame_equal(ours.runs, theirs.runs, check_exact=True)
    assert theirs.runs.attrs["metadata"]["complete"] is True


SWEEP_TO_DISK = dict(alpha=[0.8, 1.3, 40], size=[(40, 40), (9, 7)], seeds="0:59", steps=40, every=4)
SWEEP_TO_DISK_ARGS = ["--alpha", "0.8,1.3,40", "--size", "40x40,9x7", "--seeds", "0:59", "--steps", "40", "--every", "4"]


def files(folder, names=("steps.csv", "runs.csv", "experiment.json")):
    return [(folder / name).read_bytes() for name in names]


def test_a_sweep_written_to_a_folder_is_the_command_line_s_and_resumes_after_a_kill(tmp_path):
    subprocess.run([BATCH, *SWEEP_TO_DISK_ARGS, "--out", str(tmp_path / "batch"), "--quiet"], check=True)
    tables = growth.sweep(**SWEEP_TO_DISK, jobs=3, out=tmp_path / "python", progress=False)
    assert files(tmp_path / "python") == files(tmp_path / "batch")
    pd.testing.assert_frame_equal(tables.runs, growth.read(tmp_path / "batch").runs, check_exact=True)
    assert tables.runs.attrs["complete"] and tables.runs.attrs["metadata"]["program"] == "growth (Python)"
    # A Python process killed in the middle keeps its whole runs; resumed, the whole sweep's bytes.
    out = tmp_path / "killed"
    script = (f"import growth; growth.sweep(**{SWEEP_TO_DISK!r}, jobs=1, out={str(out)!r}, progress=False)")
    process = subprocess.Popen([sys.executable, "-c", script])
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and process.poll() is None:
        if (out / "runs.csv").exists() and (out / "runs.csv").read_bytes().count(b"\n") > 40:
            break
        time.sleep(0.01)
    process.kill()
    process.wait()
    assert (out / "runs.csv").read_bytes().count(b"\n") - 1 < 360, "the sweep ended before it was killed"
    with pytest.raises(ValueError, match="already holds a sweep"):
        growth.sweep(**SWEEP_TO_DISK, out=out, progress=False)
    with pytest.raises(ValueError, match="another experiment \\(--steps|steps 40 there, 41 here"):
        growth.sweep(**dict(SWEEP_TO_DISK, steps=41), out=out, resume=True, progress=False)
    resumed = growth.sweep(**SWEEP_TO_DISK, jobs=2, out=out, resume=True, progress=False)
    assert files(out) == files(tmp_path / "batch") and resumed.runs.attrs["complete"]
    # A complete sweep resumed is left as it was, its metadata too.
    before = files(out, ("steps.csv", "runs.csv", "experiment.json", "metadata.json"))
    growth.sweep(**SWEEP_TO_DISK, out=out, resume=True, progress=False)
    assert files(out, ("steps.csv", "runs.csv", "experiment.json", "metadata.json")) == before
    # force replaces; resume and force, or either without out, are refused.
    growth.sweep(alpha=1.9, steps=2, out=out, force=True, progress=False)
    assert (out / "runs.csv").read_bytes().count(b"\n") == 2
    for arguments, words in ((dict(resume=True), "give out"), (dict(force=True), "give out"),
                             (dict(out=out, resume=True, force=True), "not with resume")):
        with pytest.raises(ValueError, match=words):
            growth.sweep(**arguments, progress=False)
    with pytest.raises(OSError, match="cannot make the folder"):
        growth.sweep(steps=1, out=tmp_path / "no" / "such", progress=False)


LONG_SWEEP = dict(alpha=[1.1, 1.3], size=[(60, 60)], seeds="0:999", steps=200, jobs=1)
LONG_SWEEP_ARGS = ["--alpha", "1.1,1.3", "--size", "60x60", "--seeds", "0:999", "--steps", "200", "--jobs", "1"]
BUSY = r"is being written by process (\d+); only one command at a time writes a folder"


@pytest.mark.parametrize("holder_kind", ["command line", "python"])
def test_one_writer_at_a_time_whichever_front_end_writes(tmp_path, holder_kind):
    out = tmp_path / "held"
    if holder_kind == "command line":
        holder = subprocess.Popen([BATCH, *LONG_SWEEP_ARGS, "--out", str(out), "--quiet"])
    else:
        script = f"import growth; growth.sweep(**{LONG_SWEEP!r}, out={str(out)!r}, progress=False)"
        holder = subprocess.Popen([sys.executable, "-c", script])
    try:
        deadline = time.monotonic() + 60
        while not (out / "metadata.json").exists() and time.monotonic() < deadline:
            time.sleep(0.01)
        assert holder.poll() is None, "the holder ended too soon"
        for arguments in (dict(out=out, resume=True), dict(out=out, force=True)):
            with pytest.raises(OSError, match=BUSY) as raised:
                growth.sweep(**LONG_SWEEP, **arguments, progress=False)
            assert str(holder.pid) in str(raised.value)
        refused = subprocess.run([BATCH, *LONG_SWEEP_ARGS, "--out", str(out), "--resume"], capture_output=True, text=True)
        assert refused.returncode == 2 and re.search(BUSY, refused.stderr), refused.stderr
    finally:
        holder.kill()
        holder.wait()
    # Killed while it held the lock: the next writer takes it.
    assert growth.sweep(alpha=1.9, steps=2, out=out, force=True, progress=False).runs.attrs["complete"]


def test_the_number_of_threads_changes_nothing():
    one = growth.sweep(alpha=[1.5, 2.5], seeds="0:9", steps=15, jobs=1, progress=False)
    many = growth.sweep(alpha=[1.5, 2.5], seeds="0:9", steps=15, jobs=7, progress=False)
    pd.testing.assert_frame_equal(one.steps, many.steps, check_exact=True)
    pd.testing.assert_frame_equal(one.runs, many.runs, check_exact=True)
    # One grid large enough for its steps to be shared among threads.
    alone = growth.run(0.95, 3, size=(400, 400), steps=3, jobs=1)
    shared = growth.run(0.95, 3, size=(400, 400), steps=3, jobs=5)
    assert alone.states.tobytes() == shared.states.tobytes()
    assert alone.grey_levels.tobytes() == shared.grey_levels.tobytes()
    pd.testing.assert_frame_equal(alone.measures, shared.measures, check_exact=True)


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


def test_a_stopping_rule_ends_a_run_at_the_first_step_it_holds():
    whole = growth.run(1.3, 5, steps=60)
    stopped = growth.run(1.3, 5, steps=60, every=10, until="max_share>=0.2")
    first = int(whole.measures.loc[whole.measures["max_share"] >= 0.2, "step"].iloc[0])
    assert stopped.ending.outcome == "stopped" and stopped.ending.steps_done == first
    assert not stopped.ending.failed
    assert list(stopped.steps) == [s for s in range(0, first, 10)] + [first]
    np.testing.assert_array_equal(stopped.states[-1], whole.states[first])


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
    (lambda: growth.run(1.9, 1, jobs=0), ValueError, "jobs:"),
    (lambda: growth.sweep(alpha=[], progress=False), ValueError, "alpha: the list is empty"),
    (lambda: growth.sweep(seeds=[], progress=False), ValueError, "seeds: the list is empty"),
    (lambda: growth.sweep(seeds=[1, 1], progress=False), ValueError, "seed 1 is given twice"),
    (lambda: growth.sweep(alpha=[1.9, "1.90"], progress=False), ValueError, "the same value"),
    (lambda: growth.sweep(alpha=[1.2, "1.2000000000000000005"], progress=False), ValueError,
     "the same value as '1.2' once rounded to a double"),
    # Points as strictly as a points file: every column known, every cell as it is.
    (lambda: growth.sweep(points=[{"alpha": 0.9, "size": "5x5", "seeds": 1}], progress=False), ValueError,
     "unknown column 'seeds'"),
    (lambda: growth.sweep(points=[{"alpha": "0.9\n1.1", "size": "5x5"}], progress=False), ValueError,
     "line 2: '0.9\\n1.1' is not a number"),  # the line end written as \n: the message stays one line
    (lambda: growth.sweep(points=[{"alpha": "0.9,1.1", "size": "5x5"}], progress=False), ValueError,
     "line 2: '0.9,1.1' is not a number"),
    (lambda: growth.sweep(points=[{"alpha": 0.9, "size": "5x5", "cols": 3, "rows": 3}], progress=False), ValueError,
     "the column size or the columns cols and rows, not both"),
    (lambda: growth.sweep(points=[{"alpha": 0.9, "cols": 3}], progress=False), ValueError, "cols needs the column rows"),
    (lambda: growth.sweep(until="gini>0.5", progress=False), ValueError, "until: 'gini>0.5' is not MEASURE>=VALUE"),
    (lambda: growth.run(1.9, 1, until=["gini>=0.5", "gini>=0.50"]), ValueError, "the same rule"),
    (lambda: growth.run(1.9, 1, until=[0.5]), TypeError, "until:"),
    # Some 50 GiB for one run: refused before anything is allocated, and
    # not with advice about jobs, which would not help.
    (lambda: growth.sweep(size=(30000, 30000), steps=2, progress=False), ValueError, "for one run"),
    (lambda: growth.run(1.9, 1, size=(3000, 3000), steps=2000), ValueError, "for one run"),
])
def test_bad_arguments_fail_with_the_command_line_s_words(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
    assert "--" not in str(raised.value)


def test_the_progress_bar_counts_the_runs_where_a_person_watches(capsys, monkeypatch):
    # Not into a file or a pipe that standard error is redirected to.
    growth.sweep(alpha=[1.1, 1.2], seeds="0:4", steps=2, progress=True)
    assert capsys.readouterr().err == ""
    monkeypatch.setattr(sys.stderr, "isatty", lambda: True)
    growth.sweep(alpha=[1.1, 1.2], seeds="0:4", steps=2, progress=True)
    assert "10/10" in capsys.readouterr().err


def test_every_kernel_gives_the_same_run_and_one_this_processor_lacks_is_refused_at_import():
    info = growth.build_info()
    assert info["kernel"] in info["kernels_run_here"] and "baseline" in info["kernels_run_here"]
    assert set(info["kernels_run_here"]) <= set(info["kernels_built"])
    probe = ("import hashlib, growth; r = growth.run(1.9, 7, size=(300, 250), steps=4, jobs=3); "
             "print(growth.build_info()['kernel'], hashlib.sha256(r.states.tobytes()).hexdigest())")
    digests = set()
    for kernel in info["kernels_run_here"]:
        done = subprocess.run([sys.executable, "-c", probe], env=dict(os.environ, GROWTH_KERNEL=kernel),
                              capture_output=True, text=True, check=True)
        named, digest = done.stdout.split()
        assert named == kernel
        digests.add(digest)
    assert len(digests) == 1
    refused = subprocess.run([sys.executable, "-c", "import growth"], env=dict(os.environ, GROWTH_KERNEL="avx3"),
                             capture_output=True, text=True)
    assert refused.returncode == 1
    assert refused.stderr.strip().splitlines()[-1].startswith("ImportError: growth: GROWTH_KERNEL=avx3 names no kernel")


@pytest.mark.parametrize("hidden", ["numpy", "pandas"])
def test_a_python_without_numpy_or_pandas_is_told_which_python_and_packages(hidden):
    # As a Python that lacks the module imports the package: one line that says what to do.
    done = subprocess.run([sys.executable, "-c", f"import sys; sys.modules[{hidden!r}] = None; import growth"],
                          capture_output=True, text=True)
    assert done.returncode == 1
    last = done.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: growth needs NumPy and pandas")
    assert "/usr/bin/python3" in last and "python3-numpy python3-pandas" in last and f"({hidden})" in last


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


INTERRUPTED = """
import os, signal, sys, threading, time
import growth
call = {call}
def interrupt():
    time.sleep(1.5)
    global sent
    sent = time.monotonic()
    os.kill(os.getpid(), signal.SIGINT)
threading.Thread(target=interrupt, daemon=True).start()
try:
    call()
except KeyboardInterrupt:
    print(time.monotonic() - sent)
"""


@pytest.mark.parametrize("call", [
    # Runs of 10^9 steps, which never hand a run over: one on a grid whose
    # step is short, one whose step is long, and a sweep of them.
    "lambda: growth.run(1.01, 1, size=(50, 50), steps=10**9, every=10**9)",
    "lambda: growth.run(1.01, 1, size=(3000, 3000), steps=10**9, every=10**9)",
    "lambda: growth.sweep(alpha=1.01, seeds='0:3', steps=10**9, every=10**9, jobs=2, progress=False)",
])
def test_ctrl_c_raises_keyboard_interrupt_within_half_a_second(call):
    found = subprocess.run([sys.executable, "-c", INTERRUPTED.format(call=call)], capture_output=True, text=True,
                           timeout=120, env=dict(os.environ))
    assert found.returncode == 0, found.stderr
    assert float(found.stdout) < 0.5, found.stdout


THREADS = """
import resource
import growth
resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))
try:
    growth.sweep(alpha=1.1, seeds="0:4999", steps=20, jobs=4096, progress=False)
except (ValueError, RuntimeError, MemoryError) as error:
    print(type(error).__name__, error)
"""


def test_threads_beyond_the_address_space_raise_before_any_starts():
    # An address space too small for 4096 threads' stacks: an error, not
    # the end of the process.
    found = subprocess.run([sys.executable, "-c", THREADS], capture_output=True, text=True, timeout=120)
    assert found.returncode == 0, found.stderr
    assert found.stdout.startswith("ValueError jobs: 4096 threads running 20x20 need"), found.stdout
    assert "of address space" in found.stdout and "give jobs" in found.stdout, found.stdout


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


@pytest.fixture(scope="module")
def folders(tmp_path_factory):
    """A complete sweep, and the same as a crash after run 5 leaves it
    (its checkpoint after run 3, the next run's rows half written)."""
    base = tmp_path_factory.mktemp("read")
    sweep = ["--alpha", "1.1,1.3", "--seeds", "0:4", "--steps", "8", "--every", "3"]
    subprocess.run([BATCH, *sweep, "--out", str(base / "whole"), "--quiet"], check=True)
    return base


def flip_last_digit_of_row_1(table):
    rows = table.split(b"\n")
    rows[1] = rows[1][:-1] + (b"1" if rows[1].endswith(b"0") else b"0")
    return b"\n".join(rows)


def damaged(base, name, change):
    import hashlib
    import json
    import shutil
    folder = base / name
    shutil.copytree(base / "whole", folder)
    metadata = json.loads((folder / "metadata.json").read_text())
    steps, runs = (folder / "steps.csv").read_bytes(), (folder / "runs.csv").read_bytes()
    # The checkpoint after run 3.
    kept_runs = b"".join(row + b"\n" for row in runs.split(b"\n")[:5])
    kept_steps = b"".join(row + b"\n" for k, row in enumerate(steps.split(b"\n")[:-1])
                          if k == 0 or int(row.split(b",")[0]) < 4)
    for table, kept in (("steps.csv", kept_steps), ("runs.csv", kept_runs)):
        metadata["tables"][table] = {"bytes": len(kept), "sha256": hashlib.sha256(kept).hexdigest()}
    metadata["runs_done"], metadata["complete"] = 4, False
    (folder / "metadata.json").write_text(json.dumps(metadata))
    # Runs 4 and 5 whole, run 6 torn.
    write(folder / "runs.csv", b"".join(row + b"\n" for row in runs.split(b"\n")[:7]) + b"6,1.1,1.1")
    write(folder / "steps.csv", b"".join(row + b"\n" for k, row in enumerate(steps.split(b"\n")[:-1])
                                         if k == 0 or int(row.split(b",")[0]) < 6) + b"6,1.1,20,20,")
    change(folder)
    return folder


def test_read_takes_the_whole_runs_of_a_torn_folder_and_tells_it_is_not_complete(folders):
    whole = growth.read(folders / "whole")
    assert whole.runs.attrs["complete"] and whole.steps.attrs["complete"]
    with pytest.warns(growth.PartialFolderWarning, match="holds 6 of its 10 runs whole"):
        torn = growth.read(damaged(folders, "torn", lambda folder: None))
    assert not torn.runs.attrs["complete"]
    assert list(torn.runs["run"]) == [0, 1, 2, 3, 4, 5]
    pd.testing.assert_frame_equal(torn.runs, whole.runs[whole.runs["run"] < 6], check_exact=True)
    pd.testing.assert_frame_equal(torn.steps, whole.steps[whole.steps["run"] < 6], check_exact=True)


def test_readers_say_in_one_line_that_a_folder_holds_part_of_its_sweep(folders, tmp_path):
    sweep = ["--alpha", "1.1,1.3", "--seeds", "0:4", "--steps", "8", "--every", "3"]
    shard = tmp_path / "shard"
    subprocess.run([BATCH, *sweep, "--shard", "2/3", "--out", str(shard), "--quiet"], check=True)
    cases = [(shard, "holds shard 2/3 of its sweep: 3 of the sweep's 10 runs"),
             (damaged(folders, "partial", lambda folder: None), "holds 6 of its 10 runs whole")]
    for folder, says in cases:
        with pytest.warns(growth.PartialFolderWarning, match=re.escape(says)):
            tables = growth.read(folder)
        assert not tables.runs.attrs["complete"]
        assert tables.runs.attrs["runs_total"] == 10 and tables.runs.attrs["runs_done"] == len(tables.runs)
        summarized = subprocess.run([BATCH, "summarize", str(folder)], capture_output=True, text=True)
        assert summarized.returncode == 0 and says in summarized.stderr, summarized.stderr
        assert summarized.stderr.count("\n") == 1
        plotted = subprocess.run([sys.executable, "-m", "growth.plot", str(folder), "--measure", "gini"],
                                 capture_output=True, text=True)
        assert plotted.returncode == 0 and says in plotted.stderr, plotted.stderr
        svg = (folder / "figures" / "steps-gini.svg").read_text()
        assert f"{tables.runs.attrs['runs_done']} of 10 runs (a partial folder)" in svg
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert growth.read(folders / "whole").runs.attrs["complete"]


@pytest.mark.parametrize("name, change, says", [
    ("a short run", lambda f: write(f / "steps.csv", b"".join(
        row + b"\n" for row in (f / "steps.csv").read_bytes().split(b"\n")[:-1] if not row.startswith(b"5,1.3,20,20,0,6,"))),
     "lacks the row of step 6 of run 5"),
    ("a changed digest", lambda f: write(f / "runs.csv", flip_last_digit_of_row_1((f / "runs.csv").read_bytes())),
     "has changed"),
    ("a runs.csv row cut inside", lambda f: write(f / "runs.csv", (f / "runs.csv").read_bytes().replace(
        b"\n5,", b"\n5,1.1\n5,")), "row 6 of runs.csv"),
    ("no experiment", lambda f: os.remove(f / "experiment.json"), "no experiment.json"),
    ("unreadable metadata", lambda f: write(f / "metadata.json", b"{"), "not a sweep's metadata"),
    # Without metadata.json an edited value could not be told from the sweep's.
    ("no metadata", lambda f: os.remove(f / "metadata.json"), "holds no metadata.json"),
])
def test_read_refuses_a_damaged_folder_in_one_line(folders, name, change, says):
    folder = damaged(folders, name.replace(" ", "-"), change)
    with pytest.raises(ValueError) as raised:
        growth.read(folder)
    assert says in str(raised.value) and "\n" not in str(raised.value)


# Grids at the rule's edges, with the failure each step meets there (kind,
# cell or None for the sum) for alphas 1.9, -1 and 0, or None where it steps.
EXTREME_GRIDS = [
    ("zeros", np.zeros((3, 4)), [("EInvalidOp", (0, 0))] * 3),  # 0 / 0
    ("one zero", np.array([[0.0, 1, 2]]), [None, ("EZeroDivide", (0, 0)), None]),  # 0 ** -1
    ("subnormals alike", np.full((2, 3), 5e-324), [("EInvalidOp", (0, 0))] * 3),  # grey level 255 / 5e-324 beyond 2^63
    ("subnormals beside 1", np.array([[5e-324, 1e-310, 1.0]]), [None, ("EOverflow", (0, 0)), None]),
    ("1e300", np.full((2, 2), 1e300), [None, None, None]),
    ("a sum beyond the doubles", np.full((3, 3), 1e308), [("EOverflow", None)] * 3),
    ("NaN", np.array([[1.0, np.nan, 2]]), [("EInvalidOp", None)] * 3),
    ("infinity", np.array([[1.0, np.inf, 2]]), [("EInvalidOp", (1, 0)), ("EZeroDivide", (0, 0)), ("EInvalidOp", (1, 0))]),
    ("negative infinity", np.array([[1.0, -np.inf, 2]]), [("EInvalidOp", (1, 0)), ("EZeroDivide", (0, 0)), ("EInvalidOp", (1, 0))]),
    ("negatives summing to 0", np.array([[1.0, 2, -3]]), [("EZeroDivide", (0, 0))] * 3),
    ("a negative", np.array([[1.0, 4, -3]]), [("EInvalidOp", (2, 0)), None, None]),
]
STEP_ALPHAS = ["1.9", "-1", "0"]


def _step_outcomes():
    # Every extreme grid stepped with every alpha: the failure, or the new
    # cells' bytes.
    outcomes = []
    for _, grid, _ in EXTREME_GRIDS:
        for alpha in STEP_ALPHAS:
            try:
                states, levels = growth.step(grid, alpha)
                outcomes.append(("stepped", states.tobytes().hex(), levels.tobytes().hex()))
            except growth.StepError as error:
                outcomes.append((error.kind, error.cell, error.states.tobytes().hex(), error.grey_levels.tobytes().hex()))
    return outcomes


def test_a_step_fails_where_the_rule_fails_and_leaves_the_grid_as_the_rule_leaves_it():
    # Rows as nested lists are one grid, as an array.
    assert growth.step([[1.0, 2.0], [3.0, 4.0]], 2)[0].tolist() == [[0.16, 0.64], [1.44, 2.56]]
    assert growth.run(1.5, states=[[1, 2], [3, 4]], steps=2).states.shape == (3, 2, 2)
    for name, grid, expected in EXTREME_GRIDS:
        for alpha, failure in zip(STEP_ALPHAS, expected):
            if failure is None:
                states, levels = growth.step(grid, alpha)
                assert states.shape == grid.shape and levels.dtype == np.int32, (name, alpha)
                continue
            with pytest.raises(growth.StepError) as raised:
                growth.step(grid, alpha)
            error = raised.value
            assert (error.kind, error.cell) == failure, (name, alpha)
            assert error.kind in str(error) and error.message in str(error)
            # The cells before the failed one are stepped, the rest as given.
            first = 0 if error.cell is None else error.cell[1] * grid.shape[1] + error.cell[0]
            assert np.array_equal(error.states.ravel()[first + 1:], grid.ravel()[first + 1:], equal_nan=True), (name, alpha)
    # A failed step keeps the grey levels it was given where it did not reach.
    given = np.full((1, 3), 77, dtype=np.int32)
    with pytest.raises(growth.StepError) as raised:
        growth.step(np.array([[1.0, 4, -3]]), 1.9, grey_levels=given)
    assert raised.value.grey_levels[0, 2] == 77 and raised.value.grey_levels[0, 0] != 77


def test_a_step_is_a_run_s_step_and_every_kernel_gives_the_same_steps_and_failures():
    result = growth.run(1.9, 11, size=(37, 29), steps=6)
    for k in range(len(result.steps) - 1):
        states, levels = growth.step(result.states[k], 1.9, grey_levels=result.grey_levels[k])
        assert np.array_equal(states, result.states[k + 1]) and np.array_equal(levels, result.grey_levels[k + 1])
    # Against an independent reference, the x87's (or quad) long double:
    # (x / mean) ** alpha within a unit in the last place of the double.
    grid = result.states[3]
    stepped, _ = growth.step(grid, "1.9")
    wide = grid.astype(np.longdouble)
    mean = np.longdouble(float(np.cumsum(grid, dtype=np.float64)[-1]) / grid.size)
    reference = ((wide / mean) ** np.longdouble(1.9)).astype(np.float64)  # alpha is the double 1.9
    assert np.all(np.abs(stepped - reference) <= np.spacing(reference))
    ours = _step_outcomes()
    probe = ("import json, sys; sys.path.insert(0, %r); import test_growth; "
             "print(json.dumps(test_growth._step_outcomes()))") % os.path.dirname(__file__)
    for kernel in growth.build_info()["kernels_run_here"]:
        done = subprocess.run([sys.executable, "-c", probe], env=dict(os.environ, GROWTH_KERNEL=kernel),
                              capture_output=True, text=True, check=True)
        theirs = [tuple(tuple(v) if isinstance(v, list) else v for v in row) for row in __import__("json").loads(done.stdout)]
        assert theirs == ours, kernel


def test_a_run_from_a_seeded_run_s_own_grid_gives_its_rows_and_a_folder_keeps_its_grids(tmp_path):
    seeded = growth.run(1.9, 7, size=(12, 9), steps=8, every=3)
    given = growth.run(1.9, states=seeded.states[0], steps=8, every=3)
    assert given.measures.drop(columns="seed").equals(seeded.measures.drop(columns="seed"))
    assert given.measures["seed"].isna().all()
    assert np.array_equal(given.states, seeded.states) and np.array_equal(given.grey_levels, seeded.grey_levels)
    assert given.table_row["final_digest"][0] == seeded.table_row["final_digest"][0]
    # Into a folder: the grids kept as NumPy's own files, named by their SHA-256.
    import hashlib
    grids = [seeded.states[0], seeded.states[1]]
    tables = growth.sweep(alpha=[1.1, 1.9], states=grids, steps=5, out=tmp_path / "f", progress=False)
    for k, grid in enumerate(grids):
        np.save(tmp_path / f"mine-{k}.npy", grid)
        digest = hashlib.sha256((tmp_path / f"mine-{k}.npy").read_bytes()).hexdigest()
        assert (tmp_path / "f" / f"start-{k}.npy").read_bytes() == (tmp_path / f"mine-{k}.npy").read_bytes()
        assert list(tables.runs["seed"][k::2]) == [f"sha256:{digest}"] * 2
    # The command line resumes it alone, and refuses another grid.
    assert subprocess.run([BATCH, "--resume", "--out", str(tmp_path / "f"), "--quiet"]).returncode == 0
    with pytest.raises(ValueError, match="holds another experiment"):
        growth.sweep(alpha=[1.1, 1.9], states=[grids[1], grids[0]], steps=5, out=tmp_path / "f", resume=True,
                     progress=False)
    cli = batch(tmp_path / "cli", "--alpha", "1.1,1.9", "--states", f"{tmp_path}/mine-0.npy,{tmp_path}/mine-1.npy",
                "--steps", "5")
    assert (tmp_path / "cli" / "steps.csv").read_bytes() == (tmp_path / "f" / "steps.csv").read_bytes()
    pd.testing.assert_frame_equal(cli.runs, tables.runs)


@pytest.mark.parametrize("call, words", [
    (lambda: growth.run(1.9), "give the seed of a seeded grid, or the states"),
    (lambda: growth.run(1.9, 3, states=np.ones((2, 2))), "not with seed"),
    (lambda: growth.run(1.9, states=[np.ones((2, 2)), np.zeros((2, 2))]), "give one grid for one run"),
    (lambda: growth.run(1.9, states=np.ones((2, 2)), size=(3, 3)), "size: not with states"),
    (lambda: growth.sweep(states=np.ones((2, 2)), seeds="1:3", progress=False), "seeds: not with states"),
    (lambda: growth.sweep(states=[np.ones((2, 2)), np.ones((2, 2))], progress=False), "grid 2 is grid 1 again"),
    (lambda: growth.sweep(states=[], progress=False), "the list is empty"),
    (lambda: growth.step(np.ones(4), 1.9), "is a 1-D array"),
    (lambda: growth.step(np.ones((2, 3, 4)), 1.9), "give one grid"),
    (lambda: growth.step(np.ones((0, 4)), 1.9), "needs a row and a column"),
    (lambda: growth.step(np.array([["a", "b"]]), 1.9), "give a grid of numbers"),
    (lambda: growth.step(np.ones((2, 2)), "x"), "alpha: 'x' is not"),
    (lambda: growth.step(np.ones((2, 2)), 1.9, grey_levels=np.ones((3, 3), dtype=np.int32)), "grey_levels"),
])
def test_a_bad_grid_is_one_line(call, words):
    with pytest.raises(ValueError) as raised:
        call()
    assert words in str(raised.value) and "\n" not in str(raised.value)


def _top_tenth(states):
    ordered = np.sort(states.ravel())[::-1]
    return float(ordered[:int(np.ceil(ordered.size / 10))].sum() / ordered.sum())


def test_measures_with_a_parameter_and_one_s_own_are_the_numbers_of_the_recorded_grids(tmp_path):
    from fractions import Fraction
    own = {"top_tenth": _top_tenth, "cells_over_2": lambda states: int((states > 2).sum())}
    result = growth.run(1.4, 5, size=(17, 11), steps=9, every=2,
                        measures=["gini", "top_share:10", "above:1.5", "quantile:0.99", own])
    assert growth.measure_columns(result.measures) == ["gini", "top_share:10", "above:1.5", "quantile:0.99",
                                                      "top_tenth", "cells_over_2"]
    for k, states in enumerate(result.states):
        row = result.measures.iloc[k]
        ordered = np.sort(states.ravel())
        top = ordered[-int(np.ceil(ordered.size * Fraction(10, 100))):]
        exact = sum(map(Fraction, top)) / sum(map(Fraction, ordered))
        assert abs(row["top_share:10"] - float(exact)) <= np.spacing(float(exact))
        assert row["above:1.5"] == (states > 1.5).sum()
        assert row["quantile:0.99"] == np.quantile(states, 0.99, method="inverted_cdf")
        assert row["top_tenth"] == _top_tenth(states) and row["cells_over_2"] == (states > 2).sum()
    # The same columns from growth-batch, where they are its own; any number of threads.
    tables = growth.sweep(alpha=[1.1, 1.4], seeds="0:5", steps=9, every=2, measures=["top_share:10", "quantile:0.5", own],
                          jobs=3, progress=False)
    alone = growth.sweep(alpha=[1.1, 1.4], seeds="0:5", steps=9, every=2, measures=["top_share:10", "quantile:0.5", own],
                         jobs=1, progress=False)
    pd.testing.assert_frame_equal(tables.steps, alone.steps, check_exact=True)
    cli = batch(tmp_path / "cli", "--alpha", "1.1,1.4", "--seeds", "0:5", "--steps", "9", "--every", "2",
                "--measures", "top_share:10,quantile:0.5")
    pd.testing.assert_frame_equal(cli.steps, tables.steps.drop(columns=list(own)), check_exact=True)
    summary = growth.summarize(tables)
    assert {"top_tenth_mean", "top_share:10_median", "cells_over_2_q3"} <= set(summary.columns)


def test_a_rule_on_one_s_own_measure_stops_the_run_where_it_holds():
    result = growth.run(1.9, 3, steps=50, measures={"top_tenth": _top_tenth}, until="top_tenth>=0.5")
    assert result.ending.outcome == "stopped"
    values = [_top_tenth(states) for states in result.states]
    assert values[-1] >= 0.5 and all(value < 0.5 for value in values[:-1])
    ruled = growth.run(1.9, 3, steps=50, measures=["gini"], until="top_share:10>=0.5")
    assert ruled.ending.steps_done == result.ending.steps_done and growth.measure_columns(ruled.measures) == ["gini"]


@pytest.mark.parametrize("function, says", [
    (lambda states: 1 / 0, "measure 'bad' raised ZeroDivisionError: division by zero"),
    (lambda states: "high", "measure 'bad' returned 'high', not a real number"),
    (lambda states: None, "measure 'bad' returned None, not a real number"),
    (lambda states: states * 2, "returned an object of type ndarray, not a real number"),
    (lambda states: 1 + 2j, "returned (1+2j), not a real number"),
    (lambda states: True, "returned True, not a real number"),
    (lambda states: _KEPT.append(states) or 1.0, "measure 'bad' kept the states it was given"),
])
def test_a_measure_that_fails_is_one_line_naming_it_and_the_finished_runs_are_kept(tmp_path, function, says):
    calls = []

    def bad(states):
        # The first few runs' steps go well.
        calls.append(1)
        return 0.5 if len(calls) <= 12 else function(states)

    with pytest.raises(growth.MeasureError) as raised:
        growth.sweep(alpha=1.2, seeds="0:9", steps=3, measures={"bad": bad}, jobs=1, progress=False)
    assert says in str(raised.value) and "\n" not in str(raised.value)
    assert list(raised.value.tables.runs["run"]) == [0, 1, 2]
    calls.clear()
    with pytest.raises(growth.MeasureError) as raised:
        growth.sweep(alpha=1.2, seeds="0:9", steps=3, measures={"bad": bad}, jobs=1, progress=False, out=tmp_path / "f")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", growth.PartialFolderWarning)
        assert list(growth.read(tmp_path / "f").runs["run"]) == [0, 1, 2]
    # growth-batch has no Python function to resume it with.
    done = subprocess.run([BATCH, "--resume", "--out", str(tmp_path / "f")], capture_output=True, text=True)
    assert done.returncode == 2 and "the measure 'bad' is a Python function" in done.stderr


_KEPT = []


@pytest.mark.parametrize("measures, error, words", [
    ({"gini": lambda s: 1.0}, ValueError, "'gini' is a built-in one's name"),
    ({"a b": lambda s: 1.0}, ValueError, "'a b' is no measure's name"),
    ({"step": lambda s: 1.0}, ValueError, "'step' is a column of the tables already"),
    ({"x": 3}, TypeError, "'x': 3 is not a function of the states"),
    (["top_share:0"], ValueError, "is not a percentage above 0"),
    (["quantile:2"], ValueError, "is not a fraction from 0 to 1"),
    (["top_share:10", "top_share:10.0"], ValueError, "'top_share:10.0' is 'top_share:10' again"),
])
def test_bad_measures_are_one_line(measures, error, words):
    with pytest.raises(error) as raised:
        growth.run(1.9, 1, steps=2, measures=measures)
    assert words in str(raised.value) and "\n" not in str(raised.value)
