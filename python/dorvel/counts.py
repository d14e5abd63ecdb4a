"""Judgement counts: the accuracy they make, the timing deviation they point
to with its 99% range and fit check; the model's exact crossing with a
target, and the 99% upper limit of the deviation.

    >>> import dorvel
    >>> dorvel.counts_accuracy(950, 40, 5, 5)
    (0.9641666666666666, 1000.0)
    >>> dorvel.estimate(950, 40, 5, 5, 30, 80, 130)
    Estimate(deviation=16.495333512249083, low=15.343997631901429, high=17.751134195493023)
    >>> dorvel.bound(0.95, 1000, 30, 80, 130)       # solve() answers 1/17.908436
    17.907832451683554
"""

import ctypes
from collections import namedtuple

from . import _batch, _library, solve_error, status_text
from ._arguments import columns as _read_columns
from ._arguments import numbers_of as _numbers
from ._errors import CountsError

Estimate = namedtuple("Estimate", ["deviation", "low", "high"])
Estimate.__doc__ = """The deviation (ms) that the counts point to and the ends
of its 99% range; an end that does not exist is inf (high) or 0 (low)."""

EstimateFit = namedtuple("EstimateFit", [
    "deviation", "low", "high", "core", "core_low", "core_high", "core_status", "fit_df",
    "fit_statistic", "fit_p"])
EstimateFit.__doc__ = """The estimate and its range (as Estimate), the core
estimate from how the 300s and 100s alone split, with its range (NaN where
core_status is not 0), and the fit check: the likelihood-ratio statistic
of the normal model against the counts' own proportions with fit_df
degrees of freedom, and its p-value (NaN where fit_df is 0). A small p
says that normal errors do not explain the split."""

_COUNTS = ("n300", "n100", "n50", "nmiss")
_WINDOWS = ("w300", "w100", "w50")


def counts_accuracy(n300, n100, n50, nmiss):
    """(accuracy, circles) of a play with these judgement counts: circles is
    their sum and accuracy (6*n300 + 2*n100 + n50) / (6*circles), formed
    exactly. The counts must be whole, 0 or more, and not all 0; raises
    CountsError otherwise."""
    counts = _numbers("counts_accuracy", _COUNTS, (n300, n100, n50, nmiss))
    accuracy, circles = ctypes.c_double(), ctypes.c_double()
    status = _library.need("dorvel_counts_accuracy").dorvel_counts_accuracy(
        *counts, ctypes.byref(accuracy), ctypes.byref(circles))
    if status != 0:
        raise CountsError(status, status_text(status), "the counts give no accuracy")
    return accuracy.value, circles.value


def estimate(n300, n100, n50, nmiss, w300, w100, w50, count_misses=False):
    """The maximum-likelihood deviation (ms) of a play with these counts and
    windows (ms), and its 99% range, as Estimate(deviation, low, high). By
    default only the hits count; count_misses=True counts the misses too.
    Raises CountsError for counts or windows that give no estimate."""
    values = _numbers("estimate", _COUNTS + _WINDOWS, (n300, n100, n50, nmiss, w300, w100, w50))
    deviation, low, high = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    status = _library.need("dorvel_estimate").dorvel_estimate(
        *values, 1 if count_misses else 0, ctypes.byref(deviation), ctypes.byref(low),
        ctypes.byref(high))
    if status != 0:
        raise CountsError(status, status_text(status), "the counts give no estimate")
    return Estimate(deviation.value, low.value, high.value)


def estimate_fit(n300, n100, n50, nmiss, w300, w100, w50, count_misses=False):
    """estimate() with the core estimate and the fit check, as an
    EstimateFit. Raises CountsError as estimate() does (the core
    estimate's own failure is its core_status only)."""
    values = _numbers("estimate_fit", _COUNTS + _WINDOWS,
                      (n300, n100, n50, nmiss, w300, w100, w50))
    result = _library.EstimateResult()
    status = _library.need("dorvel_estimate_fit").dorvel_estimate_fit(
        *values, 1 if count_misses else 0, ctypes.byref(result))
    if status != 0:
        raise CountsError(status, status_text(status), "the counts give no estimate")
    return EstimateFit(*(getattr(result, name) for name in EstimateFit._fields))


def bound(accuracy, circles, w300, w100, w50):
    """The deviation (ms) at which the model meets the target exactly,
    beside solve()'s answer, which is the search's own last point. Raises
    SolveError."""
    return _deviation("bound", accuracy, circles, w300, w100, w50)


def limit(accuracy, circles, w300, w100, w50):
    """The 99% upper limit of the timing deviation (ms) that this accuracy
    over this whole number of circles allows: for every true deviation, the
    limit lies at or above it in at least 99% of plays. circles=inf gives
    the deviation whose mean score is the accuracy (what a player
    averages). Raises SolveError."""
    return _deviation("limit", accuracy, circles, w300, w100, w50)


def limit_many(accuracy, circles, w300, w100, w50, threads=1):
    """limit() row by row over columns of one shape (as solve_many takes
    them), in one call of the library's batch (threads=N splits it over N
    threads). Returns (limit, status): NaN where a row has no limit, and
    each row's status, the limit's own (0 where it has one). numpy arrays
    (float64, int32) when an argument is one, else lists."""
    _batch.check_threads("limit_many", threads)
    names = ("accuracy", "circles") + _WINDOWS
    read = _read_columns("limit_many", names, (accuracy, circles, w300, w100, w50))
    return _batch.run_columns(read, _library.BATCH_LIMIT | _library.BATCH_NO_SOLVE,
                        dict(zip(names, read.values)), ("limit",), threads)


_ESTIMATES = ("estimate", "low", "high")
_FITS = ("core", "core_low", "core_high", "fit_p")


def estimate_many(n300, n100, n50, nmiss, w300, w100, w50, count_misses=False, fit=False,
                  threads=1):
    """estimate() row by row over columns of one shape (sequences or
    numpy arrays; a single number stands for a whole column), in one call
    of the library's batch (threads=N splits it over N threads). Returns
    (deviation, low, high, status), with fit=True (deviation, low, high,
    core, core_low, core_high, fit_p, status) as estimate_fit() names them:
    NaN where a row has no such figure, and each row's status (0 where it
    has an estimate). numpy arrays (float64, int32) when an argument is
    one, else lists."""
    _batch.check_threads("estimate_many", threads)
    read = _read_columns("estimate_many", _COUNTS + _WINDOWS,
                         (n300, n100, n50, nmiss, w300, w100, w50))
    names = _ESTIMATES + (_FITS if fit else ())
    flags = (_library.BATCH_COUNTS | _library.BATCH_ESTIMATE | _library.BATCH_NO_SOLVE
             | (_library.BATCH_COUNT_MISSES if count_misses else 0)
             | (_library.BATCH_FIT if fit else 0))
    return _batch.run_columns(read, flags, dict(zip(_COUNTS + _WINDOWS, read.values)), names, threads)


def _deviation(name, accuracy, circles, w300, w100, w50):
    """dorvel_NAME's deviation for an accuracy, circles and windows, or its
    SolveError (bound and limit take the same arguments)."""
    values = _numbers(name, ("accuracy", "circles") + _WINDOWS,
                      (accuracy, circles, w300, w100, w50))
    deviation = ctypes.c_double()
    function = getattr(_library.need("dorvel_" + name), "dorvel_" + name)
    if (status := function(*values, ctypes.byref(deviation))) != 0:
        raise solve_error(status, values[0], "no " + name)
    return deviation.value
