"""The conformance report's converters and comparison: each must tell a matching cell from a
differing one, or the report proves nothing."""

import json
import os
import re
import shutil
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import conformance as c  # noqa: E402

CAL = c.Calendar(480, 2400, 20)


class Durations(unittest.TestCase):
    def test_cells_in_minutes(self):
        cases = [
            ("1 min", 1), ("30 mins", 30), ("4 hrs", 240), ("1 hr", 60), ("2 days", 960), ("2 days?", 960),
            ("3 wks", 7200), ("1 mon", 9600), ("5 edays", 7200), ("1 ewk", 10080), ("2 emons", 86400),
            ("0.5 days", 240), ("2,400 hrs", 144000), ("-8 hrs", -480), (8, 480), (0.5, 30),
            ("", None), ("NA", None), ("0 ", None), ("1 Mins", None), ("3 parsecs", None), (True, None), (None, None),
        ]
        for cell, minutes in cases:
            with self.subTest(cell=cell):
                self.assertEqual(c.cell_minutes(cell, CAL), minutes)

    def test_days_follow_the_project_calendar(self):
        self.assertEqual(c.cell_minutes("1 day", c.Calendar(420, 2100, 20)), 420)
        self.assertEqual(c.cell_minutes("1 wk", c.Calendar(420, 2100, 20)), 2100)
        self.assertEqual(c.cell_minutes("1 mon", c.Calendar(420, 2100, 21)), 420 * 21)

    def test_units_as_microsoft_project_shows_them(self):
        days, hours = ("d", False), ("h", False)
        cases = [
            # cell, (unit, estimated), shown so
            ("1 day", days, True), ("2 days", days, True), ("0 days", days, True), ("1 days", days, False),
            ("2 day", days, False), ("8 hrs", days, False), ("2 days?", days, False), ("2 days?", ("d", True), True),
            ("2 days", ("d", True), False), ("1 hr", hours, True), ("3 wks", ("w", False), True),
            ("1 mon", ("mo", False), True), ("5 edays", ("ed", False), True), ("5 days", ("ed", False), False),
            ("1 min", ("m", False), True), ("1 Mins", ("m", False), False), (8, days, True), ("", days, False),
            ("2 days?", ("d", None), True), ("2 days", ("d", None), True), ("16 hrs", ("d", None), False),
        ]
        for cell, unit, expected in cases:
            with self.subTest(cell=cell, unit=unit):
                self.assertEqual(c.shows_unit(cell, unit), expected)

    def test_format_codes(self):
        cases = [("7", "7", ("d", False)), ("39", "7", ("d", True)), ("53", "7", ("d", True)), ("21", "5", ("h", False)),
                 ("3", "7", ("m", False)), ("12", "7", ("emo", False)), ("19", "7", None), ("x", "7", None)]
        for code, default, unit in cases:
            with self.subTest(code=code):
                self.assertEqual(c.duration_unit(code, default), unit)
        self.assertEqual(c.work_unit("2"), ("h", False))
        self.assertIsNone(c.work_unit("9"))

    def test_a_right_amount_in_another_unit_differs_in_its_unit(self):
        cases = [("80 hrs", ("PT80H0M0S", ("d", False)), (False, "unit")),
                 ("10 days", ("PT80H0M0S", ("d", False)), (True, "value")),
                 ("9 days", ("PT80H0M0S", ("d", False)), (False, "value")),
                 ("0.13 days", ("PT1H0M0S", ("d", False)), (True, "value")),
                 ("0.2 days", ("PT1H0M0S", ("d", False)), (False, "value"))]
        for cell, value, expected in cases:
            with self.subTest(cell=cell):
                self.assertEqual(c.judge("dur", cell, value, CAL), expected)

    def test_a_day_without_its_time_and_an_indented_name_are_told_apart(self):
        cases = [("date", "2014-10-17", "2014-10-17T08:00:00", (False, "day-only")),
                 ("date", "Fri 17/10/14", "2014-10-17T08:00:00", (False, "day-only")),
                 ("date", "2014-10-18", "2014-10-17T08:00:00", (False, "value")),
                 ("date", "2014-10-17T09:00", "2014-10-17T08:00:00", (False, "value")),
                 ("date", "2014-10-17", "NA", (False, "value")),
                 ("name", "    Task 1", "Task 1", (False, "indented")),
                 ("name", "    Task 1 ", "Task 1", (False, "value")),
                 ("name", "  Task 2", "Task 1", (False, "value")),
                 ("name", "Task 1", "    Task 1", (False, "value")),
                 ("text", "    Task 1", "Task 1", (False, "value"))]
        for kind, cell, xml, expected in cases:
            with self.subTest(kind=kind, cell=cell, xml=xml):
                self.assertEqual(c.judge(kind, cell, xml, CAL), expected)

    def test_an_amount_a_hundred_times_off_is_a_scale_fault(self):
        cases = [("cost", 100, "100", (False, "scale")), ("cost", "£0.01", "100", (False, "scale")),
                 ("cost", 1, "100", (True, "value")), ("cost", 3, "100", (False, "value")),
                 ("cost", 0, "100", (False, "value")), ("units", "10000%", "1.00", (False, "scale")),
                 ("units", "50%", "1.00", (False, "value"))]
        for kind, cell, xml, expected in cases:
            with self.subTest(kind=kind, cell=cell):
                self.assertEqual(c.judge(kind, cell, xml, CAL), expected)

    def test_xml_durations(self):
        cases = [("PT8H30M0S", 510), ("PT0H1M0S", 1), ("PT2400H0M0S", 144000), ("-PT1H0M0S", -60),
                 ("PT0H0M30S", 0.5), ("P1DT2H0M0S", 1560), ("8", None), ("", None), (None, None)]
        for xml, minutes in cases:
            with self.subTest(xml=xml):
                self.assertEqual(c.xml_minutes(xml), minutes)


