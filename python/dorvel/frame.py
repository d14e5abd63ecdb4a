"""dorvel over pandas DataFrames, and so over Dask's partitioned frames:

    >>> import pandas, dorvel.frame
    >>> plays = pandas.DataFrame({"accuracy": [0.95, -0.5], "circles": [1000, 1000],
    ...                           "w300": [30, 30], "w100": [80, 80], "w50": [130, 130]})
    >>> dorvel.frame.solve_frame(plays)[["x", "deviation", "status"]]
             x  deviation  status
    0  0.05584  17.908436       0
    1      NaN        NaN      21

solve_frame solves every row through dorvel.solve_many on the frame's
numpy columns, so its answers are bit for bit those of dorvel.solve and of
every other front end, and its columns those of dorvel-cli table: a frame
of judgement counts (n300, n100, n50, nmiss in place of accuracy and
circles) is solved on the accuracy they make, and may have the estimate and
the bound added. Over Dask, each partition is one such call:

    ddf.map_partitions(dorvel.frame.solve_frame, meta=dorvel.frame.solve_frame(ddf._meta))
"""

import math

import numpy

import dorvel

__all__ = ["COUNTS", "INPUTS", "solve_frame"]

# The inputs, in the order of dorvel.solve's arguments, and the counts that
# may stand for the first two.
INPUTS = ("accuracy", "circles", "w300", "w100", "w50")
COUNTS = ("n300", "n100", "n50", "nmiss")
_ROLES = INPUTS + COUNTS


def _named(df, role):
    """The frame's columns named as the role (any case, blanks around it ignored)."""
    return [c for c in df.columns if isinstance(c, str) and c.strip().lower() == role]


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
            if columns[role] not in df.columns:
                raise KeyError(f"dorvel.frame: the frame has no column {columns[role]!r} ({role})")
            found[role] = columns[role]
            continue
        matches = _named(df, role)
        if len(matches) != 1:
            what = "no column" if not matches else f"several columns {matches} for"
            raise KeyError(f"dorvel.frame: the frame has {what} {role!r}"
                           f" (name it with columns={{{role!r}: ...}})")
        found[role] = matches[0]
    return found, counted


# Kinds of column that numpy converts to float64 though they hold no
# numbers of plays: complex (the imaginary part dropped), dates and times
# (their nanoseconds).
_NOT_NUMBERS = {"c": "complex numbers", "M": "dates", "m": "durations"}


def _as_doubles(df, name, role):
    """A column as float64; a missing value (None, NaN, pandas.NA) is NaN,
    whose row fails with its status like any row without a number."""
    held = _NOT_NUMBERS.get(getattr(df[name].dtype, "kind", ""))
    if held is not None:
        raise ValueError(f"dorvel.frame: column {name!r} ({role}) is not numeric: it holds {held}")
    try:
        return df[name].to_numpy(dtype=numpy.float64, na_value=numpy.nan)
    except (TypeError, ValueError) as error:
        raise ValueError(
            f"dorvel.frame: column {name!r} ({role}) is not numeric: {error}") from None


def _accuracy_of_counts(counts):
    """Each row's accuracy and circles from its counts (NaN where they make
    none) and the counts' status (0, or 25 to 27)."""
    n = len(counts[0])
    accuracy, circles = numpy.full(n, math.nan), numpy.full(n, math.nan)
    status = numpy.zeros(n, dtype=numpy.int32)
    for i, row in enumerate(zip(*(c.tolist() for c in counts))):
        try:
            accuracy[i], circles[i] = dorvel.counts_accuracy(*row)
        except dorvel.CountsError as error:
            status[i] = error.status
    return accuracy, circles, status


def _bounds(accuracy, circles, windows):
    """Each row's bound (NaN where it has none) and its status."""
    n = len(accuracy)
    bound, status = numpy.full(n, math.nan), numpy.zeros(n, dtype=numpy.int32)
    for i, row in enumerate(zip(accuracy.tolist(), circles.tolist(),
                                *(w.tolist() for w in windows))):
        try:
            bound[i] = dorvel.bound(*row)
        except dorvel.SolveError as error:
            status[i] = error.status
    return bound, status


def _first_failure(statuses):
    """Row by row, the first status that is not 0 (0 where none is)."""
    out = numpy.zeros(len(statuses[0]), dtype=numpy.int32)
    for status in reversed(statuses):
        out = numpy.where(status != 0, status, out).astype(numpy.int32)
    return out


def solve_frame(df, columns=None, estimate=False, count_misses=False, bound=False):
    """A copy of df with x, deviation (1/x, in ms) and status added, one row
    per row of df, in its order and with its index: the columns and answers
    of dorvel-cli table (without its message; dorvel.status_text gives the
    words). x and deviation are NaN where the row's solve failed, and status
    is 0, or the row's first failure.

    The inputs are found by their names (any case, blanks around them
    ignored); columns maps inputs to other names, as dorvel-cli table's
    --columns does: {"accuracy": "Acc", "circles": "Notes"}. Judgement
    counts n300, n100, n50, nmiss stand for accuracy and circles when the
    frame lacks accuracy or circles and has a count, or when the mapping
    names one; the row is then solved on the accuracy they make, and counts
    that make none give their status (25 to 27). bound=True adds bound, the
    deviation at which the model meets the target exactly. With counts,
    estimate=True adds the estimate and its 99% range (estimate, low, high;
    NaN where there is none, inf where the range has no end), counting the
    misses when count_misses is true. The row's status is that of its first
    step that failed: the counts, the solve, the bound, then the estimate.
    Added columns replace any of the same name."""
    found, counted = _find_columns(df, columns)
    values = {role: _as_doubles(df, name, role) for role, name in found.items()}
    windows = [values[role] for role in INPUTS[2:]]
    if estimate and not counted:
        raise ValueError("dorvel.frame: the estimate needs judgement counts (n300, n100, n50,"
                         " nmiss)")
    statuses = []
    if counted:
        accuracy, circles, counts_status = _accuracy_of_counts([values[r] for r in COUNTS])
        statuses.append(counts_status)
    else:
        accuracy, circles = values["accuracy"], values["circles"]
    x, solve_status = dorvel.solve_many(accuracy, circles, *windows)
    statuses.append(solve_status)
    with numpy.errstate(divide="ignore", invalid="ignore"):
        deviation = 1.0 / x
    out = df.copy(deep=False)
    out["x"], out["deviation"] = x, deviation
    if bound:
        out["bound"], bound_status = _bounds(accuracy, circles, windows)
        statuses.append(bound_status)
    if estimate:
        *estimates, estimate_status = dorvel.estimate_many(
            *(values[r] for r in COUNTS), *windows, count_misses=count_misses)
        out["estimate"], out["low"], out["high"] = estimates
        statuses.append(estimate_status)
    out["status"] = _first_failure(statuses)
    return out
