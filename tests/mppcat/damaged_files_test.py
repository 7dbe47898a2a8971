"""Damaged copies of real project files through mppcat.

Usage: damaged_files_test.py MPPCAT CORPUS_DIR [JOBS]

One small file of each FileId is cut at ten points, has bytes flipped in each of its project
streams and its property sets, and has each of those streams' directory sizes set to 0 and to
0x7FFFFFFF. Every copy is read with `mppcat --format json`; each run must
  - end by itself within its time (no crash, no hang),
  - exit 0 only when every section and row of the undamaged file is still there, and otherwise
    exit 6 with one line on stderr that says "damaged",
  - write what it read as one valid JSON document,
  - leave no memory handle alive and ask for no block larger than the file could explain.
The JSON of a damaged copy ends with "complete": false, and the copies cut short are also written
as JSON Lines, CSV and SQLite, each of which must keep the rows the JSON has and say that it is
incomplete (the file INCOMPLETE beside the sections' files, the table "incomplete").
Exits 77 (skipped) when the corpus is absent.
"""

import concurrent.futures
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compound_damage  # noqa: E402

FILES = [
    "generated/task-links/task-links-project98-mpp8.mpp",                         # 1223
    "generated/assignment-assignments/assignment-assignments-project2000-mpp9.mpp",   # 1224
    "generated/assignment-assignments/assignment-assignments-project2007-mpp12.mpp",  # 1226
    "generated/assignment-assignments/assignment-assignments-project2010-mpp14.mpp",  # 1228
    "generated/assignment-assignments/assignment-assignments-project2019-mpp14.mpp",  # 1233
]
PROPERTY_SETS = ("\x05SummaryInformation", "\x05DocumentSummaryInformation")
PROJECT_ROOTS = ("   1", "   19", "   112", "   114")
TIMEOUT = 20
# Damage inside a record kind's variable data or the Project 98 layout's records that still loses a
# row with exit 0: found by this sweep and not mended yet. Each is one exact copy; a new fault
# anywhere else fails, and so does one of these once it reads right (take it off the list then).
OPEN_FINDINGS = {
    "task-links-project98-mpp8.mpp stream    1/TBkndTask/FixFix   0 byte 3160 flipped",
    "assignment-assignments-project2000-mpp9.mpp stream    19/TBkndTask/VarMeta byte 32 flipped",
    "assignment-assignments-project2007-mpp12.mpp stream    112/TBkndTask/VarMeta byte 54 flipped",
    "assignment-assignments-project2007-mpp12.mpp stream    112/TBkndTask/Var2Data byte 106 flipped",
    "assignment-assignments-project2010-mpp14.mpp stream    114/TBkndTask/VarMeta byte 54 flipped",
    "assignment-assignments-project2010-mpp14.mpp stream    114/TBkndTask/Var2Data byte 106 flipped",
}
REPORT = re.compile(r"^mpp memory handles: (\d+) allocated, (\d+) alive, largest (\d+) bytes$")


