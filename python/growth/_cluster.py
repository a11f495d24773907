"""A sweep spread over the workers of a Dask cluster, in chunks of
consecutive runs. Each worker runs its chunk on the same engine, so a
chunk's rows are the bytes the whole sweep has for those runs, and the
chunks joined in order are the whole sweep's tables."""
from __future__ import annotations

import functools
import hashlib
import uuid
from typing import Callable, Dict, List, Optional, Sequence, Tuple

from . import _growth


@functools.lru_cache(maxsize=None)
def engine_identity() -> Tuple[str, str, str]:
    """The engine this process runs: its version, the SHA-256 of its module
    file (one build is one digest) and where it was imported from."""
    with open(_growth.__file__, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()
    return _growth.VERSION, digest, _growth.__file__


def kernel_here() -> str:
    """The kernel this process's steps run on."""
    return _growth.build_info()["kernel"]


def worker_kernels(client) -> Dict[str, str]:
    """The kernel each worker's steps run on, by the worker's address."""
    return dict(sorted(client.run(kernel_here).items()))


class EngineMismatch(RuntimeError):
    """A worker runs another build of the engine than the client."""


def _mismatch(worker: str, theirs, ours) -> EngineMismatch:
    return EngineMismatch(f"the worker {worker} runs growth {theirs[0]} (engine {theirs[1][:12]}, from {theirs[2]}), "
                          f"not this client's growth {ours[0]} (engine {ours[1][:12]}, from {ours[2]}): give every "
                          "worker the client's build, on its Python path")


def check_workers(client) -> None:
    """Every worker's engine against the client's, before any chunk runs."""
    ours = engine_identity()
    try:
        found: Dict[str, tuple] = client.run(engine_identity)
    except ImportError as error:
        raise EngineMismatch(f"a worker cannot import the growth package ({error}): give every worker the "
                             "client's build, on its Python path") from None
    for worker, theirs in sorted(found.items()):
        if tuple(theirs) != ours:
            raise _mismatch(worker, tuple(theirs), ours)


def chunk_rows(experiment: dict, first: int, end: int, identity=None) -> Tuple[bytes, bytes, int]:
    """The rows of steps.csv and runs.csv of the runs first to end - 1 and
    how many runs they hold, on one thread (a worker runs as many chunks at
    once as it has threads). With the client's identity, a worker that joined
    after the check and runs another engine refuses the chunk."""
    if identity is not None and tuple(identity) != engine_identity():
        raise _mismatch("running this chunk", engine_identity(), tuple(identity))
    steps, runs, count, failed = _growth.sweep(experiment, 1, None, first, end)
    if failed:
        raise _growth.MeasureError(failed)
    return steps.partition(b"\n")[2], runs.partition(b"\n")[2], count


class ClusterSweepError(RuntimeError):
    """Some chunks of a sweep failed on the cluster. ``gathered`` holds the
    rows of the chunks that did not, in run order, as (first run, steps
    rows, runs rows); ``failed`` the (first, end) runs of each failed chunk."""

    def __init__(self, message: str, gathered, failed):
        super().__init__(message)
        self.gathered = gathered
        self.failed = failed


def _workers_threads(client) -> int:
    workers = client.scheduler_info().get("workers", {})
    return max(1, sum(int(worker.get("nthreads", 1)) for worker in workers.values()))


def chunk_size(total: int, client, chunk_runs: Optional[int]) -> int:
    # About eight chunks per worker thread: enough that a lost worker's
    # chunks are a small part to run again and that the workers finish
    # together, few enough that the scheduler's cost per task stays small.
    if chunk_runs is not None:
        return chunk_runs
    return max(1, -(-total // (8 * _workers_threads(client))))


def sweep_into_folder(client, experiment: dict, total: int, chunk: int, progress: Optional[Callable[[int], None]],
                      folder) -> None:
    """The sweep's runs after those the folder holds, run by the client's
    workers and written into the folder in run order, each chunk as soon as
    it and every chunk before it are done."""
    sweep_rows(client, experiment, total, chunk, progress, first=folder.runs_done, sink=folder.write)


def sweep_rows(client, experiment: dict, total: int, chunk: int,
               progress: Optional[Callable[[int], None]] = None, first: int = 0,
               sink: Optional[Callable[[bytes, bytes, int], None]] = None) -> Tuple[bytes, bytes]:
    """The two tables (with their headers) of the sweep's runs from `first`
    on, its chunks run by the client's workers. A chunk whose worker is lost
    is run again by another one (Dask does so); every chunk counts once, in
    its place. With a sink, each chunk's rows go to sink(steps, runs, count)
    in run order as soon as they can, and are not kept."""
    from distributed import as_completed

    # No runs: the headers, and the experiment checked before any chunk is sent.
    steps_header, runs_header, _, _ = _growth.sweep(experiment, 1, None, 0, 0)
    check_workers(client)
    identity = engine_identity()
    firsts = list(range(first, total, chunk))
    # Keys of this sweep alone: another sweep's chunks are not results of it.
    name = f"growth-sweep-{uuid.uuid4().hex}"
    futures = [client.submit(chunk_rows, experiment, first, min(first + chunk, total), identity,
                             key=f"{name}-{index}", pure=False) for index, first in enumerate(firsts)]
    index_of = {future.key: index for index, future in enumerate(futures)}
    steps: List[Optional[bytes]] = [None] * len(firsts)
    runs: List[Optional[bytes]] = [None] * len(firsts)
    errors: Dict[int, BaseException] = {}
    done = 0
    counted = 0
    handed = 0  # the chunks given to the sink, in order
    try:
        for future in as_completed(futures):
            index = index_of[future.key]
            size = min(chunk, total - firsts[index])
            try:
                steps[index], runs[index], count = future.result()
                if count != size:
                    raise RuntimeError(f"a chunk of the cluster gave {count} runs of {size}")
            except (KeyboardInterrupt, SystemExit):
                raise
            except Exception as error:  # noqa: BLE001 - kept, and raised with the others at the end
                # The other chunks go on: their rows are kept and handed over.
                errors[index] = error
                steps[index] = runs[index] = None
                future.release()
                continue
            counted += count
            # The cluster keeps no chunk it has handed over.
            future.release()
            done += size
            while sink is not None and not errors and handed < len(firsts) and runs[handed] is not None:
                sink(steps[handed], runs[handed], min(chunk, total - firsts[handed]))
                steps[handed] = runs[handed] = b""
                handed += 1
            if progress is not None:
                progress(done)
    finally:
        client.cancel([future for future in futures if future.status == "pending"])
    if errors:
        failed = [(firsts[index], min(firsts[index] + chunk, total)) for index in sorted(errors)]
        # Those a sink took are in its folder already.
        gathered = [(firsts[index], steps[index], runs[index]) for index in range(handed, len(firsts))
                    if runs[index] is not None]
        first_error = errors[min(errors)]
        ranges = ", ".join(f"{first} to {end - 1}" for first, end in failed)
        raise ClusterSweepError(f"the runs {ranges} failed on the cluster ({type(first_error).__name__}: {first_error}); "
                                f"the {counted} runs of the other chunks are kept in this error's gathered",
                                gathered, failed) from first_error
    if counted != total - first or any(rows is None for rows in runs):
        raise RuntimeError(f"the cluster gave {counted} runs of {total - first}")
    return steps_header + b"".join(steps), runs_header + b"".join(runs)
