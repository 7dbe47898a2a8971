// Record indexes: the ascending list of the records of one kind that exist, built once per
// document from the FixedMeta directories (or, for FixFix tasks, from the task stream).
#ifndef MPP_FILTER_STORAGE_RECORD_INDEX_H
#define MPP_FILTER_STORAGE_RECORD_INDEX_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"

namespace mpp {

enum RecordKind : uint32_t { kRecordTask = 0, kRecordResource = 1, kRecordAssignment = 2 };

// One indexed record, in its own host handle.
struct IndexEntry {
    uint32_t id;            // the record's ID (assignments: the assigned task's unique ID)
    uint32_t unique_id;
    uint32_t record_offset; // offset in "FixedData"; FixFix tasks: position in "FixFix   0"
    uint32_t flags2;        // slot offset 8
    uint16_t flags3;        // slot offset 12
    uint16_t reserved;
    uint32_t word14;        // slot offset 14
    uint32_t extra_word;    // the slot's extra word; FixFix tasks: the record's status byte
    uint32_t item_number;   // slot position / slot size
    uint32_t first_var_meta;// position of the record's first "VarMeta" entry, 0: none
    MppHandle handle;
};

struct IndexNode {
    uint32_t key;           // id for tasks and resources, unique_id for assignments
    IndexNode* next;
    IndexNode* previous;
    IndexEntry* entry;
    MppHandle handle;
};

// Per-kind constants of the FixedMeta directory.
struct FixedMetaShape {
    uint32_t first_slot;
    uint32_t slot_size;
    uint32_t skip_mask;
    uint32_t extra_word_offset;
};
extern const FixedMetaShape kFixedMetaShapes[3];  // by RecordKind

// Inserts entry under key, keeping the list ascending; false (and the node and entry released)
// when the key is already present. The cursor points to the new node after an insertion.
bool InsertIndexNode(IndexNode** cursor, IndexEntry* entry, uint32_t key, ProcState* ps);

// The head of the list that cursor points into (null for an empty list).
IndexNode* IndexHead(IndexNode* cursor);

// Builds the index of kind from its "FixedMeta" and "FixedData" streams; true when any slot
// passed the flag test. Sets the index's built flag.
bool BuildFixedMetaIndex(RecordKind kind, ProcState* ps);

// Fills every entry's first_var_meta from the kind's "VarMeta" (FileId 1226, 1228, 1233).
void AttachVarMeta(RecordKind kind, ProcState* ps);

// Builds the task index of the FixFix layout from the task "FixFix   0" stream.
void BuildTaskFixFixIndex(ProcState* ps);

// Frees every node and entry of the three indexes (closing a document).
void ReleaseIndexes(ProcState* ps);

// Reads a 16-bit text of length bytes at offset (length 0: the u32 at offset holds it) into
// target, bounded by the stream size bound.
void ReadCountedText(StreamReader* r, HandleBuffer* target, uint32_t offset, uint32_t length, uint32_t bound,
                     ProcState* ps);

}  // namespace mpp

#endif
