#!/usr/bin/python3
"""growth-batch as a user runs it: the sweeps of docs/experiments.md, what its files hold,
one clear line and exit code 2 for every bad input with nothing written, the
same bytes for any --jobs, from its own experiment file and from merged
shards, a clean stop on SIGINT and a full disk, both resumed to the same
bytes, and the pictures of --frames.

    cli_test.py [EMULATOR ...] GROWTH_BATCH

An emulator (Wine, qemu) comes before the program; the tests that send
signals or limit file sizes run only where the program runs natively.
"""
import hashlib
import json
import re
import os
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import grid_picture  # noqa: E402

COMMAND = sys.argv[1:]
NATIVE = len(COMMAND) == 1
# AddressSanitizer reserves terabytes of address space: a limit on it is no test there.
SANITIZED = NATIVE and b"__asan_init" in open(COMMAND[0], "rb").read()
del sys.argv[1:]


def run(*args, cwd, check=None, **kwargs):
    # Into files, not pipes: a wineserver that lingers after the program
    # would hold a pipe open, and reading to its end would wait for it.
    for attempt in range(2):
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            returncode = subprocess.run(COMMAND + list(args), cwd=cwd, stdout=out, stderr=err, text=True, timeout=600,
                                        **kwargs).returncode
            out.seek(0)
            err.seek(0)
            result = subprocess.CompletedProcess(args, returncode, out.read(), err.read())
        # A program that reaches Wine's server just as it ends loses its
        # connection before it runs: Wine's flaw, not the program's, so it
        # is started once more.
        if NATIVE or "wine client error" not in result.stderr:
            break
    if check is not None and result.returncode != check:
        raise AssertionError(f"{args}: exit {result.returncode}, expected {check}\n{result.stderr}")
    return result


def read(path):
    with open(path, "rb") as f:
        return f.read()


def lines(path):
    return read(path).decode().splitlines()


def png_pixels(path):
    """The RGB pixels of an 8-bit RGB PNG without filters, decoded here with zlib."""
    data = read(path)
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, kind
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    rows = []
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        assert row[0] == 0
        rows.append([tuple(row[1 + 3 * x:4 + 3 * x]) for x in range(width)])
    return width, height, rows


