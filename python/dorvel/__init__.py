"""dorvel: the timing deviation that a rhythm-game accuracy corresponds to.

A thin binding of the C library libdorvel, through ctypes:

    >>> import dorvel
    >>> x = dorvel.solve(0.95, 1000, 30, 80, 130)   # accuracy, circles, windows in ms
    >>> round(1 / x, 6)                             # the deviation in ms
    17.908436

solve() gives the same x, bit for bit, as the dorvel console program prints
as "a:"; a failed solve raises SolveError. accuracy() is the model that
solve() meets the target on, and solve_many() solves whole columns at once
(numpy arrays too, when numpy is installed).

The library is looked for, in this order: the file that the environment
variable DORVEL_LIBRARY names (a path; a relative one, even a bare file
name, is taken from the current folder); a copy inside this package (a
wheel's); the library folder of the install that put this package there;
the build tree of a source checkout (build/lib); the system's library
path. A library that cannot be found or loaded, or is not libdorvel,
raises LibraryError.
"""

import ctypes

from . import _batch, _library
from ._arguments import columns as _columns
from ._arguments import numbers_of as _numbers_of
from ._errors import CountsError, LibraryError, SolveError
from ._hints import target_above_one as _target_hint

__all__ = [
    "LibraryError",
    "SolveError",
    "accuracy",
    "library_path",
    "solve",
    "solve_many",
    "status_text",
    "version",
]

# The loaded library (kept under this name for the benchmarks and tools
# that call it directly).
_lib = _library.lib


def library_path():
    """The path (or name) of the library that was loaded."""
    return _library.path()


def version():
    """The loaded library's version, "MAJOR.MINOR.PATCH"."""
    return _lib().dorvel_version().decode("ascii")


def status_text(status):
    """What a status code means, in the console program's words."""
    return _lib().dorvel_status_text(status).decode("utf-8")


def solve(accuracy, circles, w300, w100, w50):
    """The x at which the accuracy model meets the target accuracy (a
    fraction) over this many circles with these 300, 100 and 50 windows in
    ms; 1/x is the timing deviation in ms. Raises SolveError (with the
    hint "95% is 0.95" for a target above 1), TypeError for an argument
    that is not a number and OverflowError for one beyond a double's
    range, naming it."""
    values = _numbers_of("solve", _SOLVE_ARGUMENTS, (accuracy, circles, w300, w100, w50))
    x = ctypes.c_double()
    status = _lib().dorvel_solve(*values, ctypes.byref(x))
    if status != 0:
        raise solve_error(status, values[0])
    return x.value


def accuracy(x, circles, w300, w100, w50):
    """The model's value at x: the one-sided 99% upper limit of the average
    score over this many circles, the accuracy that a deviation of 1/x ms
    corresponds to. Raises SolveError, and TypeError or OverflowError for
    an argument that is not a double, naming it."""
    values = _numbers_of("accuracy", ("x",) + _SOLVE_ARGUMENTS[1:], (x, circles, w300, w100, w50))
    value = ctypes.c_double()
    status = _lib().dorvel_accuracy(*values, ctypes.byref(value))
    if status != 0:
        raise SolveError(status, status_text(status))
    return value.value


_SOLVE_ARGUMENTS = ("accuracy", "circles", "w300", "w100", "w50")


def solve_error(status, target, what="the solve failed"):
    """The SolveError of a failed solve (or bound, or limit) of this
    target, with the other front ends' hint where the target is above 1."""
    return SolveError(status, status_text(status), _target_hint(target), what)


def solve_many(accuracy, circles, w300, w100, w50, threads=1):
    """Solves row by row over five columns (sequences of numbers, or numpy
    arrays) of one shape; a single number stands for a whole column.
    Returns (x, status): the answers, NaN where a row failed, and each
    row's status (0 where it succeeded). Both are numpy arrays (float64,
    int32) of the columns' shape when a column is one, else lists. Raises
    TypeError for a column that is not of numbers (strings, None, complex
    numbers, masked arrays) and ValueError for columns of different shapes,
    naming them. One call of the library's batch, as every front end's
    rows make; threads=N splits it over N threads."""
    _batch.check_threads("solve_many", threads)
    read = _columns("solve_many", _SOLVE_ARGUMENTS, (accuracy, circles, w300, w100, w50))
    return _batch.run_columns(read, 0, dict(zip(_SOLVE_ARGUMENTS, read.values)), ("x",),
                              threads)


# Judgement counts, the estimate, the bound and the limit (counts.py) use
# solve_error above.
from .counts import (  # noqa: E402
    Estimate, EstimateFit, bound, counts_accuracy, estimate, estimate_fit, estimate_many, limit,
    limit_many)

__all__ += ["CountsError", "Estimate", "EstimateFit", "bound", "counts_accuracy", "estimate",
            "estimate_fit", "estimate_many", "limit", "limit_many"]
