#!/usr/bin/env python3
"""The Python binding's costs, for `make bench`: one solve() call, and one
row of solve_many() over 100,000 realistic rows (lists, and numpy arrays
where numpy is installed), each as a ratio to a typical solve made by the C
library in the same process (dorvel_solve_array over the typical row
repeated, which takes what BM_SolveTypical takes).

  python_bench.py [LIBRARY]   (default: DORVEL_LIBRARY, then the usual search)
"""
import ctypes
import os
import random
import statistics
import sys
import timeit
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "python"))
if len(sys.argv) > 1:
    os.environ["DORVEL_LIBRARY"] = sys.argv[1]
import dorvel  # noqa: E402

try:
    import numpy
except ImportError:
    numpy = None

ROWS = 100_000
REPEATS = 7


def best_of(function, number):
    """Median seconds per call over REPEATS runs of `number` calls."""
    return statistics.median(timeit.repeat(function, number=number, repeat=REPEATS)) / number


def realistic_columns():
    """Targets 85% to 99.5%, 200 to 3000 circles, difficulty 4 to 10."""
    rng = random.Random(2026)
    columns = [[], [], [], [], []]
    for _ in range(ROWS):
        od = rng.uniform(4, 10)
        row = (rng.uniform(0.85, 0.995), float(int(rng.uniform(200, 3000))),
               80 - 6 * od, 140 - 8 * od, 200 - 10 * od)
        for column, value in zip(columns, row):
            column.append(value)
    return columns


def c_typical_per_solve():
    """The C library's time for one typical solve, through dorvel_solve_array."""
    n = 10_000
    arrays = [(ctypes.c_double * n)(*([v] * n)) for v in (0.95, 1000.0, 30.0, 80.0, 130.0)]
    x = (ctypes.c_double * n)()
    status = (ctypes.c_int32 * n)()
    library = dorvel._lib()
    return best_of(lambda: library.dorvel_solve_array(n, *arrays, x, status), 5) / n


def main():
    print(f"python binding ({sys.executable}, library {dorvel.library_path()})")
    typical = c_typical_per_solve()
    print(f"  C typical solve (reference)   {typical * 1e9:8.0f} ns")

    solve = dorvel.solve
    per_call = best_of(lambda: solve(0.95, 1000, 30, 80, 130), 20_000)
    print(f"  solve() per call              {per_call * 1e9:8.0f} ns   {per_call / typical:5.2f} x")

    columns = realistic_columns()
    rows_c = c_rows_per_solve(columns)
    print(f"  C array, realistic rows       {rows_c * 1e9:8.0f} ns   {rows_c / typical:5.2f} x")
    per_row = best_of(lambda: dorvel.solve_many(*columns), 1) / ROWS
    print(f"  solve_many(lists) per row     {per_row * 1e9:8.0f} ns   {per_row / typical:5.2f} x")
    if numpy is not None:
        arrays = [numpy.array(c) for c in columns]
        per_row = best_of(lambda: dorvel.solve_many(*arrays), 1) / ROWS
        print(f"  solve_many(numpy) per row     {per_row * 1e9:8.0f} ns   {per_row / typical:5.2f} x")
    else:
        print("  solve_many(numpy): numpy is not installed for this interpreter")


def c_rows_per_solve(columns):
    """The C array solve alone over the same rows, without the binding."""
    arrays = [(ctypes.c_double * ROWS)(*c) for c in columns]
    x = (ctypes.c_double * ROWS)()
    status = (ctypes.c_int32 * ROWS)()
    library = dorvel._lib()
    return best_of(lambda: library.dorvel_solve_array(ROWS, *arrays, x, status), 1) / ROWS


if __name__ == "__main__":
    main()
