"""libdorvel found, loaded and declared: the one place where the binding
speaks ctypes. Every function and record of dorvel.h that the package
calls is declared here, once, when the library is first loaded; the rest of
the package calls lib() and uses the records below.

The library is looked for, in this order: the file that the environment
variable DORVEL_LIBRARY names; a copy inside this package (a wheel's); the
library folder of the install that put this package there; the build tree
of a source checkout (build/lib); the system's library path.
"""

import ctypes
import ctypes.util
import os
import sys
import threading
from pathlib import Path

from ._errors import LibraryError

if sys.platform == "win32":
    _FILE_NAMES = ("dorvel.dll",)
elif sys.platform == "darwin":
    _FILE_NAMES = ("libdorvel.1.dylib", "libdorvel.dylib")
else:
    _FILE_NAMES = ("libdorvel.so.1", "libdorvel.so")

double, double_p = ctypes.c_double, ctypes.POINTER(ctypes.c_double)
int32, int32_p = ctypes.c_int32, ctypes.POINTER(ctypes.c_int32)


class Column(ctypes.Structure):
    """dorvel_column: row i is data[i * stride]; a stride of 0 broadcasts."""
    _fields_ = [("data", double_p), ("stride", ctypes.c_ssize_t)]


class OutColumn(ctypes.Structure):
    """dorvel_out_column: written at data[i * stride], unless data is NULL."""
    _fields_ = [("data", double_p), ("stride", ctypes.c_ssize_t)]


# The batch's inputs and outputs, in the record's order.
BATCH_INPUTS = ("accuracy", "circles", "n300", "n100", "n50", "nmiss", "w300", "w100", "w50")
BATCH_OUTPUTS = ("x", "deviation", "counted_accuracy", "counted_circles", "bound", "limit",
                 "estimate", "low", "high", "core", "core_low", "core_high", "fit_p")


class Batch(ctypes.Structure):
    """dorvel_batch: one call of dorvel_batch_run."""
    _fields_ = ([("rows", ctypes.c_size_t), ("flags", ctypes.c_uint)]
                + [(name, Column) for name in BATCH_INPUTS]
                + [(name, OutColumn) for name in BATCH_OUTPUTS]
                + [("status", int32_p), ("status_stride", ctypes.c_ssize_t)])


# The batch's flags (DORVEL_BATCH_*).
(BATCH_COUNTS, BATCH_BOUND, BATCH_ESTIMATE, BATCH_COUNT_MISSES, BATCH_LIMIT, BATCH_FIT,
 BATCH_NO_SOLVE) = (1, 2, 4, 8, 16, 32, 64)

# The number reader's flags (DORVEL_READ_*).
READ_PERCENT_SIGN, READ_PERCENT_SCALE, READ_DECIMAL_COMMA = 1, 2, 4


class EstimateResult(ctypes.Structure):
    """dorvel_estimate_result."""
    _fields_ = [("deviation", double), ("low", double), ("high", double), ("core", double),
                ("core_low", double), ("core_high", double), ("core_status", int32),
                ("fit_df", int32), ("fit_statistic", double), ("fit_p", double)]


class PoolResult(ctypes.Structure):
    """dorvel_pool_result."""
    _fields_ = [("deviation", double), ("low", double), ("high", double), ("core", double),
                ("core_low", double), ("core_high", double), ("core_status", int32),
                ("plays", double), ("circles", double)]


pool_p = ctypes.c_void_p  # dorvel_pool*, opaque

# name: (restype, argtypes, the library version that has it)
_FUNCTIONS = {
    "dorvel_solve": (int32, [double] * 5 + [double_p], "1.0"),
    "dorvel_accuracy": (int32, [double] * 5 + [double_p], "1.0"),
    "dorvel_solve_array": (ctypes.c_size_t, [ctypes.c_size_t] + [double_p] * 6 + [int32_p],
                           "1.0"),
    "dorvel_status_text": (ctypes.c_char_p, [int32], "1.0"),
    "dorvel_version": (ctypes.c_char_p, [], "1.0"),
    "dorvel_counts_accuracy": (int32, [double] * 4 + [double_p] * 2, "1.1"),
    "dorvel_estimate": (int32, [double] * 7 + [ctypes.c_int] + [double_p] * 3, "1.1"),
    "dorvel_bound": (int32, [double] * 5 + [double_p], "1.1"),
    "dorvel_limit": (int32, [double] * 5 + [double_p], "1.2"),
    "dorvel_estimate_fit": (int32, [double] * 7 + [ctypes.c_int, ctypes.POINTER(EstimateResult)],
                            "1.2"),
    "dorvel_read_number": (int32, [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint, double_p],
                           "1.2"),
    "dorvel_batch_run": (ctypes.c_size_t, [ctypes.POINTER(Batch)], "1.2"),
    "dorvel_pool_new": (int32, [ctypes.c_int, ctypes.POINTER(pool_p)], "1.2"),
    "dorvel_pool_free": (None, [pool_p], "1.2"),
    "dorvel_pool_add": (int32, [pool_p] + [double] * 7, "1.2"),
    "dorvel_pool_remove": (int32, [pool_p] + [double] * 7, "1.2"),
    "dorvel_pool_merge": (int32, [pool_p, pool_p], "1.2"),
    "dorvel_pool_save": (int32, [pool_p, ctypes.c_void_p, ctypes.c_size_t,
                                 ctypes.POINTER(ctypes.c_size_t)], "1.2"),
    "dorvel_pool_load": (int32, [ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(pool_p)],
                         "1.2"),
    "dorvel_pool_estimate": (int32, [pool_p, ctypes.POINTER(PoolResult)], "1.2"),
    "dorvel_pool_add_columns": (ctypes.c_size_t, [pool_p, ctypes.c_size_t] + [Column] * 7
                                + [int32_p], "1.2"),
}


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


def _declare(library, path):
    """Declares every function the library has. Those of 1.0 must be there
    (else it is not libdorvel); a later one that is missing is left
    undeclared, and need() names the version it takes."""
    for name, (restype, argtypes, since) in _FUNCTIONS.items():
        function = getattr(library, name, None)
        if function is None:
            if since == "1.0":
                raise LibraryError(f"dorvel: {path} is not libdorvel: it has no {name}")
            continue
        function.restype = restype
        function.argtypes = argtypes


_lock = threading.Lock()
_library = None
_library_path = None


def lib():
    """The loaded library, every function declared."""
    global _library, _library_path
    if _library is None:
        with _lock:
            if _library is None:
                library, path = _open_library()
                _declare(library, path)
                _library_path = path
                _library = library
    return _library


def path():
    """The path (or name) of the library that was loaded."""
    lib()
    return _library_path


def need(*names):
    """The library, after checking that it has these functions (a newer
    one than the loaded library may lack): LibraryError names the version
    that has them."""
    library = lib()
    for name in names:
        if not hasattr(library, name):
            since = _FUNCTIONS[name][2]
            found = library.dorvel_version().decode("ascii")
            raise LibraryError(f"dorvel: {_library_path} (libdorvel {found}) has no {name}: "
                               f"it needs libdorvel {since} or later")
    return library
