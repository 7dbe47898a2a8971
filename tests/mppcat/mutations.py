"""The kinds of damage a real project file is put through, and how a damaged copy is judged.

Each mutation kind makes copies of one file that differ from it in the way a damaged disk, a cut
download or a faulty copy tool would: a directory entry's stream size, bytes inside the project
streams, whole 512-byte sectors (inserted, zeroed, filled with 0xFF, copied over another), one
FAT or MiniFAT entry, the file cut short, and a task's unique ID changed so that its assignments
point nowhere. `variants(..., every=False)` gives a sample of each kind (for the test suite);
`every=True` the whole set (for scripts/damage_campaign.py).

A copy's reading is then put in one of three classes of rows kept (all, some, none) and judged
lost when it exits 0 and lacks a section, a row, a property or an embedded item of the whole
file's reading.
"""

import struct

import compound_damage as cd

PROPERTY_SETS = ("\x05SummaryInformation", "\x05DocumentSummaryInformation")
PROJECT_ROOTS = ("   1", "   19", "   112", "   114")

KINDS = ("size 1", "size 4096", "size 0", "size huge", "bytes changed", "sector inserted", "sector zeroed",
         "sector 0xFF", "sector copied", "FAT entry", "MiniFAT entry", "cut", "unique ID")


def project_streams(c):
    return [e for e in c.streams()
            if e.path[0] in PROJECT_ROOTS or e.path in [(p,) for p in PROPERTY_SETS]]


def label_of(e):
    return "/".join(p.replace("\x05", "\\x05") for p in e.path)


def spread(items, n):
    """At most n of items, spread evenly and always the first and the last."""
    items = list(items)
    if len(items) <= n:
        return items
    if n == 1:
        return items[:1]
    return [items[i * (len(items) - 1) // (n - 1)] for i in range(n)]


def main_streams(streams):
    """The streams that hold the records (the ones damage there loses rows from)."""
    names = ("FixedMeta", "FixedData", "VarMeta", "Var2Data", "Fixed2Meta", "Fixed2Data", "Props")
    return [e for e in streams if e.path[-1] in names or e.path[-1].startswith("Fix")]


def task_unique_ids(whole):
    """(unique ID, ID) of the tasks that have an assignment, from the whole file's reading."""
    sections = {s["key"]: s for s in whole.get("sections", [])}
    tasks, assignments = sections.get("tasks"), sections.get("assignments")
    if not tasks or not assignments or "ID" not in assignments["columns"]:
        return []
    assigned = {r[assignments["columns"].index("ID")] for r in assignments["rows"]}
    u, i = tasks["columns"].index("Unique ID"), tasks["columns"].index("ID")
    return [(r[u], r[i]) for r in tasks["rows"] if r[i] in assigned and isinstance(r[u], int) and r[u] > 0]


def variants(data, whole, every):
    """(kind, label, bytes) of each damaged copy of data, whose undamaged reading is whole."""
    c = cd.Compound(data)
    streams = project_streams(c)
    records = main_streams(streams)
    n = len(data)
    # Directory sizes.
    for size, kind in ((1, "size 1"), (4096, "size 4096"), (0, "size 0"), (0x7FFFFFFF, "size huge")):
        for e in (streams if every else spread(records, 2)):
            if e.size != size:
                yield kind, "%s size %d" % (label_of(e), size), cd.set_size(data, c, e, size)
    # Bytes changed inside the project streams.
    for e in (streams if every else spread(records, 3)):
        offsets = c.stream_offsets(e)
        for i in spread(range(len(offsets)), 7 if every else 2):
            yield "bytes changed", "%s byte %d flipped" % (label_of(e), i), cd.flip(data, offsets[i])
    # Whole sectors: the directory's, the FAT's and those of the record streams.
    interesting = set(cd.directory_sectors(c)) | set(cd.fat_sectors(c))
    for e in records:
        interesting.update(spread(cd.stream_sectors(c, e), 3))
    interesting = sorted(s for s in interesting if s < cd.sector_count(c))
    picks = interesting if every else spread(interesting, 3)
    for s in picks:
        yield "sector inserted", "sector %d inserted" % s, cd.insert_sector(data, c, s)
        yield "sector zeroed", "sector %d zeroed" % s, cd.fill_sector(data, c, s, 0)
        yield "sector 0xFF", "sector %d filled with 0xFF" % s, cd.fill_sector(data, c, s, 0xFF)
        other = interesting[(interesting.index(s) + 1) % len(interesting)]
        if other != s:
            yield "sector copied", "sector %d copied over %d" % (other, s), cd.copy_sector(data, c, other, s)
    # One entry of the FAT or the MiniFAT in a record stream's chain.
    for e in (records if every else spread(records, 2)):
        chain, table = cd.fat_chain(c, e)
        if not chain:
            continue
        kind = "FAT entry" if table == "fat" else "MiniFAT entry"
        setter = cd.set_fat_entry if table == "fat" else cd.set_minifat_entry
        for i in spread(range(len(chain)), 3 if every else 1):
            for value, what in ((cd.END_OF_CHAIN, "end of chain"), (0xFFFFFFFF, "free"),
                                (chain[0], "back to the start"), (chain[i] + 7, "another sector")):
                if not every and what not in ("end of chain", "another sector"):
                    continue
                yield kind, "%s %s entry %d set to %s" % (label_of(e), table, i, what), setter(data, c, chain[i], value)
    # The file cut short.
    for percent in ((10, 25, 50, 75, 90, 95, 99) if every else (50, 75, 95)):
        yield "cut", "cut at %d%%" % percent, cd.cut(data, n * percent // 100)
    # A task's unique ID changed in its fixed record (the unique ID, then the ID, at its start).
    uids = task_unique_ids(whole)
    for e in streams:
        if e.path[-2:] != ("TBkndTask", "FixedData") or not uids:
            continue
        body = cd.stream_bytes(c, e)
        for uid, tid in (uids if every else uids[:1]):
            for at in range(0, len(body) - 8, 2):
                if struct.unpack_from("<II", body, at) == (uid, tid):
                    new = struct.pack("<I", uid + 5000)
                    yield "unique ID", "task unique ID %d at %d changed" % (uid, at), cd.replace_in_stream(data, c, e, at, new)
                    break


def row_counts(doc):
    return {s["key"]: len(s["rows"]) for s in doc.get("sections", [])}


def kept(doc, whole):
    """all, some or none: the rows a damaged copy's reading kept of the whole file's."""
    got, want = row_counts(doc or {}), row_counts(whole)
    total = sum(min(got.get(k, 0), n) for k, n in want.items())
    if total == 0:
        return "none"
    return "all" if all(got.get(k, 0) >= n for k, n in want.items()) else "some"


def lost(doc, whole):
    """What an exit-0 reading lacks of the whole file's reading, or ""."""
    doc = doc or {}
    got, want = row_counts(doc), row_counts(whole)
    if got != want:
        return "rows %s instead of %s" % (got, want)
    if len(doc.get("properties", [])) < len(whole.get("properties", [])):
        return "%d properties instead of %d" % (len(doc.get("properties", [])), len(whole.get("properties", [])))
    if len(doc.get("items", [])) < len(whole.get("items", [])):
        return "%d items instead of %d" % (len(doc.get("items", [])), len(whole.get("items", [])))
    return ""
