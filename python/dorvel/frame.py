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
every other front end. Over Dask, each partition is one such call:

    ddf.map_partitions(dorvel.frame.solve_frame, meta=dorvel.frame.solve_frame(ddf._meta))
"""

import numpy
import pandas

import dorvel

__all__ = ["INPUTS", "OUTPUTS", "solve_frame"]

# The inputs, in the order of dorvel.solve's arguments, and the added columns.
INPUTS = ("accuracy", "circles", "w300", "w100", "w50")
OUTPUTS = ("x", "deviation", "status")


def _find_columns(df, columns):
    """The frame's column for each input: the mapping's, else the one whose
    name is the input's (any case, blanks around it ignored)."""
    columns = dict(columns or {})
    unknown = sorted(set(columns) - set(INPUTS))
    if unknown:
        raise ValueError(f"dorvel.frame: {unknown} are not inputs; the inputs are {list(INPUTS)}")
    found = []
    for role in INPUTS:
        if role in columns:
            if columns[role] not in df.columns:
                raise KeyError(f"dorvel.frame: the frame has no column {columns[role]!r} ({role})")
            found.append(columns[role])
            continue
        matches = [c for c in df.columns if isinstance(c, str) and c.strip().lower() == role]
        if len(matches) != 1:
            what = "no column" if not matches else f"several columns {matches} for"
            raise KeyError(f"dorvel.frame: the frame has {what} {role!r}"
                           f" (name it with columns={{{role!r}: ...}})")
        found.append(matches[0])
    return found


def _as_doubles(df, name, role):
    """A column as float64; a missing value (None, NaN, pandas.NA) is NaN,
    whose row fails with its status like any row without a number."""
    try:
        return df[name].to_numpy(dtype=numpy.float64, na_value=numpy.nan)
    except (TypeError, ValueError) as error:
        raise ValueError(f"dorvel.frame: column {name!r} ({role}) is not numeric: {error}") from None


def solve_frame(df, columns=None):
    """A copy of df with x, deviation (1/x, in ms) and status added, one row
    per row of df, in its order and with its index. x and deviation are
    NaN where the row's solve failed, status its code (0 where it
    succeeded; dorvel.status_text says what it means). columns maps inputs
    to the frame's names, as dorvel-cli table's --columns does:
    {"accuracy": "Acc", "circles": "Notes"}; the other inputs are found by
    their own names. Columns named x, deviation or status are replaced."""
    names = _find_columns(df, columns)
    inputs = [_as_doubles(df, name, role) for name, role in zip(names, INPUTS)]
    x, status = dorvel.solve_many(*inputs)
    with numpy.errstate(divide="ignore", invalid="ignore"):
        deviation = 1.0 / x
    out = df.copy(deep=False)
    out["x"] = x
    out["deviation"] = deviation
    out["status"] = status
    return out
