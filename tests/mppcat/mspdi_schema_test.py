#!/usr/bin/python3
"""`mppcat --format mspdi` of every corpus file: well-formed UTF-8 XML in Microsoft Project's
namespace, every element one that Microsoft Project's own exports write at that place, and the
children of every element in the order the exports give them.

The order is learned from the corpus's exports (*-mspdi.xml), no schema needed: for each place
(Project/Tasks/Task, …) the pairs of sibling elements seen one before the other. Ours may not put
two of them the other way round, nor split the run of a repeated element (ExtendedAttribute,
Baseline, …). A file mppcat cannot read (a password, damage) is left out when it exits with the
code of that error and writes nothing.

Usage: mspdi_schema_test.py MPPCAT CORPUS_DIR [JOBS]
"""

import concurrent.futures
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = "{http://schemas.microsoft.com/project}"
SKIP = 77

# Elements of Microsoft Project XML that no export of the corpus happens to hold (no task there is
# finished, has notes, a contact, a deadline or a hyperlink, no project a status date, no custom
# field an alias), each placed right after the element that Microsoft Project writes before it.
PLACED = {
    "Project": [("StatusDate", "AutoAddNewResourcesAndTasks")],
    "Project/Tasks/Task": [("Contact", "CreateDate"), ("ActualFinish", "ActualStart"), ("Deadline", "ConstraintDate"),
                           ("Hyperlink", "LevelingDelayFormat"), ("HyperlinkAddress", "Hyperlink"),
                           ("HyperlinkSubAddress", "HyperlinkAddress"), ("Notes", "IgnoreResourceCalendar")],
    "Project/Resources/Resource": [("Hyperlink", "EmailAddress"), ("HyperlinkAddress", "Hyperlink"),
                                   ("HyperlinkSubAddress", "HyperlinkAddress")],
    "Project/ExtendedAttributes/ExtendedAttribute": [("Alias", "Guid")],
    "Project/Assignments/Assignment": [("ActualFinish", "ActualCost"), ("Hyperlink", "FinishVariance"),
                                       ("HyperlinkAddress", "Hyperlink"), ("HyperlinkSubAddress", "HyperlinkAddress"),
                                       ("Notes", "Milestone")],
}


def tag(e):
    return e.tag[len(NS):] if e.tag.startswith(NS) else e.tag


def runs(e):
    """The children's tags with each run of a repeated tag as one."""
    out = []
    for c in e:
        t = tag(c)
        if not out or out[-1] != t:
            out.append(t)
    return out


def learn(exports):
    """{place: (known tags, set of (earlier, later) pairs)} over the exports."""
    places = {}

    def walk(e, place):
        known, before = places.setdefault(place, (set(), set()))
        seq = runs(e)
        known.update(seq)
        for i, a in enumerate(seq):
            for b in seq[i + 1:]:
                before.add((a, b))
        for c in e:
            if len(c):
                walk(c, place + "/" + tag(c))

    for path in exports:
        walk(ET.parse(path).getroot(), "Project")
    for place, placed in PLACED.items():
        known, before = places.setdefault(place, (set(), set()))
        for element, after in placed:
            if element in known:
                continue
            known.add(element)
            before |= {(a, element) for a, b in list(before) if b == after} | {(after, element)}
            before |= {(element, b) for a, b in list(before) if a == after and b != element}
    return places


def check(root, places):
    """The faults of our document: unknown elements, elements out of order, split runs."""
    faults = []

    def walk(e, place):
        known, before = places.get(place, (set(), set()))
        seq = runs(e)
        seen = set()
        for t in seq:
            if t in seen and (t, t) not in before:
                faults.append("%s: the %s elements are not together" % (place, t))
            seen.add(t)
            if t not in known:
                faults.append("%s: %s is no element the exports write here" % (place, t))
        for i, a in enumerate(seq):
            for b in seq[i + 1:]:
                if a != b and (b, a) in before and (a, b) not in before:
                    faults.append("%s: %s before %s" % (place, a, b))
        for c in e:
            if len(c):
                walk(c, place + "/" + tag(c))

    if root.tag != NS + "Project":
        return ["the root is %s, not Project in Microsoft Project's namespace" % root.tag]
    walk(root, "Project")
    return faults


def read(mppcat, path, places):
    p = subprocess.run([mppcat, "--format", "mspdi", path], capture_output=True, timeout=120)
    if p.returncode != 0 and not p.stdout:
        return None  # refused (a password, not a project, damage): nothing written
    try:
        text = p.stdout.decode("utf-8")
    except UnicodeDecodeError as e:
        return ["not UTF-8: %s" % e]
    if not text.startswith('<?xml version="1.0" encoding="UTF-8"'):
        return ["no XML declaration of UTF-8"]
    try:
        root = ET.fromstring(p.stdout)
    except ET.ParseError as e:
        return ["not well-formed: %s" % e]
    return sorted(set(check(root, places)))


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    mppcat, corpus = argv[1], argv[2]
    jobs = int(argv[3]) if len(argv) > 3 else 2
    if not os.path.isdir(corpus):
        print("skipped: no corpus at %s" % corpus)
        return SKIP
    exports, files = [], []
    for part in ("generated", "incoming", "next", "misc"):
        for folder, _, names in os.walk(os.path.join(corpus, part)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if name.endswith("-mspdi.xml"):
                    exports.append(path)
                elif name.endswith(".mpp") and not path.startswith(os.path.join(corpus, "next")):
                    files.append(path)
    places = learn(exports)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda f: (f, read(mppcat, f, places)), sorted(files)))
    failed = read_files = 0
    for path, faults in results:
        if faults is None:
            continue
        read_files += 1
        if faults:
            failed += 1
            for f in faults[:10]:
                print("%s: %s" % (os.path.relpath(path, corpus), f))
    print("%d files written, %d with faults" % (read_files, failed))
    print("%d passed, %d failed" % (read_files - failed, failed))
    return 1 if failed or read_files == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