class Values(unittest.TestCase):
    def test_same_by_kind(self):
        cases = [
            # kind, our cell, the XML's value, same
            # Dates to the minute: a day without its time of day is not the date.
            ("date", "2014-10-17T08:00", "2014-10-17T08:00:00", True),
            ("date", "2014-10-17 08:00", "2014-10-17T08:00:00", True),
            ("date", "2014-10-17T08:00:00", "2014-10-17T08:00:00", True),
            ("date", "Fri 17/10/14 08:00", "2014-10-17T08:00:00", True),
            ("date", "2014-10-17T08:01", "2014-10-17T08:00:00", False),
            ("date", "2014-10-17 17:00", "2014-10-17T08:00:00", False),
            ("date", "2014-10-18T08:00", "2014-10-17T08:00:00", False),
            ("date", "2014-10-17", "2014-10-17T08:00:00", False),
            ("date", "Fri 17/10/14", "2014-10-17T08:00:00", False),
            ("date", "NA", "NA", True),
            ("date", "NA ", "NA", False),
            ("date", "2014-10-17", "NA", False),
            ("date", "NA", "2014-10-17T08:00:00", False),
            ("day", "2014-10-29T09:19:00Z", "2014-10-29T10:19:00", True),
            ("day", "2014-10-29T09:19:00Z", "2014-10-17T19:41:00", False),
            ("dur", "2 days?", "PT16H0M0S", True),
            ("dur", "0 hrs", "PT0H1M0S", False),
            ("tenths", "88 hrs", "52800", True),
            ("tenths", "80 hrs", "52800", False),
            ("thousandths", "2,400 hrs", "144000000.00", True),
            ("thousandths", "24 hrs", "144000000.00", False),
            ("cost", "£1.00", "100", True),
            ("cost", 1, "100", True),
            ("cost", 100, "100", False),
            ("cost", "$1,234.56", "123456", True),
            ("cost", "(£3.00)", "-300", True),
            ("cost", "£3.00", "-300", False),
            ("cost", "NaN", "0", False),
            ("money", "£0.00", "0.00", True),
            ("rate", "£10.00/hr", "10", True),
            ("rate", "£80.00/day", "10", True),
            ("rate", "0/hr", "5", False),
            ("percent", "25%", "25", True),
            ("percent", 25, "25", True),
            ("percent", 0, "25", False),
            ("units", "100%", "1", True),
            ("units", "0%", "1.00", False),
            ("flag", "Yes", "1", True),
            ("flag", "No", "1", False),
            ("flag", True, "1", True),
            ("flag", "NA", "0", False),
            ("guid", "9235018b-dad2-e811-ac3f-4cedde6e5b57", "9235018B-DAD2-E811-AC3F-4CEDDE6E5B57", True),
            ("guid", "B235018B-DAD2-E811-AC3F-4CEDDE6E5B57", "9235018B-DAD2-E811-AC3F-4CEDDE6E5B57", False),
            ("name", "Task 1", "Task 1", True),
            ("name", "    Task 1", "Task 1", False),
            ("name", " Task 1", " Task 1", True),
            ("text", "Notes1", "Notes1", True),
            ("text", " ", "", False),
            ("text", "Notes1 ", "Notes1", False),
            ("int", 5, "5", True),
            ("int", "5", "5", True),
            ("int", 6, "5", False),
            ("int", True, "1", False),
            ("priority", "Medium", "500", True),
            ("priority", "Highest", "900", True),
            ("priority", "Medium", "400", False),
            ("priority", 500, "500", True),
            ("quantity", "3", ("PT3H0M0S", ""), True),
            ("quantity", "2.5 tons", ("PT2H30M0S", "tons"), True),
            ("quantity", "0 ", ("PT0H0M0S", ""), False),
            ("quantity", "3 hrs", ("PT3H0M0S", ""), False),
            ("quantity", "1,234.5 tons", ("PT1234H30M0S", "tons"), True),
            ("quantity", "1234.5 tons", ("PT1234H30M0S", "tons"), False),
            ("quantity", "0.33 t", ("PT0H20M0S", "t"), True),
            ("quantity", 0.33, ("PT0H20M0S", ""), True),
        ]
        for kind, cell, xml, expected in cases:
            with self.subTest(kind=kind, cell=cell, xml=xml):
                self.assertEqual(c.same(kind, cell, xml, CAL), expected)

    def test_codes_become_the_texts_microsoft_project_shows(self):
        cases = [("enum:constraint", "0", "As Soon As Possible"), ("enum:constraint", "4", "Start No Earlier Than"),
                 ("enum:task type", "1", "Fixed Duration"), ("enum:accrue", "3", "Prorated"),
                 ("enum:accrue", "0", None), ("enum:contour", "6", "Bell"), ("enum:task mode", "1", "Manually Scheduled"),
                 ("enum:constraint", "8", None), ("enum:booking", "x", None)]
        for kind, xml, text in cases:
            with self.subTest(kind=kind, xml=xml):
                self.assertEqual(c.expected_text(kind, xml), text)


