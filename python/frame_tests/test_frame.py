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
            (self.frame(["Acc", "circles", "w300", "w100", "Acc"]),
             {"accuracy": "Acc", "w50": "w100"}, KeyError, "2 columns named 'Acc' (accuracy)"),
            (self.frame(), {"speed": "w50"}, ValueError, "['speed'] are not inputs"),
            (self.frame(), {"n300": "accuracy"}, KeyError, "no column 'n100'"),
        ]
        # An input mapped onto another input's column, two inputs on one.
        cases.append((self.frame(), {"w300": "w50"}, ValueError,
                      "w300 and w50 would both be read from column 'w50'"))
        cases.append((self.frame(["Acc", "circles", "w300", "w100", "w50"]),
                      {"accuracy": "Acc", "circles": "Acc"}, ValueError,
                      "accuracy and circles would both be read from column 'Acc'"))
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
        for threads in (0, 1.5, None):
            with self.assertRaises(ValueError) as caught:
                dorvel.frame.solve_frame(self.frame(), threads=threads)
            self.assertIn("threads must be a whole number", str(caught.exception))

    def test_text_cells_read_as_the_table_reads_its_fields(self):
        # (cell, the number it is, or the row's status where it is none)
        cases = [("95.5%", 0.955), (" 0.95 ", 0.95), ("9.55e1 %", 0.955), ("0x1.e666666666666p-1",
                 0.95), (0.95, 0.95), ("abc", 30), ("", 30), ("0,95", 30), (None, 23),
                 (pandas.NA, 23), (NAN, 23), (numpy.float32(0.5), 0.5), ([0.95], 30),
                 # From above 1 to 100 without its %, a likely percentage (the
                 # table's rule for a field); as a number it is solved.
                 ("95", 30), (" 95 % ", 0.95), ("150", 1.5e2), (95.0, 95.0)]
        df = pandas.DataFrame({"accuracy": pandas.Series([c for c, _ in cases], dtype=object),
                               "circles": 1000, "w300": 30, "w100": 80, "w50": 130})
        for dtype in (object, "string"):
            if dtype == "string":
                keep = [isinstance(c, str) or c is None or c is pandas.NA for c, _ in cases]
                frame, wanted = df[keep].astype({"accuracy": "string"}), numpy.array(cases,
                                                                               dtype=object)[keep]
            else:
                frame, wanted = df, cases
            out = dorvel.frame.solve_frame(frame)
            for (cell, want), x, status in zip(wanted, out["x"], out["status"]):
                if isinstance(want, float):
                    self.assertEqual((bits(x), status), expected((want, 1000, 30, 80, 130))[::2],
                                     repr(cell))
                else:
                    self.assertEqual((bits(x), status), ("NaN", want), repr(cell))

    def test_added_columns_never_replace_the_frames_own(self):
        df = self.frame()
        df["x"], df["Deviation"], df["dorvel_status"], df["status"] = "mine", 1, 2, 3
        out = dorvel.frame.solve_frame(df)
        self.assertEqual(list(out.columns[len(df.columns):]),
                         ["dorvel_x", "dorvel_deviation", "dorvel_dorvel_status"])
        self.assertEqual(list(out["x"]), ["mine"] * len(ROWS))
        self.assert_answers(out.drop(columns=["x", "Deviation", "status"]).rename(
            columns={"dorvel_x": "x", "dorvel_deviation": "deviation",
                     "dorvel_dorvel_status": "status"}).drop(columns="dorvel_status"))

    def test_threads_split_the_rows_without_changing_an_answer(self):
        rows = [(0.85 + 0.145 * (i % 97) / 97, 200 + 17 * i, 30, 80, 130) for i in range(1001)]
        df = pandas.DataFrame(rows, columns=list(dorvel.frame.INPUTS))
        one = dorvel.frame.solve_frame(df, bound=True)
        for threads in (2, 7, 2000):
            split = dorvel.frame.solve_frame(df, bound=True, threads=threads)
            for name in ("x", "deviation", "bound", "status"):
                self.assertEqual([bits(v) for v in split[name]], [bits(v) for v in one[name]],
                                 (threads, name))

    def test_limit_and_fit_columns_are_the_functions_answers(self):
        plays = pandas.DataFrame(ROWS, columns=list(dorvel.frame.INPUTS))
        out = dorvel.frame.solve_frame(plays, limit=True)
        for row, value in zip(ROWS, out["limit"]):
            try:
                want = bits(dorvel.limit(*row))
            except dorvel.SolveError:
                want = "NaN"
            self.assertEqual(bits(value), want, row)
        counts = pandas.DataFrame(COUNTS_ROWS, columns=["n300", "n100", "n50", "nmiss", "w300",
                                                        "w100", "w50"])
        names = ["estimate", "low", "high", "core", "core_low", "core_high", "fit_p"]
        out = dorvel.frame.solve_frame(counts, fit=True, count_misses=True)
        self.assertEqual(list(out.columns[7:]), ["x", "deviation"] + names + ["status"])
        for row, got in zip(COUNTS_ROWS, out[names].itertuples(index=False)):
            try:
                fit = dorvel.estimate_fit(*row, count_misses=True)
                want = [bits(getattr(fit, "deviation" if n == "estimate" else n)) for n in names]
            except dorvel.CountsError:
                want = ["NaN"] * len(names)
            self.assertEqual([bits(v) for v in got], want, row)


