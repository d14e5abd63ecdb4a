#!/usr/bin/env python3
"""The Python binding over a whole table, against dorvel-cli (not part of
make test): the pandas pipeline of docs/python.md (read_csv with
float_precision="round_trip", dorvel.frame.solve_frame, to_csv) and
`dorvel-cli table --threads 1` on the same file of realistic plays
(bench/make_table.py), each writing a file, in strict alternation on one
CPU; the ratio of the medians, and the peak memory (maximum resident set)
of each. Then solve_frame alone against the C batch on the same columns,
and estimate_many against the C estimate, both per row in this process.

   python_pipeline.py BUILD_DIR [--rows 1000000] [--cpu 14] [--runs 5]

Run it with an interpreter that has pandas (Debian's /usr/bin/python3)."""
import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

PIPELINE = """
import sys, pandas, dorvel.frame
plays = pandas.read_csv(sys.argv[1], float_precision="round_trip")
dorvel.frame.solve_frame(plays).to_csv(sys.argv[2], index=False)
"""


def run_child(command, cpu):
    """Wall time and peak resident set (MB) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(["taskset", "-c", str(cpu)] + command, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"{command} failed")
    return elapsed, usage.ru_maxrss / 1024


def pipeline_against_cli(build, rows, cpu, runs):
    work = tempfile.mkdtemp()
    table = os.path.join(work, "plays.csv")
    with open(table, "wb") as out:
        subprocess.run([sys.executable, os.path.join(HERE, "make_table.py"), str(rows)],
                       stdout=out, check=True)
    environment = dict(os.environ, PYTHONPATH=os.path.join(HERE, "..", "python"),
                       DORVEL_LIBRARY=os.path.join(build, "lib", "libdorvel.so.1"))
    os.environ.update(environment)
    cli = [os.path.join(build, "dorvel-cli"), "table", "--threads", "1", table, "-o",
           os.path.join(work, "cli.csv")]
    python = [sys.executable, "-c", PIPELINE, table, os.path.join(work, "python.csv")]
    times = {"cli": [], "python": []}
    memory = {"cli": 0.0, "python": 0.0}
    for k in range(runs):
        for name in (("cli", "python") if k % 2 == 0 else ("python", "cli")):
            elapsed, peak = run_child(cli if name == "cli" else python, cpu)
            times[name].append(elapsed)
            memory[name] = max(memory[name], peak)
    cli_s, python_s = statistics.median(times["cli"]), statistics.median(times["python"])
    print(f"{rows} rows, one CPU ({cpu}) of {os.cpu_count()}, median of {runs} alternating runs")
    print(f"  dorvel-cli table --threads 1: {cli_s:.3f} s, peak {memory['cli']:.0f} MB")
    print(f"  pandas read_csv -> solve_frame -> to_csv: {python_s:.3f} s, "
          f"peak {memory['python']:.0f} MB")
    print(f"  pipeline / dorvel-cli: {python_s / cli_s:.2f}")
    return table


def best_per_row(function, n, repeat=5):
    best = min(_timed(function) for _ in range(repeat))
    return best / n


def _timed(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def in_process(table):
    """solve_frame per row against one C batch call on the frame's own
    columns, and estimate_many against the C estimate looped in C (the
    batch with the estimate alone), in this process."""
    import numpy
    import pandas

    import dorvel.frame
    from dorvel import _batch, _library

    start = time.perf_counter()
    plays = pandas.read_csv(table, float_precision="round_trip")
    read = time.perf_counter() - start
    solved = dorvel.frame.solve_frame(plays)
    start = time.perf_counter()
    solved.to_csv(os.path.join(os.path.dirname(table), "again.csv"), index=False)
    write = time.perf_counter() - start
    n = len(plays)
    # The frame's columns as the frame reads them ('93.40%' is 0.934).
    columns = {name: dorvel.frame._as_doubles(plays, name, name, numpy.zeros(n, dtype=bool))
               for name in dorvel.frame.INPUTS}

    def c_batch():
        out = {"x": numpy.empty(n), "deviation": numpy.empty(n)}
        _batch.run(0, columns, out, numpy.empty(n, dtype=numpy.int32), n)

    numeric = plays.assign(accuracy=columns["accuracy"])
    texts = best_per_row(lambda: dorvel.frame.solve_frame(plays), n)
    frame = best_per_row(lambda: dorvel.frame.solve_frame(numeric), n)
    c = best_per_row(c_batch, n)
    print(f"  the pipeline's parts: read_csv {read:.3f} s, solve_frame {texts * n:.3f} s, "
          f"to_csv {write:.3f} s")
    print(f"  solve_frame {frame * 1e9:.0f} ns a row on numbers ({texts * 1e9:.0f} with the "
          f"accuracy as read_csv gives it, texts), the C batch {c * 1e9:.0f}: "
          f"ratio {frame / c:.3f} ({texts / c:.3f})")

    m = 20000
    rng = numpy.random.default_rng(7)
    n300 = rng.integers(600, 1000, m).astype(float)
    counts = [n300, rng.integers(0, 80, m).astype(float), rng.integers(0, 20, m).astype(float),
              rng.integers(0, 10, m).astype(float)]
    windows = [numpy.full(m, 30.0), numpy.full(m, 80.0), numpy.full(m, 130.0)]
    inputs = dict(zip(("n300", "n100", "n50", "nmiss", "w300", "w100", "w50"),
                      counts + windows))
    flags = _library.BATCH_COUNTS | _library.BATCH_ESTIMATE | _library.BATCH_NO_SOLVE

    def c_estimates():
        out = {name: numpy.empty(m) for name in ("estimate", "low", "high")}
        _batch.run(flags, inputs, out, numpy.empty(m, dtype=numpy.int32), m)

    library = _library.lib()
    lists = [c.tolist() for c in counts + windows]

    def c_estimate_calls():
        d, lo, hi = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
        for row in zip(*lists):
            library.dorvel_estimate(*row, 0, ctypes.byref(d), ctypes.byref(lo), ctypes.byref(hi))

    many = best_per_row(lambda: dorvel.estimate_many(*counts, *windows), m, 3)
    c = best_per_row(c_estimates, m, 3)
    calls = best_per_row(c_estimate_calls, m, 3)
    print(f"  estimate_many {many * 1e9:.0f} ns a row, the C estimate {c * 1e9:.0f} "
          f"(one ctypes call a row: {calls * 1e9:.0f}): ratio {many / c:.3f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    table = pipeline_against_cli(os.path.abspath(args.build), args.rows, args.cpu, args.runs)
    os.sched_setaffinity(0, {args.cpu})
    in_process(table)


if __name__ == "__main__":
    main()