class Links(unittest.TestCase):
    def test_our_links_against_the_exports(self):
        ids = {"11": "1", "12": "2", "13": "3"}
        cases = [
            ("", [], True),
            ("1", [{"PredecessorUID": "11", "Type": "1", "LinkLag": "0"}], True),
            ("1FS", [{"PredecessorUID": "11", "Type": "1"}], True),
            ("3SS+2 days", [{"PredecessorUID": "13", "Type": "3", "LinkLag": "9600", "LagFormat": "7"}], True),
            ("3SS+2 days", [{"PredecessorUID": "13", "Type": "3", "LinkLag": "4800"}], False),
            ("2FF-4 hrs,1", [{"PredecessorUID": "11", "Type": "1"},
                             {"PredecessorUID": "12", "Type": "0", "LinkLag": "-2400", "LagFormat": "5"}], True),
            ("2FF-0.5 days", [{"PredecessorUID": "12", "Type": "0", "LinkLag": "-2400", "LagFormat": "7"}], True),
            ("2FF-4 hrs", [{"PredecessorUID": "12", "Type": "0", "LinkLag": "-2400", "LagFormat": "7"}], False),
            ("1FS+1 wk", [{"PredecessorUID": "11", "Type": "1", "LinkLag": "24000", "LagFormat": "9"}], True),
            ("1FS+1 wks", [{"PredecessorUID": "11", "Type": "1", "LinkLag": "24000", "LagFormat": "9"}], False),
            ("1FS+2 edays", [{"PredecessorUID": "11", "Type": "1", "LinkLag": "28800", "LagFormat": "8"}], True),
            ("2", [{"PredecessorUID": "12", "Type": "3"}], False),
            ("1,", [{"PredecessorUID": "11", "Type": "1"}], False),
            ("2", [{"PredecessorUID": "11", "Type": "1"}], False),
            ("1SS+50%", [{"PredecessorUID": "11", "Type": "3", "LinkLag": "500", "LagFormat": "19"}], True),
            (" ", [], False),
        ]
        for cell, links, expected in cases:
            with self.subTest(cell=cell):
                self.assertEqual(c.canonical_links(cell, CAL) == c.xml_links(links, ids, CAL, "7"), expected)


