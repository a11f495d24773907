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
del sys.argv[1:]


def run(*args, cwd, check=None, **kwargs):
    # Into files, not pipes: a wineserver that lingers after the program
    # would hold a pipe open, and reading to its end would wait for it.
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        returncode = subprocess.run(COMMAND + list(args), cwd=cwd, stdout=out, stderr=err, text=True, timeout=600,
                                    **kwargs).returncode
        out.seek(0)
        err.seek(0)
        result = subprocess.CompletedProcess(args, returncode, out.read(), err.read())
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
        self.assertEqual(sorted(os.listdir(self.path("frames"))),
                         [f"run-{r}-step-{s}.png" for r in (0, 2) for s in (0, 2, 4)])
        red_of = {(row[0], row[5]): int(row[14]) for row in (l.split(",") for l in lines(self.path("out", "steps.csv"))[1:])}
        for name in os.listdir(self.path("frames")):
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
        ("more runs to picture than a sweep pictures", ["--frames", "f", "--frame-runs", "0:100000"], "--frame-runs"),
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

    def test_an_output_that_cannot_be_made_is_exit_code_1(self):
        result = run("--out", os.path.join("no", "such", "folder"), cwd=self.dir, check=1)
        self.assertIn("cannot make the folder", result.stderr)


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
        run(*self.SWEEP, "--out", "full", "--resume", cwd=self.dir, check=0)
        self.assertEqual(self.tables("full"), whole)
        self.assert_metadata_digests("full")


if __name__ == "__main__":
    unittest.main(verbosity=2)
