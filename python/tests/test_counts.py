"""Judgement counts through the binding: the accuracy, the estimate with its
range and its edge cases, whole columns, the bound, and wrong types."""

import math
import subprocess
import sys
import unittest

import dorvel

try:
    import numpy
except ImportError:
    numpy = None

INF = math.inf
PLAY = (950, 40, 5, 5, 30, 80, 130)


class CountsAccuracyTest(unittest.TestCase):
    def test_exact_quotient_and_the_solve_of_it(self):
        accuracy, circles = dorvel.counts_accuracy(950, 40, 5, 5)
        self.assertEqual((accuracy, circles), (5785 / 6000, 1000.0))
        self.assertEqual(dorvel.solve(accuracy, circles, 30, 80, 130),
                         dorvel.solve(0.9641666666666666, 1000, 30, 80, 130))

    def test_refused_counts(self):
        for counts, status in [((-1, 0, 0, 0), 25), ((1, 2.5, 0, 0), 25), ((0, 0, 0, 0), 26),
                               ((2.0 ** 53, 0, 0, 0), 27)]:
            with self.subTest(counts=counts):
                with self.assertRaises(dorvel.CountsError) as caught:
                    dorvel.counts_accuracy(*counts)
                self.assertEqual(caught.exception.status, status)
                self.assertIsInstance(caught.exception, dorvel.SolveError)
                self.assertIn(f"status {status} ({dorvel.status_text(status)})",
                              str(caught.exception))


class EstimateTest(unittest.TestCase):
    def test_the_play_with_and_without_misses(self):
        hits = dorvel.estimate(*PLAY)
        self.assertEqual(hits._fields, ("deviation", "low", "high"))
        self.assertAlmostEqual(hits.deviation, 16.495334, places=5)
        self.assertLess(hits.low, hits.deviation)
        self.assertLess(hits.deviation, hits.high)
        misses = dorvel.estimate(*PLAY, count_misses=True)
        self.assertAlmostEqual(misses.deviation, 19.875191, places=5)

    def test_edges(self):
        self.assertEqual(dorvel.estimate(1000, 0, 0, 0, 30, 80, 130)[:2], (0.0, 0.0))
        self.assertEqual(dorvel.estimate(0, 0, 0, 5, 30, 80, 130, count_misses=True).high, INF)
        for args, status in [((0, 0, 0, 5, 30, 80, 130), 28), ((950, 40, 5, 5, 130, 80, 30), 29)]:
            with self.subTest(args=args):
                with self.assertRaises(dorvel.CountsError) as caught:
                    dorvel.estimate(*args)
                self.assertEqual(caught.exception.status, status)

    def test_wrong_types_name_the_argument(self):
        with self.assertRaisesRegex(TypeError, r"dorvel\.estimate: w100 must be a number, not str"):
            dorvel.estimate(950, 40, 5, 5, 30, "80", 130)
        with self.assertRaisesRegex(TypeError, r"dorvel\.counts_accuracy: nmiss .* NoneType"):
            dorvel.counts_accuracy(1, 2, 3, None)
        with self.assertRaisesRegex(TypeError, r"dorvel\.bound: circles"):
            dorvel.bound(0.95, [1000], 30, 80, 130)


class EstimateManyTest(unittest.TestCase):
    ROWS = [PLAY, (800, 150, 30, 20, 20, 60, 100), (0, 0, 0, 5, 30, 80, 130),
            (1000, 0, 0, 0, 30, 80, 130)]

    def expected(self, count_misses):
        out = ([], [], [], [])
        for row in self.ROWS:
            try:
                e, status = dorvel.estimate(*row, count_misses=count_misses), 0
            except dorvel.CountsError as error:
                e, status = (math.nan,) * 3, error.status
            for column, value in zip(out, (*e, status)):
                column.append(value)
        return out

    def test_lists_row_by_row(self):
        columns = [list(c) for c in zip(*self.ROWS)]
        for count_misses in (False, True):
            got = dorvel.estimate_many(*columns, count_misses=count_misses)
            self.assertEqual(repr(got), repr(self.expected(count_misses)))

    def test_single_numbers_stand_for_columns(self):
        got = dorvel.estimate_many([950, 1000], [40, 0], [5, 0], [5, 0], 30, 80, 130)
        self.assertEqual(got[0][0], dorvel.estimate(*PLAY).deviation)
        self.assertEqual(got[3], [0, 0])
        with self.assertRaises(ValueError):
            dorvel.estimate_many([1, 2], [1], 0, 0, 30, 80, 130)

    @unittest.skipIf(numpy is None, "numpy is not installed")
    def test_numpy_arrays(self):
        columns = [numpy.array(c, dtype=float) for c in zip(*self.ROWS)]
        deviation, low, high, status = dorvel.estimate_many(*columns)
        self.assertEqual((deviation.dtype, status.dtype), (numpy.float64, numpy.int32))
        expected = self.expected(False)
        self.assertEqual(repr(deviation.tolist()), repr(expected[0]))
        self.assertEqual(status.tolist(), expected[3])


    def test_the_estimates_own_status_where_the_solve_fails(self):
        # All 300s: an accuracy of 1, which no deviation reaches in the
        # solve, has an estimate of 0.
        self.assertEqual(dorvel.estimate_many([1000], 0, 0, 0, 30, 80, 130)[3], [0])

    def test_threads_and_the_fit_check(self):
        rows = [(900 + i % 50, 40 + i % 7, i % 5, i % 3, 30, 80, 130) for i in range(200)]
        columns = [list(c) for c in zip(*rows)]
        one = dorvel.estimate_many(*columns, fit=True)
        self.assertEqual(len(one), 8)
        self.assertEqual(repr(dorvel.estimate_many(*columns, fit=True, threads=3)), repr(one))
        names = ("deviation", "low", "high", "core", "core_low", "core_high", "fit_p")
        for row, *got in zip(rows, *one):
            try:
                fit = dorvel.estimate_fit(*row)
                want = [getattr(fit, name) for name in names] + [0]
            except dorvel.CountsError as error:
                want = [math.nan] * 7 + [error.status]
            self.assertEqual(repr(got), repr(want), row)
        with self.assertRaisesRegex(ValueError, "threads must be a whole number"):
            dorvel.estimate_many(*columns, threads=0)


