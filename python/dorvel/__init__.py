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

import array
import ctypes
import ctypes.util
import math
import os
import sys
import threading
from pathlib import Path

from ._arguments import columns as _columns
from ._arguments import numbers_of as _numbers_of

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

if sys.platform == "win32":
    _FILE_NAMES = ("dorvel.dll",)
elif sys.platform == "darwin":
    _FILE_NAMES = ("libdorvel.1.dylib", "libdorvel.dylib")
else:
    _FILE_NAMES = ("libdorvel.so.1", "libdorvel.so")


class LibraryError(OSError):
    """libdorvel could not be found or loaded, or the file loaded is not
    libdorvel (it lacks one of its functions)."""


class SolveError(Exception):
    """A solve (or a model look-up) that gave a status instead of a number.

    status is the library's status code, text what it means (the words of
    the console program's message)."""

    def __init__(self, status, text):
        super().__init__(f"dorvel: the solve failed: status {status} ({text})")
        self.status = status
        self.text = text


def _candidate_files():
    """The files to try, in order, before the system's library path."""
    here = Path(__file__).resolve().parent
    # A copy inside the package (a wheel); then the library of the install
    # that put the package here, which noted its folder (bin/ on Windows).
    directories = [here]
    try:
        from . import _location

        directories.append(here / _location.LIBRARY_DIR)
    except ImportError:
        pass
    # A source checkout: python/dorvel beside build/lib.
    directories.append(here.parent.parent / "build" / "lib")
    return [d / name for d in directories for name in _FILE_NAMES]


def _load(path, named_by):
    try:
        return ctypes.CDLL(path)
    except OSError as error:
        raise LibraryError(f"dorvel: {named_by} could not be loaded: {error}") from None


def _open_library():
    named = os.environ.get("DORVEL_LIBRARY")
    if named:
        # An explicit choice is not second-guessed: it loads, or it is an
        # error. It is a path, so the loader's own search never enters: the
        # file checked is the file loaded.
        path = os.path.abspath(named)
        if not os.path.isfile(path):
            raise LibraryError(f"dorvel: DORVEL_LIBRARY names {named!r}, which is not a file")
        return _load(path, f"DORVEL_LIBRARY's {named!r}"), path
    for path in _candidate_files():
        if path.is_file():
            return _load(str(path), str(path)), str(path)
    for name in _FILE_NAMES + (ctypes.util.find_library("dorvel"),):
        if not name:
            continue
        try:
            return ctypes.CDLL(name), name
        except OSError:
            pass
    raise LibraryError(
        "dorvel: libdorvel was not found (set DORVEL_LIBRARY to its path, "
        "or install it where the system's loader looks)"
    )


_lock = threading.Lock()
_library = None
_library_path = None


def _lib():
    global _library, _library_path
    if _library is None:
        with _lock:
            if _library is None:
                library, path = _open_library()
                _declare(library, path)
                _library_path = path
                _library = library
    return _library


def _declare(library, path):
    try:
        _declare_functions(library)
    except AttributeError as error:
        raise LibraryError(f"dorvel: {path} is not libdorvel: {error}") from None


def _declare_functions(library):
    double, double_p = ctypes.c_double, ctypes.POINTER(ctypes.c_double)
    int32, int32_p = ctypes.c_int32, ctypes.POINTER(ctypes.c_int32)
    library.dorvel_solve.argtypes = [double] * 5 + [double_p]
    library.dorvel_solve.restype = int32
    library.dorvel_accuracy.argtypes = [double] * 5 + [double_p]
    library.dorvel_accuracy.restype = int32
    library.dorvel_solve_array.argtypes = [ctypes.c_size_t] + [double_p] * 6 + [int32_p]
    library.dorvel_solve_array.restype = ctypes.c_size_t
    library.dorvel_status_text.argtypes = [int32]
    library.dorvel_status_text.restype = ctypes.c_char_p
    library.dorvel_version.argtypes = []
    library.dorvel_version.restype = ctypes.c_char_p


