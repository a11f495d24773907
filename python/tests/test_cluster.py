"""Sweeps on a Dask cluster of processes started as an operator starts one:
Debian's dask-scheduler and two dask-worker processes on 127.0.0.1. The
tables are the bytes of growth-batch's files for the same experiment, also
when a worker is killed in the middle of the sweep; a cluster with TLS
refuses a client without its certificate and runs a sweep for one with it."""
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

import numpy as np
import pandas as pd
import pytest

import growth
from growth import _cluster

distributed = pytest.importorskip("distributed")

BATCH = os.environ.get("GROWTH_BATCH", "growth-batch")
PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(growth.__file__)))
# Enough work for two one-thread workers to take a few seconds.
EXPERIMENT = dict(alpha=[0.5, 1.9], seeds="0:599", size=(30, 30), steps=60, every=10)
COMMAND_LINE = ["--alpha", "0.5,1.9", "--seeds", "0:599", "--size", "30x30", "--steps", "60", "--every", "10"]


class Cluster:
    """A scheduler and workers, each a process of its own, stopped at the end."""

    def __init__(self, folder, tls=None):
        self.folder, self.tls, self.workers = folder, tls, []
        self.environment = dict(os.environ, PYTHONPATH=PACKAGE)
        scheduler_file = folder / "scheduler.json"
        command = ["dask-scheduler", "--host", "127.0.0.1", "--port", "0", "--no-dashboard",
                   "--scheduler-file", str(scheduler_file)]
        if tls:
            command += ["--protocol", "tls", *self._tls_options("scheduler")]
        self.scheduler = self._start(command, "scheduler")
        deadline = time.monotonic() + 60
        while not scheduler_file.exists() or not scheduler_file.read_text().strip():
            assert self.scheduler.poll() is None, (folder / "scheduler.log").read_text()
            assert time.monotonic() < deadline, "the scheduler did not start"
            time.sleep(0.1)
        self.address = json.loads(scheduler_file.read_text())["address"]
        assert self.address.startswith("tls://127.0.0.1:" if tls else "tcp://127.0.0.1:"), self.address

    def _tls_options(self, role):
        return ["--tls-ca-file", str(self.tls / "ca.pem"), "--tls-cert", str(self.tls / f"{role}.pem"),
                "--tls-key", str(self.tls / f"{role}.key")]

    def _start(self, command, name, environment=None):
        log = open(self.folder / f"{name}.log", "wb")
        return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=environment or self.environment)

    def add_worker(self, python_path=None):
        # --no-nanny: the worker is this process, so killing it loses it.
        command = ["dask-worker", self.address, "--nthreads", "1", "--no-nanny", "--no-dashboard",
                   "--host", "127.0.0.1", "--death-timeout", "60"]
        if self.tls:
            command += self._tls_options("worker")
        environment = None if python_path is None else dict(self.environment, PYTHONPATH=str(python_path))
        self.workers.append(self._start(command, f"worker-{len(self.workers)}", environment))
        return self.workers[-1]

    def stop(self):
        for process in self.workers + [self.scheduler]:
            if process.poll() is None:
                process.send_signal(signal.SIGINT)
        for process in self.workers + [self.scheduler]:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


@pytest.fixture
def cluster(tmp_path):
    started = Cluster(tmp_path)
    try:
        started.add_worker()
        started.add_worker()
        yield started
    finally:
        started.stop()


@pytest.fixture(scope="module")
def command_line_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("batch") / "out"
    subprocess.run([BATCH, *COMMAND_LINE, "--out", str(folder), "--quiet"], check=True, capture_output=True)
    return (folder / "steps.csv").read_bytes(), (folder / "runs.csv").read_bytes()


def texts():
    return growth._experiment(alpha=EXPERIMENT["alpha"], size=EXPERIMENT["size"], seeds=EXPERIMENT["seeds"],
                              steps=EXPERIMENT["steps"], every=EXPERIMENT["every"])


def test_a_sweep_on_the_cluster_is_the_sweep_on_one_machine(cluster, command_line_files):
    with distributed.Client(cluster.address, timeout=60) as client:
        client.wait_for_workers(2, timeout=60)
        on_cluster = growth.sweep(**EXPERIMENT, client=client, progress=False)
        # Chunks of any size, a last one short among them: the same bytes.
        for chunk in (7, 1200):
            assert _cluster.sweep_rows(client, texts(), 1200, chunk) == command_line_files
    local = growth.sweep(**EXPERIMENT, jobs=2, progress=False)
    pd.testing.assert_frame_equal(on_cluster.steps, local.steps, check_exact=True)
    pd.testing.assert_frame_equal(on_cluster.runs, local.runs, check_exact=True)


