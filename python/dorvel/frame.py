"""dorvel over pandas DataFrames, and so over Dask's partitioned frames:

    >>> import pandas, dorvel.frame
    >>> plays = pandas.DataFrame({"accuracy": [0.95, -0.5], "circles": [1000, 1000],
    ...                           "w300": [30, 30], "w100": [80, 80], "w50": [130, 130]})
    >>> dorvel.frame.solve_frame(plays)[["x", "deviation", "status"]]
             x  deviation  status
    0  0.05584  17.908436       0
    1      NaN        NaN      21

solve_frame sends the frame's columns through the library's batch, the
row engine of dorvel-cli table, in one call (or one a thread, with
threads=N): its answers are bit for bit those of dorvel.solve and of every
other front end, and its columns and statuses those of the table. A frame
of judgement counts (n300, n100, n50, nmiss in place of accuracy and
circles) is solved on the accuracy they make, and may have the estimate,
its fit check and the bound added. Over Dask, each partition is one such
call:

    ddf.map_partitions(dorvel.frame.solve_frame, meta=dorvel.frame.solve_frame(ddf._meta))
"""

import ctypes
import math
import numbers

import numpy

from . import _batch, _library

__all__ = ["COUNTS", "INPUTS", "solve_frame"]

# The inputs, in the order of dorvel.solve's arguments, and the counts that
# may stand for the first two.
INPUTS = ("accuracy", "circles", "w300", "w100", "w50")
COUNTS = ("n300", "n100", "n50", "nmiss")
_ROLES = INPUTS + COUNTS

# The status of a row with a cell that is not a number, as the table's.
_UNREADABLE = 30


def _named(df, role):
    """The frame's columns named as the role (any case, blanks around it ignored)."""
    return [c for c in df.columns if isinstance(c, str) and c.strip().lower() == role]


def _check_distinct(found):
    """Two inputs read from one column is a mistake in the mapping (w300
    mapped onto w50's column, or accuracy and circles onto one): it would
    answer with status 0 on the wrong numbers."""
    seen = {}
    for role, column in found.items():
        if column in seen:
            raise ValueError(f"dorvel.frame: columns: {seen[column]} and {role} would both be "
                             f"read from column {column!r}")
        seen[column] = role


def _find_columns(df, columns):
    """The frame's column for each input role, and whether the counts stand
    for accuracy and circles, as in dorvel-cli table: they do when the
    mapping names one of them, or when the frame lacks accuracy or circles
    and has a count (the other counts must then be there too)."""
    columns = dict(columns or {})
    unknown = sorted(set(columns) - set(_ROLES))
    if unknown:
        raise ValueError(f"dorvel.frame: {unknown} are not inputs; the inputs are {list(_ROLES)}")

    def present(role):
        return role in columns or bool(_named(df, role))

    counted = any(role in columns for role in COUNTS) or (
        not (present("accuracy") and present("circles"))
        and any(present(role) for role in COUNTS))
    roles = COUNTS + INPUTS[2:] if counted else INPUTS
    found = {}
    for role in roles:
        if role in columns:
            held = list(df.columns).count(columns[role])
            if held != 1:
                what = "no column" if held == 0 else f"{held} columns named"
                raise KeyError(f"dorvel.frame: the frame has {what} {columns[role]!r} ({role})")
            found[role] = columns[role]
            continue
        matches = _named(df, role)
        if len(matches) != 1:
            what = "no column" if not matches else f"several columns {matches} for"
            raise KeyError(f"dorvel.frame: the frame has {what} {role!r}"
                           f" (name it with columns={{{role!r}: ...}})")
        found[role] = matches[0]
    _check_distinct(found)
    return found, counted


# Kinds of column that numpy converts to float64 though they hold no
# numbers of plays: complex (the imaginary part dropped), dates and times
# (their nanoseconds).
_NOT_NUMBERS = {"c": "complex numbers", "M": "dates", "m": "durations"}


def _is_missing(cell):
    """None, pandas.NA and NaT: a missing value, whose row fails with status
    23 as a row without a number does (a NaN cell is a number, and does)."""
    return cell is None or type(cell).__name__ in ("NAType", "NaTType")


class _Reader:
    """Reads text cells as dorvel-cli table reads its fields, through the
    library's number reader: '95.5%' is 0.955 in the accuracy column, and
    an accuracy written from above 1 to 100 without its % ('95') is, as in
    the table, no fraction but a likely percentage: unreadable."""

    def __init__(self):
        self.library = _library.need("dorvel_read_number")
        self.value = ctypes.c_double()

    def __call__(self, text, role):
        data = text.encode("utf-8", "surrogatepass")
        accuracy = role == "accuracy"
        flags = _library.READ_PERCENT_SIGN if accuracy else 0
        status = self.library.dorvel_read_number(data, len(data), flags,
                                                 ctypes.byref(self.value))
        if status != 0:
            return None
        value = self.value.value
        if accuracy and 1.0 < value <= 100.0 and not text.strip().endswith("%"):
            return None
        return value


def _cell_value(cell, role, reader):
    """A cell's number: a text read as the table reads it, a number as it
    is, NaN for a missing value; None for anything else."""
    if isinstance(cell, str):
        return reader(cell, role)
    if _is_missing(cell):
        return math.nan
    if isinstance(cell, numbers.Real):
        return float(cell)
    return None