class Folder(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory(prefix="growth-batch-test-")
        self.dir = self.temp.name

    def tearDown(self):
        self.temp.cleanup()

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def tables(self, out):
        return read(self.path(out, "steps.csv")), read(self.path(out, "runs.csv"))

    def assert_metadata_digests(self, out):
        """metadata.json names each table's size and SHA-256 as the file has them."""
        metadata = json.loads(read(self.path(out, "metadata.json")))
        for table in ("steps.csv", "runs.csv"):
            data = read(self.path(out, table))
            self.assertEqual(metadata["tables"][table], {"bytes": len(data), "sha256": hashlib.sha256(data).hexdigest()},
                             f"{out}/{table}")


class Sweeps(Folder):
    def test_the_readme_sweep_writes_its_four_files(self):
        run("--alpha", "0.5:1.5:0.1", "--seeds", "1:20", "--steps", "50", "--out", "sweep", cwd=self.dir, check=0)
        steps, runs = lines(self.path("sweep", "steps.csv")), lines(self.path("sweep", "runs.csv"))
        self.assertEqual(steps[0], "run,alpha,cols,rows,seed,step,mean,min,max,max_share,hhi,effective_cells,gini,"
                                   "theil,red_cells,zero_cells")
        self.assertEqual(runs[0], "run,alpha_text,alpha,cols,rows,seed,steps_done,outcome,error_step,error_col,"
                                  "error_row,error_kind,error_message,final_digest")
        self.assertEqual(len(runs), 1 + 11 * 20)
        self.assertEqual(len(steps), 1 + 11 * 20 * 51)
        # Run order: alpha outermost, seeds inside it; the texts as formed in decimal.
        self.assertEqual([r.split(",")[1] for r in runs[1::20]],
                         ["0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5"])
        self.assertEqual([r.split(",")[5] for r in runs[1:21]], [str(s) for s in range(1, 21)])
        self.assertEqual(runs[1].split(",")[6:8], ["50", "completed"])
        # With alpha 1.0 the states stay their first quotient by the mean: mean 1.
        first = [s.split(",") for s in steps[1:] if s.startswith("100,")]
        self.assertEqual(float(first[-1][6]), 1.0)
        metadata = json.loads(read(self.path("sweep", "metadata.json")))
        self.assertTrue(metadata["complete"])
        self.assertEqual(metadata["runs_done"], 220)
        self.assert_metadata_digests("sweep")
        self.assertEqual(metadata["command_line"][1:], ["--alpha", "0.5:1.5:0.1", "--seeds", "1:20", "--steps", "50",
                                                        "--out", "sweep"])

    def test_a_failing_run_is_a_result(self):
        run("--alpha", "100,1E400", "--steps", "5", "--out", "out", cwd=self.dir, check=0)
        runs = [r.split(",") for r in lines(self.path("out", "runs.csv"))[1:]]
        self.assertEqual(runs[0][1:3] + runs[0][6:13],
                         ["100", "100", "0", "failed", "1", "0", "0", "EInvalidOp", "Ungültige Gleitkommaoperation."])
        self.assertEqual(runs[1][1:3] + runs[1][6:13],
                         ["1E400", "inf", "0", "failed", "1", "0", "0", "EOverflow", "Gleitkommaüberlauf."])

    def test_every_number_of_threads_writes_the_same_bytes(self):
        sweep = ["--alpha", "0.8,1.2,2", "--size", "20x20,9x4", "--repetitions", "6", "--seed", "9", "--steps", "20",
                 "--every", "3"]
        run(*sweep, "--jobs", "1", "--out", "one", cwd=self.dir, check=0)
        run(*sweep, "--jobs", "3", "--out", "three", cwd=self.dir, check=0)
        self.assertEqual(self.tables("one"), self.tables("three"))
        steps = [s.split(",")[5] for s in lines(self.path("one", "steps.csv"))[1:8]]
        self.assertEqual(steps, ["0", "3", "6", "9", "12", "15", "18"])  # then 20, the last
        self.assertEqual(lines(self.path("one", "steps.csv"))[8].split(",")[5], "20")

    def test_the_experiment_file_repeats_the_sweep(self):
        run("--alpha", "0.9,1.1", "--seeds", "3,5:7", "--steps", "7", "--measures", "gini,hhi", "--out", "first",
            cwd=self.dir, check=0)
        run("--experiment", os.path.join("first", "experiment.json"), "--out", "again", cwd=self.dir, check=0)
        self.assertEqual(self.tables("first"), self.tables("again"))
        self.assertEqual(lines(self.path("again", "steps.csv"))[0], "run,alpha,cols,rows,seed,step,hhi,gini")

    def test_stopping_rules_are_part_of_the_experiment(self):
        sweep = ["--alpha", "0.8,1.3", "--seeds", "0:5", "--steps", "80", "--every", "10", "--until", "max_share>=0.2",
                 "--until", "max_share <= 0.0026"]
        run(*sweep, "--out", "ruled", cwd=self.dir, check=0)
        runs = [r.split(",") for r in lines(self.path("ruled", "runs.csv"))[1:]]
        self.assertEqual({r[7] for r in runs}, {"stopped"})
        for r in runs:
            steps = [s.split(",")[5] for s in lines(self.path("ruled", "steps.csv"))[1:] if s.split(",")[0] == r[0]]
            self.assertEqual(steps[-1], r[6])  # the step it stopped at, recorded
        self.assertEqual(json.loads(read(self.path("ruled", "experiment.json")))["until"],
                         ["max_share>=0.2", "max_share<=0.0026"])
        run("--experiment", os.path.join("ruled", "experiment.json"), "--out", "again", cwd=self.dir, check=0)
        self.assertEqual(self.tables("ruled"), self.tables("again"))
        # Resumed alone, the folder's own experiment; with another rule, refused with the difference named.
        run("--resume", "--out", "ruled", cwd=self.dir, check=0)
        self.assertEqual(self.tables("ruled"), self.tables("again"))
        other = run(*sweep[:-2], "--out", "ruled", "--resume", cwd=self.dir, check=2)
        self.assertIn("--until max_share>=0.2,max_share<=0.0026 there, max_share>=0.2 here", other.stderr)
        self.assertIn("nothing was changed", other.stderr)

    def test_resume_alone_continues_the_folder_s_own_sweep_and_shard(self):
        sweep = ["--alpha", "1.2,2", "--seeds", "0:30", "--steps", "30", "--measures", "gini"]
        run(*sweep, "--out", "whole", cwd=self.dir, check=0)
        run(*sweep, "--shard", "2/3", "--out", "shard", cwd=self.dir, check=0)
        for out, shard in (("whole", None), ("shard", "2/3")):
            done = self.tables(out)
            # As a stop after ten runs leaves it: the tables cut to their checkpoint.
            checkpointed(self.path(out), 10)
            recorded = json.loads(read(self.path(out, "metadata.json")))["tables"]
            for table in ("steps.csv", "runs.csv"):
                edit(self.path(out), table, lambda data: data[:recorded[table]["bytes"]])
            run("--resume", "--out", out, cwd=self.dir, check=0)
            self.assertEqual(self.tables(out), done)
            self.assertEqual(json.loads(read(self.path(out, "metadata.json")))["shard"], shard or "1/1")
        differs = run("--alpha", "1.2,2", "--seeds", "0:30", "--steps", "31", "--out", "whole", "--resume", cwd=self.dir,
                      check=2)
        self.assertIn("--steps 30 there, 31 here; --measures gini there, mean,min,max,max_share,hhi,effective_cells,"
                      "gini,theil,red_cells,zero_cells here", differs.stderr)

    def test_points_run_in_the_file_s_order(self):
        # Points that list the cross product, in its order, give its bytes.
        run("--alpha", "0.9,1.1", "--size", "12x12,5x9", "--seeds", "3:5", "--steps", "6", "--out", "cross", cwd=self.dir,
            check=0)
        with open(self.path("cross.csv"), "w") as f:
            f.write("alpha,size\n0.9,12x12\n0.9,5x9\n1.1,12x12\n1.1,5x9\n")
        run("--points", "cross.csv", "--seeds", "3:5", "--steps", "6", "--out", "points", cwd=self.dir, check=0)
        self.assertEqual(self.tables("points"), self.tables("cross"))
        # An irregular design: its rows in the file's order, each with its seed.
        with open(self.path("irregular.csv"), "w") as f:
            f.write("size,alpha,seed\n30x30,1.05,7\n12x12,0.9,3\n30x30,1.02,7\n")
        run("--points", "irregular.csv", "--steps", "6", "--out", "irregular", cwd=self.dir, check=0)
        runs = [r.split(",")[:6] for r in lines(self.path("irregular", "runs.csv"))[1:]]
        self.assertEqual(runs, [["0", "1.05", "1.05", "30", "30", "7"], ["1", "0.9", "0.9", "12", "12", "3"],
                                ["2", "1.02", "1.02", "30", "30", "7"]])
        # Its experiment file repeats it; resumed alone, it is its own experiment.
        run("--experiment", os.path.join("irregular", "experiment.json"), "--out", "again", cwd=self.dir, check=0)
        self.assertEqual(self.tables("irregular"), self.tables("again"))
        run("--resume", "--out", "irregular", cwd=self.dir, check=0)
        refused = run("--points", "cross.csv", "--alpha", "1", "--out", "both", cwd=self.dir, check=2)
        self.assertIn("--alpha: not with --points", refused.stderr)
        missing = run("--points", "none.csv", "--out", "none", cwd=self.dir, check=2)
        self.assertIn("--points: cannot read none.csv", missing.stderr)

    def test_runs_start_from_a_grid_of_a_npy_or_csv_file_which_the_folder_keeps(self):
        # The same grid as NumPy saves it (little-endian float64, 2 x 3) and as CSV.
        grid = [0.5, 1.25, 3e-310, 7.0, 2.0, 0.125]
        header = b"{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }"
        header += b" " * (64 - (len(header) + 11) % 64) + b"\n"
        npy = b"\x93NUMPY\x01\x00" + struct.pack("<H", len(header)) + header + struct.pack("<6d", *grid)
        with open(self.path("grid.npy"), "wb") as f:
            f.write(npy)
        with open(self.path("grid.csv"), "w") as f:
            f.write("0.5,1.25,3e-310\n7,2,0.125\n")
        digest = hashlib.sha256(npy).hexdigest()
        for name in ("grid.npy", "grid.csv"):
            run("--states", name, "--alpha", "1.1,1.9", "--steps", "5", "--measures", "gini,top_share:50,above:1",
                "--out", name + ".out", cwd=self.dir, check=0)
        self.assertEqual(self.tables("grid.npy.out"), self.tables("grid.csv.out"))
        self.assertEqual(read(self.path("grid.csv.out", "start-0.npy")), npy)
        rows = lines(self.path("grid.csv.out", "runs.csv"))
        self.assertEqual([row.split(",")[5] for row in rows[1:]], ["sha256:" + digest] * 2)
        self.assertEqual(lines(self.path("grid.csv.out", "steps.csv"))[0].split(",")[5:],
                         ["step", "gini", "top_share:50", "above:1"])
        experiment = json.loads(read(self.path("grid.csv.out", "experiment.json")))
        self.assertEqual(experiment["states"], [{"file": "start-0.npy", "sha256": digest}])
        # Repeated from its file and resumed alone from the folder's copy;
        # resumed with another grid, refused.
        run("--experiment", os.path.join("grid.csv.out", "experiment.json"), "--out", "again", cwd=self.dir, check=0)
        self.assertEqual(self.tables("again"), self.tables("grid.npy.out"))
        run("--resume", "--out", "grid.csv.out", cwd=self.dir, check=0)
        with open(self.path("other.csv"), "w") as f:
            f.write("0.5,1.25,3e-310\n7,2,0.25\n")
        refused = run("--states", "other.csv", "--alpha", "1.1,1.9", "--steps", "5", "--measures", "gini,top_share:50,above:1",
                      "--resume", "--out", "grid.csv.out", cwd=self.dir, check=2)
        self.assertIn("--states", refused.stderr)
        self.assertEqual(len(refused.stderr.strip().splitlines()), 1)
        # A grid that fails as the window's would: its cell named.
        with open(self.path("negative.csv"), "w") as f:
            f.write("1,4,-3\n")
        run("--states", "negative.csv", "--steps", "3", "--out", "negative", cwd=self.dir, check=0)
        self.assertIn(",0,failed,1,2,0,EInvalidOp,", lines(self.path("negative", "runs.csv"))[1])

    def test_an_existing_sweep_is_replaced_only_with_force(self):
        run("--steps", "2", "--out", "out", cwd=self.dir, check=0)
        before = self.tables("out")
        refused = run("--steps", "3", "--out", "out", cwd=self.dir, check=2)
        self.assertIn("--force", refused.stderr)
        self.assertEqual(self.tables("out"), before)
        run("--steps", "3", "--out", "out", "--force", cwd=self.dir, check=0)
        self.assertNotEqual(self.tables("out"), before)

    def test_shards_merge_into_the_bytes_of_the_whole_sweep(self):
        sweep = ["--alpha", "0.5:2:0.5", "--seeds", "1:5", "--steps", "9", "--every", "2"]
        run(*sweep, "--out", "whole", cwd=self.dir, check=0)
        for k in (1, 2, 3):
            run(*sweep, "--shard", f"{k}/3", "--out", f"part{k}", cwd=self.dir, check=0)
        run("merge", "--out", "merged", "part3", "part1", "part2", cwd=self.dir, check=0)
        self.assertEqual(self.tables("merged"), self.tables("whole"))
        self.assert_metadata_digests("merged")
        missing = run("merge", "--out", "merged2", "part1", "part2", cwd=self.dir, check=2)
        self.assertIn("3 shards, 2 given", missing.stderr)

    def test_progress_only_on_a_terminal_or_when_asked(self):
        quiet = run("--steps", "2", "--out", "a", cwd=self.dir, check=0)
        self.assertEqual(quiet.stderr, "")
        shown = run("--steps", "2", "--seeds", "0:30", "--out", "b", "--progress", cwd=self.dir, check=0)
        self.assertIn("31/31 runs", shown.stderr)
        self.assertIn("runs/s", shown.stderr)
        self.assertIn("remaining", shown.stderr)

    def test_frames_are_the_window_panels_picture(self):
        run("--alpha", "3", "--seeds", "4:6", "--steps", "4", "--every", "2", "--frames", "frames",
            "--frame-runs", "0,2", "--out", "out", cwd=self.dir, check=0)
        pictures = [f"run-{r}-step-{s}.png" for r in (0, 2) for s in (0, 2, 4)]
        self.assertEqual(sorted(os.listdir(self.path("frames"))), ["frames.json"] + pictures + ["writer.lock"])
        red_of = {(row[0], row[5]): int(row[14]) for row in (l.split(",") for l in lines(self.path("out", "steps.csv"))[1:])}
        for name in pictures:
            width, height, pixels = png_pixels(self.path("frames", name))
            self.assertEqual((width, height), (404, 404))
            found, fills = grid_picture.cells(lambda x, y: pixels[y][x])
            self.assertEqual(found, [], name)
            red = sum(fill == grid_picture.RED for fill in fills.values())
            # The 4 pixels beyond the cells stay the panel's white.
            self.assertEqual({pixels[402][x] for x in range(404)}, {(255, 255, 255)})
            run_, step = name[4:-4].split("-step-")
            self.assertEqual(red, red_of[(run_, str(int(step)))], name)
        self.assertGreater(sum(red_of.values()), 0)


class Kernels(Folder):
    """GROWTH_KERNEL picks the step's variant; every variant writes the same bytes."""

    KERNELS = ("baseline", "avx2", "avx512")
    SWEEP = ("--alpha", "0.9,1.9,-0.5", "--size", "20x20,300x250", "--seeds", "1:2", "--steps", "8", "--jobs", "2")

    def kernel_run(self, kernel, *args, check=None):
        return run(*args, cwd=self.dir, check=check, env=dict(os.environ, GROWTH_KERNEL=kernel))

    def test_every_kernel_this_processor_runs_writes_the_same_bytes_and_names_itself(self):
        run(*self.SWEEP, "--out", "default", cwd=self.dir, check=0)
        default_kernel = json.loads(read(self.path("default", "metadata.json")))["kernel"]
        self.assertIn(default_kernel, self.KERNELS)
        ran = []
        for kernel in self.KERNELS:
            with self.subTest(kernel=kernel):
                version = self.kernel_run(kernel, "--version")
                if version.returncode == 2:
                    # Not in this build, or not run by this processor: said in one line.
                    self.assertEqual(len(version.stderr.splitlines()), 1, version.stderr)
                    self.assertRegex(version.stderr, f"^growth-batch: GROWTH_KERNEL={kernel}: this (processor lacks "
                                                     f"{kernel}|build has no such kernel)")
                    print(f"the {kernel} kernel is not tested here: {version.stderr.strip()}")
                    continue
                self.assertEqual(version.returncode, 0, version.stderr)
                self.assertTrue(version.stdout.strip().endswith(f"(kernel {kernel})"), version.stdout)
                self.kernel_run(kernel, *self.SWEEP, "--out", kernel, check=0)
                self.assertEqual(self.tables(kernel), self.tables("default"))
                self.assertEqual(json.loads(read(self.path(kernel, "metadata.json")))["kernel"], kernel)
                ran.append(kernel)
        self.assertIn("baseline", ran)
        self.assertIn(default_kernel, ran)

    def test_a_kernel_of_no_name_is_one_line_exit_code_2_and_no_file(self):
        for kernel in ("avx3", "AVX2", " baseline", "sse2"):
            with self.subTest(kernel=kernel):
                result = self.kernel_run(kernel, "--alpha", "1.5", "--out", "out")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr, f"growth-batch: GROWTH_KERNEL={kernel} names no kernel (this build "
                                                f"has {result.stderr.split('has ', 1)[1]}")
                self.assertEqual(len(result.stderr.splitlines()), 1)
                self.assertFalse(os.path.exists(self.path("out")))