class Pairing(unittest.TestCase):
    def test_a_file_pairs_with_its_year_or_the_nearest_later(self):
        with tempfile.TemporaryDirectory() as d:
            for n in ("cat-project2003-mspdi.xml", "cat-project2010-mspdi.xml", "other-project2000-mspdi.xml"):
                open(os.path.join(d, n), "w").close()
            cases = [("cat-project2003-mpp9.mpp", "cat-project2003-mspdi.xml"),
                     ("cat-project2000-mpp9.mpp", "cat-project2003-mspdi.xml"),
                     ("Xcat-project2007-mpp8.mpp", "cat-project2010-mspdi.xml"),
                     ("cat-project2013-mpp14.mpp", None), ("misc.mpp", None)]
            for mpp, xml in cases:
                with self.subTest(mpp=mpp):
                    got = c.paired_export(os.path.join(d, mpp))
                    self.assertEqual(os.path.basename(got) if got else None, xml)


class Reasons(unittest.TestCase):
    def test_a_reason_applies_only_where_all_its_patterns_match(self):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump([{"files": "-mpp9\\.mpp$", "table": "tasks", "column": "Baseline\\d+ Cost",
                        "ours": "1.*", "reason": "why"}], f)
        try:
            reasons = c.load_reasons(f.name)
        finally:
            os.unlink(f.name)
        base = {"file": "a-project2003-mpp9.mpp", "table": "tasks", "column": "Baseline1 Cost", "key": "UID 1",
                "ours": 100, "theirs": "100"}
        self.assertEqual(c.reason_for(base, reasons), "why")
        for change in ({"file": "a-project2003-mpp12.mpp"}, {"table": "resources"}, {"column": "Baseline Cost"},
                       {"column": "Baseline1 Cost Accrual"}, {"ours": 200}):
            with self.subTest(change=change):
                self.assertIsNone(c.reason_for(dict(base, **change), reasons))

    def test_a_reason_for_one_kind_of_difference_leaves_the_others(self):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump([{"files": "-mpp8\\.mpp$", "column": "Duration", "what": "unit", "reason": "no estimate mark"}],
                      f)
        try:
            reasons = c.load_reasons(f.name)
        finally:
            os.unlink(f.name)
        d = {"file": "a-project98-mpp8.mpp", "table": "tasks", "column": "Duration", "key": "UID 1", "ours": "2 days",
             "theirs": "PT16H0M0S in days?", "what": "unit"}
        self.assertEqual(c.reason_for(d, reasons), "no estimate mark")
        self.assertIsNone(c.reason_for(dict(d, ours="3 days", what="value"), reasons))
        self.assertIsNone(c.reason_for({k: v for k, v in d.items() if k != "what"}, reasons))

    def test_the_exports_value_matches_as_written_or_as_shown(self):
        reasons = [{"files": re.compile(""), "table": re.compile(".*"), "column": re.compile("Work"),
                    "key": re.compile(".*"), "ours": re.compile(".*"), "theirs": re.compile("PT0H0M0S"), "reason": "r"}]
        d = {"file": "f.mpp", "table": "assignments", "column": "Work", "key": "k", "ours": "8 hrs",
             "theirs": "PT0H0M0S in hrs", "xml": "PT0H0M0S"}
        self.assertEqual(c.reason_for(d, reasons), "r")
        self.assertIsNone(c.reason_for(dict(d, xml="PT8H0M0S"), reasons))


EXPORT = """<?xml version="1.0" encoding="UTF-8"?>
<Project xmlns="http://schemas.microsoft.com/project">
 <MinutesPerDay>480</MinutesPerDay><MinutesPerWeek>2400</MinutesPerWeek><DaysPerMonth>20</DaysPerMonth>
 <ExtendedAttributes><ExtendedAttribute><FieldID>188743731</FieldID><FieldName>Text1</FieldName></ExtendedAttribute>
 </ExtendedAttributes>
 <Tasks>
  <Task><UID>0</UID><ID>0</ID><Name>p</Name><Start>2014-10-17T08:00:00</Start><Duration>PT8H0M0S</Duration></Task>
  <Task><UID>1</UID><ID>1</ID><Name>Task 1</Name><Start>2014-10-17T08:00:00</Start><Duration>PT16H0M0S</Duration>
   <Milestone>0</Milestone><Baseline><Number>2</Number><Cost>150</Cost></Baseline>
   <ExtendedAttribute><FieldID>188743731</FieldID><Value>abc</Value></ExtendedAttribute></Task>
  <Task><UID>2</UID><ID>2</ID><Name>Task 2</Name><Start>2014-10-20T08:00:00</Start><Duration>PT8H0M0S</Duration>
   <Milestone>1</Milestone>
   <PredecessorLink><PredecessorUID>1</PredecessorUID><Type>3</Type><LinkLag>4800</LinkLag></PredecessorLink></Task>
  <Task><UID>3</UID><ID>3</ID><IsNull>1</IsNull></Task>
 </Tasks>
</Project>
"""

