"""The million plays of the data benchmarks, as numpy columns: accuracies
of ranked scores, map lengths, the windows of overall difficulties 5 to 10
(as python/frame_tests/test_dask.py makes them, without the failing rows)."""

import numpy

ROWS = 1_000_000
NAMES = ("accuracy", "circles", "w300", "w100", "w50")


def columns(rows=ROWS, seed=24):
    rng = numpy.random.default_rng(seed)
    od = numpy.round(rng.uniform(5, 10, rows), 1)
    return (numpy.round(rng.uniform(0.85, 1.0, rows), 4),
            rng.integers(150, 3000, rows).astype(numpy.float64),
            numpy.round(80 - 6 * od, 1), numpy.round(140 - 8 * od, 1),
            numpy.round(200 - 10 * od, 1))
