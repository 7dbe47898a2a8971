"""pandas DataFrames of a section: each column an array of the dtype of the type it holds, as
the library made it (python/src/module.cpp, ColumnArray)."""

import numpy as np
import pandas as pd

from . import _labels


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
    array = np.empty(len(values), dtype=object)
    array[:] = values
    return array


def frame(columns, arrays):
    """The DataFrame of a section: a column per name (made unique as in JSON Lines), to the
    longest row."""
    labels = _labels(columns)
    labels += ["Field %d" % (i + 1) for i in range(len(labels), len(arrays))]
    return pd.DataFrame({label: series(*array) for label, array in zip(labels, arrays)}, columns=labels)
