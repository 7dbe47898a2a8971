#!/usr/bin/python3
"""Typed outputs of the real files: every file of the corpus read into SQLite (mppcat --format
sqlite) and into pandas (the mppfilter package), and every cell checked against what its field
is, whatever the file's format. A file that reads with exit 0 must give:

  not-a-date          a date field's cells: a date (ISO 8601 text in SQLite, a time in pandas) or
                      missing (NULL, NaT), never a text such as "NA"
  text-in-number      a number field's cells (and every cell of a column SQLite's `columns` table
                      types as a number, hours or a flag): a number or missing, never a text
  column-type         a date field typed as dates (`columns` type "date", dtype datetime64) and a
                      number field as numbers (integer, real or hours; a numeric dtype), also
                      where every cell is missing
  indented-name       a name without spaces before it (the outline level says the depth)
  huge-quantity       no quantity beyond what the file can hold: an amount of 2^31 or more (a
                      negative one read as a huge positive), or a duration, slack, delay or
                      variance longer than the years a schedule can span
  percent-over-100    % Complete, % Work Complete and Physical % Complete between 0 and 100
  date-out-of-range   dates between 1984 and 2149, the years Microsoft Project schedules in
  not-a-number        no NaN or infinity behind a number (SQLite keeps NULL and the shown text)
  code-outside-list   a coded field (Type, Constraint Type, Priority, ...) one of its values

Each failure names the file, the output, the table, the column, the row and the value. Run by
hand it fails on any of them; ctest gives --pending for the kinds still being fixed (reported,
not failed). The checks' own cases: python3 -m unittest typed_outputs_test.
"""

import argparse
import collections
import concurrent.futures
import datetime
import hashlib
import json
import math
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TOP, "scripts"))
import conformance  # noqa: E402  (the corpus's parts, as the conformance report reads them)

KINDS = {
    "not-a-date": "a date field's cell that is neither a date nor missing",
    "text-in-number": "a number field's cell (or a cell of a column typed as numbers) that holds text",
    "column-type": "a date field not typed as dates, or a number field not typed as numbers",
    "indented-name": "a name with spaces before it",
    "huge-quantity": "a quantity beyond what the file can hold (2^31 or more, or a span beyond the calendar)",
    "percent-over-100": "a percentage outside 0-100 where the field cannot exceed it",
    "date-out-of-range": "a date outside 1984-2149 delivered with exit 0",
    "not-a-number": "NaN or infinity behind a number",
    "code-outside-list": "a coded field's value that is none of its values",
}

# ---- What a field is, by its name ----------------------------------------------------------------

DATE_FIELD = re.compile(r"(?:.+ )?(?:Start|Finish)|(?:Start|Finish|Date)\d+|(?:.+ )?Date(?: [A-Z0-9]\d*)?"
                        r"|Created|Stop|Resume|Deadline")
# Lengths of time: they cannot be longer than the years a schedule spans.
SPAN_FIELD = re.compile(r"(?:.+ )?Duration\d*|(?:.+ )?(?:Slack|Delay|Lag)|(?:.+ )?(?:Start|Finish|Duration) Variance")
# Work, costs, rates and earned values: a negative one wrapped around reads 2^31 or more.
AMOUNT_FIELD = re.compile(r"(?:.+ )?(?:Work|Cost)\d*|(?:.+ )?(?:Work|Cost) Variance|(?:.+ )?Rate|Cost Per Use"
                          r"|ACWP|BCWP|BCWS|CV|SV|VAC|EAC|BAC")
OTHER_NUMBER_FIELD = re.compile(r".*%.*|(?:.+ )?ID|Number\d+|Priority|Outline Level|(?:.+ )?Units|Peak")
BOUNDED_PERCENT = {"% Complete", "% Work Complete", "Physical % Complete"}
NAME_FIELDS = {"Name", "Resource Name"}
# Coded fields: the texts (or numbers) Microsoft Project has for them; missing is allowed.
CODES = {
    ("tasks", "Type"): {"Fixed Units", "Fixed Duration", "Fixed Work"},
    ("tasks", "Constraint Type"): {"As Soon As Possible", "As Late As Possible", "Must Start On", "Must Finish On",
                                   "Start No Earlier Than", "Start No Later Than", "Finish No Earlier Than",
                                   "Finish No Later Than"},
    ("tasks", "Task Mode"): {"Auto Scheduled", "Manually Scheduled"},
    ("tasks", "Fixed Cost Accrual"): {"Start", "End", "Prorated"},
    ("tasks", "Earned Value Method"): {"% Complete", "Physical % Complete"},
    ("resources", "Type"): {"Work", "Material", "Cost"},
    ("resources", "Accrue At"): {"Start", "End", "Prorated"},
    ("resources", "Booking Type"): {"Committed", "Proposed"},
    ("assignments", "Resource Type"): {"Work", "Material", "Cost"},
    ("assignments", "Work Contour"): {"Flat", "Back Loaded", "Front Loaded", "Double Peak", "Early Peak", "Late Peak",
                                      "Bell", "Turtle", "Contoured"},
    ("assignments", "Cost Rate Table"): {"A", "B", "C", "D", "E"},
}
PRIORITY = (0, 1000)

