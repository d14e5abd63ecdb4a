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
every other front end. A frame of judgement counts (n300, n100, n50, nmiss
in place of accuracy and circles) is solved on the accuracy they make, and
may have the estimate added. Over Dask, each partition is one such call:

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
    for accuracy and circles: they do when the mapping names one of them,
    or when the frame has no accuracy column but has all four."""
    columns = dict(columns or {})
    unknown = sorted(set(columns) - set(_ROLES))
    if unknown:
        raise ValueError(f"dorvel.frame: {unknown} are not inputs; the inputs are {list(_ROLES)}")
    counted = any(role in columns for role in COUNTS) or (
        "accuracy" not in columns and not _named(df, "accuracy")
        and all(len(_named(df, role)) == 1 for role in COUNTS))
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


def _as_doubles(df, name, role):
    """A column as float64; a missing value (None, NaN, pandas.NA) is NaN,
    whose row fails with its status like any row without a number."""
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


def solve_frame(df, columns=None, estimate=False, count_misses=False):
    """A copy of df with x, deviation (1/x, in ms) and status added, one row
    per row of df, in its order and with its index. x and deviation are
    NaN where the row's solve failed, status its code (0 where it
    succeeded; dorvel.status_text says what it means).

    The inputs are found by their names (any case, blanks around them
    ignored); columns maps inputs to other names, as dorvel-cli table's
    --columns does: {"accuracy": "Acc", "circles": "Notes"}. Judgement
    counts n300, n100, n50, nmiss stand for accuracy and circles when the
    frame has them and no accuracy column (or the mapping names them): the
    accuracy and circles they make are added too, and counts that make none
    give their status (25 to 27). With counts, estimate=True adds the
    estimate and its 99% range (estimate, low, high; NaN where there is
    none) and its status (estimate_status), counting the misses when
    count_misses is true. Added columns replace any of the same name."""
    found, counted = _find_columns(df, columns)
    values = {role: _as_doubles(df, name, role) for role, name in found.items()}
    windows = [values[role] for role in INPUTS[2:]]
    out = df.copy(deep=False)
    if counted:
        accuracy, circles, counts_status = _accuracy_of_counts([values[r] for r in COUNTS])
        out["accuracy"], out["circles"] = accuracy, circles
    elif estimate:
        raise ValueError("dorvel.frame: the estimate needs judgement counts (n300, n100, n50,"
                         " nmiss)")
    else:
        accuracy, circles = values["accuracy"], values["circles"]
    x, status = dorvel.solve_many(accuracy, circles, *windows)
    if counted:
        status = numpy.where(counts_status != 0, counts_status, status).astype(numpy.int32)
    with numpy.errstate(divide="ignore", invalid="ignore"):
        deviation = 1.0 / x
    out["x"], out["deviation"], out["status"] = x, deviation, status
    if estimate:
        estimates = dorvel.estimate_many(*(values[r] for r in COUNTS), *windows,
                                         count_misses=count_misses)
        for name, column in zip(("estimate", "low", "high", "estimate_status"), estimates):
            out[name] = column
    return out
