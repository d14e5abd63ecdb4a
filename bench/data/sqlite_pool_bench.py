"""SQLite's pooled estimate: GROUP BY player over 1,000,000 plays (10,000
players of 100 plays on five windows triples each), and a 50-play rolling
window (ROWS 49 PRECEDING) over the same plays, per row against one play's
dorvel_estimate per row; one core.

    sqlite_pool_bench.py EXTENSION
"""

import sqlite3
import statistics
import sys
import time

ROUNDS = 3
PLAYS, PLAYERS = 1_000_000, 10_000
COUNTS = "n300, n100, n50, nmiss, w300, w100, w50"


def plays():
    # The counts and windows of bench/data/postgres_pool_bench.py.
    for i in range(1, PLAYS + 1):
        od = 6 + ((i // 10000) % 5) * 0.5
        yield (i % PLAYERS, i, 300 + (i * 7919) % 700, (i * 104729) % 60, (i * 31) % 8,
               (i * 17) % 6, 80 - 6 * od, 140 - 8 * od, 200 - 10 * od)


def seconds(db, query):
    times = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        db.execute(query).fetchall()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(sys.argv[1])
    db.execute(f"CREATE TABLE plays(player, played_at, {COUNTS})")
    db.executemany("INSERT INTO plays VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", plays())
    group = seconds(db, f"SELECT player, dorvel_pool_estimate({COUNTS}) FROM plays"
                        " GROUP BY player")
    rolling = seconds(db, f"SELECT dorvel_pool_estimate({COUNTS}) OVER (PARTITION BY player"
                          " ORDER BY played_at ROWS 49 PRECEDING) FROM plays")
    single = seconds(db, f"SELECT dorvel_estimate({COUNTS}) FROM plays")
    print(f"SQLite, the pooled estimate (median of {ROUNDS}, one core):")
    print(f"  GROUP BY player, {PLAYS} plays, {PLAYERS} players: {group:6.2f} s")
    print(f"  rolling 50 plays: {rolling / PLAYS * 1e6:6.2f} us/row,"
          f" {rolling / single:5.2f} x one play's dorvel_estimate per row"
          f" ({single / PLAYS * 1e6:.2f} us/row)")


if __name__ == "__main__":
    main()
