"""pandas DataFrames of a section: each column an array of the dtype of the type it holds, as
the library made it (python/src/module.cpp, ColumnArray).

A section has hundreds of columns. pandas, given them one by one, copies every column of a
NumPy dtype once more into one block per dtype; here the blocks are made at once (the columns of
a dtype stacked into one array) and handed to pandas as its block manager, where this pandas
offers the means (pandas.core.internals.api.make_block, the way other libraries hand pandas
their columns); elsewhere the frame is made from the columns."""

import numpy as np
import pandas as pd

from . import _labels

try:
    from pandas.core.internals import BlockManager as _BlockManager
    from pandas.core.internals.api import make_block as _make_block
except ImportError:  # another pandas: the frame is made column by column
    _BlockManager = _make_block = None


def series(dtype, values, mask):
    """The pandas array of one column as the library gives it: (dtype, values, mask)."""
    if dtype == "Int64":
        return pd.arrays.IntegerArray(values, mask)
    if dtype == "boolean":
        return pd.arrays.BooleanArray(values, mask)
    if dtype == "datetime64[ns]":
        return values.view("datetime64[ns]")
    if dtype == "float64":
        return values
    return values if isinstance(values, np.ndarray) else np.array(values, dtype=object)


def _blocks(arrays):
    """The frame's blocks: one 2-D block per NumPy dtype, one per column of an extension dtype."""
    by_dtype = {}
    blocks = []
    for i, (dtype, values, mask) in enumerate(arrays):
        if dtype in ("Int64", "boolean"):
            blocks.append(_make_block(series(dtype, values, mask), placement=[i], ndim=2))
        else:
            by_dtype.setdefault(dtype, []).append(i)
    for dtype, places in by_dtype.items():
        if dtype == "object":
            stacked = np.empty((len(places), len(arrays[places[0]][1])), dtype=object)
            for row, i in enumerate(places):
                stacked[row, :] = arrays[i][1]
        else:
            stacked = np.vstack([arrays[i][1] for i in places])
            if dtype == "datetime64[ns]":
                stacked = stacked.view("datetime64[ns]")
        blocks.append(_make_block(stacked, placement=places, ndim=2))
    return blocks


def frame(columns, arrays):
    """The DataFrame of a section: a column per name (made unique as in JSON Lines), to the
    longest row."""
    labels = _labels(columns)
    labels += ["Field %d" % (i + 1) for i in range(len(labels), len(arrays))]
    labels = labels[:len(arrays)] if arrays else labels
    if _make_block is not None and arrays:
        rows = len(arrays[0][1])
        manager = _BlockManager(_blocks(arrays), [pd.Index(labels, dtype=object), pd.RangeIndex(rows)])
        return pd.DataFrame(manager)
    return pd.DataFrame({label: series(*array) for label, array in zip(labels, arrays)}, columns=labels)
