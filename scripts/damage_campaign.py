#!/usr/bin/python3
"""Every kind of damage on real project files of every FileId, at three buffer sizes.

Usage: damage_campaign.py MPPCAT CORPUS_DIR [--jobs N] [--files REL ...] [--examples N]

Each file of FILES (or those given) is damaged in every way of tests/mppcat/mutations.py and
each copy read with `mppcat --format json --buffer-kb K` for K in 1, 2 and 64. The table gives
the runs per mutation kind by exit code and rows kept (all, some, none of the undamaged file's),
then the runs that exit 0 with a section, row, property or item lost, and the copies whose
verdict (exit code, rows) differs between buffer sizes. Exits 1 when either is not zero.
The test suite's damaged-file test reads a sample of the same copies.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "mppcat"))
import mutations  # noqa: E402

FILES = [
    "generated/task-links/task-links-project2003-mpp8.mpp",                           # 1223
    "misc/legacy__mpp8flags1.mpp",                                                      # 1223
    "misc/DurationTest8.mpp",                                                           # 1223
    "generated/assignment-assignments/assignment-assignments-project2000-mpp9.mpp",   # 1224
    "generated/task-links/task-links-project2007-mpp9.mpp",                           # 1224
    "generated/assignment-assignments/assignment-assignments-project2007-mpp12.mpp",  # 1226
    "misc/mpp12embedded.mpp",                                                           # 1226
    "generated/assignment-assignments/assignment-assignments-project2010-mpp14.mpp",  # 1228
    "generated/assignment-assignments/assignment-assignments-project2019-mpp14.mpp",  # 1233
    "generated/project-properties/project-properties-project2019-mpp14.mpp",          # 1233
]
BUFFERS = (1, 2, 64)
TIMEOUT = 30


def read(mppcat, path, kb):
    try:
        p = subprocess.run([mppcat, "--format", "json", "--buffer-kb", str(kb), path], capture_output=True,
                           timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return "timeout", None, b""
    doc = None
    if p.stdout:
        try:
            doc = json.loads(p.stdout)
        except ValueError:
            return "bad json", None, p.stderr
    return p.returncode, doc, p.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mppcat")
    ap.add_argument("corpus")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--files", nargs="*", default=FILES)
    ap.add_argument("--examples", type=int, default=3, help="examples shown per kind of fault")
    ap.add_argument("--details", help="write every run that loses with exit 0 or varies into this file")
    args = ap.parse_args()
    table = collections.Counter()
    lost_runs = collections.defaultdict(list)
    varying = collections.defaultdict(list)
    messages = collections.Counter()
    runs = 0
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for rel in args.files:
            source = os.path.join(args.corpus, rel)
            if not os.path.exists(source):
                print("skipped: no corpus file %s" % source)
                continue
            code, whole, _ = read(args.mppcat, source, 2)
            if code != 0:
                print("%s: the undamaged file exits %s" % (rel, code))
                continue
            with open(source, "rb") as f:
                data = f.read()
            jobs = []
            for n, (kind, label, damaged) in enumerate(mutations.variants(data, whole, every=True)):
                path = os.path.join(work, "%d.mpp" % n)
                with open(path, "wb") as f:
                    f.write(damaged)
                jobs.append((kind, label, path, [pool.submit(read, args.mppcat, path, kb) for kb in BUFFERS]))
            for kind, label, path, futures in jobs:
                verdicts = []
                for kb, future in zip(BUFFERS, futures):
                    code, doc, err = future.result()
                    runs += 1
                    rows = mutations.kept(doc, whole)
                    table[kind, code, rows] += 1
                    if code == 0:
                        why = mutations.lost(doc, whole)
                        if why:
                            lost_runs[kind].append("%s %s at %d KB: %s" % (rel, label, kb, why))
                    elif code == 6:
                        line = err.decode("utf-8", "replace").strip().split("\n")[-1]
                        messages[line.split("): ", 1)[-1].split(";")[0][:100]] += 1
                    verdicts.append((code, mutations.row_counts(doc or {}), len((doc or {}).get("items", []))))
                if any(v != verdicts[0] for v in verdicts):
                    varying[kind].append("%s %s: %s" % (rel, label, verdicts))
                os.unlink(path)
    print("%d runs (%d files, buffers %s KB)" % (runs, len(args.files), ", ".join(map(str, BUFFERS))))
    print("%-16s %5s %6s %6s %6s   %s" % ("kind", "exit", "all", "some", "none", "exit 0 with loss"))
    for kind in mutations.KINDS:
        codes = sorted({c for (k, c, _) in table if k == kind}, key=str)
        for code in codes:
            counts = [table[kind, code, r] for r in ("all", "some", "none")]
            extra = len(lost_runs[kind]) if code == 0 else ""
            print("%-16s %5s %6d %6d %6d   %s" % (kind, code, *counts, extra))
    total_lost = sum(len(v) for v in lost_runs.values())
    total_varying = sum(len(v) for v in varying.values())
    print("exit 0 with a loss: %d runs; verdict varies with the buffer: %d copies" % (total_lost, total_varying))
    for kind in mutations.KINDS:
        for line in lost_runs[kind][:args.examples]:
            print("  lost: " + line)
        for line in varying[kind][:args.examples]:
            print("  varies: " + line)
    if args.details:
        with open(args.details, "w") as f:
            for kind in mutations.KINDS:
                f.writelines("lost: %s\n" % line for line in lost_runs[kind])
                f.writelines("varies: %s\n" % line for line in varying[kind])
    print("exit-6 messages:")
    for text, count in messages.most_common(12):
        print("  %6d  %s" % (count, text))
    return 1 if total_lost or total_varying else 0


if __name__ == "__main__":
    sys.exit(main())
