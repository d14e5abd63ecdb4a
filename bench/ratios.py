#!/usr/bin/env python3
"""Summaries for `make bench`.

  ratios.py solve RESULTS.json   solve / baseline of each side-by-side
                                 benchmark in a dorvel_bench JSON report;
                                 exits with 1 when the typical solve misses
                                 its goal
  ratios.py rounds HYPERFINE.json...
                                 hyperfine exports of rounds that each ran
                                 the commands "program" and "floor": the
                                 median time of each over all rounds, and
                                 the median over the rounds of their ratio
"""
import json
import statistics
import sys

SOLVE_GOAL = 1.3
PREFIX = "BM_SolvePerBaseline_"


def solve(path):
    with open(path) as f:
        report = json.load(f)
    rows = [b for b in report["benchmarks"] if b["name"].startswith(PREFIX)]
    # With repetitions, the medians of the runs stand for each benchmark.
    medians = [b for b in rows if b.get("aggregate_name") == "median"]
    if medians:
        rows = medians
    if not rows:
        sys.exit(f"ratios.py: no {PREFIX}* benchmark in {path}")
    missed = False
    print(f"solve / baseline (goal: at most {SOLVE_GOAL} for the typical solve)")
    if medians:
        print(f"  median of {medians[0].get('repetitions', '?')} runs each")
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


def rounds(paths):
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
    print(f"  ratio {statistics.median(ratios):.4f}   (median over {len(ratios)} rounds)")


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("solve", "rounds"):
        sys.exit(__doc__)
    if sys.argv[1] == "solve":
        sys.exit(solve(sys.argv[2]))
    else:
        rounds(sys.argv[2:])
