"""The SQLite extension, in Python's sqlite3 module and in the sqlite3
shell: every answer bit for bit the library's, NULLs and errors, generated
columns and an index over a function.

    test_sqlite.py module|shell EXTENSION

with PYTHONPATH naming python/ and this folder and DORVEL_LIBRARY the
library. Exits 77 (skipped) when the tool is missing."""

import math
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unittest

import dorvel
from expected import answer, estimate_status
from plays import counts_plays, plays

EXTENSION = None
PLAYS = plays()
COUNTS_PLAYS = counts_plays()
SOLVE = ["accuracy", "circles", "w300", "w100", "w50"]
COUNTS = ["n300", "n100", "n50", "nmiss", "w300", "w100", "w50", "count_misses"]
# Each function on numbers, its arguments' names and a call's values.
FUNCTIONS = [
    ("dorvel_x", SOLVE, (0.95, 1000, 30, 80, 130)),
    ("dorvel_deviation", SOLVE, (0.95, 1000, 30, 80, 130)),
    ("dorvel_status", SOLVE, (0.95, 1000, 30, 80, 130)),
    ("dorvel_accuracy", ["x"] + SOLVE[1:], (0.05, 1000, 30, 80, 130)),
    ("dorvel_bound", SOLVE, (0.95, 1000, 30, 80, 130)),
    ("dorvel_counts_accuracy", COUNTS[:4], (950, 40, 5, 5)),
    ("dorvel_estimate", COUNTS[:7], (950, 40, 5, 5, 30, 80, 130)),
    ("dorvel_estimate_low", COUNTS, (950, 40, 5, 5, 30, 80, 130, 1)),
    ("dorvel_estimate_high", COUNTS, (950, 40, 5, 5, 30, 80, 130, 0)),
    ("dorvel_estimate_status", COUNTS[:7], (950, 40, 5, 5, 30, 80, 130)),
    ("dorvel_limit", SOLVE, (0.95, 1000, 30, 80, 130)),
    ("dorvel_limit_status", SOLVE, (0.95, 1000, 30, 80, 130)),
    ("dorvel_core", COUNTS, (950, 40, 5, 5, 30, 80, 130, 1)),
    ("dorvel_core_low", COUNTS[:7], (950, 40, 5, 5, 30, 80, 130)),
    ("dorvel_core_high", COUNTS[:7], (950, 40, 5, 5, 30, 80, 130)),
    ("dorvel_core_status", COUNTS[:7], (950, 40, 5, 5, 30, 80, 130)),
    ("dorvel_fit_p", COUNTS, (950, 40, 5, 5, 30, 80, 130, 0)),
]


def bits(value):
    """A double's bits, or None; SQLite stores no NaN, so NaN is None."""
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return None
    return struct.pack("<d", value)


def expected_solve(row):
    if any(math.isnan(value) for value in row):
        return None, None, None  # stored as NULL, so every answer is NULL
    try:
        x = dorvel.solve(*row)
        return x, 1 / x, 0
    except dorvel.SolveError as error:
        return None, None, error.status


def connect(path=":memory:"):
    db = sqlite3.connect(path)
    db.enable_load_extension(True)
    db.load_extension(EXTENSION)
    db.enable_load_extension(False)
    return db


def create_plays(db):
    db.execute("CREATE TABLE plays(id INTEGER PRIMARY KEY, accuracy, circles, w300, w100, w50)")
    db.executemany("INSERT INTO plays VALUES (?, ?, ?, ?, ?, ?)",
                   [(i,) + row for i, row in enumerate(PLAYS)])


