#!/usr/bin/python3
"""Our Microsoft Project XML (`mppcat --format mspdi`) against Microsoft Project's own export of
the same save, element by element.

Each document is read into element groups: the project's settings (the plain children of
Project), Calendars, ExtendedAttributes, OutlineCodes, Tasks, Resources and Assignments, their
records keyed by UID (FieldID for the definitions; an assignment by its task's and resource's
UIDs where a file keeps no assignment UID). A record's nested elements are keyed too: a task's
PredecessorLink by its predecessor's UID, Baseline by Number, ExtendedAttribute by FieldID, a
calendar's WeekDay by DayType and Exception by its dates. Values compare by what they are:
durations by their length, numbers by their value, format codes with the project's default
resolved, everything else as text.

An element that one side writes and the other does not is compared where the other side writes
that element elsewhere in the same group (so that it knows it); an element of the export that we
never write is counted as "not written", one of ours that the export's version never writes as
"not exported". A difference with a recorded reason (tests/corpus/mspdi_reasons.json: file,
group, element, key and value patterns and the reason, each a file/export contradiction a
Microsoft Project user would accept) is counted apart; any other is unexplained.

Usage:
  mspdi_compare.py OURS.xml EXPORT.xml            one pair
  mspdi_compare.py --mppcat build/bin/mppcat      every corpus save that pairs with an export
"""

import argparse
import concurrent.futures
import json
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import conformance  # noqa: E402  (pairing files with exports)

NS = "{http://schemas.microsoft.com/project}"
GROUPS = ["Project", "Calendars", "ExtendedAttributes", "OutlineCodes", "Tasks", "Resources", "Assignments"]
# The groups that must have no unexplained difference.
STRICT = ["Calendars", "Tasks", "Resources", "Assignments"]
# Lists of records: (group, record element, key).
RECORDS = {"Calendars": "Calendar", "ExtendedAttributes": "ExtendedAttribute", "OutlineCodes": "OutlineCode",
           "Tasks": "Task", "Resources": "Resource", "Assignments": "Assignment"}
# Nested elements keyed within their record, by the child that names them.
NESTED_KEYS = {"PredecessorLink": "PredecessorUID", "Baseline": "Number", "ExtendedAttribute": "FieldID",
               "WeekDay": "DayType", "Value": "ValueID", "Mask": "Level", "WorkWeek": "Name"}
# Timephased data is no part of the project's tables.
SKIPPED = {"TimephasedData"}


def tag(e):
    return e.tag[len(NS):] if e.tag.startswith(NS) else e.tag


def flatten(e, prefix, out):
    """The element's leaves as {path: text}; repeated children keyed (NESTED_KEYS, an exception by
    its dates, otherwise by position)."""
    seen = {}
    for c in e:
        t = tag(c)
        if t in SKIPPED:
            continue
        if len(c) == 0:
            path = prefix + t
            if path in out:  # a repeated plain element
                seen[t] = seen.get(t, 1) + 1
                path = "%s%s#%d" % (prefix, t, seen[t])
            out[path] = (c.text or "").strip()
            continue
        key_child = NESTED_KEYS.get(t)
        if t == "WeekDay" and c.findtext(NS + "DayType") == "0":
            # A day of an exception, by its dates.
            key = "0:" + (c.findtext(NS + "TimePeriod/" + NS + "FromDate") or "")
        elif key_child is not None and c.find(NS + key_child) is not None:
            key = c.findtext(NS + key_child)
        elif t == "Exception":
            key = (c.findtext(NS + "TimePeriod/" + NS + "FromDate") or "") + ".." + \
                  (c.findtext(NS + "TimePeriod/" + NS + "ToDate") or "")
        else:
            seen[t] = seen.get(t, 0) + 1
            key = str(seen[t])
        flatten(c, "%s%s[%s]/" % (prefix, t, key), out)
    return out


