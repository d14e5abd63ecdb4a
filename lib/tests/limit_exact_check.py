"""The limit against an independent sum: for plays over a few circles, the
chance of a score at least the accuracy, summed over every split of the
circles into 300s, 100s, 50s and misses in 40-digit arithmetic (mpmath),
is 1% at the library's answer to 1e-6, and below 1% a little above it;
with unbounded circles the mean score at the answer is the accuracy.

Run by ctest on the built library (DORVEL_LIBRARY); skipped (77) where
mpmath is missing."""
import ctypes
import math
import os
import sys

try:
    import mpmath
except ImportError:
    print("mpmath is not installed: skipped")
    sys.exit(77)

mpmath.mp.dps = 40
library = ctypes.CDLL(os.environ["DORVEL_LIBRARY"])
library.dorvel_limit.argtypes = [ctypes.c_double] * 5 + [ctypes.POINTER(ctypes.c_double)]
library.dorvel_limit.restype = ctypes.c_int32
library.dorvel_counts_accuracy.argtypes = [ctypes.c_double] * 4 + [
    ctypes.POINTER(ctypes.c_double)] * 2
library.dorvel_counts_accuracy.restype = ctypes.c_int32


def limit(accuracy, circles, windows):
    deviation = ctypes.c_double()
    status = library.dorvel_limit(accuracy, circles, *windows, ctypes.byref(deviation))
    assert status == 0, (accuracy, circles, windows, status)
    return deviation.value


def judgements(deviation, windows):
    """P(300), P(100), P(50), P(miss) at a deviation, to 40 digits."""
    root2 = mpmath.sqrt(2)
    within = [mpmath.erf(mpmath.mpf(w) / (mpmath.mpf(deviation) * root2)) for w in windows]
    return within[0], within[1] - within[0], within[2] - within[1], 1 - within[2]


def tail(deviation, circles, accuracy, windows):
    """P(score >= accuracy): the score of a play being its accuracy as a
    double, (6 n300 + 2 n100 + n50) / (6 circles)."""
    p300, p100, p50, pmiss = judgements(deviation, windows)
    total = mpmath.mpf(0)
    for a in range(circles + 1):
        for b in range(circles - a + 1):
            for c in range(circles - a - b + 1):
                if (6 * a + 2 * b + c) / (6 * circles) < accuracy:
                    continue
                m = circles - a - b - c
                ways = mpmath.factorial(circles) / (
                    mpmath.factorial(a) * mpmath.factorial(b) * mpmath.factorial(c)
                    * mpmath.factorial(m))
                total += ways * p300**a * p100**b * p50**c * pmiss**m
    return total


def counts_accuracy(*counts):
    accuracy, circles = ctypes.c_double(), ctypes.c_double()
    assert library.dorvel_counts_accuracy(*counts, ctypes.byref(accuracy),
                                          ctypes.byref(circles)) == 0
    return accuracy.value


PLAYS = [
    (0.95, 30, (30, 80, 130)),
    (0.9, 40, (30, 80, 130)),
    (0.99, 10, (30, 80, 130)),
    (1.0, 12, (30, 80, 130)),
    (0.5, 25, (14, 52, 90)),
    (0.8, 35, (80, 140, 200)),
    (0.97, 36, (30, 80, 80)),    # no 50s: every score even
    (0.75, 20, (30, 30, 130)),   # no 100s
    (0.2, 30, (0, 80, 130)),     # no 300s
    (0.01, 7, (30, 80, 130)),
    # A play's own accuracy, as the counts make it: its score counts.
    (counts_accuracy(28, 2, 1, 1), 32, (30, 80, 130)),
    (counts_accuracy(17, 3, 0, 0), 20, (16, 46, 76)),
]

failures = 0
for accuracy, circles, windows in PLAYS:
    deviation = limit(accuracy, circles, windows)
    at = tail(deviation, circles, accuracy, windows)
    above = tail(deviation * (1 + 1e-5), circles, accuracy, windows)
    error = float(at / mpmath.mpf("0.01") - 1)
    ok = abs(error) <= 1e-6 and above < mpmath.mpf("0.01")
    failures += not ok
    print(f"{'ok  ' if ok else 'FAIL'} {accuracy!r} over {circles} on {windows}: "
          f"limit {deviation:.9f}, tail {float(at):.12f} ({error:+.1e}), "
          f"1e-5 above {float(above):.9f}")

for accuracy, windows in [(0.95, (30, 80, 130)), (0.5, (14, 52, 90)), (0.999, (80, 140, 200))]:
    deviation = limit(accuracy, math.inf, windows)
    p300, p100, p50, _ = judgements(deviation, windows)
    mean = (6 * p300 + 2 * p100 + p50) / 6
    ok = abs(float(mean) - accuracy) <= 1e-12
    failures += not ok
    print(f"{'ok  ' if ok else 'FAIL'} {accuracy!r} averaged on {windows}: {deviation:.9f}, "
          f"mean score {float(mean):.15f}")

sys.exit(1 if failures else 0)
