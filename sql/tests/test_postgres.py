"""The PostgreSQL extension on the server that test_postgres.sh started
(DORVEL_PSQL is its psql command line): the functions' declarations,
every answer bit for bit the library's (read back with extra_float_digits
= 3, the shortest text of each double), NULLs and errors, and a parallel
plan whose workers run the functions."""

import math
import os
import random
import re
import shlex
import struct
import subprocess
import unittest

import dorvel
from expected import answer, estimate_status, fit, limit, pooled
from plays import counts_plays, plays

PLAYS = plays()
COUNTS_PLAYS = counts_plays()
# Each function of the extension, by version, with its cost in the planner.
FUNCTIONS_1_0 = {"dorvel_accuracy": 100, "dorvel_deviation": 100, "dorvel_solve": 100,
                 "dorvel_status": 100, "dorvel_status_text": 1, "dorvel_x": 100}
FUNCTIONS_1_1 = {"dorvel_counts_accuracy": 1, "dorvel_estimate": 4000,
                 "dorvel_estimate_low": 4000, "dorvel_estimate_high": 4000,
                 "dorvel_estimate_status": 4000, "dorvel_bound": 1000}
FUNCTIONS_1_2 = {"dorvel_limit": 10000, "dorvel_limit_status": 10000, "dorvel_core": 8000,
                 "dorvel_core_low": 8000, "dorvel_core_high": 8000, "dorvel_core_status": 8000,
                 "dorvel_fit_p": 8000}
# The pool's aggregates (each with and without count_misses).
AGGREGATES = ["dorvel_pool", "dorvel_pool_core", "dorvel_pool_core_high", "dorvel_pool_core_low",
              "dorvel_pool_estimate", "dorvel_pool_estimate_high", "dorvel_pool_estimate_low",
              "dorvel_pool_estimate_status"]
SCALARS = {**FUNCTIONS_1_0, **FUNCTIONS_1_1, **FUNCTIONS_1_2}
ARGUMENTS = "accuracy, circles, w300, w100, w50"
COUNTS = "n300, n100, n50, nmiss, w300, w100, w50"
POOL_PARTS = ["estimate", "estimate_low", "estimate_high", "estimate_status", "core", "core_low",
              "core_high"]


def pool_plays(count=1500, seed=8):
    """Six players' plays in a random order: windows of a few difficulties,
    now and then windows out of order (refused), a row with a NULL (left
    out), and a player with no hits."""
    rng = random.Random(seed)
    rows = []
    for i in range(count):
        od = rng.choice([6, 7, 7.5, 8, 9])
        play = [rng.randint(300, 700), rng.randint(0, 60), rng.randint(0, 8), rng.randint(0, 6),
                80 - 6 * od, 140 - 8 * od, 200 - 10 * od]
        if rng.randrange(200) == 0:
            play[4], play[6] = play[6], play[4]
        rows.append([rng.randrange(5), i] + play)
    rows.append([5, count, 0, 0, 0, 4, 30, 80, 130])
    rows.append([1, count + 1, None, 3, 0, 0, 30, 80, 130])
    rng.shuffle(rows)
    return rows


POOL_PLAYS = pool_plays()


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
         + "\\.\n"
         "CREATE TABLE pool_plays(player int, played_at int, n300 float8, n100 float8,"
         " n50 float8, nmiss float8, w300 float8, w100 float8, w50 float8);\n"
         "COPY pool_plays FROM STDIN;\n"
         + "".join("\t".join("\\N" if v is None else str(v) for v in row) + "\n"
                   for row in POOL_PLAYS)
         + "\\.\nANALYZE pool_plays;\n")


def pool_calls(arguments, over=""):
    return ", ".join(f"dorvel_pool_{part}({arguments}){over}" for part in POOL_PARTS)


def pool_answer(row):
    """A row of pool_calls' values, as bits (the status as it is)."""
    return [int(v) if i == 3 else bits(number(v)) for i, v in enumerate(row)]


