#!/usr/bin/env python3
"""dorvel-cli table on the shared table of rows (rows.csv): each set of
options one table of the rows' input texts, run with --exact, every added
figure bit for bit and every status as the table gives them.

  cli_rows.py DORVEL_CLI
"""
import csv
import io
import math
import re
import struct
import subprocess
import sys
from pathlib import Path

ROWS_CSV = Path(__file__).resolve().parent / "rows.csv"
# The table's options as dorvel-cli table's flags (the fit check's
# columns come with the estimate's, as in the batch). A flag that the
# command's help does not list leaves its rows out, with a note; an option
# missing here fails the test.
FLAGS = {"counts": [], "bound": ["--bound"], "estimate": ["--estimate"],
         "misses": ["--count-misses"], "limit": ["--limit"], "fit": ["--estimate", "--fit"]}
FIGURES = ("x", "deviation", "bound", "limit", "estimate", "low", "high", "core", "core_low",
           "core_high", "fit_p")


def bits(text):
    value = float(text) if text else math.nan
    return "NaN" if math.isnan(value) else struct.pack("<d", value).hex()


def read_table():
    lines = [line for line in ROWS_CSV.read_text().splitlines() if not line.startswith("#")]
    return list(csv.DictReader(lines))


def check_group(cli, known, options, rows):
    """The failures of one set of options, as lines of text."""
    words = options.split()
    unknown = [w for w in words if w not in FLAGS]
    if unknown:
        return [f"options {options!r}: no dorvel-cli flag for {unknown}"]
    missing = [f for w in words for f in FLAGS[w] if f not in known]
    if missing:
        print(f"left out: {len(rows)} rows of options {options!r} (dorvel-cli table has no "
              f"{missing} yet)")
        return []
    inputs = (["n300", "n100", "n50", "nmiss"] if "counts" in words else
              ["accuracy", "circles"]) + ["w300", "w100", "w50"]
    table = ",".join(inputs) + "\n" + "".join(
        ",".join(row[name] for name in inputs) + "\n" for row in rows)
    command = [cli, "table", "--exact"] + sorted({f for w in words for f in FLAGS[w]})
    run = subprocess.run(command, input=table, capture_output=True, text=True)
    if run.returncode not in (0, 1):
        return [f"{' '.join(command)}: exit {run.returncode}: {run.stderr}"]
    answers = list(csv.DictReader(io.StringIO(run.stdout)))
    if len(answers) != len(rows):
        return [f"options {options!r}: {len(answers)} rows out of {len(rows)}"]
    failures = []
    for row, answer in zip(rows, answers):
        where = f"options {options!r}, inputs {[row[name] for name in inputs]}"
        if answer["status"] != row["status"]:
            failures.append(f"{where}: status {answer['status']}, not {row['status']}")
        for name in FIGURES:
            got = answer.get(name, "")
            if bits(got) != bits(row[name]):
                failures.append(f"{where}: {name} {got!r}, not {row[name]!r}")
    return failures


def main():
    cli = sys.argv[1]
    usage = subprocess.run([cli, "table", "--help"], capture_output=True, text=True).stdout
    known = set(re.findall(r"--[a-z][a-z-]*", usage))
    groups = {}
    for row in read_table():
        groups.setdefault(row["options"], []).append(row)
    failures = [f for options, rows in groups.items()
                for f in check_group(cli, known, options, rows)]
    for failure in failures:
        print(failure)
    print(f"{sum(map(len, groups.values()))} rows in {len(groups)} tables, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