def library_path():
    """The path (or name) of the library that was loaded."""
    _lib()
    return _library_path


def version():
    """The loaded library's version, "MAJOR.MINOR.PATCH"."""
    return _lib().dorvel_version().decode("ascii")


def status_text(status):
    """What a status code means, in the console program's words."""
    return _lib().dorvel_status_text(status).decode("utf-8")


def solve(accuracy, circles, w300, w100, w50):
    """The x at which the accuracy model meets the target accuracy (a
    fraction) over this many circles with these 300, 100 and 50 windows in
    ms; 1/x is the timing deviation in ms. Raises SolveError, and
    TypeError for an argument that is not a number."""
    values = _numbers_of("solve", _SOLVE_ARGUMENTS, (accuracy, circles, w300, w100, w50))
    x = ctypes.c_double()
    status = _lib().dorvel_solve(*values, ctypes.byref(x))
    if status != 0:
        raise SolveError(status, status_text(status))
    return x.value


def accuracy(x, circles, w300, w100, w50):
    """The model's value at x: the one-sided 99% upper limit of the average
    score over this many circles, the accuracy that a deviation of 1/x ms
    corresponds to. Raises SolveError, and TypeError for an argument that
    is not a number."""
    values = _numbers_of("accuracy", ("x",) + _SOLVE_ARGUMENTS[1:], (x, circles, w300, w100, w50))
    value = ctypes.c_double()
    status = _lib().dorvel_accuracy(*values, ctypes.byref(value))
    if status != 0:
        raise SolveError(status, status_text(status))
    return value.value


_SOLVE_ARGUMENTS = ("accuracy", "circles", "w300", "w100", "w50")


def solve_many(accuracy, circles, w300, w100, w50):
    """Solves row by row over five columns (sequences of numbers, or numpy
    arrays) of one shape; a single number stands for a whole column.
    Returns (x, status): the answers, NaN where a row failed, and each
    row's status (0 where it succeeded). Both are numpy arrays (float64,
    int32) of the columns' shape when a column is one, else lists. Raises
    TypeError for a column that is not of numbers (strings, None, complex
    numbers, masked arrays) and ValueError for columns of different shapes,
    naming them."""
    read = _columns("solve_many", _SOLVE_ARGUMENTS, (accuracy, circles, w300, w100, w50))
    library = _lib()
    n, numpy = read.n, read.numpy
    if numpy is not None:
        x = numpy.full(read.shape, math.nan)
        status = numpy.zeros(read.shape, dtype=numpy.int32)
        double_p = ctypes.POINTER(ctypes.c_double)
        library.dorvel_solve_array(
            n,
            *(c.ctypes.data_as(double_p) for c in read.values),
            x.reshape(-1).ctypes.data_as(double_p),
            status.reshape(-1).ctypes.data_as(ctypes.POINTER(ctypes.c_int32)),
        )
        return x, status

    x = array.array("d", [math.nan]) * n
    status = array.array(_INT32_CODE, [0]) * n
    if n > 0:
        library.dorvel_solve_array(
            n,
            *((ctypes.c_double * n).from_buffer(c) for c in read.values),
            (ctypes.c_double * n).from_buffer(x),
            (ctypes.c_int32 * n).from_buffer(status),
        )
    return x.tolist(), status.tolist()


# The array type code of a 32-bit integer ("i" wherever C's int has 32 bits).
_INT32_CODE = next(code for code in "ihl" if array.array(code).itemsize == 4)

# Judgement counts, the estimate and the bound (counts.py), imported last:
# they build on the loader above.
from .counts import CountsError, Estimate, bound, counts_accuracy, estimate, estimate_many  # noqa: E402

__all__ += ["CountsError", "Estimate", "bound", "counts_accuracy", "estimate", "estimate_many"]
