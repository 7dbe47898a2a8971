"""Many files on a Dask cluster: the files are read in groups of about the same size in bytes,
each group by one worker in one task, so that a task is worth its scheduling and transfer
(most project files are read in a millisecond or two).

    from distributed import Client
    frames = mppfilter.dask.read_many("archive/**/*.mpp", client=Client("tcp://scheduler:8786"))
    frames["tasks"].groupby("file").size().compute()

read_many gives a Dask DataFrame per section key with a "file" column first, and an "errors"
frame (file, category, message) for the files that could not be read; a group of files is one
partition. The files are read once, on the workers, and kept there; the frames are built on what
was read. Each column keeps the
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

SECTIONS = ("summary", "tasks", "resources", "assignments", "project", "links", "fields", "lookup_values")
_ERROR_COLUMNS = ["file", "category", "message"]


def expand(paths_or_glob):
    """A list of paths from a list, a path or a glob pattern (recursive with "**"), sorted."""
    if isinstance(paths_or_glob, (str, bytes)) or hasattr(paths_or_glob, "__fspath__"):
        pattern = str(paths_or_glob)
        return sorted(_glob.glob(pattern, recursive=True)) if _glob.has_magic(pattern) else [pattern]
    return [str(p) for p in paths_or_glob]


def _stamp(path):
    try:
        st = _os.stat(path)
        return st.st_size, st.st_mtime_ns
    except OSError:
        return None


def _read_key(paths, sections=None, columns=None):
    """The task key of a group's reading: the same only for the same files unchanged, read for
    the same sections and columns, so that a cluster that still holds an earlier reading never
    hands it out for other files."""
    return "mppfilter-read-" + dask.base.tokenize([(path, _stamp(path)) for path in paths], sections, columns)


def read_file(path, sections=None, columns=None):
    """One file's frames, each with a "file" column first; on failure only an "errors" frame.
    sections and columns: only those (mppfilter.read)."""
    try:
        frames = mppfilter.read(path, sections=sections, columns=columns).to_pandas()
    except mppfilter.Error as error:
        return {"errors": pd.DataFrame([[path, error.category, str(error)]], columns=_ERROR_COLUMNS)}
    out = {}
    for key, frame in frames.items():
        frame.insert(0, "file", pd.Series([path] * len(frame), dtype="object"))
        out[key] = frame
    return out


def read_files(paths, sections=None, columns=None):
    """A group of files read in one task: per section key one frame of all its files' rows (a
    "file" column first), and each file's schema, in their order. A group's frame is put
    together column by column from the arrays the library makes, each column in the dtype of
    the group's files (as _merge_schemas chooses it), not frame by frame."""
    from . import frames as _frames
    readings, schemas, errors = [], [], []
    for path in paths:
        try:
            project = mppfilter.read(path, sections=sections, columns=columns)
        except mppfilter.Error as error:
            errors.append([path, error.category, str(error)])
            schemas.append({"errors": [(c, "object", False) for c in _ERROR_COLUMNS]})
            continue
        tables = {}
        for key in project.keys:
            arrays = project._data.arrays(key)
            labels = _frames.labels(project.columns(key), arrays)
            tables[key] = (labels, arrays, len(arrays[0][1]) if arrays else 0)
        readings.append((path, tables))
        schemas.append({key: [("file", "object", False)] +
                        [(label, array[0], _frames.holds_no_value(array)) for label, array in zip(labels, arrays)]
                        for key, (labels, arrays, _rows) in tables.items()})
    out = {}
    for key in dict.fromkeys(key for _path, tables in readings for key in tables):
        out[key] = _joined([(path, tables[key]) for path, tables in readings if key in tables])
    if errors:
        out["errors"] = pd.DataFrame(errors, columns=_ERROR_COLUMNS)
    return out, schemas


def _joined(pieces):
    """One frame of the files' tables (path, (labels, arrays, rows)), one after another."""
    from . import frames as _frames
    names = list(dict.fromkeys(label for _path, (labels, _arrays, _rows) in pieces for label in labels))
    sizes = [rows for _path, (_labels, _arrays, rows) in pieces]
    by_name = [dict(zip(labels, arrays)) for _path, (labels, arrays, _rows) in pieces]
    arrays = [("object", np.repeat(np.array([path for path, _table in pieces], dtype=object), sizes), None)]
    for name in names:
        parts = [columns.get(name) for columns in by_name]
        dtype = None
        for part in parts:
            if part is not None:
                typed = (part[0], _frames.holds_no_value(part))
                dtype = typed if dtype is None else _common_dtype(dtype, typed)
        arrays.append(_joined_column(dtype[0], parts, sizes))
    return _frames.from_arrays(["file"] + names, arrays, sum(sizes))


