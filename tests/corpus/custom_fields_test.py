"""Every custom field of every kind that varies in Microsoft Project's XML export of a corpus file
varies in mppcat's table of the same file: a field the filter does not read (a column of one
value, or no column) fails here in whichever table and format it is, even where the exports hold
no value the conformance report could compare a wrong one with.

Reads generated/, incoming/ and the parts of next/ that next_in_tests.txt lists. Run by ctest with
MPPCAT (the mppcat to run) and MPP_CORPUS_DIR; skipped without them."""

import concurrent.futures
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import conformance as c  # noqa: E402

TABLES = ("tasks", "resources", "assignments")


def export_values(export, table):
    """The values of each custom field over the export's records of table, the unset value of its
    family where a record leaves the field out: {name: [value, ...]}."""
    records = [r for r in export[table] if r["fields"].get("IsNull") != "1"
               and not (table == "resources" and r["fields"].get("UID") == "0")]
    names = {n for r in records for n in r["custom"] if c.custom_family(n)}
    return {n: [r["custom"].get(n, c.custom_family(n)[1]) for r in records] for n in names}


def our_values(section, name):
    """The cells of one column over the rows, as comparable texts; None without the column."""
    table = c.Table(section)
    if name not in table.columns:
        return None
    return [json.dumps(table.cell(row, name)) for row in table.rows]


def fields_that_stay(mppcat, mpp, xml, names):
    """(file, table, field, the export's distinct values, ours) for every custom field of the pair
    that varies in the export and not in our table; and the (table, field) pairs checked."""
    export = c.read_export(xml, names)
    doc, error = c.run_mppcat(mppcat, mpp)
    if doc is None:
        return [(os.path.basename(mpp), "(file)", "(read)", error, None)], []
    sections = {s["key"]: s for s in doc.get("sections", [])}
    name = os.path.basename(mpp)
    if c.saving_year(name) != c.saving_year(os.path.basename(xml)) and not c.task_lists_agree(
            c.Table(sections.get("tasks")), export):
        return [], []  # the export is of another revision of the project
    stay, checked = [], []
    for table in TABLES:
        for field, values in sorted(export_values(export, table).items()):
            if len(set(values)) < 2:
                continue
            checked.append((table, field))
            ours = our_values(sections.get(table), field)
            if ours is None or len(set(ours)) < 2:
                stay.append((name, table, field, sorted(set(values))[:4], None if ours is None else sorted(set(ours))))
    return stay, checked


class CustomFieldsVary(unittest.TestCase):
    def test_every_custom_field_that_varies_in_the_export_varies_in_our_table(self):
        mppcat, pairs = c.corpus_test_pairs(self, __file__)
        names = c.corpus_field_names(x for _, x in pairs)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda p: fields_that_stay(mppcat, p[0], p[1], names), pairs))
        stay = [s for r in results for s in r[0]]
        # What was checked: the kinds of custom field the exports let us see, by format.
        checked = sorted({(table, re.sub(r"\d+$", "", field), c.file_format(os.path.basename(mpp)))
                          for (mpp, _), r in zip(pairs, results) for table, field in r[1]})
        print("\ncustom field families that vary in the exports (table, family, format):")
        for k in checked:
            print("  %s %s %s" % k)
        self.assertTrue(checked, "no export of the corpus has a custom field that varies")
        self.assertEqual(stay, [], "custom fields that vary in the export but not in our table:\n" +
                         "\n".join("  %s %s %s: export %s, ours %s" % s for s in stay))


if __name__ == "__main__":
    unittest.main()