FIRST_YEAR, LAST_YEAR = 1984, 2149
SPAN_LIMIT_HOURS = (datetime.date(LAST_YEAR + 1, 1, 1) - datetime.date(FIRST_YEAR, 1, 1)).days * 24
AMOUNT_LIMIT = 2 ** 31
NOT_A_NUMBER = re.compile(r"(?i)\bnan\b|\binf(?:inity)?\b")


def field_of(label):
    """The field a column stands for: a pandas label made unique ("Name (2)") is its field's."""
    return re.sub(r" \(\d+\)$", "", label)


def field_kind(field):
    """"date", "span", "amount", "number" or None (text, flags and the file's own fields)."""
    if DATE_FIELD.fullmatch(field):
        return "date"
    if SPAN_FIELD.fullmatch(field):
        return "span"
    if AMOUNT_FIELD.fullmatch(field):
        return "amount"
    if OTHER_NUMBER_FIELD.fullmatch(field):
        return "number"
    return None


# ---- The checks of one cell, the same for every output -------------------------------------------

_ISO_DATE = re.compile(r"\d{4}-\d\d-\d\d(?:[T ]\d\d:\d\d(?::\d\d(?:\.\d+)?)?)?")


def parse_iso(cell):
    """A date cell of SQLite as a datetime where it is ISO 8601 text; any other cell as it is (a
    text that is no date stays a text, for the date check to find)."""
    if not isinstance(cell, str) or not _ISO_DATE.fullmatch(cell):
        return cell
    try:
        return datetime.datetime.fromisoformat(cell)
    except ValueError:
        return cell


def date_faults(value):
    """A date cell (None, a datetime, or anything else) as (kind, detail) pairs."""
    if value is None:
        return []
    if not isinstance(value, datetime.datetime):
        return [("not-a-date", "not a date")]
    if not FIRST_YEAR <= value.year <= LAST_YEAR:
        return [("date-out-of-range", "outside %d-%d" % (FIRST_YEAR, LAST_YEAR))]
    return []


def number_faults(table, field, kind, value):
    """A number cell (None, a number, or anything else) as (kind, detail) pairs."""
    if value is None:
        return []
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return [("text-in-number", "not a number")]
    if math.isnan(value) or math.isinf(value):
        return [("not-a-number", "not a number")]
    faults = []
    if kind == "span" and abs(value) > SPAN_LIMIT_HOURS:
        faults.append(("huge-quantity", "longer than %d-%d (%d hours)" % (FIRST_YEAR, LAST_YEAR, SPAN_LIMIT_HOURS)))
    elif kind == "amount" and abs(value) >= AMOUNT_LIMIT:
        faults.append(("huge-quantity", "2^31 or more"))
    if field in BOUNDED_PERCENT and not 0 <= value <= 100:
        faults.append(("percent-over-100", "outside 0-100"))
    if field == "Priority" and not PRIORITY[0] <= value <= PRIORITY[1]:
        faults.append(("code-outside-list", "outside %d-%d" % PRIORITY))
    return faults


def text_faults(table, field, value):
    """A text cell's faults: an indented name, a code outside its list."""
    if not isinstance(value, str):
        return []
    faults = []
    if field in NAME_FIELDS and value[:1].isspace():
        faults.append(("indented-name", "spaces before the name"))
    codes = CODES.get((table, field))
    if codes is not None and value and value not in codes:
        faults.append(("code-outside-list", "not one of its values"))
    return faults


# ---- Findings ------------------------------------------------------------------------------------