class BadInput(Folder):
    CASES = [
        ("a malformed range", ["--alpha", "0.5:1.5"], "--alpha"),
        ("a step of 0", ["--alpha", "0.5:1.5:0"], "--alpha"),
        ("a sweep option beside an experiment file", ["--alpha", "1.9", "--experiment", "x.json"], "--alpha"),
        ("an unknown measure", ["--measures", "mean,entropy"], "--measures"),
        ("a size of 0", ["--size", "0x20"], "--size"),
        ("a size beyond memory", ["--size", "46340x46340", "--jobs", "64"], "--size"),
        ("more than 2^32 seeds", ["--seeds", "0:4294967295,7"], "--seeds"),
        ("a seed that is not 32 bits", ["--seeds", "4294967296"], "--seeds"),
        ("a negative seed", ["--seeds", "-3"], "--seeds"),
        ("steps that are not a number", ["--steps", "ten"], "--steps"),
        ("every 0", ["--every", "0"], "--every"),
        ("no threads", ["--jobs", "0"], "--jobs"),
        ("more threads than a sweep can use", ["--jobs", "100000"], "--jobs"),
        ("a shard beyond its count", ["--shard", "5/4"], "--shard"),
        ("an unknown option", ["--alfa", "2"], "--alfa"),
        ("repetitions without a seed", ["--repetitions", "3"], "--repetitions"),
        ("force and resume", ["--force", "--resume"], "--force"),
        ("runs to picture that are no numbers", ["--frames", "f", "--frame-runs", "one"], "--frame-runs"),
        ("a run to picture beyond the sweep", ["--frames", "f", "--frame-runs", "3"], "--frame-runs"),
        ("a seed twice", ["--seeds", "1,1"], "--seeds"),
        ("seeds twice in ranges", ["--seeds", "0:10,5:20:5"], "--seeds"),
        ("an alpha twice", ["--alpha", "1.9,1.90"], "--alpha"),
        ("a grid beyond memory even alone", ["--size", "46340x46340", "--jobs", "1"], "--size"),
        ("more runs to picture than a sweep pictures", ["--frames", "f", "--frame-runs", "0:100000"], "--frame-runs"),
        ("a stopping rule without its operator", ["--until", "max_share 0.9"], "--until"),
        ("a stopping rule on no measure", ["--until", "share>=0.9"], "--until"),
        ("a stopping rule twice", ["--until", "hhi>=0.5", "--until", "hhi>=.5"], "--until"),
        ("a misspelt option", ["--sizes", "10x10"], "--sizes"),
        ("a list option twice", ["--alpha", "1", "--alpha", "2"], "--alpha"),
        ("a second value after a list", ["--size", "20x20", "10x10"], "--size"),
        ("resume alone where no sweep is", ["--resume"], "--resume"),
        ("states from no file", ["--states", "none.npy"], "--states"),
        ("a measure with a parameter out of range", ["--measures", "top_share:0"], "--measures"),
        ("a measure with an unknown parameter", ["--measures", "median:0.5"], "--measures"),
        ("a stopping rule on a bad quantile", ["--until", "quantile:2>=1"], "--until"),
    ]

    def test_every_bad_input_gets_one_line_exit_code_2_and_no_file(self):
        for name, args, option in self.CASES:
            with self.subTest(name):
                result = run(*args, "--out", "out", cwd=self.dir)
                self.assertEqual(result.returncode, 2, result.stderr)
                message = result.stderr.strip()
                self.assertEqual(len(message.splitlines()), 1, message)
                self.assertTrue(message.startswith("growth-batch: "), message)
                self.assertIn(option, message)
                self.assertFalse(os.path.exists(self.path("out")), name)

    def test_mistaken_options_are_named_with_what_to_do(self):
        for args, says in [(["--sizes", "10x10"], "unknown option --sizes (did you mean --size?)"),
                           (["--alfa=2"], "unknown option --alfa (did you mean --alpha?)"),
                           (["--frobnicate"], "unknown option --frobnicate (growth-batch --help lists the options)"),
                           (["--seeds", "1", "--seeds", "2"], "--seeds is given twice: give it once, several values as "
                                                              "one comma-separated list (--seeds A,B,C)"),
                           (["--steps", "3", "--steps=4"], "--steps is given twice: give it once"),
                           (["--force", "--force"], "--force is given twice: give it once"),
                           (["--size", "20x20", "10x10"], "'10x10' is no option and no option's value"),
                           (["merge", "--outt", "x", "a"], "unknown option --outt (did you mean --out?)")]:
            with self.subTest(args):
                result = run(*args, "--out", "out", cwd=self.dir, check=2)
                self.assertEqual(result.stderr, f"growth-batch: {says}" + result.stderr[len(says) + 14:])
                self.assertIn(says, result.stderr)
        # A value that begins with a dash is a value, not an option.
        run("--alpha", "-1", "--steps", "1", "--out", "negative", cwd=self.dir, check=0)

    def test_command_line_manners_in_our_own_words(self):
        run("--steps", "1", "--out", "done", "--quiet", cwd=self.dir, check=0)
        for shard in ("1/2", "2/2"):
            run("--steps", "1", "--seeds", "0:1", "--shard", shard, "--out", "shard" + shard[0], cwd=self.dir, check=0)
        with open(self.path("a-file"), "w") as f:
            f.write("x")
        with open(self.path("excel.csv"), "wb") as f:
            f.write(b"\xef\xbb\xbfalpha,size\r\n1.1,5x5\r\n")
        with open(self.path("control.csv"), "wb") as f:  # (nul.csv would be a device on Windows)
            f.write(b"alpha,size\n1.1\x00,5x5\n")
        # (args, exit code, what the one line says; None: nothing on standard error)
        cases = [
            (["--out", "--force"], 2, "--out: give a value before --force (a value that begins with -- as --out=VALUE)"),
            (["--out"], 2, "--out: give a value"),
            (["--jobs", "-1", "--out", "x"], 2, "--jobs: give a whole number of threads, 1 or more"),
            (["merge", "x"], 2, "merge: give --out DIR, the whole sweep's folder, and the shards' folders"),
            (["summarize"], 2, "summarize: give the folder of a sweep"),
            (["--steps", "1", "--out", "a-file"], 2, "--out: a-file is a file, not a folder"),
            (["--steps", "1", "--out", "no/such"], 1, "the folder no it goes into does not exist"),
            (["merge", "--out", "done", "shard1", "shard2"], 2, "done already holds a sweep (merge --force replaces it)"),
            (["--quiet", "summarize", "done", "--at", "last"], 0, None),
            (["summarize", "done", "--at", "last", "--quiet"], 0, None),
            (["--points", "excel.csv", "--steps", "1", "--out", "bom"], 0, None),
            (["--points", "control.csv", "--steps", "1", "--out", "control"], 2, "'1.1\\x00' is not a number"),
            (["--until", "max_share>=1e-400", "--steps", "1", "--out", "tiny"], 0, None),
        ]
        for args, code, says in cases:
            with self.subTest(args):
                result = run(*args, cwd=self.dir)
                self.assertEqual(result.returncode, code, result.stderr)
                if says is not None:
                    self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                    self.assertIn(says, result.stderr)
        self.assertFalse(os.path.exists(self.path("--force")))

    @unittest.skipUnless(NATIVE and hasattr(os, "mkfifo"), "a FIFO of the host system")
    def test_a_fifo_as_a_table_is_refused_not_waited_on(self):
        run("--steps", "1", "--out", "piped", cwd=self.dir, check=0)
        os.remove(self.path("piped", "runs.csv"))
        os.mkfifo(self.path("piped", "runs.csv"))
        for args in (["summarize", "piped"], ["--out", "piped", "--resume"]):
            with self.subTest(args):
                result = run(*args, cwd=self.dir)  # would wait for a writer for ever
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("is no plain file", result.stderr)

    def test_an_experiment_file_that_does_not_parse(self):
        for name, text, says in [("broken JSON", '{"alpha": ["1.9"', "is not JSON"),
                                 ("a number for alpha", '{"alpha": [1.9]}', "as a text"),
                                 ("a comma in alpha", '{"alpha": ["1,9"]}', "not a number")]:
            with self.subTest(name):
                with open(self.path("bad.json"), "w") as f:
                    f.write(text)
                result = run("--experiment", "bad.json", "--out", "out", cwd=self.dir, check=2)
                self.assertIn("bad.json", result.stderr)
                self.assertIn(says, result.stderr)
                self.assertFalse(os.path.exists(self.path("out")))
        missing = run("--experiment", "none.json", "--out", "out", cwd=self.dir, check=2)
        self.assertIn("cannot read none.json", missing.stderr)

    def test_the_blanks_around_a_list_s_values_are_not_part_of_them(self):
        run("--alpha", "0.8, 0.9", "--steps", "1", "--out", "out", cwd=self.dir, check=0)
        self.assertEqual([r.split(",")[1] for r in lines(self.path("out", "runs.csv"))[1:]], ["0.8", "0.9"])

    def test_an_experiment_file_with_a_key_twice(self):
        with open(self.path("twice.json"), "w") as f:
            f.write('{"alpha": "1.9", "steps": 5, "alpha": "1.2"}')
        result = run("--experiment", "twice.json", "--out", "out", cwd=self.dir, check=2)
        self.assertIn('gives the key "alpha" twice', result.stderr)

    def test_memory_advice_fits_the_case(self):
        alone = run("--size", "46340x46340", "--jobs", "1", "--out", "out", cwd=self.dir, check=2)
        self.assertIn("for one run", alone.stderr)
        self.assertNotIn("--jobs", alone.stderr)
        # 4096 runs of some 270 MiB at once: more than any machine here has.
        many = run("--size", "2000x2000", "--jobs", "4096", "--seeds", "0:9999", "--out", "out", cwd=self.dir, check=2)
        self.assertIn("give --jobs", many.stderr)

    def test_an_output_that_cannot_be_made_is_exit_code_1(self):
        result = run("--out", os.path.join("no", "such", "folder"), cwd=self.dir, check=1)
        self.assertIn("cannot make the folder", result.stderr)


