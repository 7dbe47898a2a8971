"""pandas DataFrames of a section's cells, with a dtype for each column by what it holds."""

import numpy as np
import pandas as pd

from . import DATETIME, DURATION, EMPTY, FLAG, INTEGER, REAL, TEXT, _labels, _value

# Text that stands for "no value" in a column of typed values: Microsoft Project's "NA".
_MISSING_TEXTS = {"NA"}


def column_kind(cells):
    """The type a column's values take: one of the cell types, or TEXT when they are mixed."""
    kinds = {k for k, t, _v in cells if k != EMPTY and not (k == TEXT and t in _MISSING_TEXTS)}
    if not kinds:
        # Only empty cells, or only "NA": text, unless there is no text at all.
        return TEXT if any(k == TEXT for k, _t, _v in cells) else EMPTY
    if kinds == {INTEGER, REAL}:
        return REAL
    if len(kinds) == 1:
        return kinds.pop()
    return TEXT


def series(cells):
    """A column as an array of its kind's dtype."""
    kind = column_kind(cells)
    if kind == TEXT:
        return np.array([t if k != EMPTY else None for k, t, _v in cells], dtype=object)
    values = [None if k in (EMPTY, TEXT) else _value((k, t, v)) for k, t, v in cells]
    if kind == INTEGER:
        return pd.array(values, dtype="Int64")
    if kind in (REAL, DURATION):
        return np.array([np.nan if v is None else v for v in values], dtype="float64")
    if kind == FLAG:
        return pd.array(values, dtype="boolean")
    if kind == DATETIME:
        # datetime64[ns] spans the years 1678 to 2261; a date outside them is not a time.
        return np.array([v if v is not None and 1678 <= v.year <= 2261 else None for v in values],
                        dtype="datetime64[ns]")
    return np.array(values, dtype=object)


def frame(columns, rows):
    """The DataFrame of a section: a column per name (made unique as in JSON Lines)."""
    labels = _labels(columns)
    width = max([len(labels)] + [len(r) for r in rows])
    labels += ["Field %d" % (i + 1) for i in range(len(labels), width)]
    empty = (EMPTY, "", None)
    data = {}
    for i, label in enumerate(labels):
        data[label] = series([row[i] if i < len(row) else empty for row in rows])
    return pd.DataFrame(data, columns=labels)
