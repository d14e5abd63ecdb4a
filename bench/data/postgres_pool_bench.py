"""PostgreSQL's pooled estimate: GROUP BY player over 10,000,000 plays
(10,000 players of 1,000 plays on five windows triples each) in one
parallel worker and in four, and a 50-play rolling window
(ROWS 49 PRECEDING) over 1,000,000 of them, per row against one play's
dorvel_estimate per row. Run by sql/tests/test_postgres.sh, which starts
the throwaway server and sets DORVEL_PSQL.

    test_postgres.sh PG_CONFIG STAGE PYTHON postgres_pool_bench.py
"""

import os
import re
import shlex
import statistics
import subprocess

ROUNDS = 3
PLAYS, PLAYERS, ROLLING = 10_000_000, 10_000, 1_000_000
COUNTS = "n300, n100, n50, nmiss, w300, w100, w50"


def psql(script):
    command = shlex.split(os.environ["DORVEL_PSQL"]) + ["-A", "-t", "-v", "ON_ERROR_STOP=1"]
    return subprocess.run(command, input=script, text=True, capture_output=True,
                          check=True).stdout


def load():
    # Counts spread as in ranked plays, windows of overall difficulty 6 to
    # 8 in halves; made by the server itself.
    psql("CREATE EXTENSION dorvel;\n"
         "CREATE TABLE plays AS SELECT i % 10000 AS player, i AS played_at,"
         " (300 + (i * 7919) % 700)::float8 AS n300, ((i * 104729) % 60)::float8 AS n100,"
         " ((i * 31) % 8)::float8 AS n50, ((i * 17) % 6)::float8 AS nmiss,"
         " 80 - 6 * od AS w300, 140 - 8 * od AS w100, 200 - 10 * od AS w50"
         f" FROM generate_series(1::bigint, {PLAYS}) AS i,"
         " LATERAL (SELECT 6 + ((i / 10000) % 5) * 0.5::float8 AS od) AS d;\n"
         f"CREATE TABLE recent AS SELECT * FROM plays WHERE played_at <= {ROLLING};\n"
         "VACUUM ANALYZE plays; VACUUM ANALYZE recent;\n")


def settings(workers):
    # One worker: the whole plan in a single worker under a Gather (the
    # planner makes no partial plan for one worker with the leader out);
    # four: partial aggregates in the workers, the leader out in both.
    force = "on" if workers == 1 else "off"
    return (f"SET max_parallel_workers_per_gather = {workers}; SET max_parallel_workers = 8;"
            f" SET force_parallel_mode = {force};"
            " SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0;"
            " SET min_parallel_table_scan_size = 0; SET parallel_leader_participation = off;"
            " SET work_mem = '256MB';\n")


def seconds(script):
    """The median execution time of ROUNDS runs, and the last plan."""
    times, plan = [], ""
    for _ in range(ROUNDS):
        plan = psql(script)
        times.append(float(re.search(r"Execution Time: ([\d.]+) ms", plan).group(1)) / 1000)
    return statistics.median(times), plan


def main():
    load()
    group = ("EXPLAIN (ANALYZE, TIMING OFF) SELECT player, dorvel_pool_estimate("
             f"{COUNTS}) FROM plays GROUP BY player;\n")
    print(f"PostgreSQL, the pooled estimate (median of {ROUNDS} EXPLAIN ANALYZE runs,"
          f" {os.cpu_count()} cores):")
    one = None
    for workers in (1, 4):
        t, plan = seconds(settings(workers) + group)
        launched = re.search(r"Workers Launched: (\d+)", plan)
        one = one or t
        print(f"  GROUP BY player, {PLAYS} plays, {PLAYERS} players, {workers} worker(s)"
              f" ({launched.group(1) if launched else 0} launched): {t:7.2f} s"
              f"   speed-up over one worker {one / t:5.2f}")
    rolling, _ = seconds(
        settings(0) + "EXPLAIN (ANALYZE, TIMING OFF) SELECT played_at, dorvel_pool_estimate("
        f"{COUNTS}) OVER (PARTITION BY player ORDER BY played_at ROWS 49 PRECEDING)"
        " FROM recent;\n")
    single, _ = seconds(settings(0) + "EXPLAIN (ANALYZE, TIMING OFF) SELECT played_at,"
                        f" dorvel_estimate({COUNTS}) FROM recent;\n")
    print(f"  rolling 50 plays, {ROLLING} plays: {rolling / ROLLING * 1e6:7.2f} us/row,"
          f" {rolling / single:5.2f} x one play's dorvel_estimate per row"
          f" ({single / ROLLING * 1e6:.2f} us/row)")


if __name__ == "__main__":
    main()
