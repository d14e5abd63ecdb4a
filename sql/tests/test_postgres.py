"""The PostgreSQL extension on the server that test_postgres.sh started
(DORVEL_PSQL is its psql command line): the functions' declarations,
every answer bit for bit the library's (read back with extra_float_digits
= 3, the shortest text of each double), NULLs and errors, and a parallel
plan whose workers run the functions."""

import math
import os
import re
import shlex
import struct
import subprocess
import unittest

import dorvel
from expected import answer, estimate_status
from plays import counts_plays, plays

PLAYS = plays()
COUNTS_PLAYS = counts_plays()
# Each function of the extension, by version, with its cost in the planner.
FUNCTIONS_1_0 = {"dorvel_accuracy": 100, "dorvel_deviation": 100, "dorvel_solve": 100,
                 "dorvel_status": 100, "dorvel_status_text": 1, "dorvel_x": 100}
FUNCTIONS_1_1 = {"dorvel_counts_accuracy": 1, "dorvel_estimate": 4000,
                 "dorvel_estimate_low": 4000, "dorvel_estimate_high": 4000,
                 "dorvel_estimate_status": 4000, "dorvel_bound": 1000}
ARGUMENTS = "accuracy, circles, w300, w100, w50"


def psql(script, check=True):
    """Runs a script; returns its rows (tab-separated fields, NULL as None)."""
    command = shlex.split(os.environ["DORVEL_PSQL"]) + [
        "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-P", "null=\\N"]
    run = subprocess.run(command, input="SET extra_float_digits = 3;\n" + script, text=True,
                         capture_output=True)
    if check and run.returncode != 0:
        raise AssertionError(f"psql failed ({run.returncode}): {run.stderr}")
    if not check:
        return run
    return [[None if f == "\\N" else f for f in line.split("\t")]
            for line in run.stdout.splitlines() if line]


def number(text):
    if text is None:
        return None
    return {"NaN": math.nan, "Infinity": math.inf, "-Infinity": -math.inf}.get(text) or float(text)


def bits(value):
    """A double's bits; every NaN alike, as a text carries no NaN's sign."""
    if value is None:
        return None
    if math.isnan(value):
        return "NaN"
    return struct.pack("<d", value)


def expected(row):
    """x, deviation, status, message as the library gives them."""
    try:
        x = dorvel.solve(*row)
        return bits(x), bits(1 / x), 0, None
    except dorvel.SolveError as error:
        return None, None, error.status, error.text


def sql_number(value):
    return repr(value).replace("inf", "Infinity").replace("nan", "NaN")


def setUpModule():
    psql("CREATE EXTENSION dorvel;\n"
         "CREATE TABLE plays(id int PRIMARY KEY, accuracy float8, circles float8, w300 float8,"
         " w100 float8, w50 float8);\n"
         "COPY plays FROM STDIN;\n"
         + "".join(f"{i}\t" + "\t".join(sql_number(v) for v in row) + "\n"
                   for i, row in enumerate(PLAYS))
         + "\\.\nANALYZE plays;\n"
         "CREATE TABLE counts(id int PRIMARY KEY, n300 float8, n100 float8, n50 float8,"
         " nmiss float8, w300 float8, w100 float8, w50 float8);\n"
         "COPY counts FROM STDIN;\n"
         + "".join(f"{i}\t" + "\t".join(sql_number(v) for v in row) + "\n"
                   for i, row in enumerate(COUNTS_PLAYS))
         + "\\.\n")


ANSWERS = (f"SELECT id, dorvel_x({ARGUMENTS}), dorvel_deviation({ARGUMENTS}),"
           f" dorvel_status({ARGUMENTS}), (dorvel_solve({ARGUMENTS})).* FROM plays")