def folder_bytes(folder):
    """Every file of a folder and its bytes; of the writers' lock only that it
    is there (it holds the id of the last process that took it)."""
    return {name: b"" if name == "writer.lock" else read(os.path.join(folder, name))
            for name in sorted(os.listdir(folder))}


def checkpointed(folder, runs_done):
    """Rewrites metadata.json as a checkpoint taken after the first runs_done
    runs: the tables' bytes up to them and their SHA-256, not complete."""
    metadata = json.loads(read(os.path.join(folder, "metadata.json")))
    kept_runs = {row.split(b",")[0] for row in read(os.path.join(folder, "runs.csv")).split(b"\n")[1:1 + runs_done]}
    for table, header in (("steps.csv", 1), ("runs.csv", 1)):
        data = read(os.path.join(folder, table))
        rows = data.split(b"\n")
        if table == "runs.csv":
            kept = b"\n".join(rows[:header + runs_done]) + b"\n"
        else:
            kept = b"".join(row + b"\n" for row in rows[:header]) + b"".join(
                row + b"\n" for row in rows[header:-1] if row.split(b",")[0] in kept_runs)
        metadata["tables"][table] = {"bytes": len(kept), "sha256": hashlib.sha256(kept).hexdigest()}
    metadata["runs_done"], metadata["complete"] = runs_done, False
    with open(os.path.join(folder, "metadata.json"), "w") as f:
        json.dump(metadata, f, indent=2)


