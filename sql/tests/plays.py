"""Realistic plays for the SQL and data-frame tests: accuracies of ranked
scores, map lengths, and the windows of overall difficulties 5 to 10; then
rows where the solve fails, or that sit on its edges."""

import math
import random


def windows(od):
    return 80 - 6 * od, 140 - 8 * od, 200 - 10 * od


def realistic(count, seed=24):
    rng = random.Random(seed)
    rows = []
    for _ in range(count):
        accuracy = round(rng.uniform(0.85, 1.0), 4)
        od = round(rng.uniform(5, 10), 1)
        rows.append((accuracy, rng.randint(150, 3000)) + windows(od))
    return rows


EDGES = [
    (1.0, 1000, 30, 80, 130),
    (0, 1000, 30, 80, 130),
    (0.95, math.inf, 30, 80, 130),
    (-0.5, 1000, 30, 80, 130),  # the model stays above it
    (1.5, 1000, 10, 20, 30),  # beyond the model's reach
    (0.95, 1000, 30, 80, math.nan),
    (0.95, 0, 30, 80, 130),
]


def plays(count=2000):
    return realistic(count) + EDGES


def realistic_counts(count, seed=22):
    """Judgement counts of realistic plays and their windows: mostly 300s,
    some 100s, a few 50s and misses."""
    rng = random.Random(seed)
    rows = []
    for _ in range(count):
        circles = rng.randint(150, 3000)
        n100 = int(circles * rng.uniform(0, 0.12))
        n50 = int(circles * rng.uniform(0, 0.02))
        nmiss = int(circles * rng.uniform(0, 0.02))
        od = round(rng.uniform(5, 10), 1)
        rows.append((circles - n100 - n50 - nmiss, n100, n50, nmiss) + windows(od))
    return rows


# Counts at the edges: only 300s, no hits, misses alone, and counts or
# windows that give no accuracy or estimate (statuses 25 to 29).
COUNTS_EDGES = [
    (1000, 0, 0, 0, 30, 80, 130),
    (1, 0, 0, 0, 30, 80, 130),
    (0, 0, 0, 12, 30, 80, 130),
    (950, 40, 5, 5, 30, 80, 130),
    (950, 40, 5, 5, 80, 30, 130),
    (950, -1, 5, 5, 30, 80, 130),
    (950.5, 40, 5, 5, 30, 80, 130),
    (0, 0, 0, 0, 30, 80, 130),
    (1e16, 0, 0, 0, 30, 80, 130),
]


def counts_plays(count=500):
    return realistic_counts(count) + COUNTS_EDGES
