"""dorvel.frame.estimate_groups over Dask, on a dask.distributed cluster of
three worker processes on 127.0.0.1: each partition's groups become pool
states in a worker and the states are merged in a tree; the groups,
their order and every bit of every figure are those of the same rows in
one pandas frame, whatever the partitions and the tree's width.

    test_pool_dask.py

with PYTHONPATH naming python/ (the workers inherit it and DORVEL_LIBRARY).
Exits 77 (skipped) when pandas, Dask or distributed is missing."""

import logging
import sys
import unittest

try:
    import dask.dataframe
    import distributed
    import numpy
    import pandas
except ImportError as missing:
    print(f"skipped: {sys.executable} has no {missing.name}"
          " (Debian's python3-pandas, python3-dask, python3-distributed)")
    sys.exit(77)

import dorvel.frame

ROWS, PLAYERS = 300_000, 5_000


def plays():
    """Plays of many players on the windows of overall difficulties 5 to
    10, a few refused (a count not whole, windows out of order)."""
    rng = numpy.random.default_rng(30)
    od = numpy.round(rng.uniform(5, 10, ROWS), 0)
    df = pandas.DataFrame({
        "player": rng.integers(0, PLAYERS, ROWS),
        "n300": rng.integers(600, 1200, ROWS), "n100": rng.integers(0, 90, ROWS),
        "n50": rng.integers(0, 12, ROWS), "nmiss": rng.integers(0, 9, ROWS),
        "w300": 80 - 6 * od, "w100": 140 - 8 * od, "w50": 200 - 10 * od,
    }).astype({"n300": "float64"})
    df.loc[::9973, "n300"] = 0.5
    df.loc[::7919, "w50"] = 1.0
    return df


def bits(frame, name):
    return frame[name].to_numpy(dtype=numpy.float64).view(numpy.uint64)


class PoolDaskTest(unittest.TestCase):
    def test_a_cluster_of_processes_answers_as_one_frame(self):
        df = plays()
        want = dorvel.frame.estimate_groups(df, by="player")
        with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None,
                                      silence_logs=logging.ERROR) as cluster, \
                distributed.Client(cluster) as client:
            for partitions, split_every in ((12, 2), (7, 3), (1, 2)):
                ddf = dask.dataframe.from_pandas(df, npartitions=partitions)
                got = dorvel.frame.estimate_groups(ddf, by="player", split_every=split_every)
                self.assertEqual(list(got.index), list(want.index))
                for name in ("plays", "circles", "estimate", "low", "high", "core", "core_low",
                             "core_high"):
                    differ = numpy.flatnonzero(bits(got, name) != bits(want, name))
                    self.assertEqual(len(differ), 0, f"{name} differs first at {differ[:1]}")
                for name in ("core_status", "status", "message"):
                    self.assertEqual(list(got[name]), list(want[name]))
            used = client.run(lambda: "dorvel.pool" in sys.modules)
        self.assertEqual(len(used), 3)
        self.assertTrue(all(used.values()))
        self.assertEqual(set(want["status"]), {0, 25, 29})


if __name__ == "__main__":
    unittest.main(verbosity=2)