class Findings:
    """The failures of one file's output: (kind, output, table, column, row, value, detail)."""

    def __init__(self, file, output):
        self.file, self.output = file, output
        self.failures = []

    def add(self, kind, table, column, row, value, detail):
        self.failures.append({"kind": kind, "file": self.file, "output": self.output, "table": table,
                              "column": column, "row": row, "value": value, "detail": detail})


def where(index, uid):
    return "row %s" % index if uid is None else "row %s (UID %s)" % (index, uid)


# ---- SQLite --------------------------------------------------------------------------------------

SQLITE_NUMBER_TYPES = {"integer", "real", "hours", "flag"}


def check_database(db, findings):
    """Every section table of a database mppcat wrote, by its `columns` table's types and by
    what each field is."""
    con = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
    try:
        columns = collections.defaultdict(list)
        for table, column, field, declared in con.execute("SELECT table_name, column_name, field, type FROM columns"):
            columns[table].append((column, field, declared))
        for table, cols in sorted(columns.items()):
            names = [c[0] for c in cols]
            check_sqlite_table(con, table, cols, findings, "unique_id" if "unique_id" in names else None)
    finally:
        con.close()


def _quoted(name):
    return '"%s"' % name.replace('"', '""')


def check_sqlite_table(con, table, cols, findings, uid_column):
    names = {c[0] for c in cols}
    select = ", ".join(_quoted(c[0]) for c in cols)
    uid = (", " + _quoted(uid_column)) if uid_column else ""
    rows = con.execute("SELECT row%s, %s FROM %s ORDER BY row" % (uid, select, _quoted(table))).fetchall()
    offset = 2 if uid_column else 1
    for i, (column, field, declared) in enumerate(cols):
        if declared == "shown text":
            continue
        kind = field_kind(field)
        label = "%s (%s)" % (column, field)
        if kind == "date" and declared != "date":
            findings.add("column-type", table, label, "column", declared, "a date field typed %r" % declared)
        elif kind in ("span", "amount", "number") and declared not in ("integer", "real", "hours"):
            findings.add("column-type", table, label, "column", declared, "a number field typed %r" % declared)
        dated = kind == "date" or declared == "date"
        numeric = kind in ("span", "amount", "number") or declared in SQLITE_NUMBER_TYPES
        if not (dated or numeric or field in NAME_FIELDS or (table, field) in CODES):
            continue
        companion = column + "_text" if column + "_text" in names else None
        shown = [c[0] for c in cols].index(companion) if companion else None
        for row in rows:
            value = row[offset + i]
            faults = []
            if dated:
                faults += date_faults(parse_iso(value))
            elif numeric:
                faults += number_faults(table, field, kind, value)
                text = row[offset + shown] if shown is not None else None
                if value is None and isinstance(text, str) and NOT_A_NUMBER.search(text):
                    faults.append(("not-a-number", "NULL with the shown text %r" % text))
                if declared == "flag" and value not in (None, 0, 1) and not faults:
                    faults.append(("text-in-number", "a flag that is neither 0 nor 1"))
            faults += text_faults(table, field, value)
            for fault, detail in faults:
                findings.add(fault, table, label, where(row[0], row[1] if uid_column else None), value, detail)


def read_sqlite(mppcat, path, scratch):
    """mppcat's database of one file: (exit status, the database's path)."""
    db = os.path.join(scratch, hashlib.sha1(path.encode("utf-8")).hexdigest() + ".db")
    ran = subprocess.run([mppcat, "--format", "sqlite", "--out", db, path], capture_output=True, timeout=300)
    return ran.returncode, db, ran.stderr.decode("utf-8", "replace").strip()


# ---- pandas --------------------------------------------------------------------------------------


def check_frames(frames, findings, pd):
    """Every DataFrame of a file, by each column's dtype and by what each field is."""
    for table, frame in frames.items():
        uids = frame["Unique ID"].tolist() if "Unique ID" in frame.columns else [None] * len(frame)
        uids = [None if _missing(pd, u) else u for u in uids]
        for label in frame.columns:
            check_series(table, label, frame[label], uids, findings, pd)


def _missing(pd, value):
    try:
        return value is None or bool(pd.isna(value))
    except (TypeError, ValueError):
        return False


