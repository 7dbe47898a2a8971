"""mppfilter.read and to_pandas against mppcat's JSON: the same rows, and values of the JSON
cell's type in a column of the right dtype; each column's dtype the one of its declared type,
and values of real files as Microsoft Project has them."""
import concurrent.futures
import json
import math
import os
import re
import subprocess

import pytest

mppfilter = pytest.importorskip("mppfilter", reason="the mppfilter module was not built (no pybind11)")
pd = pytest.importorskip("pandas")

from conftest import CORPUS, MPPCAT, SAMPLE, corpus_files  # noqa: E402


def mppcat_json(path):
    ran = subprocess.run([MPPCAT, "--format", "json", path], capture_output=True, check=True)
    return json.loads(ran.stdout)


# Hours in a unit of Microsoft Project's default working time, and elapsed units.
UNIT_HOURS = {"m": 1 / 60, "min": 1 / 60, "mins": 1 / 60, "h": 1, "hr": 1, "hrs": 1, "d": 8, "day": 8, "days": 8,
              "w": 40, "wk": 40, "wks": 40, "mo": 160, "mon": 160, "mons": 160}
UNIT_HOURS.update({"e" + unit: hours for unit, hours in
                   {"m": 1 / 60, "min": 1 / 60, "mins": 1 / 60, "h": 1, "hr": 1, "hrs": 1, "d": 24, "day": 24,
                    "days": 24, "w": 168, "wk": 168, "wks": 168, "mo": 720, "mon": 720, "mons": 720}.items()})
SHOWN_NUMBER = re.compile(r"^[^\d-]*(-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?) ?([A-Za-z]*)\??(/[A-Za-z]+)?$")


def shown_amount(text):
    """The number a shown text stands for: a duration in hours; a rate ("40/hr"), an amount
    after a currency sign or a plain number as it is. With it, how far the number may be from
    it: a duration is shown with two decimals of its unit."""
    match = SHOWN_NUMBER.match(text)
    assert match, text
    amount, unit, per = float(match.group(1)), match.group(2), match.group(3)
    if unit and not per:
        return amount * UNIT_HOURS[unit.lower()], 0.005 * UNIT_HOURS[unit.lower()]
    return amount, 0


def check_value(dtype, value, cell, where, typed=None):
    """A DataFrame value against the JSON cell it was made of (and the typed cell)."""
    if cell is None or cell == "":
        assert pd.isna(value), where
        return
    if typed is not None and isinstance(typed.value, mppfilter.Duration) and math.isnan(typed.value.hours):
        # A material's work: a quantity of its label, no hours.
        assert str(dtype) == "object" or pd.isna(value), where
        return
    if str(dtype) == "object":
        assert value == cell if isinstance(cell, str) else json.loads(value) == cell, where
    elif cell == "NA":
        assert pd.isna(value), where
    elif str(dtype) == "Int64":
        assert value == int(str(cell).rstrip("%")), where
    elif str(dtype) == "boolean":
        assert bool(value) == (cell == "Yes"), where
    elif str(dtype).startswith("datetime64"):
        # To the minute ("2011-07-06T08:00"), or the day of a date without a time of day.
        assert value.strftime("%Y-%m-%dT%H:%M" if len(cell) > 10 else "%Y-%m-%d") == cell[:16], where
    elif str(dtype) == "float64":
        expected, shown = (cell, 0) if not isinstance(cell, str) else shown_amount(cell.rstrip("%"))
        assert value == pytest.approx(expected, rel=1e-6, abs=shown) or (math.isnan(value) and math.isnan(expected)), \
            where
    else:
        pytest.fail("unexpected dtype %s at %s" % (dtype, where))


