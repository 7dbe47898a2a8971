"""The load test: every corpus file read by as many mppcat processes at once as there are cores,
over and over for a while, each output compared with the same file's serial reading.

Usage: stress.py MPPCAT CORPUS_DIR SECONDS [JOBS]

A serial pass first reads every .mpp file below CORPUS_DIR once with --format json and keeps its
exit code, stdout and stderr. Then JOBS loops (default: the number of cores) each read the files
in an order of their own until SECONDS have passed; every reading must give exactly the serial
pass's bytes and exit code, and end within its time. Exits 77 (skipped) when the corpus is absent.
"""

import concurrent.futures
import hashlib
import os
import random
import subprocess
import sys
import threading
import time

TIMEOUT = 60


def read(mppcat, path):
    try:
        p = subprocess.run([mppcat, "--format", "json", path], capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    return p.returncode, hashlib.sha256(p.stdout).hexdigest(), p.stderr


def main():
    mppcat, corpus, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else (os.cpu_count() or 1)
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names if f.endswith(".mpp"))
    if not files:
        print("skipped: no .mpp file below %s" % corpus)
        return 77
    serial = {f: read(mppcat, f) for f in files}
    problems = [("%s: no end within %d s in the serial pass" % (f, TIMEOUT)) for f, r in serial.items() if r is None]
    lock = threading.Lock()
    reads = [0]
    deadline = time.monotonic() + seconds

    def loop(seed):
        order = list(files)
        random.Random(seed).shuffle(order)
        while time.monotonic() < deadline:
            for f in order:
                if time.monotonic() >= deadline:
                    return
                got = read(mppcat, f)
                with lock:
                    reads[0] += 1
                    if got is None:
                        problems.append("%s: no end within %d s under load" % (f, TIMEOUT))
                    elif got != serial[f]:
                        problems.append("%s: exit %d and output %s under load, %s serially" %
                                        (f, got[0], got[1][:12], "exit %d and output %s" % (serial[f][0], serial[f][1][:12])))

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(loop, range(jobs)))
    failing = sum(1 for r in serial.values() if r is not None and r[0] != 0)
    for p in problems[:50]:
        print(p)
    print("%d files (%d not read whole serially, as expected of damaged or protected ones), %d parallel loops, "
          "%d readings in %.0f s, %d differences" % (len(files), failing, jobs, reads[0], seconds, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
