"""dorvel.frame.solve_frame on pandas frames: the answers bit for bit those
of dorvel.solve, every row with its index, the column mapping, and clear
errors; the columns and answers of dorvel-cli table. Run with
PYTHONPATH=python (DORVEL_LIBRARY may name the library, DORVEL_CLI
dorvel-cli)."""

import io
import math
import os
import struct
import subprocess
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

NAN, INF = math.nan, math.inf
# dorvel-cli, whose table's columns and answers the frame's must be.
CLI = os.environ.get("DORVEL_CLI")
ROWS = [
    (0.95, 1000, 30, 80, 130),
    (0.9876, 2412, 20.0, 60.0, 100.0),
    (-0.5, 1000, 30, 80, 130),
    (1.5, 1000, 10, 20, 30),
    (0.95, INF, 30, 80, 130),
    (NAN, 1000, 30, 80, 130),
    (0.972, 318, 44, 92, 140),
]


def bits(value):
    return "NaN" if math.isnan(value) else struct.pack("<d", value)


def expected(row):
    try:
        x = dorvel.solve(*row)
        return bits(x), bits(1 / x), 0
    except dorvel.SolveError as error:
        return "NaN", "NaN", error.status


# Judgement counts and windows: realistic, only 300s, no hits, and counts
# that make no accuracy (negative, all 0, not whole) or windows out of order.
COUNTS_ROWS = [
    (950, 40, 5, 5, 30, 80, 130),
    (2301, 118, 9, 4, 20.0, 60.0, 100.0),
    (1000, 0, 0, 0, 30, 80, 130),
    (0, 0, 0, 12, 30, 80, 130),
    (950, -1, 5, 5, 30, 80, 130),
    (0, 0, 0, 0, 30, 80, 130),
    (950.5, 40, 5, 5, 30, 80, 130),
    (950, 40, 5, 5, 80, 30, 130),
]


def expected_counts(row, count_misses):
    """x, deviation, bound, estimate, low, high and the row's status (its
    first step that failed), from the binding's functions one at a time."""
    statuses = []
    x = deviation = bound = "NaN"
    try:
        accuracy, circles = dorvel.counts_accuracy(*row[:4])
        x, deviation, solve_status = expected((accuracy, circles) + row[4:])
        statuses.append(solve_status)
        try:
            bound = bits(dorvel.bound(accuracy, circles, *row[4:]))
        except dorvel.SolveError as error:
            statuses.append(error.status)
    except dorvel.CountsError as error:
        statuses.append(error.status)
    try:
        estimate = [bits(v) for v in dorvel.estimate(*row, count_misses=count_misses)]
    except dorvel.CountsError as error:
        estimate = ["NaN"] * 3
        statuses.append(error.status)
    status = next((s for s in statuses if s != 0), 0)
    return [x, deviation, bound, *estimate, status]


