// Building the record indexes: from the FixedMeta directories of the three kinds, from a FixFix
// record list (the tasks'), and the link from each FixedMeta record to its first "VarMeta" entry.
//
// A build gathers the records in arrival order into a table, sorts it by key (arrival order
// between equal keys) and links it in that order. The index is the one that inserting each
// record in arrival order would give, first record of a key kept, but in n log n time whatever
// the order of the slots, where insertion alone is quadratic for keys that jump back and forth.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/storage/field_map.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/storage_state.h"

namespace mpp {

namespace {

// Slots past the ones the "FixedMeta" header counts (record_index.h) are left over from
// earlier saves (Project rewrites the directory in place without cutting the stream): copies of
// counted slots, or records of tasks, resources and assignments deleted since, whose slots still
// carry a live record's flags. They are no records.

// FixedMeta slot, offsets within the slot:
//   offset 0   u32  slot flags; 0 marks an empty slot
//   offset 4   u32  offset of the record in "FixedData"
//   offset 8   u32  record flags word 2
//   offset 12  u16  record flags word 3
//   offset 14  u32  word 14
constexpr uint32_t kSlotFlags = 0;
// The FixedData record begins with two u32 words: tasks and resources the unique ID, then the
// ID (FileId 1233: the ID, then the unique ID); assignments the unique ID, then the assigned
// task's unique ID.
constexpr uint32_t kRecordIdWords = 8;

// "VarMeta" of FileId 1226, 1228, 1233: six u32 header words (the third the entry count), then
// 12-byte entries whose first word is the record's unique ID.
constexpr uint32_t kVarMetaCountWord = 8;
constexpr uint32_t kVarMetaHeaderSize = 24;
constexpr uint32_t kVarMetaEntrySize = 12;

struct UniqueIdLookup {
    uint32_t unique_id;
    uint32_t key;
    IndexNode* node;
};

// Slots of a stream of size bytes from first on, size apart.
uint32_t SlotCount(uint32_t stream_size, uint32_t first, uint32_t size) {
    return stream_size > first ? (stream_size - first - 1) / size + 1 : 0;
}

template <typename T>
T* ScratchTable(uint32_t count, ProcState* ps) {
    return static_cast<T*>(AllocLocked(ps, uint64_t{count} * sizeof(T), &StateOf<StorageState>(ps).scratch_table));
}

// Links the pending entries into kind's index and frees the table. The cursor ends where
// inserting them in arrival order would leave it: on the node of the last one's key.
void LinkPending(RecordKind kind, PendingIndexEntry* pending, uint32_t count, ProcState* ps) {
    std::sort(pending, pending + count, [](const PendingIndexEntry& a, const PendingIndexEntry& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    IndexNode** cursor = &ps->doc.indexes[kind].cursor;
    IndexNode* last_arrival = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        InsertIndexNode(cursor, pending[i].entry, pending[i].key, ps);
        if (pending[i].order == count - 1) last_arrival = *cursor;
    }
    if (last_arrival != nullptr) *cursor = last_arrival;
    FreeHandle(&StateOf<StorageState>(ps).scratch_table);
}

// The slots of kind's "FixedMeta" that hold records: from its first record slot up to the last
// slot the header counts, and no further than the stream holds.
uint32_t CountedSlots(const FixedMetaShape& shape, StreamReader* meta, uint32_t meta_size) {
    const uint32_t held = SlotCount(meta_size, shape.first_slot, shape.slot_size);
    if (meta_size < kFixedMetaSlotsFrom) return 0;
    ReaderSeek(meta, kFixedMetaSlotCountAt, kReaderSeekSet);
    const uint32_t stated = ReadU32(meta);
    const uint32_t before_first = (shape.first_slot - kFixedMetaSlotsFrom) / shape.slot_size;
    // Slots counted beyond those the stream holds were cut off.
    if (stated > before_first && stated - before_first > held) ReportDamage(meta, MPP_DAMAGE_HEADER);
    return stated > before_first ? std::min(held, stated - before_first) : 0;
}

bool UsesNewVarMeta(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2007 || file_id == MPP_FILEID_PROJECT2010 || file_id == MPP_FILEID_PROJECT2013;
}

}  // namespace

namespace {

// "FixedMeta" begins with a 16-byte header; the slots follow it (the index reads them from its
// shape's first slot on, past the tasks' placeholders and summary).
constexpr uint32_t kFixedMetaHeader = 16;

// Gathers and sorts the record offsets of kind's slots (every slot whose flags are not 0 and
// whose record starts inside "FixedData").
void GatherRecordOffsets(RecordKind kind, StreamReader* meta, uint32_t meta_size, uint32_t data_size, ProcState* ps) {
    const FixedMetaShape& shape = *KindOps(kind).fixed_meta_shape;
    RecordOffsets& r = StateOf<StorageState>(ps).record_offsets[kind];
    FreeHandle(&r.handle);
    r = RecordOffsets{};
    const uint32_t slots = SlotCount(meta_size, kFixedMetaHeader, shape.slot_size);
    r.offsets = static_cast<uint32_t*>(AllocLocked(ps, uint64_t{slots} * sizeof(uint32_t) + 1, &r.handle));
    r.end = data_size;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t at = kFixedMetaHeader + i * shape.slot_size;
        if (meta_size - at < 8) break;
        ReaderSeek(meta, at + kSlotFlags, kReaderSeekSet);
        const uint32_t flags = ReadU32(meta);
        const uint32_t offset = ReadU32(meta);
        if (flags != 0 && offset < data_size) r.offsets[r.count++] = offset;
    }
    std::sort(r.offsets, r.offsets + r.count);
}

}  // namespace

uint32_t RecordSpace(RecordKind kind, uint32_t offset, const ProcState* ps) {
    const RecordOffsets& r = StateOf<StorageState>(ps).record_offsets[kind];
    if (r.offsets == nullptr || offset >= r.end) return 0;
    const uint32_t* next = std::upper_bound(r.offsets, r.offsets + r.count, offset);
    return (next != r.offsets + r.count ? *next : r.end) - offset;
}

bool BuildFixedMetaIndex(RecordKind kind, ProcState* ps) {
    const FixedMetaShape& shape = *KindOps(kind).fixed_meta_shape;
    StreamSlot* streams = ps->doc.streams[StorageOfKind(kind)];
    StreamReader* meta = streams[kStreamFixedMeta].reader;
    StreamReader* data = streams[kStreamFixedData].reader;
    ps->doc.indexes[kind].built = 1;
    if (meta == nullptr || data == nullptr) return false;

    const uint32_t meta_size = ReaderSize(meta);
    const uint32_t data_size = ReaderSize(data);
    const uint32_t slots = CountedSlots(shape, meta, meta_size);
    if (slots == 0) return false;
    ps->doc.indexes[kind].slots = slots;
    GatherRecordOffsets(kind, meta, meta_size, data_size, ps);
    const bool id_first = ps->doc.file_id == MPP_FILEID_PROJECT2013 && shape.id_first_in_1233;
    auto* pending = ScratchTable<PendingIndexEntry>(slots, ps);
    uint32_t count = 0;
    bool any = false;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t at = shape.first_slot + i * shape.slot_size;
        ReaderSeek(meta, at + kSlotFlags, kReaderSeekSet);
        const uint32_t flags = ReadU32(meta);
        if (flags == 0 || (flags & shape.skip_mask) != 0) continue;
        any = true;
        IndexEntry e{};
        e.item_number = at / shape.slot_size;
        e.record_offset = ReadU32(meta);
        e.flags2 = ReadU32(meta);
        e.flags3 = static_cast<uint16_t>(ReadU16(meta));
        e.word14 = ReadU32(meta);
        ReaderSeek(meta, at + shape.extra_word_offset, kReaderSeekSet);
        e.extra_word = ReadU32(meta);
        // A record that cannot be read has no IDs to index it by: the slot names no record.
        if (e.record_offset > data_size || data_size - e.record_offset < kRecordIdWords) {
            ReportDamage(meta, MPP_DAMAGE_ENTRY);
            continue;
        }
        ReaderSeek(data, e.record_offset, kReaderSeekSet);
        const uint32_t first = ReadU32(data);
        const uint32_t second = ReadU32(data);
        const bool placeholder = (flags & shape.placeholder_mask) != 0;
        e.id = id_first && !placeholder ? first : second;
        e.unique_id = id_first && !placeholder ? second : first;
        if (e.unique_id == 0) continue;
        pending[count] = {shape.keyed_by_unique_id ? e.unique_id : e.id, count, e, placeholder};
        ++count;
    }
    if (shape.number_rows != nullptr) count = shape.number_rows(pending, count, kind, ps);
    LinkPending(kind, pending, count, ps);
    return any;
}