def check_series(table, label, series, uids, findings, pd):
    field = field_of(label)
    kind = field_kind(field)
    dtype = series.dtype
    types = pd.api.types
    is_date = types.is_datetime64_any_dtype(dtype)
    is_number = types.is_numeric_dtype(dtype) and not types.is_bool_dtype(dtype)
    if kind == "date" and not is_date:
        findings.add("column-type", table, label, "column", str(dtype), "a date field of dtype %s" % dtype)
    elif kind in ("span", "amount", "number") and not is_number:
        findings.add("column-type", table, label, "column", str(dtype), "a number field of dtype %s" % dtype)
    dated = kind == "date" or is_date
    numeric = not dated and (kind in ("span", "amount", "number") or is_number)
    if not (dated or numeric or field in NAME_FIELDS or (table, field) in CODES):
        return
    if is_date or is_number:
        # Only the cells a check picks out go through the cell checks below.
        if is_date:
            years = series.dt.year
            picked = series.notna() & ((years < FIRST_YEAR) | (years > LAST_YEAR))
        else:
            numbers = series.astype("float64")
            picked = numbers.isna() & series.notna()  # NaN where the column has no NA of its own
            if kind == "span":
                picked |= numbers.abs() > SPAN_LIMIT_HOURS
            elif kind == "amount":
                picked |= numbers.abs() >= AMOUNT_LIMIT
            if field in BOUNDED_PERCENT:
                picked |= (numbers < 0) | (numbers > 100)
            if field == "Priority":
                picked |= (numbers < PRIORITY[0]) | (numbers > PRIORITY[1])
            picked |= numbers.abs() == math.inf
        rows = [i for i, p in enumerate(picked.tolist()) if p is True]
    else:
        rows = range(len(series))
    values = series.tolist()
    for i in rows:
        value = values[i]
        if _missing(pd, value):
            value = None
        elif isinstance(value, pd.Timestamp):
            value = value.to_pydatetime()
        elif hasattr(value, "item") and not isinstance(value, str):
            value = value.item()  # a NumPy scalar
        faults = date_faults(value) if dated else number_faults(table, field, kind, value) if numeric else []
        faults += text_faults(table, field, value)
        shown = value if value is None or isinstance(value, (str, int, float)) else str(value)
        for fault, detail in faults:
            findings.add(fault, table, label, where(i, uids[i]), shown, detail)


# ---- The run -------------------------------------------------------------------------------------


def corpus_files(corpus, next_parts):
    """The .mpp files of generated/, incoming/, misc/ and the given parts of next/."""
    out = set(conformance.corpus_files(corpus, True, next_parts))
    for dirpath, _, names in os.walk(os.path.join(corpus, "misc")):
        out |= {os.path.join(dirpath, n) for n in names if n.endswith(".mpp")}
    return sorted(out)


def check_file(path, corpus, mppcat, scratch, mppfilter, pd):
    """The findings of one file in both outputs, and a note where an output was not delivered."""
    name = os.path.relpath(path, corpus)
    notes = []
    sqlite_findings = Findings(name, "sqlite")
    status, db, error = read_sqlite(mppcat, path, scratch)
    if status == 0:
        check_database(db, sqlite_findings)
    else:
        notes.append("sqlite: exit %d: %s" % (status, error.splitlines()[-1] if error else ""))
    if os.path.exists(db):
        os.unlink(db)
    pandas_findings = Findings(name, "pandas")
    if mppfilter is not None:
        try:
            frames = mppfilter.read(path).to_pandas()
        except mppfilter.Error as e:
            notes.append("pandas: %s: %s" % (type(e).__name__, e))
        else:
            check_frames(frames, pandas_findings, pd)
    return name, sqlite_findings.failures + pandas_findings.failures, notes


_WORKER = {}


def _start_worker(corpus, mppcat, scratch, python_path):
    mppfilter, pd, _ = import_pandas(python_path)
    _WORKER.update(corpus=corpus, mppcat=mppcat, scratch=scratch, mppfilter=mppfilter, pd=pd)


def _check_in_worker(path):
    w = _WORKER
    return check_file(path, w["corpus"], w["mppcat"], w["scratch"], w["mppfilter"], w["pd"])


def import_pandas(python_path):
    """The mppfilter package and pandas, or (None, None, why not)."""
    if python_path:
        sys.path.insert(0, python_path)
    try:
        import mppfilter
        import pandas as pd
    except ImportError as e:
        return None, None, str(e)
    return mppfilter, pd, None


