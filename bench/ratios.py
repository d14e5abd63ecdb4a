#!/usr/bin/env python3
"""Summaries for `make bench`.

  ratios.py solve RESULTS.json   solve / baseline of each side-by-side
                                 benchmark in a dorvel_bench JSON report
  ratios.py medians HYPERFINE.json
                                 median of each command of a hyperfine
                                 JSON export, and the first over the second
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
    if not rows:
        sys.exit(f"ratios.py: no {PREFIX}* benchmark in {path}")
    print(f"solve / baseline (goal: at most {SOLVE_GOAL} for the typical solve)")
    for b in rows:
        case = b["name"][len(PREFIX):]
        ratio = b["solve_per_baseline"]
        line = (f"  {case:<12} {ratio:6.3f}   (solve {b['solve_ns']:7.0f} ns,"
                f" baseline {b['baseline_ns']:7.0f} ns)")
        if case == "Typical":
            line += "   goal " + ("met" if ratio <= SOLVE_GOAL else "MISSED")
        print(line)


def medians(path):
    with open(path) as f:
        results = json.load(f)["results"]
    values = [statistics.median(r["times"]) for r in results]
    for r, m in zip(results, values):
        print(f"  {r['command']:<10} median {m * 1e3:.4f} ms over {len(r['times'])} runs")
    if len(values) >= 2:
        print(f"  ratio {values[0] / values[1]:.4f}")


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("solve", "medians"):
        sys.exit(__doc__)
    {"solve": solve, "medians": medians}[sys.argv[1]](sys.argv[2])
