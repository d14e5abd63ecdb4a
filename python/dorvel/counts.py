"""Judgement counts: the accuracy they make, the timing deviation they point
to with its 99% range, and the model's exact crossing with a target.

    >>> import dorvel
    >>> dorvel.counts_accuracy(950, 40, 5, 5)
    (0.9641666666666666, 1000.0)
    >>> dorvel.estimate(950, 40, 5, 5, 30, 80, 130)
    Estimate(deviation=16.49533366200746, low=15.343997598725364, high=17.751134234962908)
    >>> dorvel.bound(0.95, 1000, 30, 80, 130)       # solve() answers 1/17.908436
    17.907832451683554
"""

import array
import ctypes
import math
import numbers
import sys
from collections import namedtuple

from . import SolveError, _lib, status_text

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
        double, double_p = ctypes.c_double, ctypes.POINTER(ctypes.c_double)
        library.dorvel_counts_accuracy.argtypes = [double] * 4 + [double_p] * 2
        library.dorvel_counts_accuracy.restype = ctypes.c_int32
        library.dorvel_estimate.argtypes = [double] * 7 + [ctypes.c_int] + [double_p] * 3
        library.dorvel_estimate.restype = ctypes.c_int32
        library.dorvel_bound.argtypes = [double] * 5 + [double_p]
        library.dorvel_bound.restype = ctypes.c_int32
        _declared.add(id(library))
    return library


def _number(function, name, value):
    """value as a float, or a TypeError that names the argument."""
    if isinstance(value, numbers.Real):
        return float(value)
    raise TypeError(
        f"dorvel.{function}: {name} must be a number, not {type(value).__name__}")


def _numbers(function, names, values):
    return [_number(function, name, value) for name, value in zip(names, values)]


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


def _columns(names, values):
    """Each argument as a list of floats, single numbers repeated to the
    length of the others; and numpy, when an argument is a numpy array."""
    numpy = sys.modules.get("numpy")
    uses_numpy = numpy is not None and any(isinstance(v, numpy.ndarray) for v in values)
    lengths = {len(v) for v in values if not isinstance(v, numbers.Real)}
    if len(lengths) > 1:
        raise ValueError(f"dorvel.estimate_many: the columns differ in length: {sorted(lengths)}")
    n = lengths.pop() if lengths else 1
    columns = []
    for name, value in zip(names, values):
        if isinstance(value, numbers.Real):
            columns.append([_number("estimate_many", name, value)] * n)
        elif uses_numpy and isinstance(value, numpy.ndarray):
            columns.append(numpy.asarray(value, dtype=numpy.float64).reshape(-1).tolist())
        else:
            columns.append([_number("estimate_many", name, v) for v in value])
    return columns, n, numpy if uses_numpy else None


def estimate_many(n300, n100, n50, nmiss, w300, w100, w50, count_misses=False):
    """estimate() row by row over columns of equal length (sequences or
    numpy arrays; a single number stands for a whole column). Returns
    (deviation, low, high, status): NaN where a row has no estimate, and each
    row's status (0 where it has one). numpy arrays (float64, int32) when an
    argument is one, else lists."""
    columns, n, numpy = _columns(_COUNTS + _WINDOWS, (n300, n100, n50, nmiss, w300, w100, w50))
    library = _library()
    deviation, low, high = (array.array("d", [math.nan]) * n for _ in range(3))
    status = [0] * n
    for i, row in enumerate(zip(*columns)):
        row_status, d, lo, hi = _estimate_row(library, row, count_misses)
        status[i] = row_status
        if row_status == 0:
            deviation[i], low[i], high[i] = d, lo, hi
    if numpy is not None:
        return (numpy.array(deviation, dtype=numpy.float64), numpy.array(low, dtype=numpy.float64),
                numpy.array(high, dtype=numpy.float64), numpy.array(status, dtype=numpy.int32))
    return deviation.tolist(), low.tolist(), high.tolist(), status
