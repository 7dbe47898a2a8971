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
in every other format, each of which must keep the rows the JSON has and say that it is
incomplete in its own form: the file INCOMPLETE beside the sections' files of JSON Lines and CSV,
the table "incomplete" of SQLite, a last object {"file", "complete": false} of JSON Lines on
stdout, a last line of the text and of the terminal summary, data-complete="false" and a notice
on the HTML page; CSV on stdout has nothing but the exit status. The undamaged files say none of
it. Each copy cut short is also put between two undamaged files in one SQLite database: it keeps
its rows and is the one file listed as incomplete, and the run exits 6 naming it.

A sample of each further kind of damage (tests/mppcat/mutations.py: directory sizes of 1 and
4096, whole sectors inserted, zeroed, filled or copied, FAT and MiniFAT entries, cuts, a task's
unique ID) and the damaged copies kept as recipes in fuzz/regressions are read at buffer sizes of
1, 2 and 64 KB: each exits 0 only with nothing lost (no section, row, property or item), else 6
with one line that says "damaged" and JSON that says it is incomplete, and the three readings
agree (exit code, rows and items). scripts/damage_campaign.py runs every copy of the same kinds.
Exits 77 (skipped) when the corpus is absent.
"""

import concurrent.futures
import csv
import io
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compound_damage  # noqa: E402
import mutations  # noqa: E402
import recipes  # noqa: E402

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
REGRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "regressions")
BUFFERS = (1, 2, 64)
# The kinds the sweep's own variants do not cover already.
SAMPLED_KINDS = {"size 1", "size 4096", "sector inserted", "sector zeroed", "sector 0xFF", "sector copied",
                 "FAT entry", "MiniFAT entry", "cut", "unique ID"}
# Damaged copies that still lose a row with exit 0: found by this sweep and not mended yet. Each
# is one exact copy's label; a new fault anywhere else fails, and so does one of these once it
# reads right (take it off the list then).
OPEN_FINDINGS = set()
# The marks of an incomplete output on stdout.
TEXT_MARK = "[incomplete: the reading stopped part way; the lines above are what was read before it]"
SUMMARY_MARK = "  Incomplete: the reading stopped part way; these are the sections and rows read before it."
HTML_BODY = re.compile(r"<body( data-complete=\"false\")?>\n(<p class=\"incomplete\" role=\"alert\">)?")
SUMMARY_ROWS = re.compile(r"^  (.+?)  +(\d+) rows?$")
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

    def check(self, what, path, source, whole, file_size, other_formats):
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
            self.check_formats(what, path, doc, complete=False)
            self.check_batch(what, path, row_counts(doc), source, row_counts(whole))

    def check_buffers(self, what, path, whole, expect=None):
        """The copy read at every buffer size: no loss with exit 0, one damaged line otherwise,
        and the same verdict each time."""
        verdicts = []
        for kb in BUFFERS:
            p = run([self.mppcat, "--format", "json", "--buffer-kb", str(kb), path])
            label = "%s at %d KB" % (what, kb)
            if p is None:
                return self.fail(label, "no end within %d s" % TIMEOUT)
            _, err = split_report(p.stderr)
            try:
                doc = json.loads(p.stdout) if p.stdout else None
            except ValueError as e:
                return self.fail(label, "invalid JSON: %s" % e)
            if expect is not None and p.returncode != expect:
                self.fail(label, "exit %d instead of %d: %s" % (p.returncode, expect, err))
            if p.returncode == 0:
                loss = mutations.lost(doc, whole)
                if loss or err:
                    self.fail(label, "exit 0 with %s" % (loss or err))
            elif p.returncode == 6:
                if len(err) != 1 or "damaged" not in err[0]:
                    self.fail(label, "not one line that says damaged: %s" % err)
                if doc is not None and doc.get("complete") is not False:
                    self.fail(label, "the JSON does not say it is incomplete")
            elif p.returncode != 3:  # a copy that no longer shows a project storage
                self.fail(label, "exit %d: %s" % (p.returncode, " | ".join(err)))
            verdicts.append((p.returncode, row_counts(doc or {}), len((doc or {}).get("items", []))))
        if any(v != verdicts[0] for v in verdicts):
            self.fail(what, "the verdict depends on the buffer size: %s" % verdicts)

    def check_formats(self, what, path, doc, complete):
        """Each other format keeps the rows the JSON has and says whether it is complete."""
        rows = row_counts(doc)
        with tempfile.TemporaryDirectory(dir=self.directory) as out:
            for fmt in ("jsonl", "csv", "sqlite", "html", "text", "summary", "jsonl stdout", "csv stdout"):
                if fmt == "csv stdout" and "tasks" not in rows:
                    continue
                target = os.path.join(out, fmt.split()[0] + {"sqlite": ".db", "html": ".html"}.get(fmt, ""))
                argv = [self.mppcat] + ([] if fmt == "summary" else ["--format", fmt.split()[0]])
                argv += ["--section", "tasks"] if fmt == "csv stdout" else []
                argv += [] if fmt in ("text", "summary") or fmt.endswith("stdout") else ["--out", target]
                p = run(argv + [path])
                if p is None or p.returncode != (0 if complete else 6):
                    self.fail(what, "%s: exit %s" % (fmt, None if p is None else p.returncode))
                    continue
                problem = output_problem(fmt, target, p.stdout, rows, complete, path)
                if problem:
                    self.fail(what, "%s: %s" % (fmt, problem))

    def check_batch(self, what, path, rows, source, whole_rows):
        """The copy between two undamaged ones of source in one database: it alone is incomplete."""
        with tempfile.TemporaryDirectory(dir=self.directory) as out:
            db_path = os.path.join(out, "batch.db")
            p = run([self.mppcat, "--format", "sqlite", "--out", db_path, source, path, source])
            if p is None or p.returncode != 6:
                return self.fail(what, "batch: exit %s" % (None if p is None else p.returncode))
            _, err = split_report(p.stderr)
            named = [line for line in err if line.startswith("mppcat: %s: " % path)]
            if len(named) != 1 or "damaged" not in named[0]:
                self.fail(what, "batch: no one line naming the damaged file: %s" % err)
            db = sqlite3.connect(db_path)
            try:
                files = db.execute("SELECT file, path FROM files ORDER BY file").fetchall()
                listed = db.execute("SELECT path FROM incomplete JOIN files USING (file)").fetchall()
                if [f[1] for f in files] != [source, path, source] or listed != [(path,)]:
                    return self.fail(what, "batch: files %s, incomplete %s" % (files, listed))
                for key, n in rows.items():
                    if key == "summary":
                        continue
                    got = dict(db.execute('SELECT file, count(*) FROM "%s" GROUP BY file' % key).fetchall())
                    whole = whole_rows.get(key, 0)
                    if [got.get(f[0], 0) for f in files] != [whole, n, whole]:
                        self.fail(what, "batch: %s rows by file %s for %s" % (key, got, [whole, n, whole]))
            except sqlite3.Error as e:
                self.fail(what, "batch: %s" % e)
            finally:
                db.close()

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
                self.check_formats(rel, source, whole, complete=True)
                name = os.path.basename(rel)
                for n, (what, damaged, other) in enumerate(self.variants(name, data)):
                    path = os.path.join(work, "%s.%d.mpp" % (name, n))
                    with open(path, "wb") as f:
                        f.write(damaged)
                    pending.append(pool.submit(self.check, what, path, source, whole, len(data), other))
                sampled = [v for v in mutations.variants(data, whole, every=False) if v[0] in SAMPLED_KINDS]
                for n, (kind, label, damaged) in enumerate(sampled):
                    path = os.path.join(work, "%s.sample%d.mpp" % (name, n))
                    with open(path, "wb") as f:
                        f.write(damaged)
                    pending.append(pool.submit(self.check_buffers, "%s %s" % (name, label), path, whole))
            for recipe in recipes.load(REGRESSIONS):
                source = os.path.join(corpus, recipe.file)
                if not os.path.exists(source):
                    continue
                p = run([self.mppcat, "--format", "json", source])
                if p is None or p.returncode != 0:
                    self.fail(recipe.name, "the undamaged file does not read")
                    continue
                with open(source, "rb") as f:
                    damaged = recipe.apply(f.read())
                path = os.path.join(work, recipe.name + ".mpp")
                with open(path, "wb") as f:
                    f.write(damaged)
                pending.append(pool.submit(self.check_buffers, recipe.name, path, json.loads(p.stdout), recipe.expect))
            for f in pending:
                f.result()
                self.runs += 1


def csv_records(data):
    return list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))


def output_problem(fmt, target, stdout, rows, complete, path):
    """What is wrong with the output of fmt (at target, or stdout) of a file read whole or cut
    short, or "". Its tables have the rows, and it is marked incomplete only when it is."""
    tables = {k: n for k, n in rows.items() if k != "summary"}
    if fmt == "sqlite":
        db = sqlite3.connect(target)
        try:
            for key, n in tables.items():
                got = db.execute('SELECT count(*) FROM "%s"' % key).fetchone()[0]
                if got != n:
                    return "table %s has %d rows for %d" % (key, got, n)
            has_table = db.execute("SELECT count(*) FROM sqlite_master WHERE name = 'incomplete'").fetchone()[0]
            listed = db.execute("SELECT count(*) FROM incomplete").fetchone()[0] if has_table else 0
        except sqlite3.Error as e:
            return str(e)
        finally:
            db.close()
        return "" if listed == (0 if complete else 1) else "%d files listed as incomplete" % listed
    if fmt in ("jsonl", "csv"):
        if os.path.exists(os.path.join(target, "INCOMPLETE")) == complete:
            return "INCOMPLETE there" if complete else "no INCOMPLETE file"
        for key, n in tables.items():
            with open(os.path.join(target, key + "." + fmt), "rb") as f:
                data = f.read()
            got = len(csv_records(data)) - 1 if fmt == "csv" else data.count(b"\n")
            if got != n:
                return "%s has %d records for %d rows" % (key, got, n)
        return ""
    if fmt == "csv stdout":  # the one table, and nothing else
        got = len(csv_records(stdout)) - 1
        return "" if got == rows["tasks"] else "%d records for %d rows" % (got, rows["tasks"])
    if fmt == "jsonl stdout":
        objects = [json.loads(line) for line in stdout.splitlines()]
        mark = {"file": path, "complete": False}
        if (objects[-1:] == [mark]) == complete or any("complete" in o for o in objects[:-1]):
            return "last object %s" % (objects[-1:],)
        got = {}
        for o in objects[:len(objects) - (0 if complete else 1)]:
            if "section" in o:  # not a property's or an item's line
                got[o["section"]] = got.get(o["section"], 0) + 1
        return "" if got == {k: n for k, n in rows.items() if n} else "records %s for rows %s" % (got, rows)
    if fmt == "html":
        with open(target, encoding="utf-8") as f:
            page = f.read()
        m = HTML_BODY.search(page)
        if m is None or (m.group(1) is None) != complete or (m.group(2) is None) != complete:
            return "body %r" % (m and m.group(0))
        got = page.count("<tr data-level=")
        return "" if got == rows.get("tasks", 0) else "%d task rows for %d" % (got, rows.get("tasks", 0))
    lines = stdout.decode("utf-8").splitlines()
    if fmt == "text":
        return "" if (lines[-1:] == [TEXT_MARK]) != complete else "last line %s" % lines[-1:]
    if fmt == "summary":
        if (lines[-1:] == [SUMMARY_MARK]) == complete:
            return "last line %s" % lines[-1:]
        got = [int(m.group(2)) for m in map(SUMMARY_ROWS.match, lines) if m]
        return "" if got == list(rows.values()) else "section rows %s for %s" % (got, rows)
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