def compare_with_mppcat(path):
    doc = mppcat_json(path)
    project = mppfilter.read(path)
    frames = project.to_pandas()
    assert list(frames) == [s["key"] for s in doc["sections"]]
    for section in doc["sections"]:
        frame = frames[section["key"]]
        assert len(frame) == len(section["rows"]), section["key"]
        assert project.columns(section["key"]) == section["columns"]
        cells = project.cells(section["key"])
        for r, row in enumerate(section["rows"]):
            # The text of each cell is the JSON's, a number as the literal JSON has; money, which
            # JSON gives as its number, shows its currency in the text and has the number as value.
            assert len(cells[r]) == len(row)
            for cell, shown in zip(cells[r], row):
                if isinstance(shown, str):
                    assert cell.text == shown
                    continue
                try:
                    literal = json.loads(cell.text)
                except ValueError:
                    assert cell.value == shown, (cell.text, shown)
                else:
                    assert literal == shown
            for i, cell in enumerate(row):
                label = frame.columns[i]
                check_value(frame[label].dtype, frame[label].iloc[r], cell, (path, section["key"], r, label),
                            cells[r][i])
    return project, frames


def test_sample_tables_and_dtypes():
    project, frames = compare_with_mppcat(SAMPLE)
    assert project.file["file_id"] == 1228
    tasks = frames["tasks"]
    assert str(tasks["ID"].dtype) == "Int64"
    assert str(tasks["Start"].dtype).startswith("datetime64")
    assert str(tasks["Duration"].dtype) == "float64"
    assert [n.strip() for n in tasks["Name"]] == ["House project", "Build the house", "Lay the foundations",
                                                  "Raise the walls", "Hand over the keys"]
    assert project.tasks[2]["Name"].strip() == "Lay the foundations"
    work = {r["Resource Name"]: r["Work"] for r in project.resources}
    assert work == {"Mason": 24.0, "Carpenter": 40.0}
    assert project.properties["Title"]


def test_typed_columns_over_the_corpus():
    # The files of every kind of column, as saved by Project 2010 in its own format and by
    # Project 2003: the DataFrames against mppcat's JSON cell by cell.
    files = [p for p in corpus_files() if "/generated/" in p and ("project2010-mpp14" in p or "project2003-mpp9" in p)]
    assert files, "no generated files"
    kinds = set()
    for path in files:
        _project, frames = compare_with_mppcat(path)
        for frame in frames.values():
            kinds |= {str(t) for t in frame.dtypes}
    assert {"boolean", "float64", "Int64", "datetime64[ns]", "object"} <= kinds


def test_reading_less_keeps_the_sections_and_columns_asked_for():
    whole = mppfilter.read(SAMPLE).to_pandas()
    part = mppfilter.read(SAMPLE, sections=["tasks", "resources"], columns=["Name", "Start", "Resource Name"])
    assert part.keys == ["tasks", "resources"]
    frames = part.to_pandas()
    assert list(frames["tasks"].columns) == [c for c in whole["tasks"].columns if c in ("Name", "Start")]
    assert list(frames["resources"].columns) == ["Resource Name"]
    for key, frame in frames.items():
        pd.testing.assert_frame_equal(frame, whole[key][list(frame.columns)])
    assert part.tasks[2] == {"Name": "Lay the foundations", "Start": whole["tasks"]["Start"][2].to_pydatetime()}
    assert mppfilter.read(SAMPLE, sections=["no such section"]).keys == []
    with pytest.raises(TypeError):
        mppfilter.read(SAMPLE, columns="Name")


@pytest.mark.parametrize("make,error", [
    (lambda d: str(d / "missing.mpp"), "UnreadableError"),
    (lambda d: str(d), "UnreadableError"),
    (lambda d: (d / "text.mpp").write_text("not a project") and str(d / "text.mpp"), "NotProjectError"),
])
def test_errors_are_named_after_their_category(tmp_path, make, error):
    path = make(tmp_path)
    with pytest.raises(getattr(mppfilter, error)) as raised:
        mppfilter.read(path)
    assert isinstance(raised.value, mppfilter.Error)
    assert raised.value.file == path
    assert str(raised.value).startswith(path + ": ")


def test_threads_read_in_parallel():
    expected = mppfilter.read(SAMPLE).tasks
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda _: mppfilter.read(SAMPLE).tasks, range(16)))
    assert all(r == expected for r in results)


