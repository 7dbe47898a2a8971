"""The project section of real files: the settings the XML exports do not vary, read from saves
that change them, and the saving application's version of every save whose name tells its
version. (The settings the exports hold are compared with them by the conformance report.)

Run by ctest with MPPCAT (the mppcat to run) and MPP_CORPUS_DIR; skipped without them."""

import concurrent.futures
import glob
import json
import os
import re
import subprocess
import unittest

MPPCAT = os.environ.get("MPPCAT")
CORPUS = os.environ.get("MPP_CORPUS_DIR")

# The first number of the application version each Microsoft Project saves with.
MAJOR_OF_YEAR = {"2000": "9", "2002": "10", "2003": "11", "2007": "12", "2010": "14", "2013": "15", "2016": "16",
                 "2019": "16"}


def project_row(path):
    p = subprocess.run([MPPCAT, "--format", "json", "--section", "project", path], capture_output=True, timeout=60)
    if p.returncode != 0:
        return None
    section = json.loads(p.stdout)["sections"][0]
    return dict(zip(section["columns"], section["rows"][0]))


@unittest.skipUnless(MPPCAT and CORPUS and os.path.isdir(CORPUS or ""), "needs MPPCAT and the corpus")
class ProjectSection(unittest.TestCase):
    def test_settings_of_saves_that_change_them(self):
        cases = [
            # A project scheduled from its finish, with a status date (at its default finish
            # time), a 24-hour calendar, a currency after the amount with one decimal, 7-hour days.
            ("misc/mpp9header.mpp",
             {"Start": "2006-08-23T17:00", "Finish": "2006-08-23T17:00", "Schedule From": "Finish",
              "Status Date": "2006-08-01T17:35", "Current Date": "2006-08-23T19:38", "Calendar": "24 Hours",
              "Calendar Unique ID": 3,
              "Currency Symbol": "X", "Currency Symbol Position": "After", "Currency Digits": 1,
              "Minutes per Day": 420, "Minutes per Week": 2460, "Days per Month": 20, "Week Starts On": "Monday",
              "Default Start Time": "08:35", "Default Finish Time": "17:35", "Last Saved": "2006-08-23T20:15",
              "Application Version": "11.0.2003.0816"}),
            # American settings: dollars, weeks from Sunday; no status date.
            ("misc/mpp9relations-from14.mpp",
             {"Currency Symbol": "$", "Week Starts On": "Sunday", "Status Date": None, "Schedule From": "Start",
              "Application Version": "14.0.4751.1000"}),
            # Rubles after the amount.
            ("misc/resource__resource-type__sf235.mpp",
             {"Currency Symbol": "р.", "Currency Symbol Position": "After", "Week Starts On": "Monday"}),
            # Project 98 files name no saving application; days from 08:00 to 18:00.
            ("misc/legacy__sample98.mpp",
             {"Application Version": "", "Default Start Time": "08:00", "Default Finish Time": "18:00"}),
        ]
        for name, expected in cases:
            with self.subTest(name):
                row = project_row(os.path.join(CORPUS, name))
                self.assertIsNotNone(row)
                self.assertEqual({k: row[k] for k in expected}, expected)

    def test_application_version_of_every_save(self):
        files = sorted(glob.glob(os.path.join(CORPUS, "**", "*.mpp"), recursive=True))
        named = [(f, re.search(r"-project(\d+)-mpp\d+\.mpp$", f)) for f in files]
        named = [(f, m.group(1)) for f, m in named if m]
        self.assertGreater(len(named), 150)
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            rows = list(pool.map(project_row, [f for f, _ in named]))
        for (path, year), row in zip(named, rows):
            with self.subTest(os.path.basename(path)):
                self.assertIsNotNone(row)
                version = row["Application Version"]
                if year == "98":
                    self.assertEqual(version, "")
                else:
                    self.assertRegex(version, r"^\d+\.\d+\.\d+\.\d+$")
                    self.assertEqual(version.split(".")[0], MAJOR_OF_YEAR[year])


if __name__ == "__main__":
    unittest.main()