# The shared table of rows (tests/cases/rows.csv), whose input texts the
# frame reads as cells of text.
ROWS_CSV = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "cases", "rows.csv")
FIGURES = ("x", "deviation", "bound", "limit", "estimate", "low", "high", "core", "core_low",
           "core_high", "fit_p")


class CaseTableTest(unittest.TestCase):
    def test_every_row_of_the_shared_table(self):
        table = pandas.read_csv(ROWS_CSV, comment="#", dtype=str, keep_default_na=False)
        self.assertGreater(len(table), 20)
        for options, group in table.groupby("options", sort=False):
            words = options.split()
            counted = "counts" in words
            inputs = (list(dorvel.frame.COUNTS) if counted else ["accuracy", "circles"]) + [
                "w300", "w100", "w50"]
            out = dorvel.frame.solve_frame(
                group[inputs].reset_index(drop=True), bound="bound" in words,
                limit="limit" in words, estimate="estimate" in words, fit="fit" in words,
                count_misses="misses" in words)
            for k, (line, want) in enumerate(group.iterrows()):
                where = f"rows.csv row {line}: {options!r}"
                self.assertEqual(out["status"][k], int(want["status"]), where)
                for name in FIGURES:
                    got = out[name][k] if name in out.columns else NAN
                    wanted = float(want[name]) if want[name] else NAN
                    self.assertEqual(bits(got), bits(wanted), (where, name))


    def test_every_case_of_the_shared_column_rules(self):
        cases = pandas.read_csv(COLUMNS_CSV, comment="#", dtype=str, keep_default_na=False)
        self.assertGreater(len(cases), 10)
        for _, case in cases.iterrows():
            header = case["header"].split("|")
            mapping = dict(item.split("=") for item in case["mapping"].split("|") if item)
            df = pandas.DataFrame([[0.5] * len(header)], columns=header)
            where = (header, mapping)
            if case["added"] == "error":
                with self.assertRaises((KeyError, ValueError), msg=where):
                    dorvel.frame.solve_frame(df, columns=mapping)
                continue
            out = dorvel.frame.solve_frame(df, columns=mapping)
            added = case["added"].split("|")
            self.assertEqual(list(out.columns[len(header):]), added, where)
            # Counts of 0.5 are not whole: 25 where they stand in.
            self.assertEqual(out[added[-1]][0] == 25, case["counts"] == "yes", where)


COLUMNS_CSV = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "cases", "columns.csv")


if __name__ == "__main__":
    unittest.main(verbosity=2)
