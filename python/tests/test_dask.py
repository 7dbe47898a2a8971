"""read_many on a local cluster of two worker processes against the serial reading, file by
file and row for row; a file that fails is a row of the errors frame; the union of the files'
columns keeps each column's dtype."""
import os
import shutil

import pytest

mppfilter = pytest.importorskip("mppfilter", reason="the mppfilter module was not built (no pybind11)")
pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
pd = pytest.importorskip("pandas")

import mppfilter.dask  # noqa: E402

from conftest import SAMPLE, corpus_files  # noqa: E402


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       dashboard_address="127.0.0.1:0", host="127.0.0.1")
    with distributed.Client(cluster) as c:
        yield c
    cluster.close()


def test_corpus_on_two_workers_equals_the_serial_reading(client, tmp_path):
    # A sample of the corpus (every saving version of two projects) and a file that is no project.
    files = [p for p in corpus_files() if "/generated/task-links/" in p or "/generated/resource-type/" in p]
    bad = tmp_path / "broken.mpp"
    bad.write_text("not a project")
    files = files + [str(bad)]
    # The files in groups of a few, a partition each.
    groups = mppfilter.dask.group(files, 600000)
    assert 1 < len(groups) < len(files)
    frames = mppfilter.dask.read_many(files, client=client, group_bytes=600000)
    assert frames["tasks"].npartitions == len(groups)
    assert set(frames) >= {"summary", "tasks", "resources", "assignments", "errors"}

    errors = frames["errors"].compute()
    assert list(errors["file"]) == [str(bad)]
    assert list(errors["category"]) == ["not a project"]

    serial = {path: mppfilter.read(path).to_pandas() for path in files[:-1]}
    for key in ("summary", "tasks", "resources", "assignments"):
        got = frames[key].compute()
        assert got.columns[0] == "file"
        for path in files[:-1]:
            expected = serial[path].get(key)
            rows = got[got["file"] == path].reset_index(drop=True)
            if expected is None:
                assert rows.empty
                continue
            assert len(rows) == len(expected), (path, key)
            # Each file's own columns hold its own values; the others are empty.
            pd.testing.assert_frame_equal(rows[list(expected.columns)], expected, check_dtype=False)
            others = [c for c in rows.columns if c != "file" and c not in expected.columns]
            assert rows[others].isna().all().all(), (path, key)


@pytest.mark.parametrize("sizes,group_bytes,groups", [
    ([10, 10, 10], 25, [[0, 1], [2]]),
    ([10, 10, 10], 30, [[0, 1, 2]]),
    ([40, 10, 10], 25, [[0], [1, 2]]),  # a file larger than a group is a group of its own
    ([10, 40, 10], 25, [[0], [1], [2]]),
    ([], 25, []),
])
def test_files_are_grouped_by_bytes_in_their_order(tmp_path, sizes, group_bytes, groups):
    files = []
    for i, size in enumerate(sizes):
        (tmp_path / str(i)).write_bytes(b"x" * size)
        files.append(str(tmp_path / str(i)))
    assert mppfilter.dask.group(files, group_bytes) == [[files[i] for i in g] for g in groups]


def test_reading_less_on_the_cluster(client):
    files = [p for p in corpus_files() if "/generated/task-links/" in p][:4]
    frames = mppfilter.dask.read_many(files, client=client, sections=["tasks"], columns=["Name", "Start"])
    assert set(frames) == {"tasks", "errors"}
    tasks = frames["tasks"].compute()
    assert list(tasks.columns) == ["file", "Name", "Start"]
    assert len(tasks) == sum(len(mppfilter.read(p).tasks) for p in files)