def read_document(path_or_bytes):
    root = ET.fromstring(path_or_bytes) if isinstance(path_or_bytes, bytes) else ET.parse(path_or_bytes).getroot()
    doc = {"Project": {"project": {tag(c): (c.text or "").strip() for c in root if len(c) == 0}}}
    for group, item in RECORDS.items():
        records = {}
        for e in root.iterfind(NS + group + "/" + NS + item):
            fields = flatten(e, "", {})
            records[record_key(group, fields)] = fields
        doc[group] = records
    return doc


def record_key(group, fields):
    if group in ("ExtendedAttributes", "OutlineCodes"):
        return "FieldID " + fields.get("FieldID", fields.get("FieldName", "?"))
    if group == "Assignments" and "UID" not in fields:
        return "task %s / resource %s" % (fields.get("TaskUID"), fields.get("ResourceUID"))
    return "UID " + fields.get("UID", "?")


def assignment_pairs(records):
    """Assignments keyed by (task, resource) and their order within the pair, for a side without
    assignment UIDs."""
    out, n = {}, {}
    for key, fields in sorted(records.items(), key=lambda kv: int(kv[1].get("UID", "0") or 0)):
        pair = "task %s / resource %s" % (fields.get("TaskUID"), fields.get("ResourceUID"))
        n[pair] = n.get(pair, 0) + 1
        out[pair if n[pair] == 1 else "%s #%d" % (pair, n[pair])] = fields
    return out


# ---- Values -----------------------------------------------------------------------------------

_DURATION = re.compile(r"^(-)?P(?:(\d+)D)?T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?$")
FORMAT_ELEMENTS = {"DurationFormat", "LagFormat", "FreeformDurationFormat"}


def minutes(text):
    m = _DURATION.match(text)
    if not m:
        return None
    v = float(m.group(2) or 0) * 1440 + float(m.group(3) or 0) * 60 + float(m.group(4) or 0) + float(m.group(5) or 0) / 60
    return -v if m.group(1) else v


def number(text):
    try:
        v = float(text)
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def format_code(text, default):
    """A duration format code with the project's default (21, estimated 53) resolved."""
    try:
        c = int(text)
    except ValueError:
        return text
    estimated = c >= 32 and c not in (19, 20)
    base = c - 32 if estimated else c
    if base == 21:
        try:
            base = int(default)
        except ValueError:
            return text
    return base + (32 if estimated else 0)


def same(element, ours, theirs, default_format):
    if ours == theirs:
        return True
    name = re.sub(r"#\d+$", "", element.rsplit("/", 1)[-1])
    if name in FORMAT_ELEMENTS:
        return format_code(ours, default_format) == format_code(theirs, default_format)
    if name in ("GUID", "Guid", "SecondaryGuid"):
        return ours.strip("{}").upper() == theirs.strip("{}").upper()
    a, b = minutes(ours), minutes(theirs)
    if a is not None and b is not None:
        return abs(a - b) <= 0.05
    a, b = number(ours), number(theirs)
    if a is not None and b is not None:
        return abs(a - b) <= max(0.005, 1e-9 * abs(b))
    return False


# ---- The comparison ---------------------------------------------------------------------------


class Counts:
    FIELDS = ("compared", "equal", "recorded", "unexplained", "not written", "not exported")

    def __init__(self):
        self.n = {f: 0 for f in self.FIELDS}

    def add(self, other):
        for f in self.FIELDS:
            self.n[f] += other.n[f]


def element_names(records):
    """The element names (paths without their keys) a group's records write."""
    return {re.sub(r"\[[^]]*\]", "[]", re.sub(r"#\d+$", "", p)) for r in records.values() for p in r}


def generic(path):
    return re.sub(r"\[[^]]*\]", "[]", re.sub(r"#\d+$", "", path))