class LimitManyTest(unittest.TestCase):
    # The limit's own status where the solve fails: a target of 0 has a
    # limit (inf) where the solve has no x (24).
    ROWS = [(0.95, 1000, 30, 80, 130), (0.95, INF, 30, 80, 130), (0, 1000, 30, 80, 130),
            (0.95, 1000.5, 30, 80, 130), (1.5, 1000, 30, 80, 130), (0.9, 500, 50, 100, 150)]

    def expected(self):
        out = ([], [])
        for row in self.ROWS:
            try:
                value, status = dorvel.limit(*row), 0
            except dorvel.SolveError as error:
                value, status = math.nan, error.status
            out[0].append(value)
            out[1].append(status)
        return out

    def test_columns_give_the_limits_and_their_own_statuses(self):
        columns = [list(c) for c in zip(*self.ROWS)]
        expected = self.expected()
        self.assertEqual(expected[0][2], INF)
        self.assertEqual(repr(dorvel.limit_many(*columns)), repr(expected))
        self.assertEqual(repr(dorvel.limit_many(*columns, threads=4)), repr(expected))
        if numpy is not None:
            limit, status = dorvel.limit_many(numpy.array(columns[0]), *columns[1:])
            self.assertEqual((repr(limit.tolist()), status.tolist()), (repr(expected[0]),
                                                                        expected[1]))


class BoundTest(unittest.TestCase):
    def test_the_model_meets_the_target_there(self):
        deviation = dorvel.bound(0.95, 1000, 30, 80, 130)
        self.assertEqual(f"{deviation:.6f}", "17.907832")
        x = 1 / deviation
        self.assertLess(dorvel.accuracy(x * (1 - 1e-14), 1000, 30, 80, 130), 0.95)
        self.assertGreater(dorvel.accuracy(x * (1 + 1e-14), 1000, 30, 80, 130), 0.95)
        with self.assertRaises(dorvel.SolveError) as caught:
            dorvel.bound(0, 1000, 30, 80, 130)
        self.assertEqual(caught.exception.status, 24)

    def test_a_failed_bound_or_limit_says_which_it_is(self):
        cases = [(dorvel.bound, (0, 1000, 30, 80, 130), "dorvel: no bound: status 24 ("),
                 (dorvel.limit, (0.95, 1000.5, 30, 80, 130), "dorvel: no limit: status 31 ("),
                 (dorvel.limit, (95, 1000, 30, 80, 130), "dorvel: no limit: status 23 (")]
        for function, args, opening in cases:
            with self.assertRaises(dorvel.SolveError) as caught:
                function(*args)
            self.assertTrue(str(caught.exception).startswith(opening), str(caught.exception))
        self.assertIn("95% is 0.95", str(caught.exception))


class PoolWithoutNumpyTest(unittest.TestCase):
    def test_one_play_at_a_time_needs_no_numpy(self):
        code = ("import sys; sys.modules['numpy'] = None\n"
                "from dorvel.pool import Pool\n"
                "pool = Pool()\n"
                "pool.add(950, 40, 5, 5, 30, 80, 130)\n"
                "pool.add(900, 80, 15, 5, 30, 80, 130)\n"
                "print(f'{pool.estimate().deviation:.6f}')\n"
                "try:\n"
                "    pool.add_columns([1], 0, 0, 0, 30, 80, 130)\n"
                "except ImportError as error:\n"
                "    print(error)\n")
        run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                             check=False)
        self.assertEqual((run.stdout, run.stderr),
                         ("18.972035\ndorvel: Pool.add_columns needs numpy\n", ""))


if __name__ == "__main__":
    unittest.main()