TABLES = {"fileId": 1228, "properties": [], "sections": [{
    "key": "tasks",
    "columns": ["Unique ID", "ID", "Name", "Start", "Duration", "Milestone", "Predecessors", "Baseline2 Cost", "Text1"],
    "rows": [[0, 0, "p", "2014-10-17T08:00", "1 day", "No", "", 0, ""],
             [1, 1, "Task 1", "2014-10-17", "2 days", "No", "", 1.5, "abd"],
             [2, 2, "    Task 2", "2014-10-21T08:00", "1 day", "No", "1SS+1 day", 0, "left over"],
             [9, 4, "Not in the export", "2014-10-21T08:00", "1 day", "No", "", 0, ""]]}, {
    "key": "links",
    "columns": ["Predecessor Unique ID", "Successor Unique ID", "Type", "Lag", "Lag Is Percentage", "Lag Percent"],
    "rows": [[1, 2, "SS", "2 days", "No", None], [2, 9, "FS", "0 days", "No", None]]}]}


def synthetic_pair(d):
    """A corpus of one pair in d (generated/cat/), and a stand-in for mppcat that prints TABLES."""
    cat = os.path.join(d, "generated", "cat")
    os.makedirs(cat)
    xml = os.path.join(cat, "cat-project2010-mspdi.xml")
    with open(xml, "w", encoding="utf-8") as f:
        f.write(EXPORT)
    tables = os.path.join(d, "tables.json")
    with open(tables, "w", encoding="utf-8") as f:
        json.dump(TABLES, f)
    mppcat = os.path.join(d, "mppcat")
    with open(mppcat, "w", encoding="utf-8") as f:
        f.write(textwrap.dedent("""\
            #!/bin/sh
            cat '%s'
            """ % tables))
    os.chmod(mppcat, 0o755)
    mpp = os.path.join(cat, "cat-project2010-mpp14.mpp")
    open(mpp, "w").close()
    return mppcat, mpp, xml


class OneFile(unittest.TestCase):
    """One synthetic pair through the whole comparison, with a stand-in for mppcat."""

    def test_every_kind_of_difference_is_found_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as d:
            mppcat, mpp, xml = synthetic_pair(d)
            r = c.compare_file(mppcat, mpp, xml)
        found = sorted((x["column"], x["key"], x["what"]) for x in r.differences)
        # Task 2 sets no Text1: the export leaves it out, and the cell must be empty. Task 1
        # starts on the right day without its time of day, Task 2's name has an indentation.
        # The link of Task 1 to Task 2 is a day late; Task 2 to 9 is no link of the export's.
        self.assertEqual(found, [("(extra row)", "2 to 9", "value"), ("(extra row)", "UID 9", "value"),
                                 ("(row)", "UID 3", "value"), ("Lag", "1 to 2", "value"),
                                 ("Milestone", "UID 2", "value"), ("Name", "UID 2", "indented"),
                                 ("Start", "UID 1", "day-only"), ("Start", "UID 2", "value"),
                                 ("Text1", "UID 1", "value"), ("Text1", "UID 2", "value")])
        self.assertEqual(r.compared[("tasks", "Text1")], [3, 1])
        self.assertEqual(r.compared[("tasks", "Predecessors")], [3, 3])
        self.assertEqual(r.compared[("links", "Type")], [1, 1])
        self.assertEqual(r.compared[("tasks", "Baseline2 Cost")], [1, 1])
        self.assertEqual(r.compared[("tasks", "Name")], [3, 2])
        self.assertEqual(r.compared[("tasks", "Start")], [3, 1])


