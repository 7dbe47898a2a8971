"""read_many on a local cluster of two worker processes against the serial reading, file by
file and row for row; a file that fails is a row of the errors frame."""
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
    frames = mppfilter.dask.read_many(files, client=client)
    assert set(frames) >= {"summary", "tasks", "resources", "assignments", "errors"}

    errors = frames["errors"].compute()
    assert list(errors["file"]) == [str(bad)]
    assert list(errors["category"]) == ["not a project"]

    for key in ("summary", "tasks", "resources", "assignments"):
        got = frames[key].compute()
        assert got.columns[0] == "file"
        for path in files[:-1]:
            expected = mppfilter.read(path).to_pandas().get(key)
            rows = got[got["file"] == path].reset_index(drop=True)
            if expected is None:
                assert rows.empty
                continue
            assert len(rows) == len(expected), (path, key)
            # Each file's own columns hold its own values; the others are empty.
            pd.testing.assert_frame_equal(rows[list(expected.columns)], expected, check_dtype=False)
            others = [c for c in rows.columns if c != "file" and c not in expected.columns]
            assert rows[others].isna().all().all(), (path, key)


def test_a_glob_without_a_client(tmp_path):
    shutil.copy(SAMPLE, tmp_path / "a.mpp")
    shutil.copy(SAMPLE, tmp_path / "b.mpp")
    frames = mppfilter.dask.read_many(str(tmp_path / "*.mpp"))
    tasks = frames["tasks"].compute()
    assert sorted(set(tasks["file"])) == [str(tmp_path / "a.mpp"), str(tmp_path / "b.mpp")]
    assert len(tasks) == 2 * len(mppfilter.read(SAMPLE).tasks)
    assert frames["errors"].compute().empty
