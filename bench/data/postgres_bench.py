"""PostgreSQL: a query over a million plays with the leader alone and with
one and four parallel workers (the leader not solving), per row, against
dorvel_solve_array over the same rows. Run by sql/tests/test_postgres.sh,
which starts the throwaway server and sets DORVEL_PSQL.

    test_postgres.sh PG_CONFIG STAGE PYTHON postgres_bench.py
"""

import os
import re
import shlex
import statistics
import subprocess
import time

import dorvel
from plays import NAMES, ROWS, columns

ROUNDS = 5


def psql(script):
    command = shlex.split(os.environ["DORVEL_PSQL"]) + ["-A", "-t", "-v", "ON_ERROR_STOP=1"]
    return subprocess.run(command, input=script, text=True, capture_output=True,
                          check=True).stdout


def load(data):
    rows = "".join("\t".join(repr(v) for v in row) + "\n"
                   for row in zip(*(c.tolist() for c in data)))
    psql("CREATE EXTENSION dorvel;\n"
         f"CREATE TABLE plays({', '.join(n + ' float8' for n in NAMES)});\n"
         f"COPY plays FROM STDIN;\n{rows}\\.\nVACUUM ANALYZE plays;\n")


def per_row(workers):
    """The median execution time of ROUNDS runs, per row, and the workers
    that the last run launched."""
    # One worker: the whole plan in a single worker under a Gather (with the
    # leader out, a plan of one worker would cost what the serial one does).
    force = "on" if workers == 1 else "off"
    settings = (f"SET max_parallel_workers_per_gather = {workers};"
                f" SET force_parallel_mode = {force};"
                " SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0;"
                " SET min_parallel_table_scan_size = 0; SET max_parallel_workers = 8;"
                f" SET parallel_leader_participation = {'off' if workers else 'on'};\n")
    query = (f"EXPLAIN (ANALYZE, TIMING OFF) SELECT sum(dorvel_deviation({', '.join(NAMES)}))"
             " FROM plays;\n")
    times, launched = [], 0
    for _ in range(ROUNDS):
        plan = psql(settings + query)
        times.append(float(re.search(r"Execution Time: ([\d.]+) ms", plan).group(1)) / 1000)
        found = re.search(r"Workers Launched: (\d+)", plan)
        launched = int(found.group(1)) if found else 0
    return statistics.median(times) / ROWS, launched


def main():
    data = columns()
    load(data)
    start = time.perf_counter()
    dorvel.solve_many(*data)
    array = (time.perf_counter() - start) / ROWS
    alone = per_row(0)[0]
    print(f"PostgreSQL, {ROWS} plays (median of {ROUNDS} EXPLAIN ANALYZE runs):")
    print(f"  leader alone             {alone * 1e9:8.1f} ns/row"
          f"   / solve_array {alone / array:6.3f}")
    one = None
    for workers in (1, 4):
        t, launched = per_row(workers)
        one = one or t
        print(f"  {workers} worker(s) ({launched} launched) {t * 1e9:8.1f} ns/row"
              f"   speed-up over one worker {one / t:5.2f}")


if __name__ == "__main__":
    main()
