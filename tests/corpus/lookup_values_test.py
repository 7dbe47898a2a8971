"""The lookup_values section on the corpus's saves with lookup tables and outline codes (no
exports: the values the files plainly hold), the layouts it does not read, and damaged copies.

Run by ctest with MPPCAT (the mppcat to run) and MPP_CORPUS_DIR; skipped without them."""

import csv
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mppcat"))
import compound_damage  # noqa: E402

MPPCAT = os.environ.get("MPPCAT")
CORPUS = os.environ.get("MPP_CORPUS_DIR")
VALUELISTS = "next/project-valuelists/project-valuelists-project2010-mpp14.mpp"
OUTLINE_CODES = "next/task-outlinecodes/task-outlinecodes-project2010-mpp14.mpp"
COLUMNS = ["Table", "Field ID", "Field", "Value ID", "Parent Value ID", "Level", "Value", "Number", "Description",
           "Order"]

# The value lists of the 2010 save: one of each type of field, three values each with the
# descriptions "Description 1" to 3 and the orders 1 to 3. Only the text and number values are
# read: the cost, date and duration values are left empty.
VALUELIST_ROWS = [
    ("Tasks", field, name, str(value_id), "0", "1", text, number, "Description %d" % (i + 1), str(i + 1))
    for k, (field, name, texts, numbers) in enumerate([
        ("188743786", "Cost1", ["", "", ""], ["", "", ""]),
        ("188743945", "Date1", ["", "", ""], ["", "", ""]),
        ("188743783", "Duration1", ["", "", ""], ["", "", ""]),
        ("188743767", "Number1", ["", "", ""], ["1", "2", "3"]),
        ("188743731", "Text1", ["Value 1", "Value 2", "Value 3"], ["", "", ""]),
    ])
    for i, (value_id, text, number) in enumerate(zip(range(3 * k + 1, 3 * k + 4), texts, numbers))
]

# The outline codes of the 2010 save: Outline Code1 to 10 (field IDs 0x0B4001A0, two apart),
# each a value "OCnA" at level 1 and its child "OCnB" at level 2, the orders 2 to 21 in turn.
OUTLINE_CODE_ROWS = [
    row
    for n in range(1, 11)
    for row in (
        ("Tasks", str(0x0B4001A0 + 2 * (n - 1)), "Outline Code%d" % n, str(2 * n - 1), "0", "1", "OC%dA" % n, "",
         "", str(2 * n)),
        ("Tasks", str(0x0B4001A0 + 2 * (n - 1)), "Outline Code%d" % n, str(2 * n), str(2 * n - 1), "2", "OC%dB" % n,
         "", "", str(2 * n + 1)),
    )
]

# A 2010 save whose tasks set Outline Code1 to 10 to one value each, with the field GUIDs of its
# own: the values "1", "A", "a", "Aa", "5" to "10" at level 1, the orders 1 to 10.
TASK_OUTLINE_CODES = "misc/mpp14task.mpp"
TASK_OUTLINE_CODE_ROWS = [
    ("Tasks", str(0x0B4001A0 + 2 * (n - 1)), "Outline Code%d" % n, str(n), "0", "1", text, "", "", str(n))
    for n, text in enumerate(["1", "A", "a", "Aa", "5", "6", "7", "8", "9", "10"], 1)
]


def run(*args):
    return subprocess.run([MPPCAT, *args], capture_output=True, timeout=60)


def rows(path, *args):
    p = run("--format", "csv", "--section", "lookup_values", *args, path)
    table = list(csv.reader(io.StringIO(p.stdout.decode("utf-8"))))
    if table:
        assert table[0][1:] == COLUMNS, table[0]
    return p, [tuple(r[1:]) for r in table[1:]]


@unittest.skipUnless(MPPCAT and CORPUS and os.path.exists(os.path.join(CORPUS or "", VALUELISTS)),
                     "needs MPPCAT and the corpus")