# The dtype a column of each declared type has.
DTYPES = {mppfilter.INTEGER: "Int64", mppfilter.REAL: "float64", mppfilter.DURATION: "float64",
          mppfilter.DATETIME: "datetime64[ns]", mppfilter.FLAG: "boolean", mppfilter.TEXT: "object"}


def test_every_column_has_the_dtype_of_its_declared_type():
    # Over every real file, also where a file's column holds no value at all.
    files = corpus_files()
    all_missing = set()
    for path in files:
        try:
            project = mppfilter.read(path)
        except mppfilter.Error:
            continue
        frames = project.to_pandas()
        # The document summary is typed as the project summary task's columns are.
        for key in ("summary", "tasks", "resources", "assignments"):
            if key not in frames:
                continue
            frame = frames[key]
            dtypes = [str(t) for t in frame.dtypes]
            missing = list(frame.isna().all()) if len(frame) else [False] * len(dtypes)
            for i, declared in enumerate(project.column_types(key)):
                assert declared in DTYPES, (path, key, project.columns(key)[i])
                assert dtypes[i] == DTYPES[declared], (path, key, frame.columns[i])
                if missing[i]:
                    all_missing.add(dtypes[i])
    assert {"datetime64[ns]", "Int64", "float64"} <= all_missing


def row_named(frame, name):
    rows = frame[frame["Name"] == name]
    assert len(rows), name
    return rows.iloc[0]


RECURRING = "next/calendar-recurring-exceptions/calendar-recurring-exceptions-project2010-mpp14.mpp"

# (file under the corpus, section, the row's Name, column, the value, the column's dtype)
VALUES = [
    # A milestone finishes at the hour of its day, in the 2000, 2007 and 2010 formats.
    ("misc/mpp9baseline.mpp", "tasks", "Complete", "Finish", pd.Timestamp("2006-09-14 17:00"), "datetime64[ns]"),
    ("misc/taskFlags-mpp12Project2010.mpp", "tasks", "Milestone: Yes", "Finish", pd.Timestamp("2013-09-11 17:00"),
     "datetime64[ns]"),
    ("misc/mpp14baseline.mpp", "tasks", "Complete", "Finish", pd.Timestamp("2006-09-14 17:00"), "datetime64[ns]"),
    ("misc/mpp14baseline.mpp", "tasks", "Complete", "Milestone", True, "boolean"),
    ("misc/mpp9baseline.mpp", "assignments", "Complete", "Start", pd.Timestamp("2006-09-14 17:00"), "datetime64[ns]"),
    # Baseline dates where the task has them, NaT where it has none (in a date column also where
    # no task of the file has one).
    ("misc/mpp9baseline.mpp", "tasks", "Subtask 2", "Baseline Start", pd.Timestamp("2006-08-29 08:00"),
     "datetime64[ns]"),
    ("misc/mpp14baseline.mpp", "tasks", "Subtask 2", "Baseline Finish", pd.Timestamp("2006-09-01 17:00"),
     "datetime64[ns]"),
    ("misc/mpp14timephased.mpp", "tasks", "Task 1", "Baseline Start", pd.NaT, "datetime64[ns]"),
    ("misc/taskFlags-mpp12Project2010.mpp", "tasks", "Milestone: Yes", "Baseline Finish", pd.NaT, "datetime64[ns]"),
    ("misc/mpp14timephased.mpp", "tasks", "Task 1", "Deadline", pd.NaT, "datetime64[ns]"),
    # Integers with <NA>: the priority, the resource ID of an assignment without a resource.
    ("misc/mpp14timephased.mpp", "tasks", "Task 1", "Priority", 500, "Int64"),
    ("misc/mpp9baseline.mpp", "tasks", "Subtask 2", "Priority", 500, "Int64"),
    ("misc/legacy__sample98.mpp", "tasks", "Recurring Task 1", "Priority", 1000, "Int64"),
    ("misc/legacy__sample98.mpp", "tasks", "Third task", "Finish", pd.Timestamp("2003-01-07 08:00"), "datetime64[ns]"),
    ("misc/legacy__sample98.mpp", "tasks", "Third task", "Baseline Finish", pd.NaT, "datetime64[ns]"),
    ("misc/mpp9baseline.mpp", "assignments", "Subtask 1", "Resource ID", 1, "Int64"),
    ("misc/mpp9baseline.mpp", "assignments", "Complete", "Resource ID", pd.NA, "Int64"),
    ("misc/mpp9baseline.mpp", "assignments", "Complete", "Resource Name", None, "object"),
    # Durations and work in hours of the project's own 7.5-hour day: 10 days are 75 hours, in the
    # 2000, 2007 and 2010 formats.
    ("misc/mpp14timephased.mpp", "tasks", "Task 1", "Duration", 75.0, "float64"),
    ("misc/mpp12timephased-from14.mpp", "tasks", "Task 1", "Duration", 75.0, "float64"),
    ("misc/mpp9nulltasks.mpp", "tasks", "Task 1", "Duration", 75.0, "float64"),
    ("misc/mpp14timephased.mpp", "tasks", "Task 2", "Duration", 125.0, "float64"),
    ("misc/mpp14timephased.mpp", "tasks", "Task 1", "Work", 75.0, "float64"),
    ("misc/mpp9baseline.mpp", "tasks", "Subtask 2", "Duration", 40.0, "float64"),
    # Calendars: a resource calendar's base (Project 98), a recurring exception's range, its working
    # hours, its period where its kind has one and none where it has not, its flag.
    ("misc/legacy__sample98.mpp", "calendars", "Second Resource", "Base Calendar Unique ID", 2, "Int64"),
    ("misc/legacy__sample98.mpp", "calendars", "Night Shift", "Is Base Calendar", True, "boolean"),
    (RECURRING, "calendar_exceptions", "Weekly 2 Tuesday", "Finish", pd.Timestamp("2001-02-13"), "datetime64[ns]"),
    (RECURRING, "calendar_exceptions", "Recurring Working", "Hours", 7.0, "float64"),
    (RECURRING, "calendar_exceptions", "Daily 2", "Period", 3, "Int64"),
    (RECURRING, "calendar_exceptions", "Daily 1", "Period", pd.NA, "Int64"),
    (RECURRING, "calendar_exceptions", "Monthly Relative 1", "By Occurrences", True, "boolean"),
]


