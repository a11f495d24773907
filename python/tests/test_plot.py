"""growth.plot and growth-plot, checked in the files they write: the grid's
cells against growth-batch's pictures of the same run (the window's
painting through the other front end), the lines and labels in the SVG
text, the phase diagram's change of regime, the animation's frames."""
import os
import re
import subprocess
import sys

import matplotlib
matplotlib.use("Agg")
from matplotlib.figure import Figure  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from PIL import Image  # noqa: E402

import growth  # noqa: E402
import growth.plot  # noqa: E402

BATCH = os.environ.get("GROWTH_BATCH", "growth-batch")
GREEN = (0, 128, 0)


def batch(folder, *arguments):
    subprocess.run([BATCH, *arguments, "--out", str(folder), "--quiet"], check=True, capture_output=True)
    return folder


@pytest.fixture(scope="module")
def sweep_folder(tmp_path_factory):
    # Three alphas across the change of regime, two sizes, six seeds.
    return batch(tmp_path_factory.mktemp("sweep") / "out", "--alpha", "0.5,1,2.5", "--size", "12x12,6x6",
                 "--seeds", "1:6", "--steps", "25", "--measures", "max_share,gini")


def cell_centres(ax, rows, cols, height):
    # Each cell's centre in the saved picture's pixels (row 0 on top).
    centres = ax.transData.transform([(c + 0.5, r + 0.5) for r in range(rows) for c in range(cols)])
    return [(int(round(x)), int(round(height - y))) for x, y in centres]


def svg_groups(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    return text, re.findall(r'<g id="([^"]+)"', text)


@pytest.mark.parametrize("alpha, step", [("1.9", 3), ("1.9", 8), ("0.5", 0), ("3", 8)])
def test_the_grid_shows_the_window_s_cells(tmp_path, alpha, step):
    cols, rows = 9, 6
    batch(tmp_path / "out", "--alpha", alpha, "--seeds", "7", "--steps", "8", "--size", f"{cols}x{rows}",
          "--frames", str(tmp_path / "frames"))
    window = Image.open(tmp_path / "frames" / f"run-0-step-{step}.png").convert("RGB")
    result = growth.run(alpha, 7, size=(cols, rows), steps=8)
    figure = Figure(figsize=(6, 4), dpi=100)
    ax = growth.plot.grid(result, step=step, ax=figure.add_subplot())
    figure.savefig(tmp_path / "grid.png")
    figure.savefig(tmp_path / "grid.svg")
    picture = Image.open(tmp_path / "grid.png").convert("RGB")
    centres = cell_centres(ax, rows, cols, picture.height)
    fills = {window.getpixel((20 * c + 10, 20 * r + 10)) for r in range(rows) for c in range(cols)}
    assert len(fills) > 1 or alpha == "0.5"
    for k, (x, y) in enumerate(centres):
        r, c = divmod(k, cols)
        assert picture.getpixel((x, y)) == window.getpixel((20 * c + 10, 20 * r + 10)), (c, r)
    # Between the centres of neighbours, the green outline.
    for (x0, y0), (x1, _) in zip(centres, centres[1:]):
        if x1 > x0:
            assert GREEN in {picture.getpixel((x, y0)) for x in range(x0, x1 + 1)}
    text, groups = svg_groups(tmp_path / "grid.svg")
    cells = text[text.index('<g id="cells">'):]
    cells = cells[:cells.index("</g>")]
    assert cells.count("<path") + cells.count("<use") == rows * cols
    assert "column" in text and "row" in text and f"step {step}" in text


def test_a_step_that_was_not_recorded_is_refused():
    result = growth.run(1.9, 7, steps=10, every=5)
    with pytest.raises(ValueError, match="step: 3 was not recorded"):
        growth.plot.grid(result, step=3, ax=Figure().add_subplot())


def test_a_large_grid_is_drawn_as_an_image_of_the_same_fills(tmp_path):
    result = growth.run(1.9, 3, size=(300, 260), steps=4)
    figure = Figure(figsize=(3, 2.6), dpi=100)
    ax = growth.plot.grid(result, ax=figure.add_subplot())
    image = next(artist for artist in ax.get_children() if artist.get_gid() == "cells")
    fills, _ = growth._growth.cell_colours(result.states[-1], result.grey_levels[-1])
    assert np.array_equal(np.asarray(image.get_array()), fills / 255.0)


def test_measure_against_step_has_one_line_and_band_per_alpha(tmp_path, sweep_folder):
    tables = growth.read(sweep_folder)
    figure = Figure()
    ax = growth.plot.measure(tables, "gini", size=(6, 6), ax=figure.add_subplot())
    figure.savefig(tmp_path / "measure.svg")
    text, groups = svg_groups(tmp_path / "measure.svg")
    assert [group for group in groups if group.startswith("alpha=")] == ["alpha=0.5", "alpha=1", "alpha=2.5"]
    assert "step" in text and "gini (Gini coefficient)" in text and "6 x 6 cells, 6 seeds" in text
    assert "mean and its 95 % interval over the seeds" in text
    # Each line is the summary's mean at every step, its band the interval.
    summary = growth.summarize(tables)
    chosen = summary[(summary["cols"] == 6) & (summary["alpha"] == 2.5)]
    line = next(line for line in ax.get_lines() if line.get_gid() == "alpha=2.5")
    assert list(line.get_xdata()) == list(chosen["step"])
    assert list(line.get_ydata()) == list(chosen["gini_mean"])
    band = next(c for c in ax.collections if c.get_gid() == "band alpha=2.5")
    ys = band.get_paths()[0].vertices[:, 1]
    assert min(ys) == pytest.approx(chosen["gini_ci95_low"].min()) and max(ys) == pytest.approx(chosen["gini_ci95_high"].max())
    # The quartiles instead, by their median.
    quartiles = growth.plot.measure(tables, "gini", size=(6, 6), band="quartiles", ax=Figure().add_subplot())
    line = next(line for line in quartiles.get_lines() if line.get_gid() == "alpha=2.5")
    assert list(line.get_ydata()) == list(chosen["gini_median"])
    with pytest.raises(ValueError, match="size: the sweep ran no grid of 7x7"):
        growth.plot.measure(tables, "gini", size=(7, 7), ax=Figure().add_subplot())
    with pytest.raises(ValueError, match="measure: 'theil' is not in the tables"):
        growth.plot.measure(tables, "theil", ax=Figure().add_subplot())
    with pytest.raises(ValueError, match="band:"):
        growth.plot.measure(tables, "gini", size=(6, 6), band="sd", ax=Figure().add_subplot())


def test_several_sizes_are_a_panel_each_and_never_one_silently(sweep_folder):
    tables = growth.read(sweep_folder)
    panels = growth.plot.measure(tables, "gini", log="y")
    assert [panel.get_title() for panel in panels] == ["12 x 12 cells, 6 seeds", "6 x 6 cells, 6 seeds"]
    assert all(panel.get_yscale() == "log" for panel in panels)
    with pytest.raises(ValueError, match="size: the sweep ran 2 grid sizes \\(12x12, 6x6\\): give one"):
        growth.plot.measure(tables, "gini", ax=Figure().add_subplot())


def contrast_with_white(colour):
    from matplotlib.colors import to_rgb
    linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in to_rgb(colour)]
    return 1.05 / (0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2] + 0.05)