def report(failures, notes, files, pending, out):
    """Counts by kind, then for each kind every failing column (over the files) and every failing
    file; --details has every cell."""
    w = out.write
    w("Typed outputs (SQLite and pandas) of %d files of the corpus, %d of them without an output\n\n"
      % (files, len({name for name, _ in notes if name})))
    by_kind = collections.defaultdict(list)
    for f in failures:
        by_kind[f["kind"]].append(f)
    w("%-20s %9s %8s %6s\n" % ("", "cells", "columns", "files"))
    for kind in KINDS:
        fs = by_kind.get(kind, [])
        columns = {(f["file"], f["output"], f["table"], f["column"]) for f in fs}
        w("%-20s %9d %8d %6d%s\n" % (kind, len(fs), len(columns), len({f["file"] for f in fs}),
                                      "  (pending)" if kind in pending and fs else ""))
    for kind, text in KINDS.items():
        fs = by_kind.get(kind)
        if not fs:
            continue
        w("\n%s%s: %s: %d cells in %d files\n" % (kind, " (pending: does not fail)" if kind in pending else "", text,
                                                 len(fs), len({f["file"] for f in fs})))
        columns = collections.defaultdict(list)
        for f in fs:
            columns[(f["output"], f["table"], f["column"])].append(f)
        w("  by column:\n")
        for (output, table, column), cs in sorted(columns.items()):
            names = sorted({f["file"] for f in cs})
            e = cs[0]
            w("    %s %s: %s: %d %s in %d %s, e.g. %s %s %r%s\n"
              % (output, table, column, len(cs), "cell" if len(cs) == 1 else "cells", len(names),
                 "file" if len(names) == 1 else "files", e["file"], e["row"], e["value"],
                 "" if len(names) == 1 else " (also %s)" % ", ".join(n for n in names[:3] if n != e["file"])))
        by_file = collections.defaultdict(list)
        for f in fs:
            by_file[f["file"]].append(f)
        w("  by file:\n")
        for name, cs in sorted(by_file.items()):
            parts = []
            for output in ("sqlite", "pandas"):
                cols = sorted({(f["table"], f["column"]) for f in cs if f["output"] == output})
                if cols:
                    shown = ", ".join("%s: %s" % c for c in cols[:4])
                    shown += ", and %d more" % (len(cols) - 4) if len(cols) > 4 else ""
                    parts.append("%s %d %s (%s)" % (output, len(cols), "column" if len(cols) == 1 else "columns",
                                                    shown))
            w("    %s: %d %s; %s\n" % (name, len(cs), "cell" if len(cs) == 1 else "cells", "; ".join(parts)))
    if notes:
        w("\nFiles without an output (not checked)\n")
        for name, note in notes:
            w("  %s: %s\n" % (name, note))
    w("\n")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--mppcat", default=os.path.join(TOP, "build", "bin", "mppcat"))
    ap.add_argument("--corpus", default=os.environ.get("MPP_CORPUS_DIR", os.path.join(TOP, "..", "shared", "corpus")))
    ap.add_argument("--next", metavar="PARTS", default="@" + os.path.join(HERE, "next_in_tests.txt"),
                    help="the parts of next/ read: all, none, @FILE or a comma list (default: the tests' list)")
    ap.add_argument("--python-path", metavar="DIR", help="where the mppfilter package is (the build's python/)")
    ap.add_argument("--require-pandas", action="store_true", help="fail if the mppfilter package cannot be imported")
    ap.add_argument("--pending", metavar="KINDS", default="",
                    help="failures of these kinds (comma list of %s) are reported, not failed" % ", ".join(KINDS))
    ap.add_argument("--details", metavar="FILE", help="write every failure, one JSON object a line")
    ap.add_argument("--files", metavar="REGEX", help="only the files whose path in the corpus matches")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="files checked at once")
    args = ap.parse_args(argv)

    if not os.path.isdir(os.path.join(args.corpus, "generated")):
        print("typed outputs: no corpus at %s; nothing checked" % args.corpus)
        return 77
    if not os.access(args.mppcat, os.X_OK):
        print("typed outputs: no mppcat at %s" % args.mppcat, file=sys.stderr)
        return 2
    try:
        pending = conformance.pending_kinds(args.pending, KINDS)
        next_parts = conformance.next_entries(args.next, args.corpus)
    except (OSError, ValueError) as e:
        print("typed outputs: %s" % e, file=sys.stderr)
        return 2
    mppfilter, pd, why = import_pandas(args.python_path)
    if mppfilter is None:
        print("typed outputs: the pandas part is not run: %s" % why)
        if args.require_pandas:
            return 1
    files = [p for p in corpus_files(args.corpus, next_parts)
             if not args.files or re.search(args.files, os.path.relpath(p, args.corpus))]
    with tempfile.TemporaryDirectory() as scratch:
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs), initializer=_start_worker,
                                                    initargs=(args.corpus, args.mppcat, scratch,
                                                              args.python_path)) as pool:
            results = list(pool.map(_check_in_worker, files, chunksize=4))
    failures = [f for _, fs, _ in results for f in fs]
    notes = [(name, note) for name, _, ns in results for note in ns]
    report(failures, notes, len(files), pending, sys.stdout)
    if args.details:
        with open(args.details, "w", encoding="utf-8") as f:
            for failure in failures:
                f.write(json.dumps(failure, ensure_ascii=False, default=str) + "\n")
    failing = [f for f in failures if f["kind"] not in pending]
    if len(failing) < len(failures):
        print("typed outputs: %d failures of the kinds given as pending (%s) do not fail this run"
              % (len(failures) - len(failing), ", ".join(sorted(pending))))
    if failing:
        print("typed outputs: %d failures in %d files" % (len(failing), len({f["file"] for f in failing})))
        return 1
    return 0