class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.db = connect()
        create_plays(self.db)

    def assert_rows_match_library(self, rows):
        self.assertEqual(len(rows), len(PLAYS))
        for i, x, deviation, status in rows:
            want = expected_solve(PLAYS[i])
            self.assertEqual((bits(x), bits(deviation), status),
                             (bits(want[0]), bits(want[1]), want[2]), PLAYS[i])

    def test_a_table_of_plays_answers_as_the_library(self):
        rows = self.db.execute(
            "SELECT id, dorvel_x(accuracy, circles, w300, w100, w50),"
            " dorvel_deviation(accuracy, circles, w300, w100, w50),"
            " dorvel_status(accuracy, circles, w300, w100, w50) FROM plays").fetchall()
        self.assert_rows_match_library(rows)
        self.assertEqual({row[3] for row in rows}, {0, 21, 22, 23, 24, None})

    def test_the_model(self):
        for x in (0.01, 0.05583960591663185, 0.2, math.inf, 0, -1):
            for row in PLAYS[:50] + PLAYS[-7:]:
                got = self.db.execute("SELECT dorvel_accuracy(?, ?, ?, ?, ?)",
                                      (x,) + row[1:]).fetchone()[0]
                try:
                    want = dorvel.accuracy(x, *row[1:])
                except dorvel.SolveError:
                    want = None
                if any(math.isnan(value) for value in row[1:]):
                    want = None
                self.assertEqual(bits(got), bits(want), (x, row))

    def test_integers_and_numeric_texts_read_as_their_numbers(self):
        got = self.db.execute("SELECT dorvel_x(?, ?, ?, ?, ?), dorvel_x(?, ?, ?, ?, ?),"
                              " dorvel_x(?, ?, ?, ?, ?)",
                              ("0.95", 1000, "30", " 80 ", "1.3e2", 0.95, 1000.0, 30, 80, 130,
                               "95%", "1000", 30, 80, 130))
        first, second, percent = got.fetchone()
        self.assertEqual(bits(first), bits(dorvel.solve(0.95, 1000, 30, 80, 130)))
        self.assertEqual(bits(first), bits(second))
        self.assertEqual(bits(percent), bits(first))

    def test_the_counts_the_estimate_and_the_bound(self):
        db = self.db
        db.execute(f"CREATE TABLE counts({', '.join(COUNTS[:7])})")
        db.executemany("INSERT INTO counts VALUES (?, ?, ?, ?, ?, ?, ?)", COUNTS_PLAYS)
        rows = db.execute(
            "SELECT dorvel_counts_accuracy(n300, n100, n50, nmiss),"
            " dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50),"
            " dorvel_estimate_low(n300, n100, n50, nmiss, w300, w100, w50),"
            " dorvel_estimate_high(n300, n100, n50, nmiss, w300, w100, w50),"
            " dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50, 1),"
            " dorvel_estimate_low(n300, n100, n50, nmiss, w300, w100, w50, 1),"
            " dorvel_estimate_high(n300, n100, n50, nmiss, w300, w100, w50, 1),"
            " dorvel_estimate_status(n300, n100, n50, nmiss, w300, w100, w50),"
            " dorvel_estimate_status(n300, n100, n50, nmiss, w300, w100, w50, 1)"
            " FROM counts ORDER BY rowid").fetchall()
        self.assertEqual(len(rows), len(COUNTS_PLAYS))
        for row, got in zip(COUNTS_PLAYS, rows):
            want = [(answer(dorvel.counts_accuracy, *row[:4]) or [None])[0]]
            for misses in (False, True):
                want += answer(dorvel.estimate, *row, count_misses=misses) or [None] * 3
            self.assertEqual([bits(v) for v in got[:7]], [bits(v) for v in want], row)
            self.assertEqual(list(got[7:]), [estimate_status(row, False),
                                             estimate_status(row, True)], row)
        self.assertEqual({r[7] for r in rows}, {0, 25, 26, 27, 28, 29})
        self.assertIn(math.inf, [r[3] for r in rows])  # a range without an upper end
        self.assertIn(None, [r[1] for r in rows])
        for row in PLAYS[:100] + PLAYS[-7:]:
            got = db.execute("SELECT dorvel_bound(?, ?, ?, ?, ?)", row).fetchone()[0]
            want = None if any(map(math.isnan, row)) else answer(dorvel.bound, *row)
            self.assertEqual(bits(got), bits(want), row)

    def test_null_gives_null_and_a_non_number_is_an_error_naming_it(self):
        for function, names, values in FUNCTIONS:
            for i, name in enumerate(names):
                call = f"SELECT {function}({', '.join('?' * len(values))})"
                args = list(values)
                args[i] = None
                self.assertIsNone(self.db.execute(call, args).fetchone()[0], (function, i))
                # A percentage is an accuracy's only, as in dorvel-cli table.
                percent = () if name == "accuracy" else ("95%",)
                for bad in ("abc", "0.95x", "", b"\x00\x01") + percent:
                    args[i] = bad
                    with self.assertRaises(sqlite3.OperationalError) as caught:
                        self.db.execute(call, args).fetchone()
                    self.assertEqual(str(caught.exception),
                                     f"{function}: argument {i + 1} ({name}) is not a number")
                # A bad argument is an error even beside a NULL.
                args[(i + 1) % len(args)] = None
                with self.assertRaises(sqlite3.OperationalError):
                    self.db.execute(call, args).fetchone()

    def test_status_text(self):
        got = self.db.execute("SELECT dorvel_status_text(0), dorvel_status_text(21),"
                              " dorvel_status_text(NULL), dorvel_status_text(99999999999)")
        self.assertEqual(got.fetchone(), (dorvel.status_text(0), dorvel.status_text(21), None,
                                          dorvel.status_text(-1)))
        with self.assertRaises(sqlite3.OperationalError):
            self.db.execute("SELECT dorvel_status_text('x')").fetchone()

    def test_generated_columns_and_an_index_over_a_function(self):
        db = self.db
        db.execute("ALTER TABLE plays ADD COLUMN deviation REAL GENERATED ALWAYS AS"
                   " (dorvel_deviation(accuracy, circles, w300, w100, w50)) VIRTUAL")
        db.execute("CREATE TABLE stored(id INTEGER PRIMARY KEY, accuracy, circles, w300, w100,"
                   " w50, x REAL GENERATED ALWAYS AS (dorvel_x(accuracy, circles, w300, w100,"
                   " w50)) STORED, status GENERATED ALWAYS AS (dorvel_status(accuracy, circles,"
                   " w300, w100, w50)) STORED)")
        db.execute("INSERT INTO stored(id, accuracy, circles, w300, w100, w50) SELECT id,"
                   " accuracy, circles, w300, w100, w50 FROM plays")
        db.execute("CREATE INDEX by_deviation ON plays(dorvel_deviation(accuracy, circles, w300,"
                   " w100, w50))")
        rows = db.execute("SELECT p.id, s.x, p.deviation, s.status FROM plays p"
                          " JOIN stored s USING (id) ORDER BY p.id").fetchall()
        self.assert_rows_match_library(rows)
        query = ("SELECT id FROM plays WHERE dorvel_deviation(accuracy, circles, w300, w100, w50)"
                 " BETWEEN 10 AND 12")
        plan = " ".join(str(row) for row in db.execute("EXPLAIN QUERY PLAN " + query))
        self.assertIn("USING INDEX by_deviation", plan)
        found = sorted(row[0] for row in db.execute(query))
        want = [i for i, row in enumerate(PLAYS)
                if expected_solve(row)[1] is not None and 10 <= expected_solve(row)[1] <= 12]
        self.assertEqual(found, want)
        self.assertTrue(want)