def compare(ours, theirs, file_name, reasons):
    """Counts by group and the differences of one pair of documents."""
    counts = {g: Counts() for g in GROUPS}
    differences = []
    default_format = theirs["Project"]["project"].get("DurationFormat", "7")
    for group in GROUPS:
        o_records, t_records = ours.get(group, {}), theirs.get(group, {})
        if group == "Assignments" and any(k.startswith("task ") for k in o_records):
            o_records, t_records = assignment_pairs(o_records), assignment_pairs(t_records)
        o_names, t_names = element_names(o_records), element_names(t_records)
        c = counts[group]
        for key in sorted(set(o_records) | set(t_records)):
            o, t = o_records.get(key), t_records.get(key)
            if o is None or t is None:
                c.n["compared"] += 1
                d = {"file": file_name, "group": group, "key": key, "element": "(record)",
                     "ours": "record" if o else "no record", "theirs": "record" if t else "no record"}
                judge(c, d, reasons, differences)
                continue
            for path in sorted(set(o) | set(t)):
                g = generic(path)
                if path not in o and g not in o_names:
                    c.n["not written"] += 1
                    continue
                if path not in t and g not in t_names:
                    c.n["not exported"] += 1
                    continue
                c.n["compared"] += 1
                ov, tv = o.get(path), t.get(path)
                if ov is not None and tv is not None and same(path, ov, tv, default_format):
                    c.n["equal"] += 1
                    continue
                d = {"file": file_name, "group": group, "key": key, "element": path,
                     "ours": "(absent)" if ov is None else ov, "theirs": "(absent)" if tv is None else tv}
                if group == "Assignments":
                    d["pair"] = "task %s / resource %s" % (t.get("TaskUID"), t.get("ResourceUID"))
                judge(c, d, reasons, differences)
    return counts, differences


# The tables of the conformance report by group: a difference there is the same file/export
# contradiction as the report's difference in that table's column, and takes its reason.
CONFORMANCE_TABLES = {"Tasks": "tasks", "Resources": "resources", "Assignments": "assignments"}
# The project's elements that the conformance report compares in other tables than its project
# table's.
CONFORMANCE_PROJECT = {"Title": ("properties", "Title"), "Author": ("properties", "Author"),
                       "StartDate": ("summary", "Start"), "FinishDate": ("summary", "Finish")}


def conformance_view(d):
    """The difference as the conformance report states it (its table, its column, our value as
    the table shows it), or None where the report has no such column."""
    element = d["element"]
    project_entry = next((f for f in conformance.FIELDS.get("project", []) if f["xml"] == element), None)
    if d["group"] == "Project" and project_entry is not None:
        table, column, kind = "project", project_entry["column"][0], project_entry["kind"]
    elif d["group"] == "Project":
        table_column = CONFORMANCE_PROJECT.get(element)
        if table_column is None:
            return None
        table, column, kind = table_column[0], table_column[1], "date" if "Date" in element else "text"
    else:
        table = CONFORMANCE_TABLES.get(d["group"])
        if table is None:
            return None
        m = re.match(r"^Baseline\[(\d+)\]/(\w+)$", element)
        if m:
            column, kind = "Baseline%s %s" % ("" if m.group(1) == "0" else m.group(1), m.group(2)), "baseline"
        else:
            entry = next((f for f in conformance.FIELDS[table] if f["xml"] == element), None)
            if entry is None:
                return None
            column, kind = entry["column"][0], entry["kind"]
    key = d.get("pair", d["key"]).replace("resource -65535", "resource none")
    return {"file": d["file"], "table": table, "column": column, "key": key, "ours": shown(kind, d["ours"]),
            "theirs": shown(kind, d["theirs"]), "xml": d["theirs"], "what": "value"}


def shown(kind, value):
    """An XML value as the conformance report's tables show it."""
    if value == "(absent)":
        return "null"
    if kind == "flag":
        return {"1": "Yes", "0": "No"}.get(value, value)
    if kind.startswith("enum:"):
        return conformance.expected_text(kind, value) or value
    if re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:00$", value):
        return value[:16]
    return value