def test_a_worker_killed_in_the_middle_of_a_sweep_loses_no_run(cluster, command_line_files):
    with distributed.Client(cluster.address, timeout=60) as client:
        client.wait_for_workers(2, timeout=60)
        some_done = threading.Event()
        progress = []

        def advance(done):
            progress.append(done)
            if done >= 90:
                some_done.set()

        found = {}

        def sweep():
            try:
                found["tables"] = _cluster.sweep_rows(client, texts(), 1200, 30, advance)
            except BaseException as error:  # noqa: B902 - handed to the test's thread
                found["error"] = error

        thread = threading.Thread(target=sweep)
        thread.start()
        assert some_done.wait(timeout=120), "no chunk completed"
        cluster.workers[0].send_signal(signal.SIGKILL)
        killed_at = progress[-1]
        thread.join(timeout=300)
        assert not thread.is_alive()
        assert "error" not in found, found.get("error")
        assert killed_at < 1200, "the sweep ended before the worker was killed"
        assert cluster.workers[0].wait(timeout=10) == -signal.SIGKILL
        assert len(client.scheduler_info()["workers"]) == 1
    # Every chunk once, in its place: the command line's bytes.
    assert found["tables"] == command_line_files
    assert progress == sorted(progress) and progress[-1] == 1200 and len(progress) == 40


CLIENT = """
import sys, distributed, growth
with distributed.Client(sys.argv[1], timeout=60) as client:
    client.wait_for_workers(2, timeout=60)
    growth.sweep(alpha=[0.5, 1.9], seeds="0:599", size=(30, 30), steps=60, every=10, client=client, chunk_runs=20,
                 out=sys.argv[2], resume=sys.argv[3] == "resume", progress=False)
"""


