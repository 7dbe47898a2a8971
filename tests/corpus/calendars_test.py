"""Every calendar of every corpus save that has Microsoft Project's XML export, against the export:
the calendar list (unique ID, name, base calendar, base or not), each calendar's working week
(per day: working or not, its working times; a day the export leaves out is the base calendar's,
"Default" in our rows) and its exceptions under <Exceptions> (range, working or not, working
times, name, recurrence, occurrences). Prints what it compared, by format; fails on any
difference.

Reads generated/, incoming/ and the parts of next/ that next_in_tests.txt lists. Run by ctest with
MPPCAT (the mppcat to run) and MPP_CORPUS_DIR; skipped without them."""

import collections
import concurrent.futures
import os
import subprocess
import json
import re
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import conformance as c  # noqa: E402

NS = "{http://schemas.microsoft.com/project}"
SECTIONS = ("tasks", "calendars", "calendar_hours", "calendar_exceptions")
DAY_NAMES = ("Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday")
MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December")
POSITIONS = ("First", "Second", "Third", "Fourth", "Last")
ITEMS = ("Day", "Weekday", "Weekend day") + DAY_NAMES


def text(elem, tag):
    child = elem.find(NS + tag)
    return None if child is None else (child.text or "")


def times_of(elem):
    """The working times under elem as [(HH:MM, HH:MM)]; an end at midnight is 24:00."""
    out = []
    for t in elem.iter(NS + "WorkingTime"):
        to = text(t, "ToTime")[:5]
        out.append((text(t, "FromTime")[:5], "24:00" if to == "00:00" else to))
    return out


def export_calendars(path):
    """{uid: {name, base, week: {day 1-7: (working, times)}, exceptions: [dict]}}."""
    root = ET.parse(path).getroot()
    calendars = {}
    for cal in root.iter(NS + "Calendar"):
        week = {}
        for wd in cal.iter(NS + "WeekDay"):
            day = int(text(wd, "DayType"))
            if 1 <= day <= 7 and wd.find(NS + "TimePeriod") is None:
                week[day] = (text(wd, "DayWorking") == "1", times_of(wd))
        exceptions = []
        for ex in cal.iter(NS + "Exception"):
            period = ex.find(NS + "TimePeriod")
            e = {k: text(ex, k) for k in ("Name", "Type", "Period", "DaysOfWeek", "MonthDay", "MonthItem",
                                          "MonthPosition", "Month", "Occurrences", "EnteredByOccurrences",
                                          "DayWorking")}
            e["From"] = text(period, "FromDate")[:10]
            e["To"] = text(period, "ToDate")[:10]
            e["times"] = times_of(ex)
            exceptions.append(e)
        is_base = text(cal, "IsBaseCalendar") == "1"
        # A base calendar's base is -1 in the exports of Project 2010 and earlier, 0 in later ones.
        base = -1 if is_base else int(text(cal, "BaseCalendarUID"))
        calendars[int(text(cal, "UID"))] = {"name": text(cal, "Name") or "", "base": base, "is_base": is_base,
                                            "guid": text(cal, "GUID"), "week": week,
                                            "exceptions": exceptions}
    return calendars


def read_ours(mppcat, path):
    """The sections of mppcat's JSON of the file, by key, as lists of dicts."""
    args = [mppcat, "--format", "json"]
    for s in SECTIONS:
        args += ["--section", s]
    run = subprocess.run(args + [path], capture_output=True, timeout=60)
    if run.returncode != 0:
        return None, run.stderr.decode(errors="replace").strip()
    doc = json.loads(run.stdout)
    rows = {s["key"]: [dict(zip(s["columns"], r)) for r in s["rows"]] for s in doc["sections"]}
    rows["raw"] = {s["key"]: s for s in doc["sections"]}
    return rows, None


def our_times(row):
    return [(row["From %d" % k], row["To %d" % k]) for k in range(1, 6) if row["From %d" % k]]


