#!/usr/bin/env python3
"""dorvel-cli table on the shared table of column rules (columns.csv):
each case a table of its header and one row, with --columns from its
mapping; the added columns' names, whether the counts stood in (a row of
0.5 everywhere: counts that are not whole give status 25) and the
refusals as the table gives them.

  cli_columns.py DORVEL_CLI
"""
import csv
import io
import subprocess
import sys
from pathlib import Path

COLUMNS_CSV = Path(__file__).resolve().parent / "columns.csv"


def main():
    cli = sys.argv[1]
    lines = [line for line in COLUMNS_CSV.read_text().splitlines() if not line.startswith("#")]
    failures = []
    cases = list(csv.DictReader(lines))
    for case in cases:
        header = case["header"].split("|")
        table = ",".join(header) + "\n" + ",".join(["0.5"] * len(header)) + "\n"
        command = [cli, "table"]
        if case["mapping"]:
            command += ["--columns", case["mapping"].replace("|", ",")]
        run = subprocess.run(command, input=table, capture_output=True, text=True)
        where = f"header {header}, mapping {case['mapping']!r}"
        if case["added"] == "error":
            if run.returncode in (0, 1):
                failures.append(f"{where}: accepted, where the table refuses it")
            continue
        if run.returncode not in (0, 1):
            failures.append(f"{where}: exit {run.returncode}: {run.stderr.strip()}")
            continue
        out = list(csv.reader(io.StringIO(run.stdout)))
        added = out[0][len(header):-1]  # the message column aside
        if added != case["added"].split("|"):
            failures.append(f"{where}: added {added}, not {case['added']}")
        counted = out[1][len(header) + len(added) - 1] == "25"
        if counted != (case["counts"] == "yes"):
            failures.append(f"{where}: the counts {'stood' if counted else 'did not stand'} in")
    for failure in failures:
        print(failure)
    print(f"{len(cases)} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
