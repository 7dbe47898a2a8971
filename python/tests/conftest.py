"""The package is imported from the build tree (PYTHONPATH); without it the tests skip."""
import os

import pytest

SAMPLE = os.environ.get("MPP_SAMPLE_PATH", "")
MPPCAT = os.environ.get("MPPCAT_PATH", "")
CORPUS = os.environ.get("MPP_CORPUS_DIR", "")


def corpus_files():
    if not CORPUS or not os.path.isdir(CORPUS):
        pytest.skip("no corpus at %r" % CORPUS)
    found = []
    for top, _dirs, names in os.walk(CORPUS):
        found += [os.path.join(top, n) for n in names if n.endswith(".mpp")]
    return sorted(found)