def recurrence_differences(ours, theirs):
    """The recurrence's fields that differ, as (field, ours, export)."""
    def number(v):
        return None if v in (None, "") else int(v)
    expected = {
        "Recurrence Type": number(theirs["Type"]),
        "Occurrences": number(theirs["Occurrences"]),
        "By Occurrences": "Yes" if theirs["EnteredByOccurrences"] == "1" else "No",
    }
    if theirs["Period"] is not None:
        expected["Period"] = number(theirs["Period"])
    if theirs["DaysOfWeek"] is not None:
        bits = int(theirs["DaysOfWeek"])
        expected["Days of Week"] = ", ".join(d for i, d in enumerate(DAY_NAMES) if bits >> i & 1)
    if theirs["MonthDay"] is not None:
        expected["Month Day"] = number(theirs["MonthDay"])
    if theirs["MonthItem"] is not None:
        expected["Month Item"] = ITEMS[int(theirs["MonthItem"])]
    if theirs["MonthPosition"] is not None:
        expected["Month Position"] = POSITIONS[int(theirs["MonthPosition"])]
    if theirs["Month"] is not None:
        expected["Month"] = MONTHS[int(theirs["Month"])]
    return [(k, ours.get(k), v) for k, v in expected.items() if ours.get(k) != v]


def compare_pair(mppcat, mpp, xml):
    """(counts, differences) of one save against its export."""
    counts = collections.Counter()
    name = os.path.basename(mpp)
    ours, error = read_ours(mppcat, mpp)
    if ours is None:
        return counts, [(name, "(read)", error)]
    export = c.read_export(xml)
    if c.saving_year(name) != c.saving_year(os.path.basename(xml)) and not c.task_lists_agree(
            c.Table(ours["raw"].get("tasks")), export):
        return counts, []  # the export is of another revision of the project
    theirs = export_calendars(xml)
    # GUIDs are made anew at each save: they compare where the export is of this very save, as its
    # tasks' GUIDs tell.
    tasks = c.Table(ours["raw"].get("tasks"))
    guid_of = {str(tasks.cell(r, "Unique ID")): tasks.cell(r, "GUID") for r in tasks.rows}
    exported = [(t["fields"].get("UID"), t["fields"].get("GUID")) for t in export["tasks"]]
    same_save = any(g for _, g in exported) and all(guid_of.get(u) == g for u, g in exported if g)
    diffs = []
    calendars = {r["Unique ID"]: r for r in ours.get("calendars", [])}
    hours = collections.defaultdict(dict)
    for r in ours.get("calendar_hours", []):
        hours[r["Calendar Unique ID"]][r["Day"]] = r
    exceptions = collections.defaultdict(list)
    for r in ours.get("calendar_exceptions", []):
        exceptions[r["Calendar Unique ID"]].append(r)
    if set(calendars) != set(theirs):
        diffs.append((name, "calendars", "ours %s, export %s" % (sorted(calendars), sorted(theirs))))
    for uid in sorted(set(calendars) & set(theirs)):
        cal, exp = calendars[uid], theirs[uid]
        counts["calendars"] += 1
        got = (cal["Name"], cal["Base Calendar Unique ID"] if cal["Base Calendar Unique ID"] != "" else -1,
               cal["Is Base Calendar"] == "Yes")
        want = (exp["name"], exp["base"], exp["is_base"])
        if exp["guid"] is not None and same_save:
            counts["guids"] += 1
            got += (cal["GUID"],)
            want += (exp["guid"],)
        if got == want:
            counts["calendars matched"] += 1
        else:
            diffs.append((name, "calendar %d" % uid, "ours %s, export %s" % (got, want)))
        for day in range(1, 8):
            row = hours[uid].get(day)
            counts["days"] += 1
            if row is None:
                diffs.append((name, "calendar %d %s" % (uid, DAY_NAMES[day - 1]), "no row"))
                continue
            if day in exp["week"]:
                working, times = exp["week"][day]
                got = (row["Day Type"], row["Working"] == "Yes", our_times(row))
                want = ("Working" if working else "Nonworking", working, times)
            else:
                got, want = row["Day Type"], "Default"
            if got == want:
                counts["days matched"] += 1
            else:
                diffs.append((name, "calendar %d %s" % (uid, DAY_NAMES[day - 1]), "ours %s, export %s" % (got, want)))
        mine = exceptions[uid]
        if len(mine) != len(exp["exceptions"]):
            diffs.append((name, "calendar %d exceptions" % uid,
                          "ours %d, export %d" % (len(mine), len(exp["exceptions"]))))
        for row, e in zip(mine, exp["exceptions"]):
            counts["exceptions"] += 1
            got = (row["Name"], row["Start"], row["Finish"], row["Working"] == "Yes", our_times(row))
            want = (e["Name"] or "", e["From"], e["To"], e["DayWorking"] == "1", e["times"])
            wrong = [("range and day", got, want)] if got != want else []
            wrong += recurrence_differences(row, e)
            if wrong:
                diffs.append((name, "calendar %d exception %s" % (uid, e["Name"]), wrong))
            else:
                counts["exceptions matched"] += 1
    return counts, diffs