class Run(unittest.TestCase):
    """The whole run's outcome: it fails on a difference without a recorded reason."""

    def run_report(self, d, mppcat, reasons, *extra):
        path = os.path.join(d, "reasons.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(reasons, f)
        with open(os.devnull, "w") as null:
            stdout, sys.stdout = sys.stdout, null
            try:
                return c.main(["--mppcat", mppcat, "--corpus", d, "--reasons", path,
                               "--json", os.path.join(d, "totals.json"), *extra])
            finally:
                sys.stdout = stdout

    def test_exit_status_and_totals(self):
        every = [{"files": "", "column": ".*", "reason": "all of them"}]
        some = [{"files": "", "column": "Milestone|Start|Text1|Name|Lag", "reason": "not the rows"}]
        # Every difference but the day without its time and the indented name.
        all_but_pending = [{"files": "", "column": "\\(row\\)|\\(extra row\\)|Milestone|Text1|Lag", "reason": "r"},
                           {"files": "", "column": "Start", "key": "UID 2", "reason": "r"}]
        with tempfile.TemporaryDirectory() as d:
            mppcat, _, _ = synthetic_pair(d)
            cases = [([], (), 1), ([], ("--report-only",), 0), (every, (), 0), (some, (), 1),
                     (all_but_pending, (), 1), (all_but_pending, ("--pending", "day-only"), 1),
                     (all_but_pending, ("--pending", "indented,day-only"), 0),
                     (some, ("--pending", "indented,day-only"), 1), (every, ("--pending", "late"), 2)]
            for reasons, extra, status in cases:
                with self.subTest(reasons=reasons, extra=extra):
                    self.assertEqual(self.run_report(d, mppcat, reasons, *extra), status)
            self.run_report(d, mppcat, some, "--pending", "indented,day-only")
            with open(os.path.join(d, "totals.json"), encoding="utf-8") as f:
                doc = json.load(f)
        totals = doc["by format"]["mpp14"]
        self.assertEqual(totals["recorded"] + totals["unexplained"], 10)
        self.assertEqual(totals["unexplained"], 3)  # the missing row, the extra task and the extra link
        self.assertEqual(doc["unexplained day-only, by format"], {})  # recorded, so not unexplained

    def test_next_parts_are_read_only_as_asked(self):
        with tempfile.TemporaryDirectory() as d:
            mppcat, _, _ = synthetic_pair(d)
            generated, incoming = "generated/cat/cat-project2010-mpp14.mpp", "incoming/x/x-project2010-mpp14.mpp"
            paired, odd = "next/cat/cat-project2010-mpp14.mpp", "next/misc/odd.mpp"
            for mpp in (paired, odd, incoming):
                os.makedirs(os.path.dirname(os.path.join(d, mpp)), exist_ok=True)
                open(os.path.join(d, mpp), "w").close()
            shutil.copy(os.path.join(d, "generated", "cat", "cat-project2010-mspdi.xml"),
                        os.path.join(d, "next", "cat"))
            listed = os.path.join(d, "list.txt")
            with open(listed, "w", encoding="utf-8") as f:
                f.write("# the parts that read right\nmisc/odd.mpp  # a file of a folder\n\n")
            cases = [("none", True, [], [generated, incoming]),
                     ("all", True, ["cat", "misc"], [generated, incoming, paired, odd]),
                     ("cat", True, ["cat"], [generated, incoming, paired]),
                     ("misc/odd.mpp,cat", False, ["misc/odd.mpp", "cat"], [generated, paired, odd]),
                     ("@" + listed, True, ["misc/odd.mpp"], [generated, incoming, odd])]
            for which, with_incoming, parts, files in cases:
                with self.subTest(which=which):
                    self.assertEqual(c.next_entries(which, d), parts)
                    self.assertEqual([os.path.relpath(p, d) for p in c.corpus_files(d, with_incoming, parts)],
                                     sorted(files))
            for which in ("cat,missing", "../generated", "misc/../../generated", "/etc"):
                with self.subTest(which=which):
                    self.assertRaises(ValueError, c.next_entries, which, d)
            # --include-incoming compares the paired files of every part of next/ unless --next
            # says which; an entry that next/ does not hold stops the run.
            for extra, compared in ((("--include-incoming",), 2), (("--include-incoming", "--next", "none"), 1),
                                    (("--next", "cat"), 2)):
                with self.subTest(extra=extra):
                    self.assertEqual(self.run_report(d, mppcat, [], *extra), 1)
                    with open(os.path.join(d, "totals.json"), encoding="utf-8") as f:
                        self.assertEqual(json.load(f)["files"], compared)
            self.assertEqual(self.run_report(d, mppcat, [], "--next", "nothing-such"), 2)

    def test_without_a_corpus_nothing_is_compared(self):
        with tempfile.TemporaryDirectory() as d:
            self.assertEqual(self.run_report(d, sys.executable, []), 77)


if __name__ == "__main__":
    unittest.main()