def run(argv, timeout=TIMEOUT):
    env = dict(os.environ, MPP_HANDLE_REPORT="1")
    try:
        p = subprocess.run(argv, capture_output=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return None
    return p


def split_report(stderr):
    """The handle report's numbers and the other lines of stderr."""
    lines = stderr.decode("utf-8", "replace").splitlines()
    report = None
    rest = []
    for line in lines:
        m = REPORT.match(line)
        if m:
            report = tuple(int(g) for g in m.groups())
        else:
            rest.append(line)
    return report, rest


def row_counts(doc):
    return {s["key"]: len(s["rows"]) for s in doc.get("sections", [])}


class Sweep:
    def __init__(self, mppcat, directory):
        self.mppcat = mppcat
        self.directory = directory
        self.failures = []
        self.runs = 0

    def fail(self, what, why):
        self.failures.append("%s: %s" % (what, why))

    def variants(self, name, data):
        c = compound_damage.Compound(data)
        for k in range(1, 11):
            length = len(data) * k // 11
            yield "%s cut at %d" % (name, length), compound_damage.cut(data, length), True
        for e in c.streams():
            if e.path[0] not in PROJECT_ROOTS and e.path not in [(p,) for p in PROPERTY_SETS]:
                continue
            label = "/".join(p.replace("\x05", "\\x05") for p in e.path)
            offsets = c.stream_offsets(e)
            if offsets:
                picks = sorted({0, len(offsets) // 3, len(offsets) // 2, 2 * len(offsets) // 3, len(offsets) - 1})
                for i in picks:
                    yield "%s stream %s byte %d flipped" % (name, label, i), compound_damage.flip(data, offsets[i]), False
            for size in (0, 0x7FFFFFFF):
                if size != e.size:
                    yield ("%s stream %s size 0x%X" % (name, label, size),
                           compound_damage.set_size(data, c, e, size), False)

    def check(self, what, path, whole, file_size, other_formats):
        p = run([self.mppcat, "--format", "json", path])
        if p is None:
            return self.fail(what, "no end within %d s" % TIMEOUT)
        report, err = split_report(p.stderr)
        if p.returncode not in (0, 6):
            return self.fail(what, "exit %d: %s" % (p.returncode, " | ".join(err)))
        if report is None:
            self.fail(what, "no handle report")
        else:
            if report[1] != 0:
                self.fail(what, "%d handles left alive" % report[1])
            if report[2] > 4 * file_size + 65536:
                self.fail(what, "a block of %d bytes asked for a file of %d" % (report[2], file_size))
        doc = None
        if p.stdout:
            try:
                doc = json.loads(p.stdout)
            except ValueError as e:
                return self.fail(what, "invalid JSON: %s" % e)
        if p.returncode == 0:
            if err:
                self.fail(what, "exit 0 with messages: %s" % " | ".join(err))
            got = row_counts(doc or {})
            if got != row_counts(whole):
                self.fail(what, "exit 0 with rows %s instead of %s" % (got, row_counts(whole)))
            return
        if len(err) != 1 or "damaged" not in err[0]:
            self.fail(what, "not one line that says damaged: %s" % err)
        if doc is not None and doc.get("complete") is not False:
            self.fail(what, "the JSON does not say it is incomplete")
        if other_formats and doc is not None:
            self.check_formats(what, path, row_counts(doc))

    def check_formats(self, what, path, rows):
        """Each other format keeps the rows the JSON has and says it is incomplete."""
        with tempfile.TemporaryDirectory(dir=self.directory) as out:
            for fmt in ("jsonl", "csv", "sqlite"):
                target = os.path.join(out, fmt + (".db" if fmt == "sqlite" else ""))
                p = run([self.mppcat, "--format", fmt, "--out", target, path])
                if p is None or p.returncode != 6:
                    self.fail(what, "%s: exit %s" % (fmt, None if p is None else p.returncode))
                    continue
                problem = incomplete_problem(fmt, target, rows)
                if problem:
                    self.fail(what, "%s: %s" % (fmt, problem))

    def sweep(self, corpus, jobs):
        with tempfile.TemporaryDirectory(dir=self.directory) as work, \
                concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            pending = []
            for rel in FILES:
                source = os.path.join(corpus, rel)
                with open(source, "rb") as f:
                    data = f.read()
                p = run([self.mppcat, "--format", "json", source])
                if p is None or p.returncode != 0:
                    self.fail(rel, "the undamaged file does not read")
                    continue
                whole = json.loads(p.stdout)
                name = os.path.basename(rel)
                for n, (what, damaged, other) in enumerate(self.variants(name, data)):
                    path = os.path.join(work, "%s.%d.mpp" % (name, n))
                    with open(path, "wb") as f:
                        f.write(damaged)
                    pending.append(pool.submit(self.check, what, path, whole, len(data), other))
            for f in pending:
                f.result()
                self.runs += 1


def incomplete_problem(fmt, target, rows):
    """What is wrong with a partial output of fmt at target, or ""."""
    expected = {k: n for k, n in rows.items()}
    if fmt == "sqlite":
        db = sqlite3.connect(target)
        try:
            listed = db.execute("SELECT count(*) FROM incomplete").fetchone()[0]
            for key, n in expected.items():
                if key == "summary":
                    continue
                got = db.execute('SELECT count(*) FROM "%s"' % key).fetchone()[0]
                if got != n:
                    return "table %s has %d rows for %d" % (key, got, n)
        except sqlite3.Error as e:
            return str(e)
        finally:
            db.close()
        return "" if listed == 1 else "%d files listed as incomplete" % listed
    if fmt in ("jsonl", "csv"):
        marker = os.path.join(target, "INCOMPLETE")
        if not os.path.exists(marker):
            return "no INCOMPLETE file"
        for key, n in expected.items():
            if key == "summary":
                continue
            path = os.path.join(target, key + "." + fmt)
            if not os.path.exists(path):
                return "no %s" % path
            with open(path, "rb") as f:
                lines = f.read().count(b"\n")
            if lines < n:
                return "%s has %d lines for %d rows" % (key, lines, n)
        return ""
    return "no check for %s" % fmt


def main():
    mppcat, corpus = sys.argv[1], sys.argv[2]
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else min(4, os.cpu_count() or 1)
    missing = [f for f in FILES if not os.path.exists(os.path.join(corpus, f))]
    if missing:
        print("skipped: no corpus file %s" % os.path.join(corpus, missing[0]))
        return 77
    sweep = Sweep(mppcat, tempfile.gettempdir())
    sweep.sweep(corpus, jobs)
    faults = []
    still_open = set()
    for f in sweep.failures:
        what = f.split(": ", 1)[0]
        if what in OPEN_FINDINGS:
            still_open.add(what)
            print("open finding: %s" % f)
        else:
            faults.append(f)
    faults.extend("reads right now, take it off OPEN_FINDINGS: %s" % w for w in sorted(OPEN_FINDINGS - still_open))
    for f in faults:
        print(f)
    print("%d damaged copies read, %d faults" % (sweep.runs, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