def sibling_saves(corpus):
    """(save, sibling) of misc/: mppN<name>-fromM.mpp, saved by a later version in an older
    format, and mppM<name>.mpp, the same project in that version's own format."""
    misc = os.path.join(corpus, "misc")
    pairs = []
    for name in sorted(os.listdir(misc)) if os.path.isdir(misc) else []:
        m = re.fullmatch(r"mpp(9|12)(.+)-from(12|14)\.mpp", name)
        if m and os.path.exists(os.path.join(misc, "mpp%s%s.mpp" % (m.group(3), m.group(2)))):
            pairs.append((os.path.join(misc, name), os.path.join(misc, "mpp%s%s.mpp" % (m.group(3), m.group(2)))))
    return pairs


def sibling_differences(mppcat, save, sibling):
    """The calendar rows of two saves of one project that differ (the GUIDs are made anew at
    each save, and the older formats keep none)."""
    a, error_a = read_ours(mppcat, save)
    b, error_b = read_ours(mppcat, sibling)
    if a is None or b is None:
        return [(os.path.basename(save), "(read)", error_a or error_b)]
    diffs = []
    for key in ("calendars", "calendar_hours", "calendar_exceptions"):
        rows_a = [{k: v for k, v in r.items() if k != "GUID"} for r in a.get(key, [])]
        rows_b = [{k: v for k, v in r.items() if k != "GUID"} for r in b.get(key, [])]
        if rows_a != rows_b:
            diffs.append((os.path.basename(save), key, "differs from %s" % os.path.basename(sibling)))
    return diffs


class Calendars(unittest.TestCase):
    def test_every_calendar_reads_as_its_export(self):
        mppcat, pairs = c.corpus_test_pairs(self, __file__)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda p: compare_pair(mppcat, *p), pairs))
        by_format = collections.defaultdict(collections.Counter)
        for (mpp, _), (counts, _) in zip(pairs, results):
            by_format[c.file_format(os.path.basename(mpp))].update(counts)
        print("\ncalendars against the exports (compared/matched):")
        for fmt, n in sorted(by_format.items()):
            print("  %-6s calendars %d/%d (%d with a GUID), days %d/%d, exceptions %d/%d" % (
                fmt, n["calendars"], n["calendars matched"], n["guids"], n["days"], n["days matched"],
                n["exceptions"], n["exceptions matched"]))
        diffs = [d for _, r in results for d in r]
        self.assertTrue(any(n["exceptions"] for n in by_format.values()), "no export with exceptions was compared")
        self.assertEqual(diffs, [], "calendar differences:\n" + "\n".join("  %s %s: %s" % d for d in diffs))


class SiblingSaves(unittest.TestCase):
    def test_two_formats_of_one_project_give_the_same_calendars(self):
        mppcat, _ = c.corpus_test_pairs(self, __file__)
        pairs = sibling_saves(os.environ["MPP_CORPUS_DIR"])
        self.assertTrue(pairs, "no sibling saves in misc/")
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            diffs = [d for r in pool.map(lambda p: sibling_differences(mppcat, *p), pairs) for d in r]
        print("\n%d sibling saves compared" % len(pairs))
        self.assertEqual(diffs, [], "\n".join("  %s %s: %s" % d for d in diffs))


if __name__ == "__main__":
    unittest.main()