def judge(c, d, reasons, differences):
    reason = reason_for(d, reasons["mspdi"])
    if not reason:
        view = conformance_view(d)
        reason = conformance.reason_for(view, reasons["conformance"]) if view else None
    if reason:
        c.n["recorded"] += 1
        d["reason"] = reason
    else:
        c.n["unexplained"] += 1
    differences.append(d)


def load_reasons(path):
    if not path or not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    return [{"files": re.compile(e["files"]), "group": re.compile(e.get("group", ".*")),
             "element": re.compile(e["element"]), "key": re.compile(e.get("key", ".*")),
             "ours": re.compile(e.get("ours", ".*"), re.S), "theirs": re.compile(e.get("theirs", ".*"), re.S),
             "reason": e["reason"]} for e in entries]


def reason_for(d, reasons):
    for r in reasons:
        if (r["files"].search(d["file"]) and r["group"].fullmatch(d["group"]) and r["element"].fullmatch(d["element"])
                and r["key"].fullmatch(d["key"]) and r["ours"].fullmatch(d["ours"]) and r["theirs"].fullmatch(d["theirs"])):
            return r["reason"]
    return None


# ---- The corpus -------------------------------------------------------------------------------


def corpus_pairs(corpus, only=None, next_entries=()):
    """Every save of generated/ and incoming/, and of the folders of next/ named, with the export
    that pairs with it."""
    out = []
    folders = []
    for part in ("generated", "incoming"):
        root = os.path.join(corpus, part)
        if os.path.isdir(root):
            folders += [os.path.join(root, category) for category in sorted(os.listdir(root))]
    folders += [os.path.join(corpus, "next", e) for e in next_entries if os.path.isdir(os.path.join(corpus, "next", e))]
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".mpp") or (only and not re.search(only, name)):
                continue
            xml = conformance.paired_export(os.path.join(folder, name))
            if xml:
                out.append((os.path.join(folder, name), xml))
    return out


def run_pair(mppcat, mpp, xml, reasons):
    name = os.path.basename(mpp)
    p = subprocess.run([mppcat, "--format", "mspdi", mpp], capture_output=True, timeout=120)
    theirs = read_document(xml)
    if p.returncode != 0:
        return name, None, "mppcat failed (%d): %s" % (p.returncode, p.stderr.decode("utf-8", "replace")[-200:])
    try:
        ours = read_document(p.stdout)
    except ET.ParseError as e:
        return name, None, "not well-formed: %s" % e
    # An export of another revision of the project (its task list differs) stands for no save.
    if conformance.saving_year(name) != conformance.saving_year(os.path.basename(xml)):
        names = {k: r.get("Name", "") for k, r in ours["Tasks"].items()}
        if any(names.get(k) != r.get("Name", "") for k, r in theirs["Tasks"].items() if k != "UID 0"):
            return name, None, "skipped: %s is of another revision" % os.path.basename(xml)
    counts, differences = compare(ours, theirs, name, reasons)
    return name, (counts, differences), None


