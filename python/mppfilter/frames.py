"""pandas DataFrames of a section: each column an array of the dtype of the type it holds, as
the library made it (python/src/module.cpp, ColumnArray).

A section has hundreds of columns. pandas, given them one by one, copies every column of a
NumPy dtype once more into one block per dtype; here the library writes each dtype's block in
place (ProjectData.blocks: the columns of a dtype as the rows of one 2-D array, no column array
made and stacked) and they are handed to pandas as its block manager, where this pandas offers
the means (pandas.core.internals.api.make_block, the way other libraries hand pandas
their columns); elsewhere the frame is made from the columns."""

import numpy as np
import pandas as pd

from . import _labels

try:
    from pandas.core.internals import BlockManager as _BlockManager
    from pandas.core.internals.api import make_block as _make_block
except ImportError:  # another pandas: the frame is made column by column
    _BlockManager = _make_block = None


def series(dtype, values, mask, _empty=None):
    """The pandas array of one column as the library gives it: (dtype, values, mask, holds no
    value)."""
    if dtype == "Int64":
        return pd.arrays.IntegerArray(values, mask)
    if dtype == "boolean":
        return pd.arrays.BooleanArray(values, mask)
    if dtype == "datetime64[ns]":
        return values.view("datetime64[ns]")
    if dtype == "float64":
        return values
    return values if isinstance(values, np.ndarray) else np.array(values, dtype=object)


def _block(dtype, values, mask, places):
    """A pandas block of the library's (dtype, values, mask, places)."""
    if dtype in ("Int64", "boolean"):
        return _make_block(series(dtype, values, mask), placement=places, ndim=2)
    if dtype == "datetime64[ns]":
        values = values.view("datetime64[ns]")
    return _make_block(values, placement=places, ndim=2)


def _blocks(arrays):
    """The frame's blocks: one 2-D block per NumPy dtype, one per column of an extension dtype."""
    by_dtype = {}
    blocks = []
    for i, (dtype, values, mask, *_empty) in enumerate(arrays):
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


def labels(columns, arrays):
    """The labels of a section's arrays: its column names made unique as in JSON Lines, then
    "Field N" for the columns of rows longer than the list."""
    out = _labels(columns)
    out += ["Field %d" % (i + 1) for i in range(len(out), len(arrays))]
    return out[:len(arrays)] if arrays else out


def holds_no_value(array):
    """Whether no row of a column (dtype, values, mask[, holds no value]) holds a value."""
    if len(array) > 3:
        return array[3]
    dtype, values, mask = array
    if mask is not None:
        return bool(mask.all())
    if dtype == "datetime64[ns]":
        return bool(np.isnat(values.view("datetime64[ns]")).all())
    return bool(pd.isna(values).all())


def from_arrays(names, arrays, rows):
    """A DataFrame of these labels and columns (dtype, values, mask), all of `rows` rows."""
    if _make_block is not None and arrays:
        manager = _BlockManager(_blocks(arrays), [pd.Index(names, dtype=object), pd.RangeIndex(rows)])
        return pd.DataFrame(manager)
    return pd.DataFrame({name: series(*array) for name, array in zip(names, arrays)}, columns=names,
                        index=pd.RangeIndex(rows))


def frame(columns, data, key):
    """The DataFrame of section `key` of a ProjectData: a column per name (made unique as in
    JSON Lines), to the longest row."""
    if _make_block is not None:
        blocks = data.blocks(key)
        if blocks:
            width = sum(len(places) for *_made, places in blocks)
            rows = blocks[0][1].shape[-1]
            names = pd.Index(labels(columns, range(width)), dtype=object)
            manager = _BlockManager([_block(*block) for block in blocks], [names, pd.RangeIndex(rows)])
            return pd.DataFrame(manager)
    arrays = data.arrays(key)
    return from_arrays(labels(columns, arrays), arrays, len(arrays[0][1]) if arrays else 0)