def _joined_column(dtype, parts, sizes):
    """The arrays (dtype, values, mask) of one column of several files, of this dtype; a file
    without the column (None), or whose column holds no value in another dtype, has missing
    values there."""
    from . import frames as _frames

    def absent(part):
        return part is None or part[0] != dtype and _frames.holds_no_value(part)

    if dtype in ("Int64", "boolean"):
        kind = np.int64 if dtype == "Int64" else np.bool_
        values = [np.zeros(n, kind) if absent(p) else p[1] for p, n in zip(parts, sizes)]
        mask = [np.ones(n, np.bool_) if absent(p) else p[2] for p, n in zip(parts, sizes)]
        return dtype, np.concatenate(values), np.concatenate(mask)
    if dtype == "float64":
        values = []
        for p, n in zip(parts, sizes):
            if absent(p):
                values.append(np.full(n, np.nan))
            elif p[0] == "Int64":
                values.append(np.where(p[2], np.nan, p[1].astype(np.float64)))
            else:
                values.append(p[1])
        return dtype, np.concatenate(values), None
    if dtype == "datetime64[ns]":
        nat = np.iinfo(np.int64).min
        values = [np.full(n, nat, np.int64) if absent(p) else p[1] for p, n in zip(parts, sizes)]
        return dtype, np.concatenate(values), None
    values = []
    for p, n in zip(parts, sizes):
        if absent(p):
            values.append(np.full(n, None, dtype=object))
        elif p[0] == "object":
            values.append(p[1])
        else:  # typed values among texts: each as its object (Timestamp, int, <NA> …)
            values.append(pd.Series(_frames.series(*p)).astype(object).to_numpy())
    return "object", np.concatenate(values) if values else np.empty(0, dtype=object), None


# How many bytes of files a task reads at most, and at least where there are enough files to
# give every worker several tasks.
GROUP_BYTES_MAX = 64 << 20
GROUP_BYTES_MIN = 4 << 20


def _size(path):
    try:
        return _os.path.getsize(path)
    except OSError:
        return 0


def group(files, group_bytes):
    """The files in order, cut into groups of at most group_bytes bytes (a larger file is a group
    of its own)."""
    groups, current, size = [], [], 0
    for path in files:
        n = _size(path)
        if current and size + n > group_bytes:
            groups.append(current)
            current, size = [], 0
        current.append(path)
        size += n
    if current:
        groups.append(current)
    return groups


def _group_bytes(files, workers):
    """Bytes per task: four tasks a worker, within GROUP_BYTES_MIN and GROUP_BYTES_MAX."""
    total = sum(_size(path) for path in files)
    return max(GROUP_BYTES_MIN, min(GROUP_BYTES_MAX, total // max(1, 4 * workers)))


def _workers(client):
    if client is not None:
        return max(1, sum(w.get("nthreads", 1) for w in client.scheduler_info().get("workers", {}).values()))
    return _os.cpu_count() or 1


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


def _group_schemas(reading):
    return reading[1]


def _conform_group(reading, key, columns):
    """A group's frame of a key, conformed to the union's columns."""
    return _conform(reading[0], key, columns)


def read_many(paths_or_glob, client=None, sections=None, columns=None, group_bytes=None):
    """Reads the files as a Dask computation (on `client`'s cluster when given, else on Dask's
    default scheduler) and returns {key: dask DataFrame} for the section keys and "errors".
    sections and columns read less (mppfilter.read); without sections every section the files
    have, and at least those of SECTIONS. group_bytes: the bytes of files a task reads (by
    default four tasks a worker, 4 to 64 MiB)."""
    files = expand(paths_or_glob)
    sections = list(sections) if sections is not None else None
    columns = list(columns) if columns is not None else None
    groups = group(files, group_bytes or _group_bytes(files, _workers(client)))
    parts = [dask.delayed(read_files, pure=True)(paths, sections, columns,
                                                  dask_key_name=_read_key(paths, sections, columns))
             for paths in groups]
    if client is not None:
        parts = client.persist(parts)
        schemas = client.gather(client.compute([dask.delayed(_group_schemas)(part) for part in parts]))
    else:
        parts = list(dask.persist(*parts))
        schemas = dask.compute(*[dask.delayed(_group_schemas)(part) for part in parts])
    schemas = [schema for group_schemas in schemas for schema in group_schemas]
    merged = _merge_schemas(schemas, sections if sections is not None else list(SECTIONS))
    merged["errors"] = dict(merged.get("errors") or {c: "object" for c in _ERROR_COLUMNS})
    out = {}
    for key, columns in merged.items():
        if not columns:
            columns = {"file": "object"}
        meta = _empty(columns)
        pieces = [dask.delayed(_conform_group)(part, key, columns) for part in parts] or \
            [dask.delayed(_empty)(columns)]
        out[key] = dd.from_delayed(pieces, meta=meta, verify_meta=False)
    return out
