// Building the record indexes: from the FixedMeta directories of the three kinds, from the FixFix
// task stream, and the link from each FixedMeta record to its first "VarMeta" entry.
//
// A build gathers the records in arrival order into a table, sorts it by key (arrival order
// between equal keys) and links it in that order. The index is the one that inserting each
// record in arrival order would give, first record of a key kept, but in n log n time whatever
// the order of the slots, where insertion alone is quadratic for keys that jump back and forth.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/storage/field_map.h"
#include "filter/storage/record_index.h"
#include "filter/storage/storage_state.h"

namespace mpp {

// Task slot flags: the record is a 16-byte placeholder (a null task's row, or a deleted task's).
constexpr uint32_t kTaskPlaceholderSlot = 0x4;

// "FixedMeta" slots per kind:
//   kind          first slot  slot size  skip mask  extra word at
//   tasks         204         47         0x2        37
//   resources     53          37         0x6        0 (the slot flags again)
//   assignments   16          34         0x2        34 (the next slot's first word)
// Tasks and resources are indexed by ID, assignments by unique ID.
const FixedMetaShape kFixedMetaShapes[3] = {
    {204, 47, 0x2, 37, true, kTaskPlaceholderSlot, false},  // tasks
    {53, 37, 0x6, 0, true, 0, false},                       // resources
    {16, 34, 0x2, 34, false, 0, true},                      // assignments
};

namespace {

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

// FixFix task stream "FixFix   0":
//   offset 1236           u16  layout word: low three bits all set for 316-byte records
//   offset 1264 or 1464        the first record (316- or 366-byte records)
// Record, offsets within it:
//   offset 0             u32  unique ID
//   offset 4             u32  ID
//   offset 272 or 322    u32  0 for a task record
//   offset size - 30     u8   status byte: 0 or 0xFF for a task record
constexpr uint32_t kFixFixLayoutWord = 1236;
constexpr uint32_t kShortLayoutBits = 0x7;
struct FixFixTaskShape {
    uint32_t first_record;
    uint32_t record_size;
    uint32_t zero_word;
};
constexpr FixFixTaskShape kShortTasks = {1264, 316, 272};
constexpr FixFixTaskShape kLongTasks = {1464, 366, 322};
constexpr uint32_t kStatusFromEnd = 30;

// "VarMeta" of FileId 1226, 1228, 1233: six u32 header words (the third the entry count), then
// 12-byte entries whose first word is the record's unique ID.
constexpr uint32_t kVarMetaCountWord = 8;
constexpr uint32_t kVarMetaHeaderSize = 24;
constexpr uint32_t kVarMetaEntrySize = 12;

struct PendingEntry {
    uint32_t key;
    uint32_t order;  // arrival
    IndexEntry entry;
};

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
void LinkPending(RecordKind kind, PendingEntry* pending, uint32_t count, ProcState* ps) {
    std::sort(pending, pending + count, [](const PendingEntry& a, const PendingEntry& b) {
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
    const FixedMetaShape& shape = kFixedMetaShapes[kind];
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
    const FixedMetaShape& shape = kFixedMetaShapes[kind];
    StreamSlot* streams = ps->doc.streams[StorageOfKind(kind)];
    StreamReader* meta = streams[kStreamFixedMeta].reader;
    StreamReader* data = streams[kStreamFixedData].reader;
    ps->doc.indexes[kind].built = 1;
    if (meta == nullptr || data == nullptr) return false;

    const uint32_t meta_size = ReaderSize(meta);
    const uint32_t data_size = ReaderSize(data);
    const uint32_t slots = SlotCount(meta_size, shape.first_slot, shape.slot_size);
    if (slots == 0) return false;
    ps->doc.indexes[kind].slots = slots;
    GatherRecordOffsets(kind, meta, meta_size, data_size, ps);
    const bool id_first = ps->doc.file_id == MPP_FILEID_PROJECT2013 && shape.id_first_in_1233;
    auto* pending = ScratchTable<PendingEntry>(slots, ps);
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
        // A record that cannot be read has no IDs to index it by.
        if (e.record_offset > data_size || data_size - e.record_offset < kRecordIdWords) continue;
        ReaderSeek(data, e.record_offset, kReaderSeekSet);
        const uint32_t first = ReadU32(data);
        const uint32_t second = ReadU32(data);
        const bool placeholder = (flags & shape.placeholder_mask) != 0;
        e.id = id_first && !placeholder ? first : second;
        e.unique_id = id_first && !placeholder ? second : first;
        if (e.unique_id == 0) continue;
        pending[count] = {shape.keyed_by_unique_id ? e.unique_id : e.id, count, e};
        ++count;
    }
    LinkPending(kind, pending, count, ps);
    return any;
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

void BuildTaskFixFixIndex(ProcState* ps) {
    StreamReader* r = ps->doc.streams[kStorageTasks][kStreamFixFix].reader;
    ps->doc.indexes[kRecordTask].built = 1;
    if (r == nullptr) return;
    const uint32_t size = ReaderSize(r);
    ReaderSeek(r, kFixFixLayoutWord, kReaderSeekSet);
    const FixFixTaskShape& shape = (ReadU16(r) & kShortLayoutBits) == kShortLayoutBits ? kShortTasks : kLongTasks;
    const uint32_t records = SlotCount(size, shape.first_record, shape.record_size);
    if (records == 0) return;

    auto* pending = ScratchTable<PendingEntry>(records, ps);
    uint32_t count = 0;
    for (uint32_t i = 0; i < records; ++i) {
        const uint32_t at = shape.first_record + i * shape.record_size;
        ReaderSeek(r, at + shape.record_size - kStatusFromEnd, kReaderSeekSet);
        const uint32_t status = static_cast<uint32_t>(ReadByte(r)) & 0xFF;
        ReaderSeek(r, at, kReaderSeekSet);
        IndexEntry e{};
        e.unique_id = ReadU32(r);
        e.id = ReadU32(r);
        ReaderSeek(r, at + shape.zero_word, kReaderSeekSet);
        if (ReadU32(r) != 0 || (status != 0 && status != 0xFF)) continue;
        e.record_offset = at;
        e.extra_word = status;
        pending[count] = {e.id, count, e};
        ++count;
    }
    LinkPending(kRecordTask, pending, count, ps);
}

bool BuildIndexOnce(RecordKind kind, StorageId storage, ProcState* ps) {
    if (ps->doc.indexes[kind].built) return false;
    bool any = BuildFixedMetaIndex(kind, ps);
    ps->doc.indexes[kind].record_size = static_cast<uint16_t>(MappedRecordSize(kind, ps));
    if (RecordStream(storage, kStreamVarMeta, ps) != nullptr) AttachVarMeta(kind, ps);
    return any;
}

}  // namespace mpp