@pytest.mark.parametrize("lines", [3, 5, 12])
def test_every_line_stands_out_from_white(lines):
    # 3:1, the contrast a graphic needs; none of them yellow or pale.
    colours = growth.plot._colours(lines)
    assert len({str(c) for c in colours}) == lines
    assert min(contrast_with_white(c) for c in colours) >= 3.0


@pytest.fixture(scope="module")
def failing_folder(tmp_path_factory):
    # Alpha 30 and 100 fail at the first steps; the others complete.
    return batch(tmp_path_factory.mktemp("failing") / "out", "--alpha", "0.5,0.9,1.1,2,30,100", "--size", "8x8,16x16",
                 "--seeds", "0:9", "--steps", "30", "--measures", "max_share")


def test_the_phase_diagram_never_draws_a_failed_run_as_a_result(tmp_path, failing_folder):
    figure = Figure()
    ax = growth.plot.phase(failing_folder, "max_share", log="xy", ax=figure.add_subplot())
    figure.savefig(tmp_path / "phase.svg")
    text, groups = svg_groups(tmp_path / "phase.svg")
    assert [g for g in groups if g.startswith("size=")] == ["size=8x8", "size=16x16"]
    assert [g for g in groups if g.startswith("failed size=")] == ["failed size=8x8", "failed size=16x16"]
    assert "20 of 60 runs failed, no value" in text
    assert ax.get_xscale() == "log" and ax.get_yscale() == "log"
    line = next(line for line in ax.get_lines() if line.get_gid() == "size=8x8")
    shares = dict(zip(line.get_xdata(), line.get_ydata()))
    assert np.isnan(shares[30.0]) and np.isnan(shares[100.0])
    assert shares[0.5] < 0.02 and shares[2.0] > 0.99
    crosses = next(c for c in ax.collections if c.get_gid() == "failed size=8x8")
    assert sorted(crosses.get_offsets()[:, 0]) == [30.0, 100.0]
    # Every alpha is in view, the failed ones too.
    assert ax.get_xlim()[0] < 0.5 and ax.get_xlim()[1] > 100


