#!/usr/bin/env python3
"""Writes a table of realistic plays for the table benchmarks.

   make_table.py ROWS [MIN_BYTES] > plays.csv

Each row: a player, an accuracy (a fraction with two to four decimals, or a
percentage now and then), a number of circles and the three windows of an
overall difficulty from 0 to 10. With MIN_BYTES, rows repeat until the file
has at least that many bytes."""
import random
import sys


def main():
    rows = int(sys.argv[1])
    min_bytes = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    rng = random.Random(13)
    lines = []
    for i in range(rows):
        od = rng.choice([5, 6, 7, 7.5, 8, 8.5, 9, 9.3, 9.6, 10])
        w300, w100, w50 = 80 - 6 * od, 140 - 8 * od, 200 - 10 * od
        decimals = rng.choice([2, 3, 4])
        accuracy = f"{rng.uniform(0.80, 0.995):.{decimals}f}"
        if i % 10 == 0:
            accuracy = f"{float(accuracy) * 100:.2f}%"
        circles = rng.randint(150, 3000)
        lines.append(f"player{rng.randint(1, 99999)},{accuracy},{circles},{w300:g},{w100:g},{w50:g}\n")
    out = sys.stdout
    out.write("player,accuracy,circles,w300,w100,w50\n")
    body = "".join(lines)
    written = 0
    while True:
        out.write(body)
        written += len(body)
        if written >= min_bytes:
            break


if __name__ == "__main__":
    main()
