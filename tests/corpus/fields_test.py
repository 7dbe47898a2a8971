"""The fields section and --aliases on the corpus's file with aliases (a Project 2000 save that
gives every custom task and resource field an alias: its name and "t" or "r"): every alias read
against the field it names, every field ID and name against the exports' FieldIDs, and the
aliases naming the columns in every format.

Run by ctest with MPPCAT (the mppcat to run) and MPP_CORPUS_DIR; skipped without them."""

import csv
import glob
import io
import json
import os
import re
import sqlite3
import subprocess
import tempfile
import unittest

MPPCAT = os.environ.get("MPPCAT")
CORPUS = os.environ.get("MPP_CORPUS_DIR")
ALIASES = "misc/legacy__alias.mpp"


def mppcat(*args):
    p = subprocess.run([MPPCAT, *args], capture_output=True, timeout=60)
    if p.returncode != 0:
        raise AssertionError("mppcat %s: %s" % (" ".join(args), p.stderr.decode("utf-8", "replace")))
    return p.stdout.decode("utf-8")


def export_field_names():
    """FieldID -> FieldName over every export of the corpus."""
    names = {}
    for path in glob.glob(os.path.join(CORPUS, "*", "*", "*-mspdi.xml")):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r"<ExtendedAttribute>\s*<FieldID>(\d+)</FieldID>\s*<FieldName>([^<]*)</FieldName>", text):
            names[int(m.group(1))] = m.group(2)
    return names


@unittest.skipUnless(MPPCAT and CORPUS and os.path.exists(os.path.join(CORPUS or "", ALIASES)),
                     "needs MPPCAT and the corpus")
class Fields(unittest.TestCase):
    path = property(lambda self: os.path.join(CORPUS, ALIASES))

    def fields(self):
        return list(csv.DictReader(io.StringIO(mppcat("--format", "csv", "--section", "fields", self.path))))

    def test_every_alias_names_its_field(self):
        rows = self.fields()
        by_table = {t: [r for r in rows if r["Table"] == t] for t in ("Tasks", "Resources", "Assignments")}
        self.assertEqual({t: len(v) for t, v in by_table.items()}, {"Tasks": 130, "Resources": 130, "Assignments": 0})
        suffix = {"Tasks": "t", "Resources": "r"}
        for r in rows:
            with self.subTest(r["Field ID"]):
                self.assertEqual(r["Alias"], r["Field"] + suffix[r["Table"]])
        exported = export_field_names()
        compared = 0
        for r in rows:
            name = exported.get(int(r["Field ID"]))
            if name is not None:
                compared += 1
                self.assertEqual(r["Field"], name, r["Field ID"])
        self.assertGreater(compared, 150)

    def test_aliases_name_the_columns_in_every_format(self):
        plain = json.loads(mppcat("--format", "json", "--section", "tasks", self.path))["sections"][0]["columns"]
        named = json.loads(mppcat("--aliases", "--format", "json", "--section", "tasks", self.path))
        columns = named["sections"][0]["columns"]
        self.assertEqual(len(columns), len(plain))
        self.assertIn("Text3t", columns)
        self.assertNotIn("Text3", columns)
        self.assertEqual(columns[plain.index("Outline Code10")], "Outline Code10t")
        self.assertEqual(columns[plain.index("Name")], "Name")
        header = mppcat("--aliases", "--format", "csv", "--section", "tasks", self.path).splitlines()[0].split(",")
        self.assertEqual(header[1:], columns)
        with tempfile.TemporaryDirectory() as d:
            for flag, column in (([], "text3"), (["--aliases"], "text3t")):
                db = os.path.join(d, "plain.db" if not flag else "aliases.db")
                mppcat(*flag, "--format", "sqlite", "--out", db, self.path)
                with sqlite3.connect(db) as c:
                    got = c.execute("SELECT column_name, field, alias FROM columns WHERE table_name = 'tasks'"
                                    " AND field = 'Text3'").fetchall()
                self.assertEqual(got, [(column, "Text3", "Text3t")])

    def test_no_other_file_gives_an_alias(self):
        files = sorted(glob.glob(os.path.join(CORPUS, "*", "*.mpp")) + glob.glob(os.path.join(CORPUS, "*", "*", "*.mpp")))
        for path in files[::9]:
            if path.endswith(ALIASES) or "password" in path:
                continue
            with self.subTest(os.path.basename(path)):
                p = subprocess.run([MPPCAT, "--format", "json", "--section", "fields", path], capture_output=True,
                                   timeout=60)
                if p.returncode == 0:
                    self.assertEqual(json.loads(p.stdout)["sections"], [])


if __name__ == "__main__":
    unittest.main()
