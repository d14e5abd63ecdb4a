"""dorvel.frame.solve_frame on pandas frames: the answers bit for bit those
of dorvel.solve, every row with its index, the column mapping, and clear
errors. Run with PYTHONPATH=python (DORVEL_LIBRARY may name the library)."""

import math
import struct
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

    def test_errors_name_the_column(self):
        cases = [
            (self.frame(["accuracy", "circles", "w300", "w100", "w5"]), None, KeyError, "'w50'"),
            (self.frame(["accuracy", "Circles", "circles ", "w100", "w50"]), None, KeyError,
             "several columns"),
            (self.frame(), {"w50": "Fifty"}, KeyError, "'Fifty' (w50)"),
            (self.frame(), {"speed": "w50"}, ValueError, "['speed'] are not inputs"),
        ]
        text = self.frame()
        text["w100"] = ["80", "80", "eighty", "80", "80", "80", "80"]
        cases.append((text, None, ValueError, "column 'w100' (w100) is not numeric"))
        for df, columns, error, words in cases:
            with self.assertRaises(error) as caught:
                dorvel.frame.solve_frame(df, columns=columns)
            self.assertIn(words, str(caught.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