# ---- The checks' own cases (python3 -m unittest typed_outputs_test) -------------------------------


class Fields(unittest.TestCase):
    def test_a_field_is_known_by_its_name(self):
        cases = [("Start", "date"), ("Finish", "date"), ("Baseline3 Finish", "date"), ("Actual Start", "date"),
                 ("Baseline Deliverable Start", "date"), ("Date7", "date"), ("Start10", "date"),
                 ("Constraint Date", "date"), ("Resource Date 1", "date"), ("Created", "date"), ("Stop", "date"),
                 ("Deadline", "date"), ("Duration", "span"), ("Duration3", "span"),
                 ("Baseline Estimated Duration", "span"),
                 ("Total Slack", "span"), ("Start Slack", "span"), ("Start Variance", "span"),
                 ("Duration Variance", "span"), ("Leveling Delay", "span"), ("Work", "amount"),
                 ("Baseline2 Work", "amount"), ("Work Variance", "amount"), ("Cost", "amount"), ("Cost7", "amount"),
                 ("Cost Variance", "amount"), ("Standard Rate", "amount"), ("Cost Per Use", "amount"),
                 ("BCWP", "amount"), ("% Complete", "number"), ("% concluída", "number"), ("Unique ID", "number"),
                 ("Resource ID", "number"), ("Number20", "number"), ("Priority", "number"), ("Max Units", "number"),
                 ("GUID", None), ("Calendar GUID", None), ("Name", None), ("Text3", None), ("Work Contour", None),
                 ("Cost Rate Table", None), ("Fixed Cost Accrual", None), ("Outline Code3", None),
                 ("Task Mode", None), ("Start Date Text", None), ("Flag1", None)]
        for field, kind in cases:
            with self.subTest(field=field):
                self.assertEqual(field_kind(field), kind)
        self.assertEqual(field_of("Name (2)"), "Name")