def _cells_as_doubles(cells, role, unreadable):
    """A column of cells (text, numbers, missing values), each distinct
    cell read once: a column of texts has few of them (a million plays,
    some thousands of accuracies). A cell that is none of them marks its
    row unreadable."""
    import pandas

    reader = _Reader()
    try:
        codes, distinct = pandas.factorize(cells)
    except TypeError:  # unhashable cells: one by one
        codes, distinct = numpy.arange(len(cells)), cells
    read = [_cell_value(cell, role, reader) for cell in distinct]
    bad = numpy.array([value is None for value in read] + [False], dtype=bool)
    # Code -1 is a missing value: NaN, the row readable.
    table = numpy.array([math.nan if value is None else value for value in read] + [math.nan])
    unreadable |= bad[codes]
    return table[codes]


def _as_doubles(df, name, role, unreadable):
    """A column as float64: numeric columns as they are (a missing value is
    NaN, whose row fails with status 23 like any row without a number);
    text and mixed columns cell by cell, as the table reads its fields."""
    column = df[name]
    kind = getattr(column.dtype, "kind", "")
    held = _NOT_NUMBERS.get(kind)
    if held is not None:
        raise ValueError(f"dorvel.frame: column {name!r} ({role}) is not numeric: it holds {held}")
    if kind in "biuf":
        return column.to_numpy(dtype=numpy.float64, na_value=numpy.nan)
    return _cells_as_doubles(column.to_numpy(dtype=object), role, unreadable)


def _added_names(df, names):
    """The added columns' names, dorvel_x (dorvel_dorvel_x, ...) where the
    frame has that name already, compared as the table compares its header
    (trimmed, any case): no column of the frame is replaced."""
    taken = {c.strip().lower() for c in df.columns if isinstance(c, str)}
    out = []
    for name in names:
        added = name
        while added in taken:
            added = "dorvel_" + added
        out.append(added)
    return out


def _figures(bound, limit, estimate, fit):
    """The batch's figures asked for, in the table's order of columns."""
    return (("x", "deviation") + (("bound",) if bound else ()) + (("limit",) if limit else ())
            + (("estimate", "low", "high") if estimate or fit else ())
            + (("core", "core_low", "core_high", "fit_p") if fit else ()))


def solve_frame(df, columns=None, estimate=False, count_misses=False, bound=False, limit=False,
                fit=False, threads=1):
    """A copy of df with x, deviation (1/x, in ms) and status added, one row
    per row of df, in its order and with its index: the columns and answers
    of dorvel-cli table (without its message; dorvel.status_text gives the
    words). x and deviation are NaN where the row's solve failed, and status
    is 0, or the row's first failure.

    The inputs are found by their names (any case, blanks around them
    ignored); columns maps inputs to other names, as dorvel-cli table's
    --columns does: {"accuracy": "Acc", "circles": "Notes"}; two inputs
    mapped to one column are an error. Text cells are read as the table
    reads its fields ('95.5%' in the accuracy column is 0.955), a text that
    is no number gives its row status 30, and a missing value (None, NaN,
    pandas.NA) status 23. Judgement counts n300, n100, n50, nmiss stand for
    accuracy and circles when the frame lacks accuracy or circles and has a
    count, or when the mapping names one; the row is then solved on the
    accuracy they make, and counts that make none give their status (25 to
    27).

    bound=True adds bound, the deviation at which the model meets the
    target exactly; limit=True adds limit, the 99% upper limit of the
    deviation (dorvel.limit). With counts, estimate=True adds the estimate
    and its 99% range (estimate, low, high; NaN where there is none, inf
    where the range has no end), counting the misses when count_misses is
    true; fit=True adds those and the core estimate with its range and the
    fit check's p-value (core, core_low, core_high, fit_p; see
    dorvel.estimate_fit). The row's status is that of its first step that
    failed: the counts, the solve, the bound, the limit, then the estimate.
    An added column whose name the frame has already is named dorvel_x
    (and so on), as the table names it. threads=N splits the rows over N
    threads."""
    _batch.check_threads("frame.solve_frame", threads)
    found, counted = _find_columns(df, columns)
    if (estimate or fit) and not counted:
        raise ValueError("dorvel.frame: the estimate needs judgement counts (n300, n100, n50,"
                         " nmiss)")
    n = len(df)
    unreadable = numpy.zeros(n, dtype=bool)
    inputs = {role: _as_doubles(df, name, role, unreadable) for role, name in found.items()}
    figures = _figures(bound, limit, estimate, fit)
    outputs = {name: numpy.empty(n) for name in figures}
    status = numpy.empty(n, dtype=numpy.int32)
    flags = ((_library.BATCH_COUNTS if counted else 0) | (_library.BATCH_BOUND if bound else 0)
             | (_library.BATCH_LIMIT if limit else 0)
             | (_library.BATCH_ESTIMATE if estimate else 0) | (_library.BATCH_FIT if fit else 0)
             | (_library.BATCH_COUNT_MISSES if count_misses else 0))
    _batch.run(flags, inputs, outputs, status, n, threads)
    if unreadable.any():
        status[unreadable] = _UNREADABLE
        for column in outputs.values():
            column[unreadable] = math.nan
    out = df.copy(deep=False)
    names = _added_names(df, figures + ("status",))
    for name, values in zip(names, [outputs[f] for f in figures] + [status]):
        out[name] = values
    return out

# The pooled estimate of groups of plays, and its moving windows, are
# dorvel.pool's; they are frame functions too.
from .pool import estimate_groups, rolling_estimates  # noqa: E402

__all__ += ["estimate_groups", "rolling_estimates"]
