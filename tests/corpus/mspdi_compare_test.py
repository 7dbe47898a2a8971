"""The Microsoft Project XML comparison: its values, keys and counts must tell an equal element
from a differing one, an element one side never writes from one it leaves out, or the
measurement proves nothing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import mspdi_compare as m  # noqa: E402

NS = "http://schemas.microsoft.com/project"


def document(tasks, project="<DurationFormat>7</DurationFormat>"):
    return m.read_document(('<Project xmlns="%s">%s<Tasks>%s</Tasks></Project>' % (NS, project, tasks)).encode())


class Values(unittest.TestCase):
    def test_equal_by_what_they_are(self):
        cases = [
            ("Duration", "PT8H0M0S", "PT8H0M0S", True), ("Duration", "PT8H0M0S", "PT7H60M0S", True),
            ("Duration", "PT8H0M0S", "PT8H1M0S", False), ("Work", "PT0H0M0S", "0", False),
            ("ACWP", "0", "0.00", True), ("Cost", "1250", "1250.004", True), ("Cost", "1250", "1251", False),
            ("DurationFormat", "39", "53", True), ("DurationFormat", "7", "53", False),
            ("DurationFormat", "7", "21", True), ("LagFormat", "19", "19", True),
            ("GUID", "{ab-cd}", "AB-CD", True), ("Name", "Task", "task", False),
            ("Start", "2014-10-17T08:00:00", "2014-10-17T08:00:01", False),
        ]
        for element, ours, theirs, equal in cases:
            with self.subTest(element=element, ours=ours, theirs=theirs):
                self.assertEqual(m.same(element, ours, theirs, "7"), equal)


class Records(unittest.TestCase):
    def test_nested_elements_keyed_by_what_names_them(self):
        doc = document("<Task><UID>3</UID><PredecessorLink><PredecessorUID>9</PredecessorUID><Type>1</Type>"
                       "</PredecessorLink><Baseline><Number>2</Number><Cost>5</Cost></Baseline>"
                       "<ExtendedAttribute><FieldID>188743731</FieldID><Value>x</Value></ExtendedAttribute></Task>")
        self.assertEqual(doc["Tasks"]["UID 3"], {
            "UID": "3", "PredecessorLink[9]/PredecessorUID": "9", "PredecessorLink[9]/Type": "1",
            "Baseline[2]/Number": "2", "Baseline[2]/Cost": "5", "ExtendedAttribute[188743731]/FieldID": "188743731",
            "ExtendedAttribute[188743731]/Value": "x"})

    def test_counts(self):
        ours = document("<Task><UID>1</UID><Name>A</Name><Work>PT1H0M0S</Work><Active>1</Active></Task>"
                        "<Task><UID>2</UID><Name>B</Name><Active>1</Active></Task>")
        theirs = document("<Task><UID>1</UID><Name>A</Name><Work>PT2H0M0S</Work><Milestone>0</Milestone></Task>"
                          "<Task><UID>2</UID><Name>C</Name><Work>PT0H0M0S</Work></Task>"
                          "<Task><UID>3</UID></Task>")
        counts, differences = m.compare(ours, theirs, "plan.mpp", {"mspdi": [], "conformance": []})
        n = counts["Tasks"].n
        # Equal: both UIDs and the first Name. Differing: task 1's Work, task 2's Name, the Work
        # that the export writes for task 2 and ours elsewhere only, task 3 that is no record of
        # ours. Milestone we never write; Active the export never does (twice).
        self.assertEqual((n["compared"], n["equal"], n["unexplained"], n["not written"], n["not exported"]),
                         (7, 3, 4, 1, 2))
        self.assertEqual(sorted((d["key"], d["element"]) for d in differences),
                         [("UID 1", "Work"), ("UID 2", "Name"), ("UID 2", "Work"), ("UID 3", "(record)")])

    def test_a_recorded_reason_counts_apart(self):
        reasons = {"mspdi": [{"files": m.re.compile("plan"), "group": m.re.compile("Tasks"),
                             "element": m.re.compile("Name"), "key": m.re.compile(".*"), "ours": m.re.compile("B"),
                             "theirs": m.re.compile(".*"), "reason": "renamed"}], "conformance": []}
        counts, differences = m.compare(document("<Task><UID>2</UID><Name>B</Name></Task>"),
                                        document("<Task><UID>2</UID><Name>C</Name></Task>"), "plan.mpp", reasons)
        self.assertEqual((counts["Tasks"].n["recorded"], counts["Tasks"].n["unexplained"]), (1, 0))
        self.assertEqual(differences[0]["reason"], "renamed")


if __name__ == "__main__":
    unittest.main()