@pytest.mark.parametrize("name,key,row,column,value,dtype", VALUES)
def test_values_of_real_files(name, key, row, column, value, dtype):
    path = os.path.join(CORPUS, name)
    if not os.path.exists(path):
        pytest.skip("no corpus file %s" % path)
    frame = mppfilter.read(path).to_pandas()[key]
    assert str(frame[column].dtype) == dtype
    got = row_named(frame, row)[column]
    if value is None or value is pd.NA or value is pd.NaT:
        assert pd.isna(got), got
    else:
        assert got == value


def test_links_join_their_tasks_and_the_project_row_is_typed():
    path = os.path.join(CORPUS, "misc", "mpp14relations.mpp")
    if not os.path.exists(path):
        pytest.skip("no corpus file %s" % path)
    frames = mppfilter.read(path).to_pandas()
    links, tasks = frames["links"], frames["tasks"][["Unique ID", "Name"]]
    assert {c: str(links[c].dtype) for c in links.columns} == {
        "Predecessor Unique ID": "Int64", "Successor Unique ID": "Int64", "Type": "object", "Lag": "float64",
        "Lag Is Percentage": "boolean", "Lag Percent": "Int64"}
    named = (links.merge(tasks, left_on="Predecessor Unique ID", right_on="Unique ID")
                  .merge(tasks, left_on="Successor Unique ID", right_on="Unique ID", suffixes=(" p", " s")))
    assert len(named) == len(links)
    first = named.iloc[:2][["Name p", "Name s", "Type", "Lag"]].values.tolist()
    assert first == [["Task 1", "Task 2", "FS", 0.0], ["Task 2", "Task 3", "SS", 8.0]]
    project = frames["project"]
    assert len(project) == 1
    assert str(project["Start"].dtype) == "datetime64[ns]"
    assert str(project["Minutes per Day"].dtype) == "Int64"
    assert project.iloc[0]["Minutes per Day"] == 480