uint32_t ShortestRecordSpan(RecordKind kind, uint32_t end, ProcState* ps) {
    struct Start {
        uint32_t offset;
        bool placeholder;
    };
    const FixedMetaShape& shape = *KindOps(kind).fixed_meta_shape;
    StreamReader* meta = ps->doc.streams[StorageOfKind(kind)][kStreamFixedMeta].reader;
    if (meta == nullptr) return 0;
    const uint32_t slots = SlotCount(ReaderSize(meta), kFixedMetaSlotsFrom, shape.slot_size);
    if (slots == 0) return 0;
    auto* starts = ScratchTable<Start>(slots, ps);
    uint32_t count = 0;
    for (uint32_t i = 0; i < slots; ++i) {
        ReaderSeek(meta, kFixedMetaSlotsFrom + i * shape.slot_size, kReaderSeekSet);
        const uint32_t flags = ReadU32(meta);
        const uint32_t offset = ReadU32(meta);
        if (offset < end) starts[count++] = {offset, (flags & shape.placeholder_mask) != 0};
    }
    std::sort(starts, starts + count, [](const Start& a, const Start& b) { return a.offset < b.offset; });
    uint32_t shortest = 0, last = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (starts[i].placeholder) continue;
        uint32_t next = i + 1;
        while (next < count && starts[next].offset == starts[i].offset) ++next;
        if (next == count) {
            last = end - starts[i].offset;
            continue;
        }
        const uint32_t span = starts[next].offset - starts[i].offset;
        if (shortest == 0 || span < shortest) shortest = span;
    }
    FreeHandle(&StateOf<StorageState>(ps).scratch_table);
    return shortest != 0 ? shortest : last;
}

