#!/usr/bin/env python3
"""dorvel-cli table --group-by on 10,000,000 rows of 100,000 players (not
part of make test): one thread against all of them, and the peak memory.

   bench/table_groups_bench.py BUILD_DIR [--rows N] [--groups G] [--runs 3]

The table is written once to a temporary file by the tests' generator
(BUILD_DIR/cli/tests/group_rows), then `dorvel-cli table --group-by player`
reads it with --threads 1 and with --threads ALL (the cores), in strict
alternation; the medians of the wall times, their ratio, and each run's
maximum resident set. Both must write the same output, checked first."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(cli, table, threads):
    """Wall seconds, peak resident megabytes and the output of one run."""
    with open(table, "rb") as given, tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        child = subprocess.Popen([cli, "table", "--group-by", "player", "--threads", str(threads)],
                                 stdin=given, stdout=out)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        if status != 0:
            sys.exit(f"dorvel-cli failed with wait status {status}")
        out.seek(0)
        return seconds, usage.ru_maxrss / 1024, out.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rows", type=int, default=10**7)
    parser.add_argument("--groups", type=int, default=10**5)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    cli = os.path.join(args.build, "dorvel-cli")
    generator = os.path.join(args.build, "cli", "tests", "group_rows")
    cores = os.cpu_count()
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "plays.csv")
        with open(table, "wb") as out:
            subprocess.run([generator, str(args.rows), str(args.groups)], stdout=out, check=True)
        size_mb = os.path.getsize(table) / 1e6
        times = {1: [], cores: []}
        memory = {1: [], cores: []}
        outputs = {}
        for _ in range(args.runs):
            for threads in (1, cores):
                seconds, peak, output = run(cli, table, threads)
                times[threads].append(seconds)
                memory[threads].append(peak)
                outputs.setdefault(threads, output)
        if outputs[1] != outputs[cores]:
            sys.exit("the outputs of 1 and all threads differ")
    one, all_ = statistics.median(times[1]), statistics.median(times[cores])
    print(f"{args.rows} rows ({size_mb:.0f} MB), {args.groups} groups, {cores} cores, "
          f"{args.runs} alternating runs, medians:")
    print(f"  1 thread:   {one:.2f} s, peak {max(memory[1]):.0f} MB")
    print(f"  {cores} threads: {all_:.2f} s, peak {max(memory[cores]):.0f} MB")
    print(f"  {cores} threads against 1: {one / all_:.1f}x")


if __name__ == "__main__":
    main()
