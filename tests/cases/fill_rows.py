#!/usr/bin/env python3
"""Writes the outputs of tests/cases/rows.csv from the library's batch:
each row's input texts read as a table's fields are (dorvel_read_number;
30 where one is not a number), its options as the batch's flags. Run it
after adding rows, or after a change meant to move an answer, and read the
diff before committing it: the table is what every front end is held to.

  fill_rows.py [LIBRARY]   (default: the build tree's, as dorvel finds it)
"""
import ctypes
import math
import os
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "python"))
if len(sys.argv) > 1:
    os.environ["DORVEL_LIBRARY"] = sys.argv[1]
from dorvel import _library  # noqa: E402
from dorvel._hints import shown_number  # noqa: E402

TABLE = HERE / "rows.csv"
OPTIONS = {"counts": _library.BATCH_COUNTS, "bound": _library.BATCH_BOUND,
           "estimate": _library.BATCH_ESTIMATE, "misses": _library.BATCH_COUNT_MISSES,
           "limit": _library.BATCH_LIMIT, "fit": _library.BATCH_FIT}
FIGURES = ("x", "deviation", "bound", "limit", "estimate", "low", "high", "core", "core_low",
           "core_high", "fit_p")


def read_cell(library, text, name):
    """The cell as the table reads it: None where it is unreadable (an
    accuracy from above 1 to 100 without its % is a likely percentage)."""
    value = ctypes.c_double()
    flags = _library.READ_PERCENT_SIGN if name == "accuracy" else 0
    data = text.encode()
    if library.dorvel_read_number(data, len(data), flags, ctypes.byref(value)) != 0:
        return None
    if name == "accuracy" and 1.0 < value.value <= 100.0 and not text.strip().endswith("%"):
        return None
    return value.value


def answer(library, row):
    flags = 0
    for option in row["options"].split():
        flags |= OPTIONS[option]
    counted = flags & _library.BATCH_COUNTS
    wanted = (("n300", "n100", "n50", "nmiss") if counted else ("accuracy", "circles")) + (
        "w300", "w100", "w50")
    values = {name: read_cell(library, row[name], name) for name in wanted}
    if None in values.values():
        return {name: "" for name in FIGURES} | {"status": "30"}
    inputs = {name: (ctypes.c_double * 1)(v) for name, v in values.items()}
    outputs = {name: (ctypes.c_double * 1)(math.nan) for name in FIGURES}
    status = (ctypes.c_int32 * 1)()
    batch = _library.Batch(rows=1, flags=flags, status=status)
    for name, cell in inputs.items():
        setattr(batch, name, _library.Column(cell, 0))
    for name, cell in outputs.items():
        setattr(batch, name, _library.OutColumn(cell, 1))
    library.dorvel_batch_run(ctypes.byref(batch))
    texts = {name: "" if math.isnan(c[0]) else shown_number(c[0]) for name, c in outputs.items()}
    return texts | {"status": str(status[0])}


def main():
    library = _library.need("dorvel_batch_run", "dorvel_read_number")
    lines = TABLE.read_text().splitlines()
    header_at = next(i for i, line in enumerate(lines) if not line.startswith("#"))
    names = lines[header_at].split(",")
    out = lines[:header_at + 1]
    for line in lines[header_at + 1:]:
        row = dict(zip(names, line.split(",")))
        row |= answer(library, row)
        out.append(",".join(row[name] for name in names))
    TABLE.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
