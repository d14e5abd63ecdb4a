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
