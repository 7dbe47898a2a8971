"""Many files on a Dask cluster: one file is read by one worker.

    from distributed import Client
    frames = mppfilter.dask.read_many("archive/**/*.mpp", client=Client("tcp://scheduler:8786"))
    frames["tasks"].groupby("file").size().compute()

read_many gives a Dask DataFrame per section key with a "file" column first, and an "errors"
frame (file, category, message) for the files that could not be read. The files are read once,
on the workers, and kept there; the frames are built on what was read.
"""

import glob as _glob

import dask
import dask.dataframe as dd
import pandas as pd

import mppfilter

SECTIONS = ("summary", "tasks", "resources", "assignments")
_ERROR_COLUMNS = ["file", "category", "message"]


def expand(paths_or_glob):
    """A list of paths from a list, a path or a glob pattern (recursive with "**"), sorted."""
    if isinstance(paths_or_glob, (str, bytes)) or hasattr(paths_or_glob, "__fspath__"):
        pattern = str(paths_or_glob)
        return sorted(_glob.glob(pattern, recursive=True)) if _glob.has_magic(pattern) else [pattern]
    return [str(p) for p in paths_or_glob]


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
    """The columns and dtypes of each frame of one file's reading."""
    return {key: [(c, str(t)) for c, t in frame.dtypes.items()] for key, frame in part.items()}


def _common_dtype(a, b):
    if a == b:
        return a
    if {a, b} <= {"Int64", "float64"}:
        return "float64"
    return "object"


def _merge_schemas(schemas, keys):
    """Per key, the union of the columns in first-seen order with one dtype each."""
    merged = {key: {} for key in keys}
    for schema in schemas:
        for key, columns in schema.items():
            target = merged.setdefault(key, {})
            for name, dtype in columns:
                target[name] = _common_dtype(target[name], dtype) if name in target else dtype
    return merged


def _empty(columns):
    return pd.DataFrame({name: pd.Series([], dtype=dtype) for name, dtype in columns.items()})


def _conform(part, key, columns):
    """One file's frame of a key with every column of the union, in its dtype."""
    frame = part.get(key)
    if frame is None:
        return _empty(columns)
    out = {}
    for name, dtype in columns.items():
        if name in frame:
            out[name] = frame[name].astype(dtype)
        else:
            out[name] = pd.Series([None] * len(frame), dtype=dtype, index=frame.index)
    return pd.DataFrame(out, index=frame.index)


def read_many(paths_or_glob, client=None, sections=SECTIONS):
    """Reads the files as a Dask computation (on `client`'s cluster when given, else on Dask's
    default scheduler) and returns {key: dask DataFrame} for the section keys and "errors"."""
    files = expand(paths_or_glob)
    parts = [dask.delayed(read_file, pure=True)(path, dask_key_name="mppfilter-read-%d" % i)
             for i, path in enumerate(files)]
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
