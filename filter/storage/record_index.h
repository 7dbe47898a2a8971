// Record indexes: the ascending list of the records of one kind that exist, built once per
// document from the FixedMeta directories (or, for FixFix tasks, from the task stream); and the
// "VarMeta" directories through which a FixedMeta record reaches its variable data.
#ifndef MPP_FILTER_STORAGE_RECORD_INDEX_H
#define MPP_FILTER_STORAGE_RECORD_INDEX_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"

namespace mpp {

// One indexed record, in its own host handle.
struct IndexEntry {
    uint32_t id;  // the record's ID (assignments: the assigned task's unique ID)
    uint32_t unique_id;
    uint32_t record_offset;  // offset in "FixedData"; FixFix tasks: position in "FixFix   0"
    uint32_t flags2;         // slot offset 8
    uint16_t flags3;         // slot offset 12
    uint16_t reserved;
    uint32_t word14;          // slot offset 14
    uint32_t extra_word;      // the slot's extra word; FixFix tasks: the record's status byte
    uint32_t item_number;     // slot position / slot size
    uint32_t first_var_meta;  // position of the record's first "VarMeta" entry, 0: none
    MppHandle handle;
};

struct IndexNode {
    uint32_t key;  // id for tasks and resources, unique_id for assignments
    IndexNode* next;
    IndexNode* previous;
    IndexEntry* entry;
    MppHandle handle;
};

// A record of a FixedMeta index being built, before it is linked into the index: its key, its
// place among the records read (arrival), its entry, and whether its slot marks a placeholder.
struct PendingIndexEntry {
    uint32_t key;
    uint32_t order;
    IndexEntry entry;
    bool placeholder;
};

// "FixedMeta" header: four u32 words; the third (at 8) counts the slots from offset 16 on, the
// ones before a kind's first record slot included; the fourth bounds the "FixedData" positions.
inline constexpr uint32_t kFixedMetaSlotCountAt = 8;
inline constexpr uint32_t kFixedMetaSlotsFrom = 16;

// Per-kind constants of the FixedMeta directory, each kind's in its descriptor (record_kind.h,
// RecordKindOps::fixed_meta_shape). The slots are counted from kFixedMetaSlotsFrom, the header's
// four words included.
struct FixedMetaShape {
    uint32_t first_slot;
    uint32_t slot_size;
    uint32_t skip_mask;  // slots whose flags share a bit with it are not records
    uint32_t extra_word_offset;
    // FileId 1233 puts the ID before the unique ID in the records' leading words, except in the
    // slots whose flags share a bit with placeholder_mask (the 16-byte record of a blank row keeps
    // the older order, unique ID then ID).
    bool id_first_in_1233;
    uint32_t placeholder_mask;
    bool keyed_by_unique_id;  // the index is ordered by unique ID instead of ID
    // Null: the records are keyed by their own IDs. Otherwise the kind's numbering of its rows
    // (tasks: 1 to n), given the records in arrival order: it keeps the records that are rows,
    // sets their keys and arrival order again and returns how many they are.
    uint32_t (*number_rows)(PendingIndexEntry* pending, uint32_t count, RecordKind kind, ProcState* ps);
};

// ---- The list --------------------------------------------------------------------------------

// Inserts a copy of entry under key, keeping the list ascending; the search for the place starts
// at *cursor (null: an empty list). The copy and its node get their own handles. False when the
// key is already present: nothing is allocated and the cursor is left on the node that has it.
// After an insertion the cursor points to the new node. Linear in the distance from the cursor
// to the place, so ascending keys insert in constant time.
bool InsertIndexNode(IndexNode** cursor, const IndexEntry& entry, uint32_t key, ProcState* ps);

// The head of the list that cursor points into (null for an empty list).
IndexNode* IndexHead(IndexNode* cursor);
// The last node of the list (null for an empty list).
IndexNode* IndexTail(IndexNode* cursor);
// The first record of kind's index, null when it is empty or not built.
IndexNode* FirstIndexNode(RecordKind kind, const ProcState* ps);
// The node after node, null at the end.
inline IndexNode* NextIndexNode(const IndexNode* node) { return node->next; }
// The first node of kind's index whose key is greater than key, null when there is none.
IndexNode* FirstIndexNodeAbove(RecordKind kind, uint32_t key, const ProcState* ps);

// True when id lies beyond what the kind's "FixedMeta" can number: twice its slots and a few
// more (every row of a saved file has a slot, and the margin keeps the IDs a small project
// leaves out). Such an ID is damaged.
inline bool IdBeyondSlots(RecordKind kind, uint64_t id, const ProcState* ps) {
    constexpr uint64_t kSpareIds = 16;
    return id > 2 * uint64_t{ps->doc.indexes[kind].slots} + kSpareIds;
}

// The ID the walk of kind delivers next when it wants the ID wanted and the index's next record
// has the larger ID key: wanted (a blank row) while key stays within what the kind's "FixedMeta"
// can number; beyond that the ID is damaged, and the record comes at once at its own ID instead
// of after a blank row for every ID below it, and the host hears that the kind's "FixedData" is
// damaged.
uint32_t NextWalkId(RecordKind kind, uint32_t wanted, uint32_t key, const ProcState* ps);

// A kind's stream reader, null when the stream is absent.
inline StreamReader* RecordStream(StorageId storage, StreamId stream, const ProcState* ps) {
    return ps->doc.streams[storage][stream].reader;
}

// A kind has records to read when its storage's record stream of either layout is open.
inline bool HasRecordStreams(StorageId storage, const ProcState* ps) {
    return RecordStream(storage, kStreamFixFix, ps) != nullptr ||
           RecordStream(storage, kStreamFixedMeta, ps) != nullptr;
}

// ---- Building --------------------------------------------------------------------------------

// Builds the index of kind from its "FixedMeta" slots and the leading words of the "FixedData"
// records they point to; true when any slot passed the flag test. Sets the index's built flag.
// Slots are read as far as the header's slot count goes and they start below the end of
// "FixedMeta"; a slot whose record would start past the end of "FixedData" is not indexed. Task
// records are keyed by their rows' IDs, 1 to n (the shape's number_rows). Time is
// n log n in the slots, whatever their order.
bool BuildFixedMetaIndex(RecordKind kind, ProcState* ps);

// The bytes that the record at offset of kind's "FixedData" has before the next record begins
// (the record of any slot of "FixedMeta" whose flags are not 0, whatever their order), or before
// the end of the stream: where a record of a layout longer than the space its save gave it
// ends. 0 when the kind's index was not built from "FixedMeta" (no record is known).
uint32_t RecordSpace(RecordKind kind, uint32_t offset, const ProcState* ps);

// The size of kind's "FixedData" records, measured: the shortest distance from the start of a
// record that is no placeholder to the start of the next record; for a kind of one record, the
// distance from it to end (the end of the records; a stream cut short inside its last record
// does not make the others shorter). Every slot of "FixedMeta" points at the start of a record,
// the slots of deleted records and the slots past the counted ones too, while the records of the
// counted slots may lie far apart (a project whose tasks were deleted and added again). 0 when no
// slot points at a record below end.
uint32_t ShortestRecordSpan(RecordKind kind, uint32_t end, ProcState* ps);

// Builds a FixedMeta index once per document, with its variable-data directory when the kind's
// "VarMeta" is open. True when a slot of "FixedMeta" passed the flag test in this build (false
// when the index was built before).
bool BuildIndexOnce(RecordKind kind, StorageId storage, ProcState* ps);

// Fills every entry's first_var_meta from the kind's "VarMeta" (FileId 1226, 1228, 1233; for 1224
// it checks the owners instead, CheckOldVarMetaOwners). The entry count of the header is believed
// only as far as the stream holds entries. A counted entry whose unique ID no record of the index
// has is reported as damage (ReportVarDataDamage); unique ID 0 is the project summary task's.
void AttachVarMeta(RecordKind kind, ProcState* ps);

// FileId 1224: reports as damage a counted "VarMeta" entry whose low half of a unique ID is the
// low half of no indexed record's unique ID (0 excepted). Builds the table of first entries
// that ScanVarMeta uses.
void CheckOldVarMetaOwners(RecordKind kind, ProcState* ps);

// Where a FixFix record list lies in its kind's "FixFix   0" and what marks a record of the kind:
// records of record_size bytes from first_record, each beginning with its unique ID and ID, with
// 0 in its u32 at zero_word and 0 or 0xFF in its status byte status_from_end bytes before its end.
struct FixFixRecordShape {
    uint32_t first_record;
    uint32_t record_size;
    uint32_t zero_word;
    uint32_t status_from_end;
};

// Builds the index of kind in the FixFix layout from its "FixFix   0" records, keyed by ID, and
// sets the index's built flag.
void BuildFixFixIndex(RecordKind kind, const FixFixRecordShape& shape, ProcState* ps);

// ---- Closing ---------------------------------------------------------------------------------

// Frees every node and entry of the three indexes and clears their roots and the readers' saved
// cursors, which pointed into them.
void ReleaseIndexes(ProcState* ps);
// Frees the storage readers' temporary buffers, including an index build or an item walk that a
// fatal error interrupted.
void ReleaseStorageBuffers(ProcState* ps);

// ---- Variable data of the FixedMeta layout ---------------------------------------------------

// The kind's "VarMeta" and "Var2Data" sizes, taken once and cached; 0 when the stream is absent.
// The same for "FixedMeta", whose slots the readers go back to.
uint32_t VarMetaSize(RecordKind kind, ProcState* ps);
uint32_t FixedMetaSize(RecordKind kind, ProcState* ps);
uint32_t Var2DataSize(RecordKind kind, ProcState* ps);

// Tells the host that kind's stream ("VarMeta" or "Var2Data") holds damaged variable data (what:
// MPP_DAMAGE_*), and marks the kind's variable data damaged for the rest of the document: from
// then on a record may have lost what its items held, its name among them.
void ReportVarDataDamage(RecordKind kind, StreamId stream, uint32_t what, ProcState* ps);

// True once ReportVarDataDamage was called for kind in this document.
bool VarDataDamaged(RecordKind kind, const ProcState* ps);

// One "VarMeta" entry of a record.
struct VarMetaItem {
    uint32_t position;  // of the entry in "VarMeta"
    uint32_t offset;    // of the item in "Var2Data": a u32 size S, then S bytes
    uint32_t type;      // item type (FileId 1224: the type code)
};
using VarMetaVisit = void (*)(const VarMetaItem& item, void* context, ProcState* ps);

// Visits the entries of the record unique_id, in directory order, among the entries the header
// counts (u32 K at offset 8; the entries past the K-th, from deleted records, belong to no
// record). The entries of one record lie together: the first other entry after them ends the
// scan. Only entries that lie wholly inside the stream are read; the visitor may move any reader.
//   FileId 1226, 1228, 1233: 12-byte entries from 24 (u32 unique ID, u32 "Var2Data" offset, u16
//     type, u16 not used), from first_var_meta on (the index entry's; 0: the record has none);
//     entries of other unique IDs before the first of unique_id are passed over.
//   FileId 1224: 8-byte entries from 24 (u16 low half of the unique ID, u16 type code, u32
//     "Var2Data" offset); the first run of entries of the low half of unique_id (first_var_meta
//     is not used).
void ScanVarMeta(RecordKind kind, uint32_t unique_id, uint32_t first_var_meta, VarMetaVisit visit, void* context,
                 ProcState* ps);

// True when an entry the header counts carries type (FileId 1224: the type code).
bool VarMetaHasType(RecordKind kind, uint32_t type, ProcState* ps);

// FileId 1224: what the document adds to every code of kind's directory. Some saves number all
// their codes higher than the files Microsoft Project usually writes: shift when the directory
// has no marker (a code every such document carries) but has marker + shift, else 0. Taken once
// per kind and document.
uint32_t OldCodeShift(RecordKind kind, uint16_t marker, uint16_t shift, ProcState* ps);

// Frees the tables of first entries of the old form (closing a document).
void ReleaseVarMetaStarts(ProcState* ps);

// Reads a 16-bit text of length bytes at offset (length 0: the u32 at offset holds it, and the
// text follows it) into target, bounded by the stream size bound. The text stops after its first
// 0 unit (count includes it). Refused, leaving target as it was, when bound is 0, the length is
// 0, or the text would run past bound. r must not be null.
void ReadCountedText(StreamReader* r, HandleBuffer* target, uint32_t offset, uint32_t length, uint32_t bound,
                     ProcState* ps);

}  // namespace mpp

#endif
