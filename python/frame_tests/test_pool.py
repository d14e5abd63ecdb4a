"""dorvel.pool: the pool object (add, remove, merge, save, load, pickle) and
the grouped and rolling estimates over pandas frames, held against pools
built by hand and against dorvel.estimate. Exits 77 (skipped) without
pandas."""

import math
import pickle
import sys
import unittest

try:
    import numpy
    import pandas
except ImportError as missing:
    print(f"skipped: {sys.executable} has no {missing.name} (Debian's python3-pandas)")
    sys.exit(77)

import dorvel
import dorvel.frame
from dorvel.pool import Pool, PoolError

PLAY = (950, 40, 5, 5, 30, 80, 130)
OTHER = (900, 80, 15, 5, 30, 80, 130)


def bits(value):
    return numpy.float64(value).view(numpy.uint64)


def same(a, b):
    """Two PoolEstimates alike, bit for bit (NaN alike)."""
    return all(x == y if isinstance(x, str) else
               (math.isnan(x) and math.isnan(y)) or bits(x) == bits(y) for x, y in zip(a, b))


def plays_frame(rows, seed, groups=40):
    """Plays of several players on a few windows, with a refused play
    (windows out of order) for player 1 and some misses."""
    rng = numpy.random.default_rng(seed)
    od = rng.choice([5.0, 7.0, 8.5, 10.0], rows)
    df = pandas.DataFrame({
        "player": rng.integers(0, groups, rows),
        "mode": rng.choice(["std", "hr"], rows),
        "n300": rng.integers(700, 1000, rows), "n100": rng.integers(0, 90, rows),
        "n50": rng.integers(0, 12, rows), "nmiss": rng.integers(0, 8, rows),
        "w300": 80 - 6 * od, "w100": 140 - 8 * od, "w50": 200 - 10 * od,
    })
    first1 = df.index[df["player"] == 1][0]
    df.loc[first1, "w50"] = 1.0
    return df


def pool_of(df, count_misses=False):
    pool = Pool(count_misses)
    for row in df[["n300", "n100", "n50", "nmiss", "w300", "w100", "w50"]].itertuples(index=False):
        pool.add(*row)
    return pool


class PoolTest(unittest.TestCase):
    def test_one_play_is_the_estimate(self):
        pool = Pool()
        pool.add(*PLAY)
        e = pool.estimate()
        self.assertEqual((e.status, e.message, e.plays, e.circles), (0, "", 1.0, 1000.0))
        self.assertEqual(tuple(e[:3]), tuple(dorvel.estimate(*PLAY)))
        fit = dorvel.estimate_fit(*PLAY)
        self.assertEqual((e.core, e.core_low, e.core_high), (fit.core, fit.core_low, fit.core_high))

    def test_merge_save_load_and_remove_keep_the_bits(self):
        whole = Pool()
        for play in (PLAY, OTHER, (500, 30, 2, 0, 14, 52, 90)):
            whole.add(*play)
        a, b = Pool(), Pool()
        a.add(*PLAY)
        b.add(500, 30, 2, 0, 14, 52, 90)
        b.add(*OTHER)
        merged = Pool.load(a.save())
        merged.merge(pickle.loads(pickle.dumps(b)))
        self.assertEqual(merged.save(), whole.save())
        self.assertTrue(same(merged.estimate(), whole.estimate()))
        merged.remove(*OTHER)
        merged.remove(500, 30, 2, 0, 14, 52, 90)
        self.assertEqual(merged.save(), a.save())

    def test_refusals(self):
        pool = Pool()
        self.assertEqual(pool.estimate().status, 26)  # empty
        pool.add(*PLAY)
        with self.assertRaises(PoolError) as raised:
            pool.remove(10, 0, 0, 0, 14, 52, 90)  # windows the pool never held
        self.assertEqual(raised.exception.status, 32)
        pool.add(10, 0, 0, 0, 130, 80, 30)  # windows out of order: remembered
        e = pool.estimate()
        self.assertEqual((e.status, e.plays), (29, 1.0))
        self.assertTrue(math.isnan(e.deviation))
        with self.assertRaises(PoolError):
            pool.merge(Pool(count_misses=True))
        with self.assertRaises(PoolError) as raised:
            Pool.load(b"DVPL-not-a-state")
        self.assertEqual(raised.exception.status, 33)
        self.assertTrue(Pool.load(Pool(count_misses=True).save()).count_misses)


class GroupsTest(unittest.TestCase):
    def test_each_group_is_its_pool_whatever_the_rows_order(self):
        df = plays_frame(3000, 5)
        for count_misses in (False, True):
            got = dorvel.frame.estimate_groups(df, by="player", count_misses=count_misses)
            self.assertEqual(list(got.index), list(pandas.unique(df["player"])))
            shuffled = dorvel.frame.estimate_groups(df.sample(frac=1, random_state=3),
                                                    by="player", count_misses=count_misses)
            for player, rows in df.groupby("player"):
                want = pool_of(rows, count_misses).estimate()
                for frame in (got, shuffled):
                    row = frame.loc[player]
                    mine = tuple(row["estimate" if f == "deviation" else f]
                                 for f in want._fields)
                    self.assertTrue(same(mine, want), (player, mine, want))
            self.assertEqual(got.loc[1, "status"], 29)
            self.assertEqual(got.loc[1, "message"], dorvel.status_text(29))

    def test_several_columns_and_missing_keys(self):
        df = plays_frame(600, 6, groups=5)
        df.loc[::50, "mode"] = None
        got = dorvel.frame.estimate_groups(df, by=["player", "mode"])
        self.assertEqual(got.index.names, ["player", "mode"])
        self.assertEqual(len(got), len(df.groupby(["player", "mode"], dropna=False)))
        self.assertEqual(got["plays"].sum(), len(df) - 1)  # the refused play is not pooled

    def test_rolling_windows_are_the_last_plays_pooled(self):
        df = plays_frame(400, 7, groups=6)
        got = dorvel.frame.rolling_estimates(df, by="player", window=5)
        for i in range(len(df)):
            group = df.iloc[:i + 1]
            group = group[group["player"] == df["player"].iloc[i]].tail(5)
            want = pool_of(group).estimate()
            row = got.iloc[i]
            self.assertEqual(row["plays"], want.plays)
            self.assertEqual(row["status"], want.status)
            for mine, theirs in ((row["estimate"], want.deviation), (row["low"], want.low),
                                 (row["core_high"], want.core_high)):
                self.assertTrue((math.isnan(mine) and math.isnan(theirs))
                                or bits(mine) == bits(theirs), (i, mine, theirs))


if __name__ == "__main__":
    unittest.main(verbosity=2)