class SolveFrameTest(unittest.TestCase):
    def frame(self, names=dorvel.frame.INPUTS, index=None):
        return pandas.DataFrame(ROWS, columns=list(names), index=index)

    def assert_answers(self, out, rows=ROWS):
        got = [(bits(x), bits(d), s) for x, d, s in zip(out["x"], out["deviation"], out["status"])]
        self.assertEqual(got, [expected(row) for row in rows])
        self.assertEqual(out["status"].dtype, numpy.int32)

    def test_every_row_answers_as_the_library_and_keeps_its_index(self):
        df = self.frame(index=[70, 3, 3, 12, -1, 5, 0])
        df["player"] = list("abcdefg")
        out = dorvel.frame.solve_frame(df)
        self.assert_answers(out)
        self.assertEqual(list(out.index), [70, 3, 3, 12, -1, 5, 0])
        self.assertEqual(list(out.columns), list(df.columns) + ["x", "deviation", "status"])
        self.assertNotIn("x", df.columns)  # the caller's frame is left as it was

    def test_columns_found_by_name_or_by_the_mapping(self):
        loose = self.frame([" Accuracy", "CIRCLES", "w300 ", "W100", "w50"])
        self.assert_answers(dorvel.frame.solve_frame(loose))
        mapped = self.frame(["Acc", "Notes", "w300", "w100", "Fifty"])
        self.assert_answers(
            dorvel.frame.solve_frame(mapped, columns={"accuracy": "Acc", "circles": "Notes",
                                                      "w50": "Fifty"}))

    def test_integer_nullable_and_text_columns_read_as_numbers(self):
        df = self.frame()
        df["circles"] = pandas.array([1000, 2412, 1000, 1000, None, 1000, 318], dtype="Int64")
        df["w300"] = df["w300"].map(repr).astype(object)
        out = dorvel.frame.solve_frame(df)
        rows = list(ROWS)
        rows[4] = (0.95, NAN, 30, 80, 130)  # a missing value fails as NaN does
        self.assert_answers(out, rows)

    def test_no_rows(self):
        out = dorvel.frame.solve_frame(self.frame().iloc[:0])
        self.assertEqual(len(out), 0)
        self.assertEqual(list(out.columns[-3:]), ["x", "deviation", "status"])
        self.assertEqual(out["status"].dtype, numpy.int32)

    def test_counts_give_the_solve_the_bound_and_the_estimate(self):
        names = ["x", "deviation", "bound", "estimate", "low", "high", "status"]
        df = pandas.DataFrame(COUNTS_ROWS, columns=["N300", "n100", "n50", "nmiss", "w300",
                                                    "w100", "w50"])
        for count_misses in (False, True):
            out = dorvel.frame.solve_frame(df, estimate=True, bound=True,
                                           count_misses=count_misses)
            self.assertEqual(list(out.columns[7:]), names)
            got = [[bits(v) if isinstance(v, float) else int(v) for v in row]
                   for row in out[names].itertuples(index=False)]
            self.assertEqual(got, [expected_counts(row, count_misses) for row in COUNTS_ROWS])
        self.assertEqual(set(out["status"]), {0, 24, 25, 26, 29})
        # Named by the mapping, beside accuracy and circles of the frame's own.
        mapped = df.rename(columns={"n100": "hundreds"})
        mapped["accuracy"], mapped["circles"] = 0.5, 10
        out = dorvel.frame.solve_frame(mapped, columns={"n100": "hundreds"})
        self.assertEqual(bits(out["x"][0]), expected_counts(COUNTS_ROWS[0], False)[0])
        # A frame with accuracy and circles keeps them, counts or not.
        both = self.frame()
        both["n300"] = 1
        self.assert_answers(dorvel.frame.solve_frame(both).drop(columns="n300"))

    @unittest.skipUnless(CLI, "DORVEL_CLI names no dorvel-cli")
    def test_the_columns_and_answers_of_dorvel_cli_table(self):
        counts = pandas.DataFrame(COUNTS_ROWS * 3, columns=["n300", "n100", "n50", "nmiss",
                                                            "w300", "w100", "w50"])
        plays = pandas.DataFrame(ROWS * 3, columns=list(dorvel.frame.INPUTS))
        plays.loc[plays["accuracy"] > 1, "accuracy"] = 0  # above 1 the table reads as a percent
        cases = [(plays, [], {}), (plays, ["--bound"], {"bound": True}),
                 (counts, ["--estimate", "--bound"], {"estimate": True, "bound": True}),
                 (counts, ["--estimate", "--count-misses"],
                  {"estimate": True, "count_misses": True})]
        for df, options, keywords in cases:
            table = df.to_csv(index=False, na_rep="nan")
            run = subprocess.run([CLI, "table", "--exact"] + options, input=table,
                                 capture_output=True, text=True)
            self.assertIn(run.returncode, (0, 1), run.stderr)
            want = pandas.read_csv(io.StringIO(run.stdout), float_precision="round_trip")
            got = dorvel.frame.solve_frame(df, **keywords)
            self.assertEqual(list(got.columns), list(want.columns[:-1]), options)
            for name in got.columns[len(df.columns):]:
                self.assertEqual([bits(v) if name != "status" else v for v in got[name]],
                                 [bits(v) if name != "status" else v for v in want[name]],
                                 (options, name))

    def test_errors_name_the_column(self):
        cases = [
            (self.frame(["accuracy", "circles", "w300", "w100", "w5"]), None, KeyError, "'w50'"),
            (self.frame(["accuracy", "Circles", "circles ", "w100", "w50"]), None, KeyError,
             "several columns"),
            (self.frame(), {"w50": "Fifty"}, KeyError, "'Fifty' (w50)"),
            (self.frame(), {"speed": "w50"}, ValueError, "['speed'] are not inputs"),
            (self.frame(), {"n300": "accuracy"}, KeyError, "no column 'n100'"),
        ]
        text = self.frame()
        text["w100"] = ["80", "80", "eighty", "80", "80", "80", "80"]
        cases.append((text, None, ValueError, "column 'w100' (w100) is not numeric"))
        # Columns that numpy would turn into numbers that are none: complex
        # ones without their imaginary part, times as nanoseconds.
        for name, column in (("w300", [30 + 1j] * 7),
                             ("circles", pandas.to_datetime(["2026-12-24"] * 7)),
                             ("w50", pandas.to_timedelta([130] * 7, unit="ms"))):
            df = self.frame()
            df[name] = column
            cases.append((df, None, ValueError, f"column '{name}' ({name}) is not numeric"))
        for df, columns, error, words in cases:
            with self.assertRaises(error) as caught:
                dorvel.frame.solve_frame(df, columns=columns)
            self.assertIn(words, str(caught.exception))
        with self.assertRaises(ValueError) as caught:
            dorvel.frame.solve_frame(self.frame(), estimate=True)
        self.assertIn("the estimate needs judgement counts", str(caught.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
