"""bench_read.py PACKAGE_DIR read|pandas FILE: one file read by mppfilter.read (and with pandas,
to_pandas() of it) in this process; prints the milliseconds it took (pandas is imported before,
as a program that makes frames has it already). scripts/bench.py runs it."""
import sys
import time

sys.path.insert(0, sys.argv[1])
import mppfilter  # noqa: E402

if sys.argv[2] == "pandas":
    import pandas  # noqa: E402,F401

began = time.perf_counter()
project = mppfilter.read(sys.argv[3])
if sys.argv[2] == "pandas":
    frames = project.to_pandas()
print("%.3f" % ((time.perf_counter() - began) * 1000))
