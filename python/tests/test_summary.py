"""growth.summarize and growth-batch summarize: the same table, and each of
its values against one computed here independently: the groups by pandas,
the spread and the quantiles by NumPy, Student's t by mpmath's incomplete
beta function."""
import os
import subprocess

import mpmath
import numpy as np
import pandas as pd
import pytest

import growth

BATCH = os.environ.get("GROWTH_BATCH", "growth-batch")
# Runs that complete (0.8, 1), that a rule stops (1.3), that fail (40), on two sizes.
SWEEP = dict(alpha=[0.8, 1, 1.3, 40], size=[(6, 5), (12, 12)], seeds="0:14", steps=40, every=5,
             until=["max_share>=0.3"])
SWEEP_ARGS = ["--alpha", "0.8,1,1.3,40", "--size", "6x5,12x12", "--seeds", "0:14", "--steps", "40", "--every", "5",
              "--until", "max_share>=0.3"]


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    out = tmp_path_factory.mktemp("summary") / "sweep"
    subprocess.run([BATCH, *SWEEP_ARGS, "--out", str(out), "--quiet"], check=True)
    return out


def t95(df):
    mpmath.mp.dps = 40
    two_sided = lambda t: 1 - mpmath.betainc(mpmath.mpf(df) / 2, 0.5, 0, df / (df + t * t), regularized=True)
    return float(mpmath.findroot(lambda t: two_sided(t) - mpmath.mpf("0.95"), 2.5 if df > 2 else 5))


def expected_row(values):
    """mean, sd, se, ci95_low, ci95_high, median, q1, q3 of the values, NaNs left out."""
    values = values[~np.isnan(values)]
    n = len(values)
    mean = values.mean()
    sd = values.std(ddof=1) if n > 1 else np.nan
    se = sd / np.sqrt(n) if n > 1 else np.nan
    half = t95(n - 1) * se if n > 1 else np.nan
    return [mean, sd, se, mean - half, mean + half, *np.quantile(values, [0.5, 0.25, 0.75])]


@pytest.mark.parametrize("at", [None, 20, "last"])
def test_the_command_line_and_python_give_the_same_summary(folder, at):
    subprocess.run([BATCH, "summarize", str(folder), *([] if at is None else ["--at", str(at)])], check=True)
    written = pd.read_csv(folder / "summary.csv", float_precision="round_trip")
    pd.testing.assert_frame_equal(growth.summarize(growth.read(folder), at=at), written, check_exact=True)
    # The same from a sweep held in memory.
    pd.testing.assert_frame_equal(growth.summarize(growth.sweep(**SWEEP, progress=False), at=at), written,
                                  check_exact=True)


def test_every_value_is_the_one_computed_independently(folder):
    tables = growth.read(folder)
    steps, runs = tables.steps, tables.runs
    summary = growth.summarize(tables, at=20)
    ends = runs.set_index("run")
    at20 = steps[steps["step"] == 20]
    checked = 0
    for _, row in summary.iterrows():
        group = ends[(ends["alpha"] == row["alpha"]) & (ends["cols"] == row["cols"]) & (ends["rows"] == row["rows"])]
        before = group[group["steps_done"] < 20]
        assert row["runs"] == len(group) - len(before)
        assert row["failed"] == (before["outcome"] == "failed").sum()
        assert row["stopped"] == (before["outcome"] == "stopped").sum()
        values = at20[at20["run"].isin(group.index)]
        assert len(values) == row["runs"]
        for measure in growth.MEASURES:
            got = [row[f"{measure}_{name}"] for name in ("mean", "sd", "se", "ci95_low", "ci95_high", "median", "q1", "q3")]
            if row["runs"] == 0:
                assert np.isnan(got).all()
                continue
            np.testing.assert_allclose(got, expected_row(values[measure].to_numpy()), rtol=1e-13, atol=1e-300,
                                       err_msg=f"{measure} at alpha {row['alpha']}")
            checked += 1
    assert checked >= 30
    # Some rows hold stopped runs, some failed ones, some only values.
    assert summary["stopped"].sum() > 0 and summary["failed"].sum() > 0


def test_at_last_takes_each_completed_or_stopped_run_at_its_end(folder):
    tables = growth.read(folder)
    last = growth.summarize(tables, at="last")
    assert list(last["step"]) == ["last"] * 8
    runs = tables.runs
    stopped = last[last["alpha"] == 1.3]
    assert (stopped["stopped"] == stopped["runs"]).all() and (stopped["runs"] == 15).all()
    # The stopped runs' values are those at the steps they stopped at.
    ends = tables.steps.merge(runs[["run", "steps_done"]], on="run")
    ends = ends[ends["step"] == ends["steps_done"]]
    shares = ends[(ends["alpha"] == 1.3) & (ends["cols"] == 6)]["max_share"]
    assert stopped.iloc[0]["max_share_mean"] == pytest.approx(shares.mean(), rel=1e-14)
    assert (shares >= 0.3).all()
    failing = last[last["alpha"] == 40]
    assert (failing["failed"] + failing["runs"] == 15).all() and failing["failed"].sum() > 0


def test_a_step_that_is_not_recorded_is_refused(folder):
    with pytest.raises(ValueError, match="at: step 41 is recorded by no run"):
        growth.summarize(growth.read(folder), at=41)
    result = subprocess.run([BATCH, "summarize", str(folder), "--at", "7"], capture_output=True, text=True)
    assert result.returncode == 2 and "step 7 is not one the sweep records" in result.stderr
    with pytest.raises(ValueError, match="at:"):
        growth.summarize(growth.read(folder), at="first")