def edit(folder, table, change):
    path = os.path.join(folder, table)
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(change(data))


def without_lines(data, drop):
    """The table without the lines for which drop(index, line) is true (index 0 the header)."""
    rows = data.split(b"\n")[:-1]
    return b"".join(row + b"\n" for k, row in enumerate(rows) if not drop(k, row))


class Damaged(Folder):
    """Folders as a crash, a full disk, a person or another tool leaves them:
    --resume and merge either finish with the bytes of the sweep run without a
    stop (a torn last run) or refuse in one line and leave every file as it was."""
    SWEEP = ["--alpha", "1.1,1.3", "--seeds", "0:9", "--steps", "12", "--every", "5", "--jobs", "2"]

    def setUp(self):
        super().setUp()
        run(*self.SWEEP, "--out", "whole", cwd=self.dir, check=0)
        for k in (1, 2, 3):
            run(*self.SWEEP, "--shard", f"{k}/3", "--out", f"part{k}", cwd=self.dir, check=0)

    def copy(self, source, target):
        os.mkdir(self.path(target))
        for name, data in folder_bytes(self.path(source)).items():
            with open(self.path(target, name), "wb") as f:
                f.write(data)

    def interrupted(self, name):
        """The whole sweep as a crash after run 15 leaves it: a checkpoint after
        run 9, the rows of runs 10 to 15 whole, half of run 16's rows, the last one torn."""
        self.copy("whole", name)
        checkpointed(self.path(name), 10)
        edit(self.path(name), "runs.csv", lambda d: without_lines(d, lambda k, row: k > 16) + b"16,1.3,1.3,20")
        steps = lambda d: without_lines(d, lambda k, row: k > 0 and (int(row.split(b",")[0]) > 16 or (
            int(row.split(b",")[0]) == 16 and int(row.split(b",")[5]) > 5)))
        edit(self.path(name), "steps.csv", lambda d: steps(d) + b"16,1.3,20,20,6,10,0.9")

    def assert_refused(self, args, folder, says):
        before = folder_bytes(self.path(folder))
        result = run(*args, cwd=self.dir)
        self.assertEqual(result.returncode, 2, result.stderr)
        message = result.stderr.strip()
        self.assertEqual(len(message.splitlines()), 1, message)
        self.assertTrue(message.startswith("growth-batch: "), message)
        self.assertIn(says, message)
        self.assertEqual(folder_bytes(self.path(folder)), before, "a refused folder was changed")

    def test_a_torn_last_run_is_cut_and_resumed_to_the_whole_sweep(self):
        self.interrupted("torn")
        run(*self.SWEEP, "--out", "torn", "--resume", cwd=self.dir, check=0)
        self.assertEqual(self.tables("torn"), self.tables("whole"))
        self.assert_metadata_digests("torn")

    def test_resume_refuses_every_other_damage(self):
        lines_of_run = lambda run_: (lambda k, row: k > 0 and row.split(b",")[0] == str(run_).encode())
        cases = [
            # (name, what to do to the interrupted folder, what the message says)
            ("a short run after the checkpoint", lambda f: edit(f, "steps.csv", lambda d: without_lines(
                d, lambda k, row: row.startswith(b"12,") and row.split(b",")[5] == b"10")), "lacks the row of step 10 of run 12"),
            ("a deleted run", lambda f: [edit(f, t, lambda d: without_lines(d, lines_of_run(13)))
                                         for t in ("steps.csv", "runs.csv")], "is not run 13"),
            ("rows out of order", lambda f: edit(f, "steps.csv", lambda d: d.replace(
                b"\n11,1.3,20,20,1,5,", b"\nX").replace(b"\n11,1.3,20,20,1,10,", b"\n11,1.3,20,20,1,5,").replace(
                b"\nX", b"\n11,1.3,20,20,1,10,")), "lacks the row of step 5 of run 11"),
            ("a changed value before the checkpoint", lambda f: edit(f, "steps.csv", lambda d: d.replace(
                b"\n3,1.1,20,20,3,5,", b"\n3,1.1,20,20,3,5,9")), "steps.csv has changed"),
            ("a changed run before the checkpoint", lambda f: edit(f, "runs.csv", lambda d: d.replace(
                b"completed", b"completeD", 1)), "malformed"),
            ("a missing metadata file", lambda f: os.remove(os.path.join(f, "metadata.json")), "no metadata.json"),
            ("an unreadable metadata file", lambda f: edit(f, "metadata.json", lambda d: d[:len(d) // 2]),
             "not a sweep's metadata"),
            ("a metadata file whose complete is no boolean", lambda f: edit(f, "metadata.json", lambda d: d.replace(
                b'"complete": false', b'"complete": "no"')), "not true or false"),
            ("a foreign steps.csv", lambda f: edit(f, "steps.csv", lambda d: read(self.path("part2", "steps.csv"))),
             "lacks the row"),
            ("a table shorter than its checkpoint", lambda f: edit(f, "runs.csv", lambda d: without_lines(
                d, lambda k, row: k > 4)), "fewer than the 10"),
            ("tables of an earlier version", lambda f: edit(f, "metadata.json", lambda d: d.replace(
                b'"tables_version": 2', b'"tables_version": 1')), "version 1"),
        ]
        for name, damage, says in cases:
            with self.subTest(name):
                folder = "case-" + name.replace(" ", "-")
                self.interrupted(folder)
                damage(self.path(folder))
                self.assert_refused([*self.SWEEP, "--out", folder, "--resume"], folder, says)

    def test_a_shard_is_not_resumed_as_another(self):
        # Without its metadata, a shard's rows cannot be told from the whole sweep's.
        self.copy("part2", "lost")
        os.remove(self.path("lost", "metadata.json"))
        self.assert_refused([*self.SWEEP, "--out", "lost", "--resume"], "lost", "no metadata.json")
        # Shard 1's tables under shard 2's metadata.
        self.copy("part2", "swapped")
        for table in ("steps.csv", "runs.csv"):
            edit(self.path("swapped"), table, lambda d, t=table: read(self.path("part1", t)))
        self.assert_refused([*self.SWEEP, "--shard", "2/3", "--out", "swapped", "--resume"], "swapped", "is not run 1")
        self.assert_refused([*self.SWEEP, "--shard", "1/3", "--out", "swapped", "--resume"], "swapped", "holds shard 2/3")

    def test_merge_refuses_damaged_shards_and_its_own_inputs(self):
        cases = [
            ("a shard without one run's step rows", lambda f: edit(f, "steps.csv", lambda d: without_lines(
                d, lambda k, row: row.startswith(b"3,"))), "lacks the row of step 0 of run 3"),
            ("a changed value", lambda f: edit(f, "steps.csv", lambda d: d.replace(
                b"\n0,1.1,20,20,0,5,", b"\n0,1.1,20,20,0,5,9")), "steps.csv has changed"),
            ("a shard cut short", lambda f: edit(f, "runs.csv", lambda d: d[:-40]), "fewer than"),
            ("a shard with rows after its end", lambda f: edit(f, "runs.csv", lambda d: d + b"99,x\n"), "one more than"),
            ("a label that is not K/N", lambda f: edit(f, "metadata.json", lambda d: d.replace(b'"1/3"', b'"0/3"')),
             "is not K/N"),
            ("a complete that is no boolean", lambda f: edit(f, "metadata.json", lambda d: d.replace(
                b'"complete": true', b'"complete": 1')), "not true or false"),
        ]
        for name, damage, says in cases:
            with self.subTest(name):
                self.copy("part1", "bad")
                try:
                    damage(self.path("bad"))
                    self.assert_refused(["merge", "--out", "merged", "bad", "part2", "part3"], "bad", says)
                    self.assertFalse(os.path.exists(self.path("merged")))
                finally:
                    subprocess.run(["rm", "-rf", self.path("bad"), self.path("merged")], check=True)
        self.assert_refused(["merge", "--force", "--out", "part1", "part1", "part2", "part3"], "part1", "one of the shards")
        run("merge", "--out", "merged", "part3", "part1", "part2", cwd=self.dir, check=0)
        self.assertEqual(self.tables("merged"), self.tables("whole"))


class Writers(Folder):
    """One writer at a time: while a sweep writes a folder, every other command
    that would write into it is refused in one line naming the holder, exit
    code 2, leaving its own files unmade; two writers started together leave
    valid tables; the lock goes with its holder, however it ends."""
    HOLDER = ["--alpha", "1.1,1.3", "--size", "60x60", "--seeds", "0:999", "--steps", "200", "--jobs", "1"]
    SMALL = ["--alpha", "1.1", "--size", "10x10", "--steps", "3"]
    BUSY = re.compile(r"^growth-batch: .* is being written by process (\d+); only one command at a time writes a folder")

    def holding(self, out):
        """A sweep into out, returned once it holds the folder's lock (its
        first checkpoint is written under it)."""
        process = subprocess.Popen(COMMAND + self.HOLDER + ["--out", out], cwd=self.dir, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not os.path.exists(self.path(out, "metadata.json")) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertIsNone(process.poll(), "the holder ended too soon")
        return process

    def assert_busy(self, result, holder):
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        found = self.BUSY.match(result.stderr)
        self.assertIsNotNone(found, result.stderr)
        if NATIVE:
            self.assertEqual(int(found.group(1)), holder.pid)

    def test_every_writer_is_refused_while_another_writes_the_folder(self):
        for shard in ("1/2", "2/2"):
            run(*self.SMALL, "--seeds", "0:3", "--shard", shard, "--out", "shard" + shard[0], cwd=self.dir, check=0)
        holder = self.holding("held")
        try:
            cases = [
                ("a fresh sweep", [*self.SMALL, "--out", "held"], "held"),
                ("--force", [*self.SMALL, "--out", "held", "--force"], "held"),
                ("--resume", [*self.HOLDER, "--out", "held", "--resume"], "held"),
                ("summarize", ["summarize", "held"], "held/summary.csv"),
                ("merge --out", ["merge", "--out", "held", "--force", "shard1", "shard2"], "held"),
                ("--frames", [*self.SMALL, "--out", "free", "--frames", "held", "--frame-runs", "0"],
                 "held/run-0-step-0.png"),
            ]
            for name, args, unmade in cases:
                with self.subTest(name):
                    self.assert_busy(run(*args, cwd=self.dir), holder)
                    if unmade != "held":
                        self.assertFalse(os.path.exists(self.path(unmade)), unmade)
        finally:
            holder.kill()
            holder.wait()
        # Killed while it held the lock: the next writer takes it.
        run(*self.SMALL, "--out", "held", "--force", cwd=self.dir, check=0)
        self.assert_metadata_digests("held")

    def test_two_resumes_at_once_leave_every_run_once_in_order(self):
        sweep = ["--alpha", "1.1,1.3", "--size", "40x40", "--seeds", "0:59", "--steps", "150", "--jobs", "2"]
        run(*sweep, "--out", "cut", cwd=self.dir, check=0)
        whole = self.tables("cut")
        # As a stop after ten runs leaves it: the tables cut to their checkpoint.
        checkpointed(self.path("cut"), 10)
        recorded = json.loads(read(self.path("cut", "metadata.json")))["tables"]
        for table in ("steps.csv", "runs.csv"):
            edit(self.path("cut"), table, lambda data: data[:recorded[table]["bytes"]])
        both = [subprocess.Popen(COMMAND + ["--out", "cut", "--resume"], cwd=self.dir, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True) for _ in range(2)]
        ended = [(p.wait(timeout=600), p.stderr.read()) for p in both]
        for p in both:
            p.stderr.close()
        # One resumes; the other is refused, or comes after and finds nothing to do.
        self.assertIn(sorted(code for code, _ in ended), ([0, 0], [0, 2]), ended)
        for code, stderr in ended:
            if code == 2:
                self.assertRegex(stderr, self.BUSY)
        # (A comparison without a diff: two writers' interleaved tables are long.)
        self.assertTrue(self.tables("cut") == whole, "the tables are not the uninterrupted sweep's")
        self.assert_metadata_digests("cut")
        self.assertTrue(json.loads(read(self.path("cut", "metadata.json")))["complete"])


class DerivedFiles(Folder):
    """A summary follows its tables: a command that changes them removes the
    summary.csv summarize made of them, and keeps one anybody else put
    there; a complete sweep resumed is left byte for byte as it was."""
    SWEEP = ["--alpha", "1.1,1.3", "--seeds", "0:9", "--steps", "12", "--every", "5", "--jobs", "2"]

    def cut_after_ten(self, out):
        checkpointed(self.path(out), 10)
        recorded = json.loads(read(self.path(out, "metadata.json")))["tables"]
        for table in ("steps.csv", "runs.csv"):
            edit(self.path(out), table, lambda data: data[:recorded[table]["bytes"]])

    def test_a_command_that_changes_the_tables_removes_their_summary_and_no_other_file(self):
        changes = [("--resume", lambda out: (self.cut_after_ten(out), ["--out", out, "--resume"])[1]),
                   ("--force", lambda out: [*self.SWEEP, "--out", out, "--force"]),
                   ("merge --force", lambda out: ["merge", "--out", out, "--force", "shard1", "shard2"])]
        for shard in ("1/2", "2/2"):
            run(*self.SWEEP, "--shard", shard, "--out", "shard" + shard[0], cwd=self.dir, check=0)
        for name, command in changes:
            for edited in (False, True):
                with self.subTest(name, edited=edited):
                    out = f"after-{name.strip('-').replace(' ', '-')}-{edited}"
                    run(*self.SWEEP, "--out", out, cwd=self.dir, check=0)
                    with open(self.path(out, "notes.txt"), "w") as f:
                        f.write("mine")
                    args = command(out)
                    run("summarize", out, cwd=self.dir, check=0)
                    if edited:
                        edit(self.path(out), "summary.csv", lambda data: data + b"my own line\n")
                    run(*args, cwd=self.dir, check=0)
                    self.assertEqual(os.path.exists(self.path(out, "summary.csv")), edited)
                    self.assertEqual(read(self.path(out, "notes.txt")), b"mine")
                    self.assert_metadata_digests(out)

    def test_pictures_of_another_sweep_are_refused_unless_force_replaces_them(self):
        pictured = lambda alpha, out, *more: run("--alpha", alpha, "--seeds", "0:1", "--steps", "2", "--frames", "frames",
                                                 "--frame-runs", "0", "--out", out, *more, cwd=self.dir)
        self.assertEqual(pictured("1.1", "first").returncode, 0)
        with open(self.path("frames", "notes.txt"), "w") as f:
            f.write("mine")
        ours = sorted(os.listdir(self.path("frames")))
        refused = pictured("1.3", "second")
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn("frames holds pictures of another sweep (--force replaces them", refused.stderr)
        self.assertFalse(os.path.exists(self.path("second")))
        self.assertEqual(sorted(os.listdir(self.path("frames"))), ours)
        # The same sweep again adds to its own pictures; --force replaces another's.
        self.assertEqual(pictured("1.1", "again").returncode, 0)
        first_picture = read(self.path("frames", "run-0-step-2.png"))
        self.assertEqual(pictured("1.3", "second", "--force").returncode, 0)
        self.assertTrue(read(self.path("frames", "run-0-step-2.png")) != first_picture, "the old picture stayed")
        self.assertEqual(read(self.path("frames", "notes.txt")), b"mine")

    def test_a_complete_sweep_resumed_is_left_as_it_was(self):
        run(*self.SWEEP, "--out", "done", cwd=self.dir, check=0)
        run("summarize", "done", cwd=self.dir, check=0)
        before = folder_bytes(self.path("done"))
        self.assertIn("summary", json.loads(before["metadata.json"]))
        time.sleep(1.1)  # a rewritten "started" would differ
        run("--out", "done", "--resume", cwd=self.dir, check=0)
        self.assertEqual(folder_bytes(self.path("done")), before)


@unittest.skipUnless(NATIVE, "a symbolic link of the host system is no link to a program under Wine or qemu")
class Links(Folder):
    """Nothing is written outside the folder: a symbolic link planted at any
    name a command writes (a temporary, a table, a picture, the lock) is
    removed or refused, never followed."""

    def test_a_link_at_any_name_a_command_writes_is_never_followed(self):
        small = ["--alpha", "1.1", "--size", "10x10", "--steps", "2", "--seeds", "0:1"]
        names = ["metadata.json.new", "experiment.json.new", "steps.csv", "runs.csv", "metadata.json",
                 "experiment.json", "summary.csv.new", "summary.csv"]
        for name in names:
            with self.subTest(name):
                victim = self.path("victim-" + name)
                with open(victim, "w") as f:
                    f.write("keep")
                out = "out-" + name
                run(*small, "--out", out, cwd=self.dir, check=0)
                os.remove(self.path(out, name)) if os.path.lexists(self.path(out, name)) else None
                os.symlink(victim, self.path(out, name))
                run(*small, "--out", out, "--force", cwd=self.dir, check=0)
                run("summarize", out, cwd=self.dir, check=0)
                self.assertEqual(read(victim), b"keep")
                self.assertFalse(os.path.islink(self.path(out, name)) and not name.endswith(".new"), name)
                self.assert_metadata_digests(out)
        # Pictures, and a link at the lock, which is refused.
        victim = self.path("victim-picture")
        with open(victim, "w") as f:
            f.write("keep")
        os.mkdir(self.path("frames"))
        os.symlink(victim, self.path("frames", "run-0-step-0.png"))
        os.symlink(victim, self.path("frames", "run-0-step-2.png.new"))
        # (--force: a picture's name taken by another file is another sweep's.)
        run(*small, "--out", "pictured", "--frames", "frames", "--frame-runs", "0", "--force", cwd=self.dir, check=0)
        self.assertEqual(read(victim), b"keep")
        self.assertFalse(os.path.islink(self.path("frames", "run-0-step-0.png")))
        os.mkdir(self.path("locked"))
        os.symlink(victim, self.path("locked", "writer.lock"))
        refused = run(*small, "--out", "locked", cwd=self.dir)
        self.assertEqual(refused.returncode, 1, refused.stderr)
        self.assertIn("writer.lock is a symbolic link", refused.stderr)
        self.assertEqual(read(victim), b"keep")


@unittest.skipUnless(NATIVE, "signals reach a native program only")
class CrashCampaign(Folder):
    """A sweep killed with SIGKILL at many random moments, while it makes its
    files, writes its rows or replaces its metadata, and resumed after each:
    every resume is accepted and the end is the bytes of the sweep run at once.
    GROWTH_CRASH_MOMENTS sets how many moments (more by hand)."""
    SWEEP = ["--alpha", "1.1,1.5", "--size", "30x30", "--seeds", "0:59", "--steps", "40", "--every", "5", "--jobs", "2"]

    def test_every_kill_resumes_to_the_uninterrupted_bytes(self):
        moments = int(os.environ.get("GROWTH_CRASH_MOMENTS", "120"))
        seed = int(os.environ.get("GROWTH_CRASH_SEED", str(int(time.time()))))
        random_moments = __import__("random").Random(seed)
        run(*self.SWEEP, "--out", "whole", cwd=self.dir, check=0)
        start = time.monotonic()
        run(*self.SWEEP, "--out", "timed", cwd=self.dir, check=0)
        length = time.monotonic() - start
        killed = finished = 0
        while killed < moments:
            first = not os.path.exists(self.path("crashed"))
            args = [*self.SWEEP, "--out", "crashed"] + ([] if first else ["--resume"])
            with tempfile.TemporaryFile("w+") as err:
                process = subprocess.Popen(COMMAND + args, cwd=self.dir, stdout=subprocess.DEVNULL, stderr=err, text=True)
                # Half of the moments early, among the files being made and checked.
                time.sleep(random_moments.uniform(0, 0.03 if killed % 2 else length))
                process.kill()
                code = process.wait()
                err.seek(0)
                message = err.read()
            self.assertIn(code, (0, -signal.SIGKILL), f"seed {seed}, kill {killed}: {message}")
            if code == 0:
                # Done before the kill: begin the campaign's sweep anew.
                self.assertEqual(self.tables("crashed"), self.tables("whole"), f"seed {seed}")
                finished += 1
                subprocess.run(["rm", "-rf", self.path("crashed")], check=True)
            else:
                killed += 1
        if os.path.exists(self.path("crashed")):
            run(*self.SWEEP, "--out", "crashed", "--resume", cwd=self.dir, check=0)
            self.assertEqual(self.tables("crashed"), self.tables("whole"), f"seed {seed}")
            self.assert_metadata_digests("crashed")


@unittest.skipUnless(NATIVE, "signals and file size limits reach a native program only")
class Interrupted(Folder):
    SWEEP = ["--alpha", "1.1,1.3", "--size", "40x40", "--seeds", "0:59", "--steps", "150", "--every", "10", "--jobs", "2"]
    _whole = None

    def whole(self):
        """The tables of the sweep run without a stop, made once."""
        if Interrupted._whole is None:
            run(*self.SWEEP, "--out", "whole", cwd=self.dir, check=0)
            Interrupted._whole = self.tables("whole")
        return Interrupted._whole

    def assert_valid_up_to_a_run(self, out):
        runs = read(self.path(out, "runs.csv")).decode()
        steps = read(self.path(out, "steps.csv")).decode()
        self.assertTrue(runs.endswith("\n") and steps.endswith("\n"))
        done = [int(l.split(",")[0]) for l in runs.splitlines()[1:]]
        self.assertEqual(done, list(range(len(done))))
        seen = sorted({int(l.split(",")[0]) for l in steps.splitlines()[1:]})
        self.assertEqual(seen, done)
        return len(done)

    def test_sigint_stops_cleanly_and_resume_finishes_the_same_bytes(self):
        whole = self.whole()
        for sig, code in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(signal=sig):
                out = f"stopped-{code}"
                process = subprocess.Popen(COMMAND + self.SWEEP + ["--out", out], cwd=self.dir,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                runs = self.path(out, "runs.csv")
                deadline = time.monotonic() + 60
                while time.monotonic() < deadline and (not os.path.exists(runs) or len(lines(runs)) < 4):
                    time.sleep(0.01)
                process.send_signal(sig)
                _, stderr = process.communicate(timeout=60)
                self.assertEqual(process.returncode, code, stderr)
                self.assertIn("--resume", stderr)
                done = self.assert_valid_up_to_a_run(out)
                self.assertGreater(done, 2)
                self.assertLess(done, 120)
                metadata = json.loads(read(self.path(out, "metadata.json")))
                self.assertEqual((metadata["complete"], metadata["runs_done"]), (False, done))
                self.assert_metadata_digests(out)
                run(*self.SWEEP, "--out", out, "--resume", cwd=self.dir, check=0)
                self.assertEqual(self.tables(out), whole)
                self.assert_metadata_digests(out)
        other = run("--alpha", "2", "--out", "stopped-130", "--resume", cwd=self.dir, check=2)
        self.assertIn("another experiment", other.stderr)

    def test_a_full_disk_keeps_the_complete_runs_and_resume_finishes(self):
        whole = self.whole()

        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a failed write, not a killed process
            resource.setrlimit(resource.RLIMIT_FSIZE, (150_000, 150_000))

        result = run(*self.SWEEP, "--out", "full", cwd=self.dir, preexec_fn=limited)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("cannot write", result.stderr)
        self.assertGreater(self.assert_valid_up_to_a_run("full"), 0)
        # The metadata counts the runs the tables hold, as they hold them.
        metadata = json.loads(read(self.path("full", "metadata.json")))
        self.assertEqual(metadata["runs_done"], self.assert_valid_up_to_a_run("full"))
        self.assertIn("error", metadata)
        self.assert_metadata_digests("full")
        run(*self.SWEEP, "--out", "full", "--resume", cwd=self.dir, check=0)
        self.assertEqual(self.tables("full"), whole)
        self.assert_metadata_digests("full")

    def stopped_within(self, args, wait_until, seconds, env=None):
        """Starts growth-batch, sends SIGINT once wait_until() is true, and
        returns its exit code and how long it took to end after the signal."""
        process = subprocess.Popen(COMMAND + args, cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                   env=env)
        deadline = time.monotonic() + 120
        while not wait_until() and time.monotonic() < deadline:
            time.sleep(0.01)
        process.send_signal(signal.SIGINT)
        sent = time.monotonic()
        try:
            _, stderr = process.communicate(timeout=seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            self.fail(f"{args}: still running {seconds} s after SIGINT")
        return process.returncode, time.monotonic() - sent, stderr

    def test_a_stop_ends_every_sweep_within_a_second_or_two(self):
        began = lambda out: lambda: os.path.exists(self.path(out, "metadata.json"))
        # Runs without steps, billions of them: no run begins after the stop.
        code, took, stderr = self.stopped_within(["--steps", "0", "--size", "5x5", "--seeds", "0:4000000000", "--out",
                                                  "no-steps", "--jobs", "2"], began("no-steps"), 10)
        self.assertEqual(code, 130, stderr)
        self.assertLess(took, 3)
        self.assert_valid_up_to_a_run("no-steps")
        # One run whose seeding and every step take some seconds each (144
        # million cells on the slowest kernel): it ends inside one of them.
        started = time.monotonic()
        code, took, stderr = self.stopped_within(["--size", "12000x12000", "--measures", "mean", "--steps", "1000",
                                                  "--jobs", "1", "--out", "big"], lambda: time.monotonic() > started + 4, 30,
                                                 env=dict(os.environ, GROWTH_KERNEL="baseline"))
        self.assertEqual(code, 130, stderr)
        self.assertLess(took, 3)
        self.assertEqual(lines(self.path("big", "runs.csv")), [lines(self.path("big", "runs.csv"))[0]])

    def test_a_second_sigint_has_its_default_action(self):
        # After the first SIGINT the program catches SIGTERM still, SIGINT no
        # longer (/proc's SigCgt mask): a second Ctrl+C ends it at once.
        for attempt in range(5):
            process = subprocess.Popen(COMMAND + ["--size", "3000x3000", "--steps", "50", "--measures", "mean", "--jobs",
                                                  "1", "--out", f"twice-{attempt}"], cwd=self.dir,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            status = f"/proc/{process.pid}/status"
            def caught():
                with open(status) as file:
                    return int(next(l for l in file if l.startswith("SigCgt:")).split()[1], 16)
            deadline = time.monotonic() + 30
            while not caught() & (1 << (signal.SIGINT - 1)) and time.monotonic() < deadline:
                time.sleep(0.01)
            process.send_signal(signal.SIGINT)
            try:
                mask = None
                deadline = time.monotonic() + 5
                while time.monotonic() < deadline:
                    mask = caught()
                    if not mask & (1 << (signal.SIGINT - 1)):
                        break
                    time.sleep(0.001)
            except (FileNotFoundError, StopIteration, ProcessLookupError):
                process.wait()
                continue  # it ended before it could be looked at: again
            finally:
                process.send_signal(signal.SIGINT)
                process.wait()
            self.assertFalse(mask & (1 << (signal.SIGINT - 1)))
            self.assertTrue(mask & (1 << (signal.SIGTERM - 1)))
            self.assertIn(process.returncode, (-signal.SIGINT, 130))
            return
        self.fail("the program ended each time before its signal mask could be read")

    @unittest.skipIf(SANITIZED, "a limit on the address space stops AddressSanitizer itself")
    def test_threads_beyond_the_address_space_are_refused_before_any_starts(self):
        # An address space too small for 200 threads' stacks and arenas: a
        # thread that started without room for its thread-local data would
        # end the process where nothing can report it, so none is started.
        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (300 << 20, 300 << 20))

        result = run("--alpha", "1.1", "--seeds", "0:999", "--steps", "30", "--jobs", "200", "--out", "threads",
                     cwd=self.dir, preexec_fn=limited)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertIn("of address space (their stacks among it)", result.stderr)
        self.assertFalse(os.path.exists(self.path("threads")))
        fit = int(re.search(r"give --jobs (\d+) or fewer", result.stderr).group(1))
        self.assertGreaterEqual(fit, 1)
        run("--alpha", "1.1", "--seeds", "0:99", "--steps", "30", "--jobs", str(fit), "--out", "threads", cwd=self.dir,
            preexec_fn=limited, check=0)
        self.assert_valid_up_to_a_run("threads")

    @unittest.skipIf(SANITIZED, "a limit on the address space stops AddressSanitizer itself")
    def test_memory_advice_converges_and_names_its_cause(self):
        def limited(kib):
            return lambda: resource.setrlimit(resource.RLIMIT_AS, (kib << 10, kib << 10))

        # Advice taken passes: the same rule gives it and checks it.
        sweep = ["--alpha", "1.1,1.2", "--seeds", "0:99", "--steps", "10"]
        for jobs in ("64", "8"):
            with self.subTest(jobs=jobs):
                refused = run(*sweep, "--jobs", jobs, "--out", "advised", cwd=self.dir, preexec_fn=limited(400000))
                self.assertEqual(refused.returncode, 2, refused.stderr)
                fit = re.search(r"give --jobs (\d+) or fewer", refused.stderr).group(1)
                run(*sweep, "--jobs", fit, "--out", "advised-" + jobs, cwd=self.dir, preexec_fn=limited(400000), check=0)
        # One thread that cannot fit is not told to take fewer.
        alone = run(*sweep, "--jobs", "1", "--out", "alone", cwd=self.dir, preexec_fn=limited(50000))
        self.assertEqual(alone.returncode, 2, alone.stderr)
        self.assertIn("raise its limit (ulimit -v)", alone.stderr)
        self.assertNotIn("or fewer", alone.stderr)
        # The rows of a trillion steps, not the grid, are what one run cannot hold.
        rows = run("--size", "1x1", "--steps", "1000000000000", "--out", "rows", cwd=self.dir)
        self.assertEqual(rows.returncode, 2, rows.stderr)
        self.assertIn("growth-batch: --steps:", rows.stderr)
        self.assertIn("give fewer --steps or a larger --every", rows.stderr)
        # One run stepped on four threads holds a third array of its cells:
        # refused before the work, not out of memory after it.
        stepped = run("--size", "4000x4000", "--measures", "mean", "--steps", "2", "--jobs", "4", "--out", "stepped",
                      cwd=self.dir, preexec_fn=limited(800000))
        self.assertEqual(stepped.returncode, 2, stepped.stderr)
        self.assertIn("--jobs", stepped.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
