"""dorvel.frame.solve_frame over Dask, on a dask.distributed cluster of two
worker processes on 127.0.0.1: a folder of CSV files holding 1,000,000
plays, solved partition by partition, row for row dorvel-cli table's
answers on the same files (--exact, so every digit of each double).

    test_dask.py DORVEL_CLI

with PYTHONPATH naming python/ (the workers inherit it and DORVEL_LIBRARY).
Exits 77 (skipped) when pandas, Dask or distributed is missing."""

import logging
import math
import os
import subprocess
import sys
import tempfile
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

CLI = None
ROWS, FILES = 1_000_000, 4


def write_plays(folder):
    """FILES files of realistic plays (accuracies of ranked scores, the
    windows of overall difficulties 5 to 10), with rows of 0% (which every
    deviation meets), below the model at every x, and without a number
    among them."""
    rng = numpy.random.default_rng(24)
    od = numpy.round(rng.uniform(5, 10, ROWS), 1)
    df = pandas.DataFrame({
        "player": numpy.arange(ROWS) % 9973,
        "accuracy": numpy.round(rng.uniform(0.85, 1.0, ROWS), 4),
        "circles": rng.integers(150, 3000, ROWS),
        "w300": numpy.round(80 - 6 * od, 1),
        "w100": numpy.round(140 - 8 * od, 1),
        "w50": numpy.round(200 - 10 * od, 1),
    })
    df.loc[::1009, "accuracy"] = 0.0
    df.loc[::997, "accuracy"] = -0.5
    df.loc[::10007, "w50"] = math.nan
    paths = []
    for i, part in enumerate(numpy.array_split(df, FILES)):
        paths.append(os.path.join(folder, f"plays-{i}.csv"))
        part.to_csv(paths[-1], index=False, na_rep="nan")
    return paths


def bits(column):
    """Each double's bits, every NaN alike."""
    values = column.to_numpy(dtype=numpy.float64, copy=True)
    values[numpy.isnan(values)] = math.nan
    return values.view(numpy.uint64)


class DaskTest(unittest.TestCase):
    def test_a_cluster_of_processes_answers_as_dorvel_cli(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = write_plays(folder)
            solved = os.path.join(folder, "solved.csv")
            run = subprocess.run([CLI, "table", "--exact", "--threads", "2", "-o", solved] + paths,
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stderr)  # 1: some rows fail, as they should
            want = pandas.read_csv(solved, float_precision="round_trip")
            with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                          host="127.0.0.1", dashboard_address=None,
                                          silence_logs=logging.ERROR) as cluster, \
                    distributed.Client(cluster) as client:
                ddf = dask.dataframe.read_csv(os.path.join(folder, "plays-*.csv"),
                                              blocksize=4_000_000)
                self.assertGreater(ddf.npartitions, FILES)
                solved_ddf = ddf.map_partitions(dorvel.frame.solve_frame,
                                                meta=dorvel.frame.solve_frame(ddf._meta))
                got = solved_ddf.compute()
                # The partitions were solved in the worker processes.
                used = client.run(lambda: "dorvel.frame" in sys.modules)
            self.assertEqual(len(used), 2)
            self.assertTrue(any(used.values()))
        self.assertEqual(len(got), ROWS)
        got = got.reset_index(drop=True)
        for name, column in (("player", lambda c: c.to_numpy()), ("status", lambda c: c.to_numpy()),
                             ("x", bits), ("deviation", bits)):
            mine, cli = column(got[name]), column(want[name])
            differ = numpy.flatnonzero(mine != cli)
            self.assertEqual(len(differ), 0, f"{name} differs first in row {differ[:1]}:"
                             f" {got.iloc[differ[:1]]} against {want.iloc[differ[:1]]}")
        self.assertEqual(set(got["status"]), {0, 21, 23, 24})


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main(verbosity=2)
