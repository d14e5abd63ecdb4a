#!/usr/bin/env python3
"""The table benchmarks of dorvel-cli (not part of make test).

   bench/table_bench.py BUILD_DIR [--cpus 10-14] [--one-cpu 10] [--runs 7] [--skip-1gb]

1. One thread: `dorvel-cli table --threads 1` on 1,000,000 realistic rows
   against bench/table_floor.cpp (fgets, strtod, the baseline search,
   printf), run in strict alternation on one CPU; the ratio of medians.
   Goal: at most ONE_THREAD_GOAL.
2. Threads: the same table with 1, 2, 4, 8 and all threads on the CPUs of
   --cpus; throughput, and its share of threads x the one-thread
   throughput; all threads again writing to a file with -o. Goal: with
   all threads, a share of at least ALL_CORES_GOAL, both ways.
3. Peak memory (maximum resident set) of a run on a 1 GB table.
Both programs must give the same output, which is checked first. A goal
missed is reported as MISSED and the exit status is 1."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ONE_THREAD_GOAL = 0.85  # dorvel-cli on one thread / the floor program
ALL_CORES_GOAL = 0.8    # all-cores throughput / (cores x one thread)


def cpu_list(spec):
    cpus = []
    for part in spec.split(","):
        if "-" in part:
            low, high = part.split("-")
            cpus.extend(range(int(low), int(high) + 1))
        else:
            cpus.append(int(part))
    return cpus


def timed(command, stdin_path, cpus):
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", cpus] + command, stdin=stdin, stdout=devnull,
                       stderr=subprocess.DEVNULL, check=False)
        return time.perf_counter() - start


def goal(name, met, figure):
    print(f"{name}: {figure} {'met' if met else 'MISSED'}")
    return met


def make_table(path, rows, min_bytes=0):
    if not os.path.exists(path):
        with open(path, "wb") as out:
            subprocess.run([sys.executable, os.path.join(HERE, "make_table.py"), str(rows),
                            str(min_bytes)], stdout=out, check=True)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--cpus", default="10-14")
    parser.add_argument("--one-cpu", default="10")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--skip-1gb", action="store_true")
    args = parser.parse_args()
    cli = os.path.join(args.build, "dorvel-cli")
    floor = os.path.join(args.build, "bench", "dorvel_table_floor")
    work = tempfile.mkdtemp(prefix="dorvel-table-bench-")
    plays = make_table(os.path.join(work, "plays.csv"), 1000000)
    rows = 1000000

    # The same output, byte for byte.
    outputs = []
    for command in ([cli, "table", "--threads", "1", "-"], [floor]):
        path = os.path.join(work, os.path.basename(command[0]) + ".out")
        with open(plays, "rb") as stdin, open(path, "wb") as out:
            subprocess.run(command, stdin=stdin, stdout=out, stderr=subprocess.DEVNULL)
        outputs.append(open(path, "rb").read())
    if outputs[0] != outputs[1]:
        print("table_bench: dorvel-cli and the floor give different output", file=sys.stderr)
        return 1
    print(f"1,000,000 rows, {os.path.getsize(plays) / 1e6:.1f} MB; both outputs identical")

    # 1. One thread against the floor, alternating.
    table, base = [], []
    for _ in range(args.runs):
        table.append(timed([cli, "table", "--threads", "1", "-"], plays, args.one_cpu))
        base.append(timed([floor], plays, args.one_cpu))
    one = statistics.median(table)
    ratio = one / statistics.median(base)
    print(f"one thread (CPU {args.one_cpu}), median of {args.runs}: dorvel-cli {one:.3f} s, "
          f"floor {statistics.median(base):.3f} s, ratio {ratio:.3f}")
    met = goal("one thread", ratio <= ONE_THREAD_GOAL,
               f"{ratio:.3f} x the floor (goal at most {ONE_THREAD_GOAL})")

    # 2. Threads on the CPU set.
    cores = len(cpu_list(args.cpus))
    one_set = None
    print(f"threads on CPUs {args.cpus} ({cores} cores), median of {args.runs}:")
    for threads in sorted({1, 2, 4, 8, cores}):
        seconds = statistics.median(
            timed([cli, "table", "--threads", str(threads), "-"], plays, args.cpus)
            for _ in range(args.runs))
        if threads == 1:
            one_set = seconds
        speedup = one_set / seconds
        share = speedup / min(threads, cores)
        print(f"  {threads:2d} threads: {seconds:.3f} s, {rows / seconds / 1e6:.2f} M rows/s, "
              f"{speedup:.2f} x one thread, {share:.2f} of {min(threads, cores)} x")
    all_cores = share
    # The same, written to a file as -o writes it.
    out_file = os.path.join(work, "threads.out")
    seconds = statistics.median(
        timed([cli, "table", "--threads", str(cores), "-", "-o", out_file], plays, args.cpus)
        for _ in range(args.runs))
    to_file = one_set / seconds / cores
    print(f"  {cores:2d} threads, -o FILE: {seconds:.3f} s, {one_set / seconds:.2f} x one thread, "
          f"{to_file:.2f} of {cores} x")
    met = goal("all cores", all_cores >= ALL_CORES_GOAL,
               f"{all_cores:.2f} of {cores} x (goal at least {ALL_CORES_GOAL})") and met
    met = goal("all cores, -o FILE", to_file >= ALL_CORES_GOAL,
               f"{to_file:.2f} of {cores} x (goal at least {ALL_CORES_GOAL})") and met

    # 3. Peak memory on a 1 GB table.
    if not args.skip_1gb:
        big = make_table(os.path.join(work, "plays_1gb.csv"), 1000000, 1 << 30)
        for threads in (1, cores):
            result = subprocess.run(
                ["/usr/bin/time", "-f", "%M %e", "taskset", "-c", args.cpus, cli, "table",
                 "--threads", str(threads), big, "-o", os.path.join(work, "big.out")],
                stderr=subprocess.PIPE, text=True)
            kb, seconds = result.stderr.strip().splitlines()[-1].split()
            print(f"1 GB table ({os.path.getsize(big) / 1e9:.2f} GB), {threads} threads: "
                  f"peak memory {int(kb) / 1024:.1f} MB, {float(seconds):.1f} s")
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
