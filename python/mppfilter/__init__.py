"""Read Microsoft Project (.mpp) files.

    project = mppfilter.read("plan.mpp")
    project.properties["Title"]
    project.tasks[0]["Name"]
    frames = project.to_pandas()      # {"summary", "tasks", "resources", "assignments"}
    frames["tasks"]["Start"]          # datetime64[ns], with the time of day

Every failure raises a subclass of mppfilter.Error named after its category.
"""

import collections

from . import _mppfilter

__version__ = _mppfilter.__version__  # the release, as mppcat --version tells it

__all__ = [
    "read", "Project", "Cell", "Duration", "Error", "UnreadableError", "NotProjectError", "PasswordError",
    "VersionMismatchError", "DamagedError", "OutOfMemoryError", "NoFilterError",
]

# The cell types, in the order of the library's CellType.
EMPTY, INTEGER, REAL, TEXT, DATETIME, DURATION, FLAG = range(7)

Cell = collections.namedtuple("Cell", "type text value")
Cell.__doc__ = "A field: its type (EMPTY … FLAG), the text Microsoft Project shows, and its typed value."
Duration = collections.namedtuple("Duration", "amount unit hours estimated elapsed")
Duration.__doc__ = "A duration or work: the amount and unit shown, the same in hours, '?' and elapsed marks."


class Error(Exception):
    """A file could not be read. category, file, format, cause, and how far reading got (progress)."""

    category = None

    def __init__(self, message, file="", format="", cause="", progress=(0, 0, "")):
        super().__init__(message)
        self.file, self.format, self.cause = file, format, cause
        self.progress = dict(zip(("sections", "records", "section"), progress))


class UnreadableError(Error):
    category = "unreadable"


class NotProjectError(Error):
    category = "not a project"


class PasswordError(Error):
    category = "password"


class VersionMismatchError(Error):
    category = "version mismatch"


class DamagedError(Error):
    category = "damaged"


class OutOfMemoryError(Error, MemoryError):
    category = "out of memory"


class NoFilterError(Error):
    category = "no filter"


_ERRORS = {cls.category: cls for cls in (UnreadableError, NotProjectError, PasswordError, VersionMismatchError,
                                          DamagedError, OutOfMemoryError, NoFilterError)}


def _value(cell):
    """The value a table gives for a cell: durations in hours, text as its text, empty as None."""
    kind, text, value = cell
    if kind == TEXT:
        return text
    if kind == DURATION:
        return value[2]
    return value


class Project:
    """A file as read: .file, .properties (dict by name), .tasks, .resources, .assignments
    (lists of dicts keyed by column name), .cells(key), .column_types(key) and .to_pandas().
    The tables stay in the library until asked for."""

    def __init__(self, data):
        self._data = data
        self.file = data.file()
        properties = data.properties()
        self.properties = {name: value for _code, name, value, _text in properties}
        self.property_texts = {name: text for _code, name, _value, text in properties}
        self.items = [{"id": i, "kind": k, "bytes": b, "text": t} for i, k, b, t in data.items()]
        self._tables = {t["key"]: t for t in data.tables()}
        self._rows = {}

    def _raw_rows(self, key):
        if key not in self._rows:
            self._rows[key] = self._data.rows(key)
        return self._rows[key]

    @property
    def keys(self):
        """The section keys, in the file's order."""
        return list(self._tables)

    def columns(self, key):
        return list(self._tables[key]["columns"]) if key in self._tables else []

    def column_types(self, key):
        """The type each column of a section holds (INTEGER, REAL, TEXT, DATETIME, DURATION,
        FLAG), as the filter declares it for tasks, resources and assignments; EMPTY where it
        declares none (the document summary, but for its dates, known by their field kind)."""
        return list(self._tables[key]["types"]) if key in self._tables else []

    def cells(self, key):
        """The rows of a section as lists of Cell, durations as Duration."""
        if key not in self._tables:
            return []
        return [[Cell(k, t, Duration(*v) if k == DURATION else v) for k, t, v in row] for row in self._raw_rows(key)]

    def rows(self, key):
        """The rows of a section as dicts keyed by column name (JSON Lines' keys)."""
        table = self._tables.get(key)
        if table is None:
            return []
        labels = _labels(table["columns"])
        return [{(labels[i] if i < len(labels) else "Field %d" % (i + 1)): _value(c) for i, c in enumerate(row)}
                for row in self._raw_rows(key)]

    @property
    def summary(self):
        return self.rows("summary")

    @property
    def tasks(self):
        return self.rows("tasks")

    @property
    def resources(self):
        return self.rows("resources")

    @property
    def assignments(self):
        return self.rows("assignments")

    def to_pandas(self):
        """A DataFrame per section key, columns named as in the JSON, each of the dtype of the
        type its column holds (column_types; where none is declared, the type its cells show):
        datetime64[ns] with the time of day for dates (NaT where there is none), float64 hours
        by the project's own working time for durations and work, Int64 for integers and
        float64 for reals (<NA> and NaN for missing values), boolean for flags, object (str, or
        None) for text. A column whose cells do not all fit its type holds each cell's text."""
        from . import frames
        return {key: frames.frame(table["columns"], self._data, key) for key, table in self._tables.items()}


def _labels(columns):
    """Column names made unique ("Name (2)") and never empty ("Field 7"), as in JSON Lines."""
    labels, seen = [], set()
    for i, name in enumerate(columns):
        label = name or "Field %d" % (i + 1)
        if label in seen:
            n = 2
            while "%s (%d)" % (label, n) in seen:
                n += 1
            label = "%s (%d)" % (label, n)
        seen.add(label)
        labels.append(label)
    return labels


def read(path, notes="text", file_id=0, sections=None, columns=None):
    """Reads a .mpp file into a Project. The GIL is released while the file is read.

    Reading less: sections=["tasks", ...] keeps only the sections of those keys, and
    columns=["Name", "Start", ...] only the columns of those names (in each section that has
    them, in the file's order); the rest is read past and not kept."""
    if isinstance(sections, str) or isinstance(columns, str):
        raise TypeError("sections and columns are lists of names")
    try:
        data = _mppfilter.read(str(path), notes, file_id, list(sections or ()), list(columns or ()))
    except _mppfilter.ReadFailure as failure:
        _number, category, message, file, fmt, cause, progress = failure.args
        raise _ERRORS.get(category, Error)(message, file, fmt, cause, progress) from None
    return Project(data)