class Cells(unittest.TestCase):
    def test_dates(self):
        cases = [("2011-07-06T08:00", []), ("2011-07-06 17:30:00", []), ("2011-07-06", []), ("2149-12-31T17:00", []),
                 ("1984-01-01T00:00", []), (None, []), ("NA", ["not-a-date"]), ("", ["not-a-date"]),
                 ("06/07/2011", ["not-a-date"]), ("2011-13-01", ["not-a-date"]), (40000, ["not-a-date"]),
                 ("1983-12-31", ["date-out-of-range"]), ("2150-01-01T08:00", ["date-out-of-range"])]
        for cell, kinds in cases:
            with self.subTest(cell=cell):
                value = parse_iso(cell)
                self.assertEqual([k for k, _ in date_faults(value)], kinds)

    def test_numbers(self):
        span, amount = SPAN_LIMIT_HOURS, AMOUNT_LIMIT
        cases = [
            ("tasks", "Total Slack", -8.0, []), ("tasks", "Total Slack", 4294967288.0, ["huge-quantity"]),
            ("tasks", "Total Slack", span, []), ("tasks", "Free Slack", -span - 1, ["huge-quantity"]),
            ("tasks", "Duration", 7158278.0, ["huge-quantity"]), ("tasks", "Work", 7158278.0, []),
            ("tasks", "Work", amount, ["huge-quantity"]), ("tasks", "Fixed Cost", -2.9e272, ["huge-quantity"]),
            ("tasks", "Cost", amount - 1, []), ("tasks", "Number1", 1e12, []), ("tasks", "Unique ID", 4294967295, []),
            ("tasks", "% Complete", 100, []), ("tasks", "% Complete", 0, []),
            ("tasks", "% Complete", 1300, ["percent-over-100"]), ("assignments", "% Work Complete", 101, ["percent-over-100"]),
            ("tasks", "Physical % Complete", -1, ["percent-over-100"]), ("resources", "Peak", 250.0, []),
            ("tasks", "Priority", 1000, []), ("tasks", "Priority", 4800, ["code-outside-list"]),
            ("tasks", "Cost", float("nan"), ["not-a-number"]), ("tasks", "Work", float("inf"), ["not-a-number"]),
            ("tasks", "Priority", "Medium", ["text-in-number"]), ("tasks", "Baseline Work", "NA", ["text-in-number"]),
            ("tasks", "Cost", True, ["text-in-number"]), ("tasks", "Cost", None, []),
        ]
        for table, field, value, kinds in cases:
            with self.subTest(field=field, value=value):
                self.assertEqual([k for k, _ in number_faults(table, field, field_kind(field), value)], kinds)

    def test_texts(self):
        cases = [("tasks", "Name", "Task 1", []), ("tasks", "Name", "    Task 1", ["indented-name"]),
                 ("assignments", "Resource Name", "\tMason", ["indented-name"]), ("tasks", "Notes", "  indented", []),
                 ("tasks", "Type", "Fixed Work", []), ("tasks", "Type", "77", ["code-outside-list"]),
                 ("tasks", "Type", "", []), ("resources", "Type", "Fixed Work", ["code-outside-list"]),
                 ("assignments", "Work Contour", "Bell", []), ("tasks", "Name", None, [])]
        for table, field, value, kinds in cases:
            with self.subTest(table=table, field=field, value=value):
                self.assertEqual([k for k, _ in text_faults(table, field, value)], kinds)


def _found(findings):
    return sorted((f["kind"], f["table"], f["column"], f["row"]) for f in findings.failures)


class Outputs(unittest.TestCase):
    """A database and DataFrames made here, with one fault of each kind among right cells."""

    def test_a_database(self):
        with tempfile.TemporaryDirectory() as d:
            db = os.path.join(d, "t.db")
            con = sqlite3.connect(db)
            con.execute("CREATE TABLE columns (table_name, column_name, field, type)")
            con.executemany("INSERT INTO columns VALUES ('tasks', ?, ?, ?)", [
                ("unique_id", "Unique ID", "integer"), ("name", "Name", "text"), ("start", "Start", "date"),
                ("baseline_start", "Baseline Start", "text"), ("total_slack", "Total Slack", "hours"),
                ("cost", "Cost", "real"), ("cost_text", "Cost text", "shown text"), ("priority", "Priority", "integer"),
                ("milestone", "Milestone", "flag"), ("text1", "Text1", "text")])
            con.execute("CREATE TABLE tasks (file, row, unique_id, name, start, baseline_start, total_slack, cost,"
                        " cost_text, priority, milestone, text1)")
            con.executemany("INSERT INTO tasks VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", [
                (0, 0, "Project", "2011-07-06T08:00", None, 0.0, 0.0, "$0.00", 500, 0, "NA"),
                (1, 1, "    Task 1", "NA", "2011-07-06", 4294967288.0, None, "NaN", "Medium", "Yes", ""),
                (2, 2, "Task 2", "1983-12-31", "NA", -8.0, 12.5, "$12.50", 4800, 1, "1983-12-31")])
            con.commit()
            con.close()
            findings = Findings("f.mpp", "sqlite")
            check_database(db, findings)
        self.assertEqual(_found(findings), [
            ("code-outside-list", "tasks", "priority (Priority)", "row 2 (UID 2)"),
            ("column-type", "tasks", "baseline_start (Baseline Start)", "column"),
            ("date-out-of-range", "tasks", "start (Start)", "row 2 (UID 2)"),
            ("huge-quantity", "tasks", "total_slack (Total Slack)", "row 1 (UID 1)"),
            ("indented-name", "tasks", "name (Name)", "row 1 (UID 1)"),
            ("not-a-date", "tasks", "baseline_start (Baseline Start)", "row 2 (UID 2)"),
            ("not-a-date", "tasks", "start (Start)", "row 1 (UID 1)"),
            ("not-a-number", "tasks", "cost (Cost)", "row 1 (UID 1)"),
            ("text-in-number", "tasks", "milestone (Milestone)", "row 1 (UID 1)"),
            ("text-in-number", "tasks", "priority (Priority)", "row 1 (UID 1)")])

    def test_data_frames(self):
        try:
            import pandas as pd
        except ImportError:
            self.skipTest("no pandas")
        tasks = pd.DataFrame({
            "Unique ID": pd.array([0, 1, 2], dtype="Int64"),
            "Name": ["Project", "    Task 1", "Task 2"],
            "Start": pd.to_datetime(["2011-07-06 08:00", None, "1983-12-31"]),
            "Baseline Start": ["NA", None, "NA"],
            "Actual Start": [None, None, None],
            "Total Slack": [0.0, 4294967288.0, float("nan")],
            "% Complete": pd.array([100, 1300, None], dtype="Int64"),
            "Priority": ["Medium", 500, 500],
            "Number1": [float("nan")] * 3,
            "Type": ["Fixed Work", "77", None],
            "Text1": ["NA", "", None],
        })
        findings = Findings("f.mpp", "pandas")
        check_frames({"tasks": tasks}, findings, pd)
        self.assertEqual(_found(findings), [
            ("code-outside-list", "tasks", "Type", "row 1 (UID 1)"),
            ("column-type", "tasks", "Actual Start", "column"),
            ("column-type", "tasks", "Baseline Start", "column"),
            ("column-type", "tasks", "Priority", "column"),
            ("date-out-of-range", "tasks", "Start", "row 2 (UID 2)"),
            ("huge-quantity", "tasks", "Total Slack", "row 1 (UID 1)"),
            ("indented-name", "tasks", "Name", "row 1 (UID 1)"),
            ("not-a-date", "tasks", "Baseline Start", "row 0 (UID 0)"),
            ("not-a-date", "tasks", "Baseline Start", "row 2 (UID 2)"),
            ("percent-over-100", "tasks", "% Complete", "row 1 (UID 1)"),
            ("text-in-number", "tasks", "Priority", "row 0 (UID 0)")])


