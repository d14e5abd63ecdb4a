"""Judgement counts: the accuracy they make, the timing deviation they point
to with its 99% range, and the model's exact crossing with a target.

    >>> import dorvel
    >>> dorvel.counts_accuracy(950, 40, 5, 5)
    (0.9641666666666666, 1000.0)
    >>> dorvel.estimate(950, 40, 5, 5, 30, 80, 130)
    Estimate(deviation=16.495333512249083, low=15.343997631901429, high=17.751134195493023)
    >>> dorvel.bound(0.95, 1000, 30, 80, 130)       # solve() answers 1/17.908436
    17.907832451683554
"""

import array
import ctypes
import math
from collections import namedtuple

from . import LibraryError, SolveError, _lib, library_path, status_text, version
from ._arguments import columns as _read_columns
from ._arguments import numbers_of as _numbers

Estimate = namedtuple("Estimate", ["deviation", "low", "high"])
Estimate.__doc__ = """The deviation (ms) that the counts point to and the ends
of its 99% range; an end that does not exist is inf (high) or 0 (low)."""


class CountsError(SolveError):
    """Counts (or windows) that give no accuracy or no estimate: .status and
    .text as for SolveError, which it is a kind of."""

    def __init__(self, status, text, what):
        Exception.__init__(self, f"dorvel: {what}: status {status} ({text})")
        self.status = status
        self.text = text


_declared = set()


def _library():
    """The library, with the counts functions declared on it once."""
    library = _lib()
    if id(library) not in _declared:
        if not all(hasattr(library, name)
                   for name in ("dorvel_counts_accuracy", "dorvel_estimate", "dorvel_bound")):
            raise LibraryError(f"dorvel: {library_path()} (libdorvel {version()}) has no counts "
                               "functions: they need libdorvel 1.1 or later")
        double, double_p = ctypes.c_double, ctypes.POINTER(ctypes.c_double)
        library.dorvel_counts_accuracy.argtypes = [double] * 4 + [double_p] * 2
        library.dorvel_counts_accuracy.restype = ctypes.c_int32
        library.dorvel_estimate.argtypes = [double] * 7 + [ctypes.c_int] + [double_p] * 3
        library.dorvel_estimate.restype = ctypes.c_int32
        library.dorvel_bound.argtypes = [double] * 5 + [double_p]
        library.dorvel_bound.restype = ctypes.c_int32
        _declared.add(id(library))
    return library


_COUNTS = ("n300", "n100", "n50", "nmiss")
_WINDOWS = ("w300", "w100", "w50")


def counts_accuracy(n300, n100, n50, nmiss):
    """(accuracy, circles) of a play with these judgement counts: circles is
    their sum and accuracy (6*n300 + 2*n100 + n50) / (6*circles), formed
    exactly. The counts must be whole, 0 or more, and not all 0; raises
    CountsError otherwise."""
    counts = _numbers("counts_accuracy", _COUNTS, (n300, n100, n50, nmiss))
    accuracy, circles = ctypes.c_double(), ctypes.c_double()
    status = _library().dorvel_counts_accuracy(*counts, ctypes.byref(accuracy),
                                               ctypes.byref(circles))
    if status != 0:
        raise CountsError(status, status_text(status), "the counts give no accuracy")
    return accuracy.value, circles.value


def _estimate_row(library, values, count_misses):
    deviation, low, high = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    status = library.dorvel_estimate(*values, 1 if count_misses else 0, ctypes.byref(deviation),
                                     ctypes.byref(low), ctypes.byref(high))
    return status, deviation.value, low.value, high.value


def estimate(n300, n100, n50, nmiss, w300, w100, w50, count_misses=False):
    """The maximum-likelihood deviation (ms) of a play with these counts and
    windows (ms), and its 99% range, as Estimate(deviation, low, high). By
    default only the hits count; count_misses=True counts the misses too.
    Raises CountsError for counts or windows that give no estimate."""
    values = _numbers("estimate", _COUNTS + _WINDOWS, (n300, n100, n50, nmiss, w300, w100, w50))
    status, deviation, low, high = _estimate_row(_library(), values, count_misses)
    if status != 0:
        raise CountsError(status, status_text(status), "the counts give no estimate")
    return Estimate(deviation, low, high)


def bound(accuracy, circles, w300, w100, w50):
    """The deviation (ms) at which the model meets the target exactly,
    beside solve()'s answer, which is the search's own last point. Raises
    SolveError."""
    values = _numbers("bound", ("accuracy", "circles") + _WINDOWS,
                      (accuracy, circles, w300, w100, w50))
    deviation = ctypes.c_double()
    status = _library().dorvel_bound(*values, ctypes.byref(deviation))
    if status != 0:
        raise SolveError(status, status_text(status))
    return deviation.value


def estimate_many(n300, n100, n50, nmiss, w300, w100, w50, count_misses=False):
    """estimate() row by row over columns of one shape (sequences or
    numpy arrays; a single number stands for a whole column). Returns
    (deviation, low, high, status): NaN where a row has no estimate, and each
    row's status (0 where it has one). numpy arrays (float64, int32) when an
    argument is one, else lists."""
    read = _read_columns("estimate_many", _COUNTS + _WINDOWS,
                         (n300, n100, n50, nmiss, w300, w100, w50))
    columns, n, numpy = read.values, read.n, read.numpy
    library = _library()
    deviation, low, high = (array.array("d", [math.nan]) * n for _ in range(3))
    status = [0] * n
    for i, row in enumerate(zip(*columns)):
        row_status, d, lo, hi = _estimate_row(library, row, count_misses)
        status[i] = row_status
        if row_status == 0:
            deviation[i], low[i], high[i] = d, lo, hi
    if numpy is not None:
        return tuple(numpy.array(c, dtype=numpy.float64).reshape(read.shape)
                     for c in (deviation, low, high)) + (
                         numpy.array(status, dtype=numpy.int32).reshape(read.shape),)
    return deviation.tolist(), low.tolist(), high.tolist(), status