def test_the_phase_diagram_at_a_step_and_of_one_size(sweep_folder):
    summary = growth.summarize(growth.read(sweep_folder), at=10)
    ax = growth.plot.phase(sweep_folder, "gini", at=10, size=(6, 6), ax=Figure().add_subplot())
    lines = [line for line in ax.get_lines() if str(line.get_gid()).startswith("size=")]
    assert [line.get_gid() for line in lines] == ["size=6x6"]
    chosen = summary[summary["cols"] == 6].sort_values("alpha")
    assert list(lines[0].get_ydata()) == list(chosen["gini_mean"])
    assert "at step 10" in ax.get_ylabel()
    with pytest.raises(ValueError, match="at: step 41"):
        growth.plot.phase(sweep_folder, "gini", at=41, ax=Figure().add_subplot())


def test_the_phase_diagram_shows_the_change_of_regime_at_one(tmp_path, sweep_folder):
    figure = Figure()
    ax = growth.plot.phase(sweep_folder, "max_share", ax=figure.add_subplot())
    figure.savefig(tmp_path / "phase.svg")
    text, groups = svg_groups(tmp_path / "phase.svg")
    assert [group for group in groups if group.startswith("size=")] == ["size=12x12", "size=6x6"]
    assert "alpha=1" in groups and "alpha" in text
    for line in (line for line in ax.get_lines() if line.get_gid().startswith("size=")):
        shares = dict(zip(line.get_xdata(), line.get_ydata()))
        assert list(shares) == [0.5, 1.0, 2.5]
        # Below one the states even out; above it one cell takes everything.
        assert shares[0.5] < 0.05 and shares[2.5] > 0.99


def test_the_animation_has_a_frame_per_recorded_step(tmp_path):
    result = growth.run(3, 7, size=(5, 4), steps=6, every=2)
    growth.plot.animate(result, tmp_path / "run.gif", figure=Figure(figsize=(4, 4), dpi=100))
    gif = Image.open(tmp_path / "run.gif")
    assert gif.n_frames == len(result.steps) == 4
    assert gif.info["duration"] == 500
    # Frame by frame, the red cells are those the run's states put above 255.
    figure = Figure(figsize=(4, 4), dpi=100)
    ax = growth.plot.grid(result, ax=figure.add_subplot())
    centres = cell_centres(ax, 4, 5, gif.height)
    for frame in range(gif.n_frames):
        gif.seek(frame)
        shown = gif.convert("RGB")
        # The GIF's palette may shift a colour by a unit.
        red = [max(abs(a - b) for a, b in zip(shown.getpixel(place), (255, 0, 0))) <= 2 for place in centres]
        assert red == list(result.states[frame].ravel() > 255), frame