class ShellTest(unittest.TestCase):
    """The sqlite3 shell's .load with the file's name alone: its answers,
    written to a database file, read back as the doubles they are."""

    def test_load_by_file_name_and_answer_as_the_library(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "plays.db")
            db = sqlite3.connect(path)
            create_plays(db)
            db.commit()
            db.close()
            stem = os.path.splitext(EXTENSION)[0]
            script = (f".load {stem}\n"
                      "CREATE TABLE answers AS SELECT id,"
                      " dorvel_x(accuracy, circles, w300, w100, w50) AS x,"
                      " dorvel_deviation(accuracy, circles, w300, w100, w50) AS deviation,"
                      " dorvel_status(accuracy, circles, w300, w100, w50) AS status FROM plays;\n"
                      "SELECT dorvel_x(0.95, 'circles', 30, 80, 130);\n")
            run = subprocess.run(["sqlite3", "-bail", path], input=script, text=True,
                                 capture_output=True)
            self.assertIn("dorvel_x: argument 2 (circles) is not a number", run.stderr)
            self.assertNotEqual(run.returncode, 0)
            rows = sqlite3.connect(path).execute(
                "SELECT id, x, deviation, status FROM answers ORDER BY id").fetchall()
        ModuleTest.assert_rows_match_library(self, rows)


def main():
    global EXTENSION
    which, EXTENSION = sys.argv[1], os.path.abspath(sys.argv[2])
    if not hasattr(sqlite3.Connection, "enable_load_extension"):
        print(f"skipped: {sys.executable}'s sqlite3 cannot load extensions")
        sys.exit(77)
    if which == "shell" and shutil.which("sqlite3") is None:
        print("skipped: no sqlite3 shell (Debian's sqlite3)")
        sys.exit(77)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(
        ShellTest if which == "shell" else ModuleTest)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
