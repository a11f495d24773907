"""A sweep spread over the workers of a Dask cluster, in chunks of
consecutive runs. Each worker runs its chunk on the same engine, so a
chunk's rows are the bytes the whole sweep has for those runs, and the
chunks joined in order are the whole sweep's tables."""
from __future__ import annotations

import uuid
from typing import Callable, List, Optional, Sequence, Tuple

from . import _growth


def chunk_rows(texts: Sequence, first: int, end: int) -> Tuple[bytes, bytes, int]:
    """The rows of steps.csv and runs.csv of the runs first to end - 1 and
    how many runs they hold, on one thread (a worker runs as many chunks at
    once as it has threads)."""
    steps, runs, count = _growth.sweep(*texts, 1, None, first, end)
    return steps.partition(b"\n")[2], runs.partition(b"\n")[2], count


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


def sweep_rows(client, texts: Sequence, total: int, chunk: int,
               progress: Optional[Callable[[int], None]] = None) -> Tuple[bytes, bytes]:
    """The two tables (with their headers) of the sweep, its chunks run by
    the client's workers. A chunk whose worker is lost is run again by
    another one (Dask does so); every chunk counts once, in its place."""
    from distributed import as_completed

    # No runs: the headers, and the texts checked before any chunk is sent.
    steps_header, runs_header, _ = _growth.sweep(*texts, 1, None, 0, 0)
    firsts = list(range(0, total, chunk))
    # Keys of this sweep alone: another sweep's chunks are not results of it.
    name = f"growth-sweep-{uuid.uuid4().hex}"
    futures = [client.submit(chunk_rows, list(texts), first, min(first + chunk, total), key=f"{name}-{index}",
                             pure=False) for index, first in enumerate(firsts)]
    index_of = {future.key: index for index, future in enumerate(futures)}
    steps: List[Optional[bytes]] = [None] * len(firsts)
    runs: List[Optional[bytes]] = [None] * len(firsts)
    done = 0
    counted = 0
    try:
        for future in as_completed(futures):
            index = index_of[future.key]
            steps[index], runs[index], count = future.result()
            size = min(chunk, total - firsts[index])
            if count != size:
                raise RuntimeError(f"a chunk of the cluster gave {count} runs of {size}")
            counted += count
            # The cluster keeps no chunk it has handed over.
            future.release()
            done += size
            if progress is not None:
                progress(done)
    finally:
        client.cancel([future for future in futures if future.status == "pending"])
    if counted != total or any(rows is None for rows in runs):
        raise RuntimeError(f"the cluster gave {counted} runs of {total}")
    return steps_header + b"".join(steps), runs_header + b"".join(runs)
