"""The binding's one reading of its arguments: single numbers for the
functions of one play, columns for those over many (solve_many and the
like). Whatever is refused is refused alike on both, with the argument
named.

A number is what converts to a C double as a float does: int, float, bool,
fractions, decimals, numpy's integer and float scalars. Strings, bytes,
None and complex numbers are not numbers (a complex one would lose its
imaginary part).

A column is a sequence of numbers, or a numpy array of integers, floats or
booleans (an array of objects is read element by element); a single number
stands for a whole column. Every column of a call has the same shape;
numpy arrays keep theirs in the answers, other columns are 1-D. Masked
arrays are refused: the library would solve the hidden values.
"""

import array
import numbers
import sys
import warnings
from collections import namedtuple


def _refusal(function, name, value):
    return TypeError(f"dorvel.{function}: {name} must be a number, not {type(value).__name__}")


def _is_complex(value):
    return isinstance(value, numbers.Complex) and not isinstance(value, numbers.Real)


def _too_large(function, name):
    return OverflowError(f"dorvel.{function}: {name} is too large for a double")


def number(function, name, value):
    """value as a float, or a TypeError (not a number) or OverflowError
    (beyond a double's range) that names the argument of dorvel.<function>."""
    kind = type(value)
    if kind is float:
        return value
    try:
        if kind is int:
            return float(value)
        if isinstance(value, (str, bytes)) or _is_complex(value):
            raise _refusal(function, name, value)
        return _doubles((value,))[0]
    except OverflowError:
        raise _too_large(function, name) from None
    except TypeError:
        raise _refusal(function, name, value) from None


# Plain ints within this converts to a double without overflowing.
_SAFE_INT = 2**1023


_PLAIN = frozenset((float, int))


def numbers_of(function, names, values):
    """values as numbers that ctypes passes as doubles, by number(). Plain
    floats and ints come back as they are, which keeps the check of the
    usual call near a tenth of a solve."""
    for value in values:
        if type(value) not in _PLAIN or (type(value) is int and not
                                         -_SAFE_INT < value < _SAFE_INT):
            return [number(function, name, value) for name, value in zip(names, values)]
    return values


Columns = namedtuple("Columns", ["values", "n", "shape", "numpy"])
Columns.__doc__ = """The columns of a call: values holds one C-contiguous
column of n doubles per argument (array.array or a flat numpy array),
shape the shape of the answers, numpy the module when an argument was a
numpy array (the answers are then numpy arrays of that shape), else None."""


def _numpy_in(values):
    numpy = sys.modules.get("numpy")
    if numpy is not None and any(isinstance(v, numpy.ndarray) for v in values):
        return numpy
    return None


def _is_single(value, numpy):
    if numpy is not None and isinstance(value, numpy.ndarray):
        return value.ndim == 0
    return not hasattr(value, "__iter__") or isinstance(value, (str, bytes))


def _complex_warning(numpy):
    exceptions = getattr(numpy, "exceptions", None)
    return getattr(exceptions, "ComplexWarning", None) or numpy.ComplexWarning


def _doubles(values):
    """array.array("d", values), at the speed of C. numpy's complex scalars,
    which it would take with their imaginary part dropped, are refused as
    Python's complex numbers are: TypeError."""
    numpy = sys.modules.get("numpy")
    if numpy is None:
        return array.array("d", values)
    with warnings.catch_warnings():
        warnings.simplefilter("error", _complex_warning(numpy))
        try:
            return array.array("d", values)
        except _complex_warning(numpy):
            raise TypeError("a complex number") from None


def _sequence(function, name, value):
    """A column that is not a numpy array, as an array.array of doubles;
    where that fails, the first element that is no number is named."""
    if isinstance(value, array.array) and value.typecode == "d":
        return value
    if not hasattr(value, "__len__"):
        value = list(value)
    try:
        return _doubles(value)
    except (TypeError, OverflowError):
        for i, v in enumerate(value):
            number(function, f"{name}[{i}]", v)
        raise TypeError(f"dorvel.{function}: {name} must be a column of numbers") from None


def _numpy_column(function, name, value, numpy):
    """A numpy array as a C-contiguous float64 array of its shape."""
    if isinstance(value, numpy.ma.MaskedArray):
        raise TypeError(
            f"dorvel.{function}: {name} is a masked array; fill its masked values first "
            f"({name}.filled(nan))")
    kind = value.dtype.kind
    if kind == "O":
        value = numpy.array(_sequence(function, name, value.reshape(-1)).tolist()).reshape(
            value.shape)
    elif kind not in "biuf":
        raise TypeError(
            f"dorvel.{function}: {name} must be a column of numbers, not an array of "
            f"{value.dtype}")
    return numpy.ascontiguousarray(value, dtype=numpy.float64)


def columns(function, names, values):
    """The arguments of dorvel.<function> as Columns; a TypeError or a
    ValueError that names the argument when one is no column of numbers or
    the shapes differ."""
    numpy = _numpy_in(values)
    read = []
    for name, value in zip(names, values):
        if _is_single(value, numpy):
            single = value.item() if numpy is not None and isinstance(value, numpy.ndarray) else value
            read.append((name, number(function, name, single), None))
        elif numpy is not None:
            column = (_numpy_column(function, name, value, numpy)
                      if isinstance(value, numpy.ndarray) else
                      numpy.frombuffer(_sequence(function, name, value), dtype=numpy.float64))
            read.append((name, column, column.shape))
        else:
            column = _sequence(function, name, value)
            read.append((name, column, (len(column),)))
    shapes = {shape for _, _, shape in read if shape is not None}
    if len(shapes) > 1:
        listed = ", ".join(f"{name} {shape}" for name, _, shape in read if shape is not None)
        raise ValueError(f"dorvel.{function}: the columns differ in shape: {listed}")
    shape = shapes.pop() if shapes else (1,)
    n = 1
    for extent in shape:
        n *= extent
    out = []
    for _, column, column_shape in read:
        if column_shape is None:
            out.append(numpy.full(n, column) if numpy is not None else array.array("d", [column]) * n)
        elif numpy is not None:
            out.append(column.reshape(-1))
        else:
            out.append(column)
    return Columns(out, n, shape, numpy)
