"""Dask: dorvel.frame.estimate_groups over 10,000,000 plays of 100,000
players on a local cluster of 1 and of 3 worker processes (one thread
each): the time from the persisted frame to the groups' frame in the
client, and the speed-up. The plays are made in the workers, partition by
partition (a fixed seed each), and kept there before the clock starts,
so the figure is the pool's work and the states' travel, not the making
of the rows. The answers of the two clusters are compared bit for bit.

    dask_pool_bench.py [rows]   (PYTHONPATH: python/, DORVEL_LIBRARY)
"""

import logging
import statistics
import sys
import time

import dask
import dask.dataframe
import distributed
import numpy
import pandas

import dorvel.frame

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
PLAYERS = 100_000
PARTITIONS = 20
ROUNDS = 2


def partition(i, rows):
    """Plays of players on the windows of overall difficulties 5 to 10."""
    rng = numpy.random.default_rng(1000 + i)
    od = rng.integers(5, 11, rows).astype(numpy.float64)
    return pandas.DataFrame({
        "player": rng.integers(0, PLAYERS, rows),
        "n300": rng.integers(600, 1200, rows).astype(numpy.float64),
        "n100": rng.integers(0, 90, rows).astype(numpy.float64),
        "n50": rng.integers(0, 12, rows).astype(numpy.float64),
        "nmiss": rng.integers(0, 9, rows).astype(numpy.float64),
        "w300": 80 - 6 * od, "w100": 140 - 8 * od, "w50": 200 - 10 * od,
    })


def main():
    print(f"Dask, estimate_groups over {ROWS} plays of {PLAYERS} players, {PARTITIONS} partitions"
          f" (median of {ROUNDS} runs):")
    rows = ROWS // PARTITIONS
    answers, times = {}, {}
    for workers in (1, 3):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None,
                                      memory_limit=0, silence_logs=logging.ERROR) as cluster, \
                distributed.Client(cluster):
            ddf = dask.dataframe.from_delayed(
                [dask.delayed(partition)(i, rows) for i in range(PARTITIONS)],
                meta=partition(0, 0)).persist()
            distributed.wait(ddf)
            runs = []
            for _ in range(ROUNDS):
                start = time.perf_counter()
                got = dorvel.frame.estimate_groups(ddf, by="player")
                runs.append(time.perf_counter() - start)
            times[workers] = statistics.median(runs)
            answers[workers] = got
        print(f"  {workers} worker process(es)   {times[workers]:7.2f} s")
    same = all((answers[1][c].to_numpy(dtype=numpy.float64).view(numpy.uint64)
                == answers[3][c].to_numpy(dtype=numpy.float64).view(numpy.uint64)).all()
               for c in ("plays", "circles", "estimate", "low", "high", "core"))
    same = same and list(answers[1].index) == list(answers[3].index)
    print(f"  3 workers against 1: speed-up {times[1] / times[3]:.2f};"
          f" {len(answers[3])} groups, the same bits: {same}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
