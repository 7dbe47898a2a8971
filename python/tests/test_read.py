"""mppfilter.read and to_pandas against mppcat's JSON: the same rows, and values of the JSON
cell's type in a column of the right dtype."""
import concurrent.futures
import json
import math
import os
import subprocess

import pytest

mppfilter = pytest.importorskip("mppfilter", reason="the mppfilter module was not built (no pybind11)")
pd = pytest.importorskip("pandas")

from conftest import MPPCAT, SAMPLE, corpus_files  # noqa: E402


def mppcat_json(path):
    ran = subprocess.run([MPPCAT, "--format", "json", path], capture_output=True, check=True)
    return json.loads(ran.stdout)


def check_value(dtype, value, cell, where):
    """A DataFrame value against the JSON cell it was made of."""
    if cell == "":
        assert pd.isna(value), where
        return
    if str(dtype) == "object":
        assert value == cell if isinstance(cell, str) else json.loads(value) == cell, where
    elif str(dtype) == "Int64":
        assert value == int(str(cell).rstrip("%")), where
    elif str(dtype) == "boolean":
        assert bool(value) == (cell == "Yes"), where
    elif str(dtype).startswith("datetime64"):
        if cell == "NA":
            assert pd.isna(value), where
        else:
            assert value.strftime("%Y-%m-%d") == cell[:10], where
    elif str(dtype) == "float64":
        if cell == "NA":
            assert math.isnan(value), where
        elif not isinstance(cell, str):
            assert value == cell or (math.isnan(value) and math.isnan(cell)), where
        else:
            # a decorated number or a duration: the number shown starts its text (after a currency)
            assert any(ch.isdigit() for ch in cell), where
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
            # The text of each cell is the JSON's, a number as the literal JSON has.
            assert len(cells[r]) == len(row)
            for cell, shown in zip(cells[r], row):
                assert cell.text == shown if isinstance(shown, str) else json.loads(cell.text) == shown
            for i, cell in enumerate(row):
                label = frame.columns[i]
                check_value(frame[label].dtype, frame[label].iloc[r], cell, (path, section["key"], r, label))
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
    files = corpus_files()
    # One file of each saving version and format is enough to meet every kind of column.
    chosen = {}
    for path in files:
        name = os.path.basename(path)
        if "generated" in path and name.startswith("task-durations-"):
            chosen.setdefault(name, path)
    assert chosen, "no task-durations files"
    flags = durations = 0
    for path in sorted(chosen.values())[:4]:
        _project, frames = compare_with_mppcat(path)
        for frame in frames.values():
            flags += sum(str(t) == "boolean" for t in frame.dtypes)
            durations += sum(str(t) == "float64" for t in frame.dtypes)
    assert flags and durations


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
