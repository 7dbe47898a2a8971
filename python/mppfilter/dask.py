"""Many files on a Dask cluster: one file is read by one worker.

    from distributed import Client
    frames = mppfilter.dask.read_many("archive/**/*.mpp", client=Client("tcp://scheduler:8786"))
    frames["tasks"].groupby("file").size().compute()

read_many gives a Dask DataFrame per section key with a "file" column first, and an "errors"
frame (file, category, message) for the files that could not be read. The files are read once,
on the workers, and kept there; the frames are built on what was read. Each column keeps the
dtype it has in the files' frames (datetime64[ns], Int64, boolean, float64): a column that holds
no value in one file takes the dtype of the others, integers meeting reals become float64, and
only columns whose files disagree otherwise (a text where others have numbers) become object.
"""

import glob as _glob
import os as _os

import dask
import dask.dataframe as dd
import numpy as np
import pandas as pd

import mppfilter

SECTIONS = ("summary", "tasks", "resources", "assignments", "project", "links")
_ERROR_COLUMNS = ["file", "category", "message"]


def expand(paths_or_glob):
    """A list of paths from a list, a path or a glob pattern (recursive with "**"), sorted."""
    if isinstance(paths_or_glob, (str, bytes)) or hasattr(paths_or_glob, "__fspath__"):
        pattern = str(paths_or_glob)
        return sorted(_glob.glob(pattern, recursive=True)) if _glob.has_magic(pattern) else [pattern]
    return [str(p) for p in paths_or_glob]


def _read_key(path):
    """The task key of one file's reading: the same only for the same file unchanged, so that a
    cluster that still holds an earlier reading never hands it out for another file."""
    try:
        st = _os.stat(path)
        stamp = (st.st_size, st.st_mtime_ns)
    except OSError:
        stamp = None
    return "mppfilter-read-" + dask.base.tokenize(path, stamp)


def read_file(path):
    """One file's frames, each with a "file" column first; on failure only an "errors" frame."""
    try:
        frames = mppfilter.read(path).to_pandas()
    except mppfilter.Error as error:
        return {"errors": pd.DataFrame([[path, error.category, str(error)]], columns=_ERROR_COLUMNS)}
    out = {}
    for key, frame in frames.items():
        frame.insert(0, "file", pd.Series([path] * len(frame), dtype="object"))
        out[key] = frame
    return out


def _schema(part):
    """The columns of each frame of one file's reading: (name, dtype, whether it holds no value)."""
    return {key: [(c, str(t), bool(empty)) for (c, t), empty in zip(frame.dtypes.items(), frame.isna().all())]
            for key, frame in part.items()}


def _common_dtype(a, b):
    """The dtype of a column of dtypes a and b, each (dtype, holds no value)."""
    (dtype_a, empty_a), (dtype_b, empty_b) = a, b
    if dtype_a == dtype_b:
        return dtype_a, empty_a and empty_b
    # A column of nothing but missing values as objects says nothing of its type.
    if empty_a and dtype_a == "object":
        return b
    if empty_b and dtype_b == "object":
        return a
    if {dtype_a, dtype_b} <= {"Int64", "float64"}:
        return "float64", empty_a and empty_b
    return "object", empty_a and empty_b


def _merge_schemas(schemas, keys):
    """Per key, the union of the columns in first-seen order with one dtype each."""
    merged = {key: {} for key in keys}
    for schema in schemas:
        for key, columns in schema.items():
            target = merged.setdefault(key, {})
            for name, dtype, empty in columns:
                target[name] = _common_dtype(target[name], (dtype, empty)) if name in target else (dtype, empty)
    return {key: {name: dtype for name, (dtype, _empty) in columns.items()} for key, columns in merged.items()}


def _missing(names, dtype, index):
    """Columns of missing values of one dtype: one block for a NumPy dtype."""
    if dtype in ("Int64", "boolean"):
        return pd.DataFrame({name: pd.array([None] * len(index), dtype=dtype) for name in names}, index=index)
    fill = np.nan if dtype == "float64" else np.datetime64("NaT") if dtype.startswith("datetime64") else None
    block = np.full((len(index), len(names)), fill, dtype=object if dtype == "object" else dtype)
    return pd.DataFrame(block, columns=names, index=index)


def _by_dtype(names, columns):
    groups = {}
    for name in names:
        groups.setdefault(columns[name], []).append(name)
    return groups.items()


def _empty(columns):
    return _conform({}, None, columns)


def _conform(part, key, columns):
    """One file's frame of a key with every column of the union, in its dtype (missing values
    where the file has no such column). Columns are converted and filled a dtype at a time."""
    frame = part.get(key)
    if frame is None:
        frame = pd.DataFrame(index=pd.RangeIndex(0))
    have = {name: str(dtype) for name, dtype in frame.dtypes.items()}
    same = [name for name in columns if have.get(name) == columns[name]]
    other = [name for name in columns if name in have and have[name] != columns[name]]
    absent = [name for name in columns if name not in have]
    pieces = [frame[same]]
    pieces += [frame[names].astype(dtype) for dtype, names in _by_dtype(other, columns)]
    pieces += [_missing(names, dtype, frame.index) for dtype, names in _by_dtype(absent, columns)]
    return pd.concat(pieces, axis=1)[list(columns)]


def read_many(paths_or_glob, client=None, sections=SECTIONS):
    """Reads the files as a Dask computation (on `client`'s cluster when given, else on Dask's
    default scheduler) and returns {key: dask DataFrame} for the section keys and "errors"."""
    files = expand(paths_or_glob)
    parts = [dask.delayed(read_file, pure=True)(path, dask_key_name=_read_key(path)) for path in files]
    if client is not None:
        parts = client.persist(parts)
        schemas = client.gather(client.compute([dask.delayed(_schema)(part) for part in parts]))
    else:
        parts = list(dask.persist(*parts))
        schemas = dask.compute(*[dask.delayed(_schema)(part) for part in parts])
    merged = _merge_schemas(schemas, list(sections))
    merged["errors"] = dict(merged.get("errors") or {c: "object" for c in _ERROR_COLUMNS})
    out = {}
    for key, columns in merged.items():
        if not columns:
            columns = {"file": "object"}
        meta = _empty(columns)
        pieces = [dask.delayed(_conform)(part, key, columns) for part in parts] or [dask.delayed(_empty)(columns)]
        out[key] = dd.from_delayed(pieces, meta=meta, verify_meta=False)
    return out
