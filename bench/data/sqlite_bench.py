"""SQLite: a query over a million plays, per row, against the same query
calling a trivial function of five arguments (dorvel_trivial) and against
dorvel_solve_array over the same rows (the library called once).

    sqlite_bench.py EXTENSION TRIVIAL_EXTENSION   (PYTHONPATH: python/, DORVEL_LIBRARY)
"""

import sqlite3
import statistics
import sys
import time

import dorvel
from plays import NAMES, ROWS, columns

ROUNDS = 5


def per_row(function):
    """The median of ROUNDS runs, per row."""
    times = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times) / ROWS


def main():
    extension, trivial = sys.argv[1], sys.argv[2]
    data = columns()
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(extension)
    db.load_extension(trivial)
    db.execute(f"CREATE TABLE plays({', '.join(NAMES)})")
    db.executemany("INSERT INTO plays VALUES (?, ?, ?, ?, ?)",
                   zip(*(c.tolist() for c in data)))
    arguments = ", ".join(NAMES)

    def query(function):
        return lambda: db.execute(f"SELECT sum({function}({arguments})) FROM plays").fetchone()

    solve = per_row(query("dorvel_deviation"))
    floor = per_row(query("dorvel_trivial"))
    array = per_row(lambda: dorvel.solve_many(*data))
    print(f"SQLite, {ROWS} plays (median of {ROUNDS}, one core):")
    print(f"  dorvel_deviation query   {solve * 1e9:8.1f} ns/row")
    print(f"  dorvel_trivial query     {floor * 1e9:8.1f} ns/row")
    print(f"  dorvel_solve_array       {array * 1e9:8.1f} ns/row")
    print(f"  query / trivial query    {solve / floor:8.2f}")
    print(f"  query / solve_array      {solve / array:8.3f}")
    print(f"  (query - trivial) / solve_array {(solve - floor) / array:8.3f}")


if __name__ == "__main__":
    main()
