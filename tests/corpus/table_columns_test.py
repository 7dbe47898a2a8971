"""The table_columns section on real files: each table definition's columns with their fields,
in the three layouts (the 2000-2003 format, 2007's, 2010's), the whole definition where a save
keeps two, a column of no field, and damaged copies.

Run by ctest with MPPCAT (the mppcat to run) and MPP_CORPUS_DIR; skipped without them."""

import csv
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mppcat"))
import compound_damage  # noqa: E402

MPPCAT = os.environ.get("MPPCAT")
CORPUS = os.environ.get("MPP_CORPUS_DIR")
RESOURCE_TEXT = "generated/resource-text/resource-text-project%s.mpp"
COLUMNS = ["Table ID", "Column", "Field ID", "Field"]

TASK, RESOURCE = 0x0B400000, 0x0C400000
# The resource-text project's task table (1): ID, Indicators, Name, Duration, Start, Finish,
# Predecessors, Resource Names, Text1 to Text10 and Text11 to Text30. The 2010 format keeps the
# columns of the task mode (0x500) and of the start and finish a user typed (0x505 to 0x507).
TEXTS = [0x33, 0x36, 0x39, 0x3C, 0x3F, 0x42, 0x43, 0x44, 0x45, 0x46] + list(range(0x13D, 0x151))
TASK_TABLE_2007 = [0x17, 0xCD, 0x0E, 0x1D, 0x23, 0x24, 0x2F, 0x31] + TEXTS
TASK_TABLE_2010 = [0x17, 0xCD, 0x500, 0x0E, 0x507, 0x505, 0x506, 0x2F, 0x31] + TEXTS
# Its resource sheet (2), the same in every format.
RESOURCE_TABLE = [0x00, 0x56, 0x01, 0x12C, 0x12B, 0x02, 0x03, 0x04, 0x06, 0x07, 0x12, 0x13, 0x05, 0x0A]


def expected(task_table):
    return ([(1, i, TASK | f) for i, f in enumerate(task_table)] +
            [(2, i, RESOURCE | f) for i, f in enumerate(RESOURCE_TABLE)])


def rows(path):
    p = subprocess.run([MPPCAT, "--format", "csv", "--section", "table_columns", path], capture_output=True,
                       timeout=60)
    table = list(csv.reader(io.StringIO(p.stdout.decode("utf-8"))))
    if table:
        assert table[0][1:] == COLUMNS, table[0]
    return p, [tuple(r[1:]) for r in table[1:]]


def columns(got):
    return [(int(t), int(c), int(f)) for t, c, f, _ in got]


@unittest.skipUnless(MPPCAT and CORPUS and os.path.exists(os.path.join(CORPUS or "", RESOURCE_TEXT % "2010-mpp14")),
                     "needs MPPCAT and the corpus")
class TableColumns(unittest.TestCase):
    def test_the_columns_the_files_hold(self):
        cases = [
            ("2000-mpp9", TASK_TABLE_2007), ("2003-mpp9", TASK_TABLE_2007), ("2007-mpp12", TASK_TABLE_2007),
            ("2010-mpp9", TASK_TABLE_2007), ("2010-mpp12", TASK_TABLE_2007), ("2019-mpp12", TASK_TABLE_2007),
            ("2010-mpp14", TASK_TABLE_2010), ("2019-mpp14", TASK_TABLE_2010),
        ]
        for save, task_table in cases:
            with self.subTest(save):
                p, got = rows(os.path.join(CORPUS, RESOURCE_TEXT % save))
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertEqual(columns(got), expected(task_table))
                names = {int(f): name for _, _, f, name in got}
                self.assertEqual(names[TASK | 0x33], "Text1")
                self.assertEqual(names[TASK | 0x150], "Text30")
                self.assertEqual(names[TASK | 0x0E], "")  # Name is no custom field

    def test_whole_definitions_and_columns_of_no_field(self):
        # The column test saves: the 2000-2003 and 2007 formats keep the task table (1) twice, 94
        # columns that those versions show and the whole 251; the table 3 begins with a column of
        # no field (0xFFFFFFFF), which gives no row.
        cases = [("misc/mpp9columns.mpp", 251, 170), ("misc/mpp12columns.mpp", 251, 170),
                 ("misc/mpp14columns.mpp", 252, 172)]
        for name, table1, table3 in cases:
            with self.subTest(name):
                p, got = rows(os.path.join(CORPUS, name))
                self.assertEqual(p.returncode, 0, p.stderr)
                cols = columns(got)
                self.assertEqual([c for t, c, _ in cols if t == 1], list(range(table1)))
                self.assertEqual([c for t, c, _ in cols if t == 3], list(range(1, table3 + 1)))
                self.assertEqual(len({(t, c) for t, c, _ in cols}), len(cols))

    def test_impossible_values_are_damage(self):
        def damaged(save):
            with open(os.path.join(CORPUS, RESOURCE_TEXT % save), "rb") as f:
                data = f.read()
            c = compound_damage.Compound(data)
            stream = {e.path[-2:]: e for e in c.streams()}
            return data, c, stream[("CTable", "VarMeta")], stream[("CTable", "Var2Data")]

        def definition(c, var_data, table):  # where the definition of a table begins (its length)
            b = compound_damage.stream_bytes(c, var_data)
            at = 0
            while struct.unpack_from("<I", b, at + 4)[0] != table:
                at += 4 + struct.unpack_from("<I", b, at)[0]
            return at

        cases = []
        for save, first_column, column_size in (("2010-mpp14", 12, 115), ("2007-mpp12", 8, 12)):
            data, c, var_meta, var_data = damaged(save)
            table2 = definition(c, var_data, 2)
            cases += [
                # what, the save, its compound, stream, offset, new bytes, the tables left
                ("columns past the definition's end (%s)" % save, data, c, var_data, table2 + 4 + 4,
                 struct.pack("<H", 400), {1}),
                ("a field of no kind (%s)" % save, data, c, var_data, table2 + 4 + first_column + 3 * column_size,
                 struct.pack("<I", 0x12345678), {1}),
                ("a definition of another table (%s)" % save, data, c, var_data, table2 + 4, struct.pack("<I", 9),
                 {1}),
                ("an entry past the items' end (%s)" % save, data, c, var_meta, 24 + 12 + 4,
                 struct.pack("<I", 0x00FFFFFF), {1}),
            ]
        data, c, var_meta, var_data = damaged("2000-mpp9")
        cases.append(("an entry past the items' end (2000-mpp9)", data, c, var_meta, 24 + 8 + 4,
                      struct.pack("<I", 0x00FFFFFF), {1}))
        with tempfile.TemporaryDirectory() as d:
            for what, data, c, entry, offset, new, tables in cases:
                with self.subTest(what):
                    path = os.path.join(d, "damaged.mpp")
                    with open(path, "wb") as f:
                        f.write(compound_damage.replace_in_stream(data, c, entry, offset, new))
                    p, got = rows(path)
                    self.assertEqual(p.returncode, 6, p.stderr)
                    self.assertIn(b"damaged", p.stderr)
                    self.assertEqual({t for t, _, _ in columns(got)}, tables)


if __name__ == "__main__":
    unittest.main()
