"""Dask: dorvel.frame.solve_frame over a CSV file of a million plays on a
local cluster of 1, 2 and 4 worker processes (one thread each): the time
from read_csv to the solved frame in the client, the speed-up, and what
the scheduler costs per task (a partition is one task of reading and one
of solving). pandas alone in this process is the reference.

    dask_bench.py   (PYTHONPATH: python/ and this folder, DORVEL_LIBRARY)
"""

import logging
import os
import statistics
import tempfile
import time

import dask.dataframe
import distributed
import pandas

import dorvel.frame
from plays import NAMES, ROWS, columns

ROUNDS = 3
BLOCK = 2_000_000  # bytes of CSV per partition: 18 partitions of about 56,000 rows
TASKS = 2000


def median_time(function):
    times = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def noop(i):
    return i


def main():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "plays.csv")
        pandas.DataFrame(dict(zip(NAMES, columns()))).to_csv(path, index=False)
        alone = median_time(lambda: dorvel.frame.solve_frame(pandas.read_csv(path)))
        print(f"Dask, {ROWS} plays in one CSV file (median of {ROUNDS} runs):")
        print(f"  pandas in this process   {alone:6.3f} s")
        first = None
        for workers in (1, 2, 4):
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                          processes=True, host="127.0.0.1",
                                          dashboard_address=None,
                                          silence_logs=logging.ERROR) as cluster, \
                    distributed.Client(cluster) as client:
                ddf = dask.dataframe.read_csv(path, blocksize=BLOCK)
                meta = dorvel.frame.solve_frame(ddf._meta)
                solved = ddf.map_partitions(dorvel.frame.solve_frame, meta=meta)
                solved.compute()  # the workers import dorvel and load the library
                t = median_time(solved.compute)
                if first is None:
                    first = t
                    overhead = (t - alone) / ddf.npartitions
                task = median_time(lambda: client.gather(client.map(noop, range(TASKS),
                                                                    pure=False))) / TASKS
                print(f"  {workers} worker process(es)    {t:6.3f} s   speed-up {first / t:4.2f}"
                      f"   / pandas {t / alone:4.2f}   {ddf.npartitions} partitions,"
                      f" {task * 1e6:5.0f} us per empty task (throughput)")
        print(f"  one worker's cost over pandas, per partition: {overhead * 1e3:.1f} ms"
              " (scheduling, moving the partition's rows back to the client)")


if __name__ == "__main__":
    main()
