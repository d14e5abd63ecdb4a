#!/usr/bin/env python3
"""dorvel-cli table --group-by on a large table, on all cores: 10,000,000
rows of 100,000 players, piped in as it is made. Every group comes back
once, in order of first appearance, with its 100 plays; a sample of groups
has the very bits of `dorvel-cli estimate` on its summed counts (one
windows triple a group); and the run's memory stays far below what the
rows would take, since a group's state is its pool.

  groups_large_test.py DORVEL_CLI GROUP_ROWS [ROWS GROUPS]
"""
import os
import resource
import subprocess
import sys

WINDOWS = ((30, 80, 130), (14, 52, 90), (80, 140, 200))


def summed_counts(g, rows, groups):
    """The counts of player g's plays summed, as group_rows writes them."""
    sums = [0, 0, 0, 0]
    for i in range(g, rows, groups):
        for k, value in enumerate((900 + i * 7 % 97, 30 + i * 3 % 41, i // groups % 7, i * 5 % 4)):
            sums[k] += value
    return sums


def main():
    cli, generator = sys.argv[1], sys.argv[2]
    rows, groups = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (10**7, 10**5)
    made = subprocess.Popen([generator, str(rows), str(groups)], stdout=subprocess.PIPE)
    run = subprocess.run([cli, "table", "--group-by", "player", "--exact"], stdin=made.stdout,
                         capture_output=True, text=True)
    made.stdout.close()
    failures = []
    if made.wait() != 0 or run.returncode != 0:
        failures.append(f"exit {made.returncode} and {run.returncode}: {run.stderr}")
    lines = run.stdout.splitlines()
    if lines[:1] != ["player,plays,circles,estimate,low,high,status,message"]:
        failures.append(f"header {lines[:1]}")
    body = lines[1:]
    if [line.split(",", 1)[0] for line in body] != [f"p{g}" for g in range(groups)]:
        failures.append(f"{len(body)} groups, not the {groups} players in order")
    plays = rows // groups
    for g in sorted({0, 1, 2, groups // 2, groups - 1}):
        if g >= len(body):
            break
        sums = summed_counts(g, rows, groups)
        single = subprocess.run([cli, "estimate", "--exact", "--format", "csv"] +
                                [str(n) for n in sums + list(WINDOWS[g % 3])],
                                capture_output=True, text=True).stdout.splitlines()[1]
        expected = f"p{g},{plays},{sum(sums)},{','.join(single.split(',')[:3])},0,"
        if body[g] != expected:
            failures.append(f"group p{g}: {body[g]!r}, not {expected!r}")
    # The children's peak memory: the run's (the generator's is small).
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    # A group's pool and key take a few hundred bytes; the stretches in
    # flight, 256 KB of text and its rows' fields each, two a worker.
    bound_mb = 64 + groups * 2e-3 + 8 * os.cpu_count()
    if peak_mb > bound_mb:
        failures.append(f"peak memory {peak_mb:.0f} MB, above {bound_mb:.0f} MB")
    print(f"{rows} rows, {groups} groups: peak memory {peak_mb:.0f} MB")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