def test_a_client_killed_in_the_middle_resumes_to_the_bytes_of_the_whole_sweep(cluster, tmp_path, command_line_files):
    out = tmp_path / "sweep"
    environment = dict(os.environ, PYTHONPATH=PACKAGE)
    client = subprocess.Popen([sys.executable, "-c", CLIENT, cluster.address, str(out), "fresh"], env=environment,
                              stderr=subprocess.PIPE)
    deadline = time.monotonic() + 120
    # Killed once the folder holds some runs, written in run order as chunks complete.
    while time.monotonic() < deadline and client.poll() is None:
        runs = out / "runs.csv"
        if runs.exists() and runs.read_bytes().count(b"\n") - 1 >= 100:
            break
        time.sleep(0.05)
    client.kill()
    client.wait()
    written = (out / "runs.csv").read_bytes()
    assert 100 <= written.count(b"\n") - 1 < 1200, "the client was not stopped in the middle"
    assert command_line_files[1].startswith(written[:written.rfind(b"\n") + 1])
    done = subprocess.run([sys.executable, "-c", CLIENT, cluster.address, str(out), "resume"], env=environment,
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert ((out / "steps.csv").read_bytes(), (out / "runs.csv").read_bytes()) == command_line_files
    metadata = json.loads((out / "metadata.json").read_text())
    assert metadata["complete"] is True and metadata["runs_done"] == 1200 and metadata["program"] == "growth (Python)"
    # growth-batch takes the folder as its own.
    assert subprocess.run([BATCH, "--resume", "--out", str(out), "--quiet"]).returncode == 0


def another_build(folder):
    """The package with an engine of another build: the same module with a
    byte more at its end, which the loader ignores and its digest does not."""
    import shutil
    copy = folder / "other-build"
    shutil.copytree(os.path.join(PACKAGE, "growth"), copy / "growth")
    with open(copy / "growth" / os.path.basename(growth._growth.__file__), "ab") as module:
        module.write(b"\0")
    return copy


def test_a_worker_with_another_engine_is_named_before_any_chunk_runs(tmp_path):
    started = Cluster(tmp_path)
    try:
        started.add_worker()
        started.add_worker(python_path=another_build(tmp_path))
        with distributed.Client(started.address, timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
            with pytest.raises(growth.EngineMismatch) as raised:
                growth.sweep(**EXPERIMENT, client=client, progress=False)
            assert "other-build" in str(raised.value) and "the worker tcp://127.0.0.1:" in str(raised.value)
            # No chunk was sent: the scheduler holds no task of a sweep.
            assert not any(key.startswith("growth-sweep-") for key in client.who_has())
    finally:
        started.stop()


def test_a_failed_chunk_keeps_the_gathered_ones_and_names_its_runs(tmp_path, command_line_files):
    # A worker of another build that joins after the check refuses the
    # chunks it is given; the other chunks' rows are kept, each the command
    # line's bytes for its runs.
    started = Cluster(tmp_path)
    try:
        started.add_worker()
        with distributed.Client(started.address, timeout=60) as client:
            client.wait_for_workers(1, timeout=60)
            joined = threading.Event()

            def advance(done):
                if not joined.is_set():
                    joined.set()
                    started.add_worker(python_path=another_build(tmp_path))
                    client.wait_for_workers(2, timeout=60)

            with pytest.raises(growth.ClusterSweepError) as raised:
                _cluster.sweep_rows(client, texts(), 1200, 5, advance)
    finally:
        started.stop()
    error = raised.value
    assert error.failed and "failed on the cluster" in str(error) and "EngineMismatch" in str(error)
    steps_rows = command_line_files[0].split(b"\n")[1:-1]
    runs_rows = command_line_files[1].split(b"\n")[1:-1]
    covered = sorted([(first, first + len(runs.split(b"\n")) - 1) for first, _, runs in error.gathered] + error.failed)
    assert covered == [(first, min(first + 5, 1200)) for first in range(0, 1200, 5)]
    for first, steps, runs in error.gathered:
        count = len(runs.split(b"\n")) - 1
        assert runs == b"".join(row + b"\n" for row in runs_rows[first:first + count])
        assert steps == b"".join(row + b"\n" for row in steps_rows if first <= int(row.split(b",")[0]) < first + count)


def make_certificates(folder):
    # A certificate authority of the cluster's own, and a key and a
    # certificate signed by it for each of scheduler, worker and client;
    # and a client certificate from an authority the cluster does not know.
    def openssl(*arguments):
        subprocess.run(["openssl", *arguments], check=True, capture_output=True, cwd=folder)

    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    (folder / "extensions.cnf").write_text("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    for authority in ("ca", "other-ca"):
        openssl("req", "-x509", *key, "-keyout", f"{authority}.key", "-out", f"{authority}.pem", "-days", "2",
                "-subj", f"/CN=growth test {authority}")
    for role, authority in (("scheduler", "ca"), ("worker", "ca"), ("client", "ca"), ("stranger", "other-ca")):
        openssl("req", *key, "-keyout", f"{role}.key", "-out", f"{role}.csr", "-subj", f"/CN={role}")
        openssl("x509", "-req", "-in", f"{role}.csr", "-CA", f"{authority}.pem", "-CAkey", f"{authority}.key",
                "-CAcreateserial", "-out", f"{role}.pem", "-days", "2", "-extfile", "extensions.cnf")
    return folder


def test_a_cluster_with_tls_runs_a_sweep_only_for_a_client_with_its_certificate(tmp_path, command_line_files):
    certificates = make_certificates(tmp_path)
    started = Cluster(tmp_path, tls=certificates)
    try:
        started.add_worker()
        started.add_worker()
        Security = distributed.security.Security

        def security(role):
            return Security(tls_ca_file=str(certificates / "ca.pem"), tls_client_cert=str(certificates / f"{role}.pem"),
                            tls_client_key=str(certificates / f"{role}.key"), require_encryption=True)

        with distributed.Client(started.address, security=security("client"), timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
            assert _cluster.sweep_rows(client, texts(), 1200, 100) == command_line_files
        # Refused: a certificate from another authority, and no TLS at all.
        for address, attempt in ((started.address, security("stranger")),
                                 (started.address.replace("tls://", "tcp://"), None)):
            with pytest.raises((OSError, TimeoutError)):
                distributed.Client(address, security=attempt, timeout=5)
        # And a TLS connection that trusts the scheduler but shows no
        # certificate of its own (Dask's client will not even try one).
        host, port = started.address[len("tls://"):].rsplit(":", 1)
        context = ssl.create_default_context(cafile=str(certificates / "ca.pem"))
        context.check_hostname = False
        # The scheduler ends the connection: with TLS's alert that a
        # certificate is required, or, when the connection is gone before
        # the alert is read, without a word.
        try:
            with socket.create_connection((host, int(port)), timeout=10) as raw:
                with context.wrap_socket(raw) as connection:
                    received = connection.recv(1)
        except (ssl.SSLError, ConnectionResetError) as error:
            ended = str(error)
        else:
            ended = "closed" if received == b"" else None
        assert ended, "a connection without a certificate was served"
    finally:
        started.stop()


def test_own_measures_and_given_grids_travel_with_the_chunks(cluster):
    # Functions defined here reach the workers by value (cloudpickle), as a
    # notebook's do.
    def top_tenth(states):
        ordered = np.sort(states.ravel())[::-1]
        return float(ordered[:int(np.ceil(ordered.size / 10))].sum() / ordered.sum())

    grids = [growth.run(1.2, seed, size=(9, 7), steps=0).states[0] for seed in (3, 4, 5)]
    experiment = dict(alpha=[1.1, 1.3, 1.5], states=grids, steps=12, every=3,
                      measures=["gini", "top_share:20", {"top_tenth": top_tenth, "cells": lambda s: s.size}])
    with distributed.Client(cluster.address, timeout=60) as client:
        client.wait_for_workers(2, timeout=60)
        on_cluster = growth.sweep(**experiment, client=client, chunk_runs=2, progress=False)
    local = growth.sweep(**experiment, jobs=2, progress=False)
    pd.testing.assert_frame_equal(on_cluster.steps, local.steps, check_exact=True)
    pd.testing.assert_frame_equal(on_cluster.runs, local.runs, check_exact=True)
    assert (on_cluster.steps["cells"] == 63).all()
    first = growth.run(1.1, states=grids[0], steps=12, every=3)
    assert list(on_cluster.steps["top_tenth"][:len(first.steps)]) == [top_tenth(states) for states in first.states]
