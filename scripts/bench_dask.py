"""Files per second of mppfilter.dask.read_many on a local cluster of 1, 2 and 4 worker processes
(one thread each), beside one process reading the files one after another (read + to_pandas),
over the real files and over generated projects. Medians of several runs; a new cluster for
every run (its start is not timed), so that no run finds an earlier one's readings. Run it
pinned (taskset -c LIST) on an otherwise idle machine. Not part of the test suite.

    scripts/bench_dask.py [--build DIR] [--corpus DIR] [--generated N] [--tasks 10000]
                          [--workers "1 2 4"] [--runs 3]

--generated N writes N projects of --tasks tasks (FileIds in turn) into a temporary folder, and
deletes them afterwards.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILE_IDS = [1223, 1224, 1226, 1228, 1233]


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    p.add_argument("--corpus", help="every .mpp file below this folder")
    p.add_argument("--generated", type=int, default=0, help="this many generated projects")
    p.add_argument("--tasks", type=int, default=10000)
    p.add_argument("--workers", default="1 2 4")
    p.add_argument("--runs", type=int, default=3)
    return p.parse_args(argv)


def serial(files):
    import mppfilter.dask
    began = time.perf_counter()
    for path in files:
        mppfilter.dask.read_file(path)
    return time.perf_counter() - began


def on_cluster(files, workers):
    import dask
    import distributed
    import mppfilter.dask
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  dashboard_address="127.0.0.1:0", host="127.0.0.1") as cluster, \
            distributed.Client(cluster) as client:
        client.run(lambda: __import__("mppfilter.dask") and __import__("pandas"))  # imports are not timed
        began = time.perf_counter()
        frames = mppfilter.dask.read_many(files, client=client)
        # Every partition of every frame made, only its length sent back.
        lengths = dask.compute(*[frame.map_partitions(len) for frame in frames.values()])
        rows = sum(int(n.sum()) for n in lengths)
        took = time.perf_counter() - began
    return took, rows


def bench(name, files, args):
    total = sum(os.path.getsize(p) for p in files)
    print("%s: %d files, %.1f MB" % (name, len(files), total / 1e6), flush=True)
    rounds = {"one process": []}
    workers = [int(w) for w in args.workers.split()]
    for w in workers:
        rounds["%d workers" % w] = []
    for _ in range(args.runs):
        rounds["one process"].append(serial(files))
        for w in workers:
            rounds["%d workers" % w].append(on_cluster(files, w)[0])
    for label, times in rounds.items():
        median = statistics.median(times)
        print("  %-12s %8.2f s  %8.1f files/s  %8.1f MB/s" % (label, median, len(files) / median, total / 1e6 / median),
              flush=True)


def main(argv):
    args = parse_args(argv)
    sys.path.insert(0, os.path.join(args.build, "python"))
    if args.corpus:
        files = sorted(os.path.join(d, f) for d, _, fs in os.walk(args.corpus) for f in fs if f.endswith(".mpp"))
        bench("corpus %s" % args.corpus, files, args)
    if args.generated:
        workdir = tempfile.mkdtemp(prefix="mpp-dask-")
        try:
            make_sample = os.path.join(args.build, "bin", "mpp_make_sample")
            files = []
            for i in range(args.generated):
                path = os.path.join(workdir, "p%03d.mpp" % i)
                subprocess.run([make_sample, "--tasks", str(args.tasks), "--file-id", str(FILE_IDS[i % len(FILE_IDS)]),
                                "--seed", str(i + 1), path], check=True)
                files.append(path)
            bench("%d generated projects of %d tasks" % (args.generated, args.tasks), files, args)
        finally:
            shutil.rmtree(workdir)


if __name__ == "__main__":
    main(sys.argv[1:])