class PostgresTest(unittest.TestCase):
    def assert_answers_match_library(self, rows):
        self.assertEqual(len(rows), len(PLAYS))
        for row in rows:
            i = int(row[0])
            x, deviation, status = bits(number(row[1])), bits(number(row[2])), int(row[3])
            composite = (bits(number(row[4])), bits(number(row[5])), int(row[6]), row[7])
            want = expected(PLAYS[i])
            self.assertEqual((x, deviation, status), want[:3], PLAYS[i])
            self.assertEqual(composite, want, PLAYS[i])

    def test_declared_immutable_strict_and_parallel_safe(self):
        rows = psql("SELECT proname, provolatile, proisstrict, proparallel, procost FROM pg_proc"
                    " WHERE proname LIKE 'dorvel%' ORDER BY proname")
        self.assertEqual({r[0]: float(r[4]) for r in rows}, {**FUNCTIONS_1_0, **FUNCTIONS_1_1})
        self.assertEqual(len(rows), len(FUNCTIONS_1_0) + len(FUNCTIONS_1_1))
        for name, volatility, strict, parallel, _ in rows:
            self.assertEqual((volatility, strict, parallel), ("i", "t", "s"), name)

    def test_version_1_0_updates_to_1_1(self):
        listing = ("SELECT extversion, (SELECT string_agg(proname, ' ' ORDER BY proname)"
                   " FROM pg_proc WHERE proname LIKE 'dorvel%') FROM pg_extension"
                   " WHERE extname = 'dorvel';\n")
        rows = psql(listing + "CREATE DATABASE older;\n\\c older\n"
                    "CREATE EXTENSION dorvel VERSION '1.0';\n" + listing
                    + "ALTER EXTENSION dorvel UPDATE;\n" + listing
                    + "SELECT dorvel_bound(0.95, 1000, 30, 80, 130);\n")
        names_1_0 = " ".join(sorted(FUNCTIONS_1_0))
        names_1_1 = " ".join(sorted({**FUNCTIONS_1_0, **FUNCTIONS_1_1}))
        self.assertEqual(rows[:3], [["1.1", names_1_1], ["1.0", names_1_0], ["1.1", names_1_1]])
        self.assertEqual(bits(number(rows[3][0])), bits(dorvel.bound(0.95, 1000, 30, 80, 130)))

    def test_the_counts_the_estimate_and_the_bound(self):
        counts = "n300, n100, n50, nmiss, w300, w100, w50"
        rows = psql(f"SELECT id, dorvel_counts_accuracy(n300, n100, n50, nmiss),"
                    f" dorvel_estimate({counts}), dorvel_estimate_low({counts}),"
                    f" dorvel_estimate_high({counts}), dorvel_estimate({counts}, true),"
                    f" dorvel_estimate_low({counts}, true), dorvel_estimate_high({counts}, true),"
                    f" dorvel_estimate_status({counts}), dorvel_estimate_status({counts}, true)"
                    " FROM counts ORDER BY id")
        self.assertEqual(len(rows), len(COUNTS_PLAYS))
        for row in rows:
            play = COUNTS_PLAYS[int(row[0])]
            want = [(answer(dorvel.counts_accuracy, *play[:4]) or [None])[0]]
            for misses in (False, True):
                want += answer(dorvel.estimate, *play, count_misses=misses) or [None] * 3
            self.assertEqual([bits(number(v)) for v in row[1:8]], [bits(v) for v in want], play)
            self.assertEqual([int(s) for s in row[8:]],
                             [estimate_status(play, False), estimate_status(play, True)], play)
        self.assertEqual({int(r[8]) for r in rows}, {0, 25, 26, 27, 28, 29})
        rows = psql(f"SELECT id, dorvel_bound({ARGUMENTS}) FROM plays ORDER BY id")
        for i, got in rows:
            want = answer(dorvel.bound, *PLAYS[int(i)])
            self.assertEqual(bits(number(got)), bits(want), PLAYS[int(i)])

    def test_a_table_of_plays_answers_as_the_library(self):
        rows = psql(ANSWERS + " ORDER BY id")
        self.assert_answers_match_library(rows)
        self.assertEqual({int(r[3]) for r in rows}, {0, 21, 22, 23, 24})

    def test_the_model_and_the_status_texts(self):
        rows = psql("SELECT id, x, dorvel_accuracy(x, circles, w300, w100, w50) FROM plays,"
                    " unnest(ARRAY[0.01, 0.05583960591663185, 0.2, 'Infinity', 0, -1]::float8[])"
                    " AS x WHERE id < 40 OR id >= 2000 ORDER BY id, x")
        self.assertGreater(len(rows), 200)
        for i, x, got in rows:
            try:
                want = bits(dorvel.accuracy(number(x), *PLAYS[int(i)][1:]))
            except dorvel.SolveError:
                want = None
            self.assertEqual(bits(number(got)), want, (x, PLAYS[int(i)]))
        texts = psql("SELECT s, dorvel_status_text(s) FROM unnest(ARRAY[0, 21, 22, 23, -1]) s")
        self.assertEqual([t for _, t in texts], [dorvel.status_text(int(s)) for s, _ in texts])

    def test_null_gives_null_and_a_non_number_is_an_error(self):
        solve = ("0.95", "1000", "30", "80", "130")
        counts = ("950", "40", "5", "5", "30", "80", "130", "true")
        calls = [f"{f}({', '.join('NULL' if i == j else v for j, v in enumerate(a))})"
                 for f, a in [("dorvel_x", solve), ("dorvel_deviation", solve),
                              ("dorvel_status", solve), ("dorvel_accuracy", solve),
                              ("dorvel_solve", solve), ("dorvel_bound", solve),
                              ("dorvel_counts_accuracy", counts[:4]),
                              ("dorvel_estimate", counts), ("dorvel_estimate_low", counts[:7]),
                              ("dorvel_estimate_high", counts),
                              ("dorvel_estimate_status", counts[:7])]
                 for i in range(len(a))]
        rows = psql("SELECT " + ", ".join(f"{c} IS NULL" for c in calls))
        self.assertEqual(rows, [["t"] * len(calls)])
        run = psql("SELECT dorvel_x('abc', 1000, 30, 80, 130)", check=False)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("invalid input syntax for type double precision", run.stderr)

    def test_a_parallel_plan_runs_the_functions_in_its_workers(self):
        parallel = ("SET max_parallel_workers_per_gather = 2; SET parallel_setup_cost = 0;"
                    " SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;"
                    " SET parallel_leader_participation = off;\n")
        query = (f"SELECT count(*), sum(dorvel_deviation({ARGUMENTS})) FROM plays"
                 f" WHERE dorvel_status({ARGUMENTS}) = 0")
        plan = "\n".join(r[0] for r in psql(parallel + "EXPLAIN (ANALYZE, VERBOSE, COSTS OFF) "
                                            + query))
        self.assertIn("Gather", plan)
        self.assertRegex(plan, r"Parallel Seq Scan on public\.plays")
        self.assertRegex(plan, r"Filter: \(dorvel_status\(")
        launched = re.search(r"Workers Launched: (\d+)", plan)
        self.assertTrue(launched and int(launched.group(1)) > 0, plan)
        # With the leader out, every row was solved in a worker.
        worker_rows = re.findall(r"Worker \d+: .*rows=(\d+)", plan)
        self.assertTrue(worker_rows, plan)
        count = psql(parallel + query)[0][0]
        self.assertEqual(int(count), sum(1 for row in PLAYS if expected(row)[2] == 0))
        # The answers of the workers, bit for bit the library's too.
        rows = psql(parallel + "EXPLAIN (COSTS OFF) " + ANSWERS + ";\n" + ANSWERS)
        self.assertEqual(rows[0][0], "Gather")
        self.assert_answers_match_library([r for r in rows if len(r) == 8])


if __name__ == "__main__":
    unittest.main(verbosity=2)