class LookupValues(unittest.TestCase):
    def test_the_values_the_files_hold(self):
        for name, expected in ((VALUELISTS, VALUELIST_ROWS), (OUTLINE_CODES, OUTLINE_CODE_ROWS),
                               (TASK_OUTLINE_CODES, TASK_OUTLINE_CODE_ROWS)):
            with self.subTest(name):
                p, got = rows(os.path.join(CORPUS, name))
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertEqual(got, expected)

    def test_task_cells_name_values_of_their_field(self):
        for name in (OUTLINE_CODES, TASK_OUTLINE_CODES):
            with self.subTest(name):
                self.check_task_cells(os.path.join(CORPUS, name))

    def check_task_cells(self, path):
        _, values = rows(path)
        by_field = {}
        for r in values:
            by_field.setdefault(r[2], set()).add(r[6])
        tasks = list(csv.DictReader(io.StringIO(run("--format", "csv", "--section", "tasks", path).stdout.decode())))
        named = 0
        for t in tasks:
            for field, texts in by_field.items():
                if t[field]:
                    named += 1
                    self.assertIn(t[field], texts, (t["ID"], field))
        self.assertGreaterEqual(named, 10)

    def test_value_lists_in_the_xml(self):
        # Each custom field's lookup table of text or number values in its ExtendedAttribute.
        xml = run("--format", "mspdi", os.path.join(CORPUS, VALUELISTS)).stdout.decode("utf-8")
        root = ElementTree.fromstring(xml)
        ns = {"p": "http://schemas.microsoft.com/project"}
        lists = {}
        for attribute in root.findall("p:ExtendedAttributes/p:ExtendedAttribute", ns):
            values = [(v.findtext("p:ID", None, ns), v.findtext("p:Value", None, ns), v.findtext("p:Description", None, ns))
                      for v in attribute.findall("p:ValueList/p:Value", ns)]
            if values:
                lists[attribute.findtext("p:FieldName", None, ns)] = values
        expected = {r[2]: [] for r in VALUELIST_ROWS if r[6] or r[7]}
        for r in VALUELIST_ROWS:
            if r[6] or r[7]:
                expected[r[2]].append((r[3], r[6] or r[7], r[8]))
        self.assertEqual(lists, expected)

    def test_layouts_not_read_give_no_rows(self):
        # The 2003 save's values are not in TBkndOutlCode; the 2019 save in the 2007 format keeps
        # records of another size.
        for name in ("project-valuelists-project2003-mpp9.mpp", "project-valuelists-project2019-mpp12.mpp"):
            with self.subTest(name):
                p, got = rows(os.path.join(CORPUS, "next/project-valuelists", name))
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertEqual(got, [])

    def test_impossible_values_are_damage(self):
        with open(os.path.join(CORPUS, OUTLINE_CODES), "rb") as f:
            data = f.read()
        c = compound_damage.Compound(data)
        stream = {e.path[-2:]: e for e in c.streams()}
        fixed = stream[("TBkndOutlCode", "FixedData")]
        var_meta = stream[("TBkndOutlCode", "VarMeta")]
        var_data = stream[("TBkndOutlCode", "Var2Data")]
        fixed_bytes = compound_damage.stream_bytes(c, fixed)
        meta_bytes = compound_damage.stream_bytes(c, var_meta)

        def record(value_id):  # the 14-byte record of a value in "FixedData"
            return fixed_bytes.index(struct.pack("<II", value_id, value_id))

        def order_item(value_id):  # the offset of a value's order in "Var2Data"
            count = struct.unpack_from("<I", meta_bytes, 8)[0]
            for i in range(count):
                vid, offset, kind = struct.unpack_from("<IIH", meta_bytes, 24 + 12 * i)
                if vid == value_id and kind == 23:
                    return offset
            raise AssertionError(value_id)

        cases = [
            # what, stream, offset, new bytes, the value IDs left out
            ("a level that does not follow its parent's", fixed, record(2) + 12, struct.pack("<H", 3), {2}),
            ("a parent that does not exist", fixed, record(4) + 8, struct.pack("<I", 99), {4}),
            ("a root value at level 2", fixed, record(5) + 12, struct.pack("<H", 2), {5, 6}),
            ("an order that is not a number", var_data, order_item(7) + 4, struct.pack("<d", float("nan")), set()),
        ]
        with tempfile.TemporaryDirectory() as d:
            for what, entry, offset, new, missing in cases:
                with self.subTest(what):
                    path = os.path.join(d, "damaged.mpp")
                    with open(path, "wb") as f:
                        f.write(compound_damage.replace_in_stream(data, c, entry, offset, new))
                    p, got = rows(path)
                    self.assertEqual(p.returncode, 6, p.stderr)
                    self.assertIn(b"damaged", p.stderr)
                    ids = {int(r[3]) for r in got}
                    self.assertEqual(ids, set(range(1, 21)) - missing)
                    if not missing:
                        self.assertEqual(next(r for r in got if r[3] == "7")[9], "")


if __name__ == "__main__":
    unittest.main()