void AttachVarMeta(RecordKind kind, ProcState* ps) {
    const uint32_t size = VarMetaSize(kind, ps);
    StreamReader* r = ps->doc.streams[StorageOfKind(kind)][kStreamVarMeta].reader;
    if (r == nullptr) return;
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000) return CheckOldVarMetaOwners(kind, ps);
    if (!UsesNewVarMeta(ps->doc.file_id)) return;
    ReaderSeek(r, kVarMetaCountWord, kReaderSeekSet);
    const uint32_t stated = ReadU32(r);
    const uint32_t held = size >= kVarMetaHeaderSize ? (size - kVarMetaHeaderSize) / kVarMetaEntrySize : 0;
    const uint32_t entries = std::min(stated, held);
    if (stated > held) ReportDamage(r, MPP_DAMAGE_HEADER);

    IndexNode*& cursor = ps->doc.indexes[kind].cursor;
    uint32_t nodes = 0;
    for (IndexNode* n = IndexHead(cursor); n != nullptr; n = n->next) ++nodes;
    if (entries == 0 || nodes == 0) return;

    // Each unique ID finds the first node in key order whose entry has it.
    auto* lookup = ScratchTable<UniqueIdLookup>(nodes, ps);
    uint32_t filled = 0;
    for (IndexNode* n = IndexHead(cursor); n != nullptr; n = n->next)
        lookup[filled++] = {n->entry->unique_id, n->key, n};
    auto before = [](const UniqueIdLookup& a, const UniqueIdLookup& b) {
        return a.unique_id != b.unique_id ? a.unique_id < b.unique_id : a.key < b.key;
    };
    std::sort(lookup, lookup + nodes, before);

    // An entry that names the previous entry's unique ID again is not looked up; a unique ID that
    // no record has leaves the cursor on the last node, and is damage: every entry the header
    // counts belongs to a live record (the summary task's have unique ID 0).
    IndexNode* const tail = IndexTail(cursor);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t at = kVarMetaHeaderSize + i * kVarMetaEntrySize;
        ReaderSeek(r, at, kReaderSeekSet);
        const uint32_t unique_id = ReadU32(r);
        if (unique_id == 0 || unique_id == previous) continue;
        previous = unique_id;
        const UniqueIdLookup* found =
            std::lower_bound(lookup, lookup + nodes, UniqueIdLookup{unique_id, 0, nullptr}, before);
        if (found == lookup + nodes || found->unique_id != unique_id) {
            cursor = tail;
            ReportVarDataDamage(kind, kStreamVarMeta, MPP_DAMAGE_ENTRY, ps);
            continue;
        }
        if (found->node->entry->first_var_meta == 0) found->node->entry->first_var_meta = at;
        cursor = found->node;
    }
    FreeHandle(&StateOf<StorageState>(ps).scratch_table);
}

void BuildFixFixIndex(RecordKind kind, const FixFixRecordShape& shape, ProcState* ps) {
    StreamReader* r = ps->doc.streams[StorageOfKind(kind)][kStreamFixFix].reader;
    ps->doc.indexes[kind].built = 1;
    if (r == nullptr) return;
    const uint32_t records = SlotCount(ReaderSize(r), shape.first_record, shape.record_size);
    if (records == 0) return;

    auto* pending = ScratchTable<PendingIndexEntry>(records, ps);
    uint32_t count = 0;
    for (uint32_t i = 0; i < records; ++i) {
        const uint32_t at = shape.first_record + i * shape.record_size;
        ReaderSeek(r, at + shape.record_size - shape.status_from_end, kReaderSeekSet);
        const uint32_t status = static_cast<uint32_t>(ReadByte(r)) & 0xFF;
        ReaderSeek(r, at, kReaderSeekSet);
        IndexEntry e{};
        e.unique_id = ReadU32(r);
        e.id = ReadU32(r);
        ReaderSeek(r, at + shape.zero_word, kReaderSeekSet);
        if (ReadU32(r) != 0 || (status != 0 && status != 0xFF)) continue;
        e.record_offset = at;
        e.extra_word = status;
        pending[count] = {e.id, count, e, false};
        ++count;
    }
    LinkPending(kind, pending, count, ps);
}

bool BuildIndexOnce(RecordKind kind, StorageId storage, ProcState* ps) {
    if (ps->doc.indexes[kind].built) return false;
    bool any = BuildFixedMetaIndex(kind, ps);
    ps->doc.indexes[kind].record_size = static_cast<uint16_t>(MappedRecordSize(kind, ps));
    if (RecordStream(storage, kStreamVarMeta, ps) != nullptr) AttachVarMeta(kind, ps);
    return any;
}

}  // namespace mpp