def library_pool(plays, count_misses):
    """The library's pool of the plays that have no NULL, as pool_answer."""
    want = pooled([p[2:] for p in plays if None not in p], count_misses)[:7]
    return [v if i == 3 else bits(v) for i, v in enumerate(want)]


PARALLEL = ("SET max_parallel_workers_per_gather = 4; SET parallel_setup_cost = 0;"
            " SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;"
            " SET parallel_leader_participation = off;\n")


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
                    " WHERE proname LIKE 'dorvel%' AND prokind = 'f'"
                    " AND proname NOT LIKE 'dorvel_pool%' ORDER BY proname")
        self.assertEqual({r[0]: float(r[4]) for r in rows}, SCALARS)
        self.assertEqual(len(rows), len(SCALARS))
        for name, volatility, strict, parallel, _ in rows:
            self.assertEqual((volatility, strict, parallel), ("i", "t", "s"), name)
        # Each aggregate (with and without count_misses) combines, travels
        # between workers as bytes and takes plays out of a moving frame.
        rows = psql("SELECT p.proname, p.proparallel, a.aggcombinefn::text, a.aggserialfn::text,"
                    " a.aggdeserialfn::text, (SELECT proname FROM pg_proc"
                    " WHERE oid = a.aggminvtransfn) FROM pg_aggregate a"
                    " JOIN pg_proc p ON p.oid = a.aggfnoid WHERE p.proname LIKE 'dorvel%'"
                    " ORDER BY 1")
        self.assertEqual([r[0] for r in rows], sorted(AGGREGATES * 2))
        for row in rows:
            self.assertEqual(row[1:], ["s", "dorvel_pool_combine", "dorvel_pool_serialize",
                                       "dorvel_pool_deserialize", "dorvel_pool_remove"], row[0])

    def test_each_version_updates_to_the_last(self):
        listing = ("SELECT extversion, (SELECT string_agg(proname || '/' || pronargs, ' '"
                   " ORDER BY proname, pronargs) FROM pg_proc WHERE proname LIKE 'dorvel%')"
                   " FROM pg_extension WHERE extname = 'dorvel';\n")
        fresh = psql(listing)
        self.assertEqual(fresh[0][0], "1.2")
        for first in ("1.0", "1.1"):
            rows = psql(f"CREATE DATABASE older_{first[2]};\n\\c older_{first[2]}\n"
                        f"CREATE EXTENSION dorvel VERSION '{first}';\n" + listing
                        + "ALTER EXTENSION dorvel UPDATE;\n" + listing
                        + "SELECT dorvel_bound(0.95, 1000, 30, 80, 130),"
                        " dorvel_pool_estimate(950, 40, 5, 5, 30, 80, 130);\n")
            self.assertEqual(rows[0][0], first)
            self.assertEqual(rows[1], fresh[0])
            self.assertEqual(bits(number(rows[2][0])), bits(dorvel.bound(0.95, 1000, 30, 80, 130)))
            self.assertEqual(bits(number(rows[2][1])),
                             bits(pooled([(950, 40, 5, 5, 30, 80, 130)])[0]))
        # 1.0's own functions, and 1.1's, before the update.
        older = psql("\\c older_0\nSELECT 1;\n")
        self.assertEqual(older, [["1"]])
        names_1_0 = psql("CREATE DATABASE only_1_0;\n\\c only_1_0\n"
                         "CREATE EXTENSION dorvel VERSION '1.0';\n"
                         "SELECT string_agg(proname, ' ' ORDER BY proname) FROM pg_proc"
                         " WHERE proname LIKE 'dorvel%';\n")
        self.assertEqual(names_1_0[0][0], " ".join(sorted(FUNCTIONS_1_0)))

    def test_the_pool_by_player_as_the_library_serial_and_parallel(self):
        by_player = {}
        for play in POOL_PLAYS:
            by_player.setdefault(play[0], []).append(play)
        for misses in (False, True):
            arguments = COUNTS + (", true" if misses else "")
            query = f"SELECT player, {pool_calls(arguments)} FROM pool_plays GROUP BY player"
            serial = psql(query + " ORDER BY player")
            plan = "\n".join(r[0] for r in psql(PARALLEL + "EXPLAIN (ANALYZE, VERBOSE) " + query))
            self.assertIn("Partial", plan)
            self.assertIn("Finalize", plan)
            launched = re.search(r"Workers Launched: (\d+)", plan)
            self.assertTrue(launched and int(launched.group(1)) > 1, plan)
            parallel = psql(PARALLEL + query + " ORDER BY player")
            self.assertEqual(parallel, serial)
            self.assertEqual([int(r[0]) for r in serial], sorted(by_player))
            for row in serial:
                self.assertEqual(pool_answer(row[1:]),
                                 library_pool(by_player[int(row[0])], misses), row[0])
            self.assertEqual({int(r[4]) for r in serial} - {0}, {29} if misses else {28, 29})

    def test_the_pool_over_a_rolling_frame_as_the_library(self):
        plays = sorted(POOL_PLAYS, key=lambda p: p[1])
        over = " OVER (PARTITION BY player ORDER BY played_at ROWS 49 PRECEDING)"
        for misses in (False, True):
            arguments = COUNTS + (", true" if misses else "")
            rows = {int(r[0]): r[1:] for r in psql(
                f"SELECT played_at, {pool_calls(arguments, over)} FROM pool_plays")}
            last = {}
            for play in plays:
                frame = last.setdefault(play[0], [])
                frame.append(play)
                del frame[:-50]
                self.assertEqual(pool_answer(rows[play[1]]), library_pool(frame, misses), play)

    def test_the_pool_record_empty_groups_and_errors(self):
        record = psql("SELECT (dorvel_pool(950, 40, 5, 5, 30, 80, 130)).*;\n"
                      f"SELECT (dorvel_pool({COUNTS})).* FROM pool_plays WHERE false;\n")
        want = pooled([(950, 40, 5, 5, 30, 80, 130)])
        status = want[3]
        self.assertEqual([bits(number(v)) for v in record[0][:6]],
                         [bits(want[i]) for i in (0, 1, 2, 4, 5, 6)])
        self.assertEqual(record[0][7:10], ["1", "1000", str(status)])
        self.assertEqual(record[1], [None] * 7 + ["0", "0", "26", dorvel.status_text(26)])
        run = psql(f"SELECT dorvel_pool_estimate({COUNTS}, played_at % 2 = 0) FROM pool_plays",
                   check=False)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("count_misses must be the same for every row of a group", run.stderr)

    def test_the_limit_and_the_fit_check_as_the_library(self):
        rows = psql(f"SELECT id, dorvel_limit({ARGUMENTS}), dorvel_limit_status({ARGUMENTS})"
                    " FROM plays WHERE id % 10 = 0 OR id >= 2000 ORDER BY id")
        for i, got, status in rows:
            want = limit(*PLAYS[int(i)])
            self.assertEqual((bits(number(got)), int(status)), (bits(want[0]), want[1]),
                             PLAYS[int(i)])
        parts = ["core", "core_low", "core_high", "core_status", "fit_p"]
        for misses in ("false", "true"):
            rows = psql("SELECT id, " + ", ".join(f"dorvel_{p}({COUNTS}, {misses})" for p in parts)
                        + " FROM counts ORDER BY id")
            for row in rows:
                want = fit(*COUNTS_PLAYS[int(row[0])], count_misses=misses == "true")
                got = [int(v) if i == 3 else bits(number(v)) for i, v in enumerate(row[1:])]
                self.assertEqual(got, [v if i == 3 else bits(v) for i, v in enumerate(want)],
                                 row[0])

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
