"""Damaged copies of compound documents, made in their bytes.

A compound document is read only as far as needed to damage it where it matters: the header,
the FAT, the MiniFAT and the directory, so that a stream's bytes can be found in the file and a
directory entry's size changed. Nothing is rewritten: every copy is the original file with a
few bytes changed or cut off.
"""

import struct

SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
END_OF_CHAIN = 0xFFFFFFFE
ENTRY_SIZE = 128
STORAGE, STREAM, ROOT = 1, 2, 5


class Entry:
    """One directory entry: its path below the root, where it lies and what it holds."""

    def __init__(self, index, name, kind, left, right, child, start, size):
        self.index, self.name, self.kind = index, name, kind
        self.left, self.right, self.child = left, right, child
        self.start, self.size = start, size
        self.path = ()


class Compound:
    def __init__(self, data):
        if data[:8] != SIGNATURE:
            raise ValueError("not a compound document")
        self.data = data
        self.sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_sector = 1 << struct.unpack_from("<H", data, 0x20)[0]
        self.mini_cutoff = struct.unpack_from("<I", data, 0x38)[0]
        self.fat = self._read_fat()
        self.entries = self._read_directory(struct.unpack_from("<I", data, 0x30)[0])
        self._name_paths()
        root = self.entries[0]
        self.mini_stream = self._chain(root.start)
        self.mini_fat = self._table(self._chain(struct.unpack_from("<I", data, 0x3C)[0]))

    def _at(self, sector):
        return (sector + 1) * self.sector

    def _table(self, sectors):
        words = []
        for s in sectors:
            at = self._at(s)
            if at + self.sector <= len(self.data):
                words.extend(struct.unpack_from("<%dI" % (self.sector // 4), self.data, at))
        return words

    def _read_fat(self):
        difat = [w for w in struct.unpack_from("<109I", self.data, 0x4C) if w < 0xFFFFFFFA]
        next_difat = struct.unpack_from("<I", self.data, 0x44)[0]
        per = self.sector // 4 - 1
        while next_difat < 0xFFFFFFFA:
            words = struct.unpack_from("<%dI" % (per + 1), self.data, self._at(next_difat))
            difat.extend(w for w in words[:per] if w < 0xFFFFFFFA)
            next_difat = words[per]
        return self._table(difat)

    def _chain(self, start, table=None):
        table = self.fat if table is None else table
        out, seen = [], set()
        while start < len(table) and start not in seen:
            seen.add(start)
            out.append(start)
            start = table[start]
        return out

    def _read_directory(self, first):
        entries = []
        for s in self._chain(first):
            for i in range(self.sector // ENTRY_SIZE):
                at = self._at(s) + i * ENTRY_SIZE
                raw = self.data[at:at + ENTRY_SIZE]
                name_len = struct.unpack_from("<H", raw, 0x40)[0]
                name = raw[:max(0, min(name_len, 64) - 2)].decode("utf-16-le", "replace")
                left, right, child = struct.unpack_from("<III", raw, 0x44)
                start, size = struct.unpack_from("<II", raw, 0x74)
                entries.append(Entry(len(entries), name, raw[0x42], left, right, child, start, size))
        return entries

    def _name_paths(self):
        def walk(index, parent_path, seen):
            while_stack = [index]
            while while_stack:
                i = while_stack.pop()
                if i >= len(self.entries) or i in seen:
                    continue
                seen.add(i)
                e = self.entries[i]
                e.path = parent_path + (e.name,)
                while_stack.extend((e.left, e.right))
                if e.kind == STORAGE:
                    walk(e.child, e.path, seen)
        walk(self.entries[0].child, (), {0})

    def streams(self):
        return [e for e in self.entries if e.kind == STREAM and e.path]

    def entry_offset(self, entry):
        """Where the entry's 128 bytes lie in the file."""
        chain = self._chain(struct.unpack_from("<I", self.data, 0x30)[0])
        per = self.sector // ENTRY_SIZE
        return self._at(chain[entry.index // per]) + (entry.index % per) * ENTRY_SIZE

    def stream_offsets(self, entry):
        """The file offset of every byte of the stream, in order (as far as its chain goes)."""
        if entry.size < self.mini_cutoff:
            unit, chain, place = self.mini_sector, self._chain(entry.start, self.mini_fat), self._mini_offset
        else:
            unit, chain, place = self.sector, self._chain(entry.start), self._at
        offsets = []
        for s in chain:
            base = place(s)
            if base is None:
                break
            offsets.extend(range(base, base + unit))
            if len(offsets) >= entry.size:
                break
        return offsets[:entry.size]

    def _mini_offset(self, mini):
        at = mini * self.mini_sector
        big = at // self.sector
        if big >= len(self.mini_stream):
            return None
        return self._at(self.mini_stream[big]) + at % self.sector


def cut(data, length):
    return data[:length]


def flip(data, offset):
    out = bytearray(data)
    out[offset] ^= 0xFF
    return bytes(out)


def set_size(data, compound, entry, size):
    out = bytearray(data)
    struct.pack_into("<I", out, compound.entry_offset(entry) + 0x78, size)
    return bytes(out)


# ---- Damage at the level of sectors and allocation tables ---------------------------------------


def _sector_at(compound, sector):
    return (sector + 1) * compound.sector


def sector_count(compound):
    return len(compound.data) // compound.sector - 1


def directory_sectors(compound):
    return compound._chain(struct.unpack_from("<I", compound.data, 0x30)[0])


def fat_sectors(compound):
    """The sectors that hold the FAT, in the order of its entries."""
    difat = [w for w in struct.unpack_from("<109I", compound.data, 0x4C) if w < 0xFFFFFFFA]
    next_difat = struct.unpack_from("<I", compound.data, 0x44)[0]
    per = compound.sector // 4 - 1
    while next_difat < 0xFFFFFFFA:
        words = struct.unpack_from("<%dI" % (per + 1), compound.data, _sector_at(compound, next_difat))
        difat.extend(w for w in words[:per] if w < 0xFFFFFFFA)
        next_difat = words[per]
    return difat


def stream_sectors(compound, entry):
    """The file's sectors that hold the bytes of a stream (its own or the mini stream's)."""
    return sorted({o // compound.sector - 1 for o in compound.stream_offsets(entry)[::64]})


def insert_sector(data, compound, sector):
    """A copy of the sector inserted before it: every later sector moves one place."""
    at = _sector_at(compound, sector)
    return data[:at] + data[at:at + compound.sector] + data[at:]


def fill_sector(data, compound, sector, byte):
    at = _sector_at(compound, sector)
    out = bytearray(data)
    out[at:at + compound.sector] = bytes([byte]) * min(compound.sector, len(data) - at)
    return bytes(out)


def copy_sector(data, compound, source, target):
    a, b = _sector_at(compound, source), _sector_at(compound, target)
    out = bytearray(data)
    out[b:b + compound.sector] = data[a:a + compound.sector]
    return bytes(out)


def set_fat_entry(data, compound, index, value):
    """The FAT's entry for sector index set to value."""
    per = compound.sector // 4
    sectors = fat_sectors(compound)
    out = bytearray(data)
    struct.pack_into("<I", out, _sector_at(compound, sectors[index // per]) + 4 * (index % per), value)
    return bytes(out)


def set_minifat_entry(data, compound, index, value):
    per = compound.sector // 4
    chain = compound._chain(struct.unpack_from("<I", compound.data, 0x3C)[0])
    out = bytearray(data)
    struct.pack_into("<I", out, _sector_at(compound, chain[index // per]) + 4 * (index % per), value)
    return bytes(out)


def fat_chain(compound, entry):
    """The FAT (or MiniFAT) entries of a stream's chain, and which table holds them."""
    if entry.size < compound.mini_cutoff:
        return compound._chain(entry.start, compound.mini_fat), "minifat"
    return compound._chain(entry.start), "fat"


def replace_in_stream(data, compound, entry, offset, new):
    """The bytes at offset of the stream replaced by new (as far as the stream goes)."""
    offsets = compound.stream_offsets(entry)
    out = bytearray(data)
    for i, b in enumerate(new):
        if offset + i < len(offsets):
            out[offsets[offset + i]] = b
    return bytes(out)


def stream_bytes(compound, entry):
    return bytes(compound.data[o] for o in compound.stream_offsets(entry))