def test_a_glob_without_a_client(tmp_path):
    shutil.copy(SAMPLE, tmp_path / "a.mpp")
    shutil.copy(SAMPLE, tmp_path / "b.mpp")
    frames = mppfilter.dask.read_many(str(tmp_path / "*.mpp"))
    tasks = frames["tasks"].compute()
    assert sorted(set(tasks["file"])) == [str(tmp_path / "a.mpp"), str(tmp_path / "b.mpp")]
    assert len(tasks) == 2 * len(mppfilter.read(SAMPLE).tasks)
    assert frames["errors"].compute().empty


def test_the_union_of_files_keeps_each_columns_dtype(client):
    # The baselines and dates of every format and saving version: some files have baselines and
    # others none, the Project 98 format's task section has no Deadline column.
    files = [p for p in corpus_files() if "/generated/task-baselines/" in p or "/generated/task-dates/" in p]
    assert any("-mpp8" in p for p in files)
    assert len(files) >= 10
    frames = mppfilter.dask.read_many(files, client=client)
    expected = {"tasks": {"Baseline Start": "datetime64[ns]", "Baseline Finish": "datetime64[ns]",
                          "Actual Start": "datetime64[ns]", "Deadline": "datetime64[ns]", "Priority": "Int64",
                          "Start": "datetime64[ns]", "Duration": "float64", "Milestone": "boolean", "ID": "Int64",
                          "Name": "object"},
                "assignments": {"Start": "datetime64[ns]", "Actual Start": "datetime64[ns]",
                                "Baseline Start": "datetime64[ns]", "Priority": "Int64", "Work": "float64"}}
    for key, columns in expected.items():
        got = frames[key].compute()
        for column, dtype in columns.items():
            assert str(frames[key].dtypes[column]) == dtype, (key, column)
            assert str(got[column].dtype) == dtype, (key, column)
    tasks = frames["tasks"].compute()
    # Values as well as NaT in the baselines, and the files without a Deadline column NaT there.
    assert tasks["Baseline Start"].notna().any() and tasks["Baseline Start"].isna().any()
    assert tasks[tasks["file"].str.contains("-mpp8")]["Deadline"].isna().all()
    assert (tasks["Priority"] == 500).any()


def schema(*columns):
    return {"tasks": list(columns)}


@pytest.mark.parametrize("a,b,dtype", [
    # (dtype, holds no value) of one file's column, the same of another's, the union's dtype.
    (("Int64", False), ("Int64", True), "Int64"),
    (("datetime64[ns]", True), ("datetime64[ns]", False), "datetime64[ns]"),
    (("object", True), ("datetime64[ns]", False), "datetime64[ns]"),
    (("Int64", False), ("object", True), "Int64"),
    (("boolean", False), ("object", True), "boolean"),
    (("Int64", False), ("float64", False), "float64"),
    (("Int64", True), ("float64", True), "float64"),
    (("Int64", False), ("object", False), "object"),
    (("datetime64[ns]", False), ("float64", False), "object"),
    (("object", True), ("object", True), "object"),
])
def test_union_of_two_files_dtypes(a, b, dtype):
    for first, second in ((a, b), (b, a)):
        merged = mppfilter.dask._merge_schemas([schema(("file", "object", False), ("X",) + first),
                                                schema(("file", "object", False), ("X",) + second)], ["tasks"])
        assert merged["tasks"] == {"file": "object", "X": dtype}


def test_a_column_of_one_file_only_keeps_its_dtype():
    merged = mppfilter.dask._merge_schemas([schema(("A", "Int64", False)), schema(("B", "datetime64[ns]", True)),
                                            {}], ["tasks", "resources"])
    assert merged == {"tasks": {"A": "Int64", "B": "datetime64[ns]"}, "resources": {}}
    # The missing values it is filled with in the other files are of that dtype.
    part = {"tasks": pd.DataFrame({"A": pd.array([7], dtype="Int64")})}
    conformed = mppfilter.dask._conform(part, "tasks", merged["tasks"])
    assert [str(t) for t in conformed.dtypes] == ["Int64", "datetime64[ns]"]
    assert conformed["A"].iloc[0] == 7 and pd.isna(conformed["B"].iloc[0])