# A stand-in for mppcat: writes a database of one task whose name is indented and whose Start is "NA".
STAND_IN = """#!/usr/bin/python3
import sqlite3, sys
con = sqlite3.connect(sys.argv[sys.argv.index("--out") + 1])
con.execute("CREATE TABLE columns (table_name, column_name, field, type)")
con.executemany("INSERT INTO columns VALUES ('tasks', ?, ?, ?)", [("name", "Name", "text"), ("start", "Start", "date")])
con.execute("CREATE TABLE tasks (file, row, name, start)")
con.execute("INSERT INTO tasks VALUES (1, 0, '  Task', 'NA')")
con.commit()
"""


class Run(unittest.TestCase):
    def run_main(self, d, *extra):
        with open(os.devnull, "w") as null:
            stdout, sys.stdout = sys.stdout, null
            try:
                return main(["--mppcat", os.path.join(d, "mppcat"), "--corpus", d, "--next", "none", "--jobs", "1",
                             "--python-path", os.path.join(d, "no-module"), *extra])
            finally:
                sys.stdout = stdout

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(self.run_main(d), 77)  # no corpus
            os.makedirs(os.path.join(d, "generated", "cat"))
            open(os.path.join(d, "generated", "cat", "a.mpp"), "w").close()
            with open(os.path.join(d, "mppcat"), "w", encoding="utf-8") as f:
                f.write(STAND_IN)
            os.chmod(os.path.join(d, "mppcat"), 0o755)
            details = os.path.join(d, "details.jsonl")
            cases = [((), 1), (("--pending", "indented-name"), 1), (("--pending", "not-a-date,indented-name"), 0),
                     (("--pending", "late"), 2), (("--next", "nothing-such"), 2)]
            for extra, status in cases:
                with self.subTest(extra=extra):
                    self.assertEqual(self.run_main(d, "--details", details, *extra), status)
            with open(details, encoding="utf-8") as f:
                failures = [json.loads(line) for line in f]
        self.assertEqual(sorted((x["kind"], x["file"], x["output"], x["column"], x["value"]) for x in failures),
                         [("indented-name", "generated/cat/a.mpp", "sqlite", "name (Name)", "  Task"),
                          ("not-a-date", "generated/cat/a.mpp", "sqlite", "start (Start)", "NA")])


if __name__ == "__main__":
    sys.exit(main())