def test_growth_plot_draws_a_command_line_sweep(tmp_path, sweep_folder):
    out = tmp_path / "figures"
    done = subprocess.run([sys.executable, "-m", "growth.plot", str(sweep_folder), "--to", str(out), "--run", "25"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    written = sorted(os.listdir(out))
    assert written == sorted([f"{kind}-{name}.{suffix}" for kind in ("steps", "phase") for name in ("max_share", "gini")
                              for suffix in ("png", "svg")] + ["grid-run25.png", "grid-run25.svg",
                                                               "animation-run25.gif"])
    assert sorted(done.stdout.split()) == sorted(str(out / name) for name in written)
    # Run 25 is the third alpha's (2.5) first size's second seed.
    text, _ = svg_groups(out / "grid-run25.svg")
    assert "alpha 2.5, step 25" in text
    assert Image.open(out / "animation-run25.gif").n_frames == 26


def test_growth_plot_draws_a_sweep_from_given_grids_and_its_measures_with_a_parameter(tmp_path):
    # The grid figure is run 1 again, from the folder's copy of its start.
    grids = [np.random.default_rng(seed).lognormal(size=(5, 8)) for seed in (1, 2)]
    folder = tmp_path / "given"
    growth.sweep(alpha=[1.2], states=grids, steps=6, measures=["gini", "top_share:10"], out=folder, progress=False)
    out = tmp_path / "figures"
    done = subprocess.run([sys.executable, "-m", "growth.plot", str(folder), "--to", str(out), "--run", "1"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert {"steps-top_share_10.svg", "phase-top_share_10.png", "grid-run1.png"} <= set(os.listdir(out))
    text, _ = svg_groups(out / "steps-top_share_10.svg")
    assert "top_share:10 (largest 10 %" in text
    again = growth.plot._run_of(growth.read(folder), 1, str(folder))
    assert np.array_equal(again.states[0], grids[1])
    assert np.array_equal(again.states, growth.run(1.2, states=grids[1], steps=6).states)


@pytest.mark.parametrize("arguments, code, words", [
    (["no-such-folder"], 1, "cannot read no-such-folder"),
    (["{sweep}", "--measure", "theil"], 2, "measure: 'theil' is not in the tables"),
    (["{sweep}", "--run", "99"], 2, "run: the sweep has no run 99"),
    (["{sweep}", "--measure", "entropy"], 2, "invalid choice: 'entropy'"),
    (["{sweep}", "--size", "7x7"], 2, "size: the sweep ran no grid of 7x7"),
    (["{sweep}", "--size", "big"], 2, "--size: 'big' is not COLSxROWS"),
    (["{sweep}", "--at", "41"], 2, "at: step 41 is recorded by no run"),
    (["{sweep}", "--log", "z"], 2, "invalid choice: 'z'"),
])
def test_growth_plot_refuses_what_it_cannot_draw(tmp_path, sweep_folder, arguments, code, words):
    arguments = [argument.replace("{sweep}", str(sweep_folder)) for argument in arguments]
    done = subprocess.run([sys.executable, "-m", "growth.plot", *arguments, "--to", str(tmp_path / "f")],
                          capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == code and words in done.stderr, done.stderr


@pytest.fixture(scope="module")
def points_folder(tmp_path_factory):
    # Other alphas for each of four sizes, and a stopping rule that ends
    # some alphas' runs early: what a figure must not mislabel or overstate.
    folder = tmp_path_factory.mktemp("points")
    (folder / "points.csv").write_text("alpha,size\n0.98,20x20\n1.0,20x20\n1.05,20x20\n1.01,30x30\n1.02,30x30\n"
                                       "1.03,30x30\n1.1,10x10\n1.2,12x12\n")
    return batch(folder / "out", "--points", str(folder / "points.csv"), "--seeds", "0:5", "--steps", "40",
                 "--until", "max_share>=0.02")


def test_figures_that_never_mislead(tmp_path, points_folder):
    out = tmp_path / "figures"
    subprocess.run([sys.executable, "-m", "growth.plot", str(points_folder), "--measure", "max_share", "--log", "xy",
                    "--to", str(out)], check=True, capture_output=True)
    tables = growth.read(points_folder)
    # The steps figure's panels as the command draws them: a legend each,
    # naming that panel's own alphas, and four sizes in two rows of two.
    figure = Figure()
    panels = figure.subplots(2, 2).ravel()
    sizes = [(20, 20), (30, 30), (10, 10), (12, 12)]
    own = {(20, 20): ["0.98", "1.0", "1.05"], (30, 30): ["1.01", "1.02", "1.03"], (10, 10): ["1.1"], (12, 12): ["1.2"]}
    for size, panel in zip(sizes, panels):
        growth.plot.measure(tables, "max_share", size=size, ax=panel, log="xy")
        labels = [text.get_text().split(" (")[0].split(":")[0] for text in panel.get_legend().get_texts()]
        assert labels == [f"alpha {alpha}" for alpha in own[size]], (size, labels)
    for count in range(1, 10):
        columns = growth.plot._columns(count)
        assert 1 <= columns <= 3 and count % columns == 0, (count, columns)
    assert growth.plot._columns(4) == 2 and growth.plot._columns(6) == 3
    # The runs of alpha 1.2 stop at steps 4 to 6: no band where fewer than
    # three are left, and the line says whose mean it is past the first end.
    panel = panels[3]
    band = next(c for c in panel.collections if c.get_gid() == "band alpha=1.2")
    widest = max(path.vertices[:, 0].max() for path in band.get_paths())
    summary = growth.summarize(tables)
    rows = summary[(summary["alpha"] == 1.2) & (summary["runs"] >= growth.plot.MIN_BAND_RUNS)]
    assert widest <= rows["step"].max()
    assert "the mean of the runs going on" in panel.get_legend().get_texts()[0].get_text()
    # And how many runs are behind it, written where that changes.
    counts = [text.get_text() for text in panel.texts if text.get_gid() == "runs alpha=1.2"]
    assert counts and all(re.fullmatch(r"n=[1-5]", count) for count in counts), counts
    # Log axes labelled as plain numbers over their whole range.
    figure.savefig(tmp_path / "panels.png")
    labels = [label.get_text() for label in panels[0].get_xticklabels() if label.get_text()]
    assert "20" in labels and "2" in labels, labels
    # A choice of alphas: only those lines; one the sweep did not run, refused.
    chosen = growth.plot.measure(tables, "max_share", size=(20, 20), alphas=["1.0", 1.05], ax=Figure().subplots())
    assert [line.get_gid() for line in chosen.get_lines()] == ["alpha=1.0", "alpha=1.05"]
    with pytest.raises(ValueError, match="the sweep ran no alpha 1.5"):
        growth.plot.phase(tables, "max_share", alphas=[1.5])
    svg = (out / "steps-max_share.svg").read_text()
    assert svg.count("mean and its 95 % interval over the seeds") == 4
