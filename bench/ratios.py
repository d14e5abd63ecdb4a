#!/usr/bin/env python3
"""Summaries for `make bench`.

  ratios.py solve RESULTS.json   solve / baseline of each side-by-side
                                 benchmark in a dorvel_bench JSON report;
                                 exits with 1 when the typical solve misses
                                 its goal
  ratios.py library RESULTS.json the library's solves against the module's
                                 in a dorvel_bench JSON report
  ratios.py rounds [--goal G] HYPERFINE.json...
                                 hyperfine exports of rounds that each ran
                                 the commands "program" and "floor": the
                                 median time of each over all rounds, and
                                 the median over the rounds of their ratio,
                                 against the goal G when one is given
"""
import json
import statistics
import sys

SOLVE_GOAL = 1.4
PREFIX = "BM_SolvePerBaseline_"


def report_rows(path):
    """The benchmarks of a report; with repetitions, their medians stand
    for each benchmark."""
    with open(path) as f:
        rows = json.load(f)["benchmarks"]
    medians = [b for b in rows if b.get("aggregate_name") == "median"]
    return medians or rows


def solve(path):
    rows = [b for b in report_rows(path) if b["name"].startswith(PREFIX)]
    if not rows:
        sys.exit(f"ratios.py: no {PREFIX}* benchmark in {path}")
    missed = False
    print(f"solve / baseline (goal: at most {SOLVE_GOAL} for the typical solve)")
    if rows[0].get("aggregate_name") == "median":
        print(f"  median of {rows[0].get('repetitions', '?')} runs each")
    for b in rows:
        case = b["run_name"][len(PREFIX):] if "run_name" in b else b["name"][len(PREFIX):]
        ratio = b["solve_per_baseline"]
        line = (f"  {case:<12} {ratio:6.3f}   (solve {b['solve_ns']:7.0f} ns,"
                f" baseline {b['baseline_ns']:7.0f} ns)")
        if case == "Typical":
            missed = ratio > SOLVE_GOAL
            line += "   goal " + ("MISSED" if missed else "met")
        print(line)
    return 1 if missed else 0


LIBRARY_GOAL = 1.05


def library(path):
    rows = report_rows(path)

    def find(name):
        for b in rows:
            if b.get("run_name", b["name"]) == name:
                return b
        sys.exit(f"ratios.py: no {name} in {path}")

    def ns(b):
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        return b["real_time"] * scale

    # The goal is checked on the ratios timed side by side; the ones of
    # separate runs move with the load of a shared machine.
    typical = ns(find("BM_SolveTypical"))
    per_row = find("BM_LibrarySolveArray")["ns_per_row"] * 1e9
    paired = find("BM_LibraryArrayPerSolveRows")
    figures = [
        ("dorvel_solve / dorvel(), typical, side by side",
         find("BM_LibraryPerSolve_Typical")["library_per_solve"]),
        ("array per realistic row / typical dorvel(), side by side",
         paired["array_per_typical"]),
        ("array / dorvel() on the same rows, side by side", paired["array_per_module"]),
    ]
    print(f"library / module (goal: at most {LIBRARY_GOAL})")
    for name, ratio in figures:
        print(f"  {name:<62} {ratio:6.3f}   goal " + ("met" if ratio <= LIBRARY_GOAL else "MISSED"))
    print(f"  {'separate runs: BM_LibrarySolve / BM_SolveTypical':<62}"
          f" {ns(find('BM_LibrarySolve')) / typical:6.3f}")
    print(f"  {'separate runs: BM_LibrarySolveArray per row / BM_SolveTypical':<62}"
          f" {per_row / typical:6.3f}")


def rounds(paths, goal=None):
    times = {"program": [], "floor": []}
    ratios = []
    for path in paths:
        with open(path) as f:
            results = {r["command"]: r["times"] for r in json.load(f)["results"]}
        for name in times:
            times[name] += results[name]
        ratios.append(statistics.median(results["program"]) /
                      statistics.median(results["floor"]))
    for name, values in times.items():
        print(f"  {name:<8} median {statistics.median(values) * 1e3:.4f} ms"
              f" over {len(values)} runs")
    ratio = statistics.median(ratios)
    verdict = "" if goal is None else "   goal " + ("met" if ratio <= goal else "MISSED")
    print(f"  ratio {ratio:.4f}   (median over {len(ratios)} rounds){verdict}")


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("solve", "library", "rounds"):
        sys.exit(__doc__)
    if sys.argv[1] == "solve":
        sys.exit(solve(sys.argv[2]))
    elif sys.argv[1] == "library":
        library(sys.argv[2])
    elif sys.argv[2] == "--goal":
        rounds(sys.argv[4:], float(sys.argv[3]))
    else:
        rounds(sys.argv[2:])
