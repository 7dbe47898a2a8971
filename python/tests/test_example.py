"""The example program's totals against the resources' own Work column, on real files."""
import os
import subprocess

import pytest

mppfilter = pytest.importorskip("mppfilter", reason="the mppfilter module was not built (no pybind11)")

from conftest import SAMPLE, corpus_files  # noqa: E402

EXAMPLE = os.environ.get("MPP_EXAMPLE_PATH", "")


def totals(path):
    ran = subprocess.run([EXAMPLE, path], capture_output=True, text=True, check=True)
    return {line.split("\t")[0]: float(line.split("\t")[1].split()[0]) for line in ran.stdout.splitlines()}


def test_resource_work_matches_the_resource_table():
    files = [SAMPLE] + [p for p in corpus_files() if "assignment-assignments" in p][:6]
    compared = 0
    for path in files:
        work = {r["Resource Name"]: r["Work"] for r in mppfilter.read(path).resources
                if isinstance(r.get("Work"), float)}
        for resource, hours in totals(path).items():
            if resource in work:
                assert hours == pytest.approx(work[resource], abs=1e-6), (path, resource)
                compared += 1
    assert compared >= 2