def table(rows, out):
    """rows: {(group, format): Counts}."""
    formats = sorted({f for _, f in rows if f != "all"})
    out.write("%-19s %-6s %9s %9s %9s %11s %8s %11s %12s\n" % (
        "group", "format", "compared", "equal", "recorded", "unexplained", "equal %", "not written", "not exported"))
    for group in GROUPS + ["all"]:
        for fmt in formats + ["all"]:
            c = rows.get((group, fmt))
            if c is None or (c.n["compared"] == 0 and c.n["not written"] == 0):
                continue
            n = c.n
            pct = 100.0 * n["equal"] / n["compared"] if n["compared"] else 100.0
            out.write("%-19s %-6s %9d %9d %9d %11d %7.2f%% %11d %12d\n" % (
                group, fmt, n["compared"], n["equal"], n["recorded"], n["unexplained"], pct, n["not written"],
                n["not exported"]))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pair", nargs="*", help="OURS.xml EXPORT.xml")
    parser.add_argument("--mppcat", help="compare every corpus save that pairs with an export, through this mppcat")
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--corpus", default=os.path.join(top, "..", "shared", "corpus"))
    parser.add_argument("--reasons", default=os.path.join(top, "tests", "corpus", "mspdi_reasons.json"))
    parser.add_argument("--conformance-reasons", default=os.path.join(top, "tests", "corpus", "conformance_reasons.json"),
                        help="the conformance report's reasons, which hold for the same elements")
    parser.add_argument("--only", help="only the saves whose file name matches this pattern")
    parser.add_argument("--next", default="none",
                        help="the folders of next/ to compare too: all, none, @FILE (one a line) or a list")
    parser.add_argument("--min-equal", type=float, default=99.0, help="the lowest share of equal elements (%%)")
    parser.add_argument("--allow-unexplained", type=int, default=0,
                        help="the most unexplained differences allowed in %s together" % ", ".join(STRICT))
    parser.add_argument("--differences", action="store_true", help="list every difference")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args(argv)
    reasons = {"mspdi": load_reasons(args.reasons),
               "conformance": conformance.load_reasons(args.conformance_reasons)
               if os.path.exists(args.conformance_reasons) else []}

    results = []
    if args.pair:
        if len(args.pair) != 2:
            parser.error("give OURS.xml and EXPORT.xml")
        counts, differences = compare(read_document(args.pair[0]), read_document(args.pair[1]),
                                      os.path.basename(args.pair[0]), reasons)
        results.append((os.path.basename(args.pair[0]), (counts, differences), None))
    elif args.mppcat:
        if not os.path.isdir(args.corpus):
            print("skipped: no corpus at %s" % args.corpus)
            return 77
        pairs = corpus_pairs(args.corpus, args.only, conformance.next_entries(args.next, args.corpus))
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            results = list(pool.map(lambda p: run_pair(args.mppcat, p[0], p[1], reasons), pairs))
    else:
        parser.error("give a pair of documents or --mppcat")

    rows, failures, unexplained = {}, [], []
    for name, result, note in results:
        if result is None:
            if not note.startswith("skipped"):
                failures.append("%s: %s" % (name, note))
            continue
        fmt = conformance.file_format(name)
        counts, differences = result
        for group, c in counts.items():
            for key in ((group, fmt), (group, "all"), ("all", fmt), ("all", "all")):
                rows.setdefault(key, Counts()).add(c)
        for d in differences:
            if args.differences or "reason" not in d:
                (unexplained if "reason" not in d else []).append(d)
                if args.differences:
                    print(json.dumps(d, ensure_ascii=False))
    skipped = [name for name, result, note in results if result is None and note.startswith("skipped")]
    print("%d saves compared with their exports, %d skipped (the export is of another revision of the project)" % (
        sum(1 for _, result, _ in results if result is not None), len(skipped)))
    table(rows, sys.stdout)
    shown = 0
    for d in unexplained:
        if shown < 40 and not args.differences:
            print("unexplained: %s %s %s %s: ours %r, export %r" % (d["file"], d["group"], d["key"], d["element"],
                                                                   d["ours"], d["theirs"]))
        shown += 1
    for f in failures:
        print("failed: " + f)
    total = rows.get(("all", "all"), Counts()).n
    pct = 100.0 * total["equal"] / total["compared"] if total["compared"] else 100.0
    strict = sum(rows.get((g, "all"), Counts()).n["unexplained"] for g in STRICT)
    explained = 100.0 * (total["equal"] + total["recorded"]) / total["compared"] if total["compared"] else 100.0
    ok = not failures and pct >= args.min_equal and strict <= args.allow_unexplained
    print("%s: %.2f%% of %d compared elements equal (at least %.2f%% needed), %.2f%% equal or recorded; "
          "%d unexplained in %s (at most %d allowed)" % (
              "passed" if ok else "FAILED", pct, total["compared"], args.min_equal, explained, strict,
              ", ".join(STRICT), args.allow_unexplained))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
