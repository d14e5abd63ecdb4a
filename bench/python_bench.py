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
ROUNDS = 7


def seconds_per_call(function, number):
    """The best of three runs of `number` calls, per call."""
    return min(timeit.repeat(function, number=number, repeat=3)) / number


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


def c_array(columns):
    """A call of dorvel_solve_array over these columns, made from ctypes
    arrays built once, so that it times the C library alone."""
    n = len(columns[0])
    arrays = [(ctypes.c_double * n)(*c) for c in columns]
    x = (ctypes.c_double * n)()
    status = (ctypes.c_int32 * n)()
    library = dorvel._lib()
    return lambda: library.dorvel_solve_array(n, *arrays, x, status)


def main():
    print(f"python binding ({sys.executable}, library {dorvel.library_path()})")
    typical_rows = 10_000
    c_typical = c_array([[v] * typical_rows for v in (0.95, 1000.0, 30.0, 80.0, 130.0)])
    columns = realistic_columns()
    c_rows = c_array(columns)
    solve = dorvel.solve
    measures = {
        "solve() per call": lambda: seconds_per_call(lambda: solve(0.95, 1000, 30, 80, 130),
                                                     20_000),
        "C array, realistic rows": lambda: seconds_per_call(c_rows, 1) / ROWS,
        "solve_many(lists) per row": lambda: seconds_per_call(
            lambda: dorvel.solve_many(*columns), 1) / ROWS,
    }
    if numpy is not None:
        arrays = [numpy.array(c) for c in columns]
        measures["solve_many(numpy) per row"] = lambda: seconds_per_call(
            lambda: dorvel.solve_many(*arrays), 1) / ROWS

    # Each round times the typical C solve next to every measure, so that a
    # ratio compares times taken together; the median over the rounds is
    # printed.
    ratios = {name: [] for name in measures}
    times = {name: [] for name in measures}
    typical_times = []
    for _ in range(ROUNDS):
        for name, measure in measures.items():
            before = seconds_per_call(c_typical, 3) / typical_rows
            value = measure()
            after = seconds_per_call(c_typical, 3) / typical_rows
            typical = (before + after) / 2
            typical_times.append(typical)
            times[name].append(value)
            ratios[name].append(value / typical)
    print(f"  median of {ROUNDS} rounds; ratio to a typical solve of the C library"
          f" ({statistics.median(typical_times) * 1e9:.0f} ns) timed beside it")
    for name in measures:
        print(f"  {name:<28} {statistics.median(times[name]) * 1e9:7.0f} ns"
              f"   {statistics.median(ratios[name]):5.2f} x")
    if numpy is None:
        print("  solve_many(numpy): numpy is not installed for this interpreter")


if __name__ == "__main__":
    main()
