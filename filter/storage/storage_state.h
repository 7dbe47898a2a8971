// Working state of the storage readers, kept in ProcState. Every buffer here is released by
// ReleaseStorageBuffers when the document is closed, so that one a fatal error interrupted is not
// lost.
#ifndef MPP_FILTER_STORAGE_STORAGE_STATE_H
#define MPP_FILTER_STORAGE_STORAGE_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"
#include "mpp/output.h"

namespace mpp {

// FileId 1224 "VarMeta": the position of the first counted entry of one low half of a unique ID.
struct OldVarMetaStart {
    uint16_t low_id;
    uint32_t position;
};

// A kind's first entries, sorted by the low half; built once per document.
struct OldVarMetaStarts {
    MppHandle handle;
    OldVarMetaStart* starts;
    uint32_t count;
    uint32_t built;
};

// A kind's "FixedData" record offsets, of every slot whose flags are not 0, sorted; built with
// the kind's index, so that a record's space (up to the next record) is found by binary search.
struct RecordOffsets {
    MppHandle handle;
    uint32_t* offsets;
    uint32_t count;
    uint32_t end;  // the size of "FixedData", where the last record's space ends
};

// FileId 1224: the item type that each code of a kind's 8-byte "VarMeta" form names by the
// document's field map (storage/field_map.h), once read.
struct MappedCodes {
    MppHandle handle;
    uint16_t* code_types;  // kVarCodeCount types; null: the document has no map of the kind
    uint8_t read;
    uint8_t reserved[7];
};

struct StorageState {
    HandleBuffer item_list;     // the item list of one ReadVarItems call
    HandleBuffer hyperlink;     // a hyperlink chain until it is split
    HandleBuffer text_scratch;  // a chain read only to be measured or picked apart
    MppHandle scratch_table;    // the sort table of one index build or unique-ID lookup
    MppHandle fresh_entry;      // an index entry and its node between allocation and linking
    MppHandle fresh_node;
    uint32_t var_meta_size[3];  // cached "VarMeta" and "Var2Data" sizes by kind, 0: not taken
    uint32_t var2_data_size[3];
    uint32_t fixed_meta_size[3];  // cached "FixedMeta" sizes by kind, 0: not taken
    uint8_t var_data_damaged[3];  // by kind: an item or entry of its variable data was damaged
    // The end of the "VarMeta" entries the header counts, by kind, once taken: the walk of every
    // record needs it, and reading it again each time would move the reader away from the
    // record's entries.
    uint32_t var_meta_counted_end[3];
    uint8_t var_meta_counted[3];       // 1: its end is taken
    OldVarMetaStarts old_var_meta[3];  // by kind
    RecordOffsets record_offsets[3];   // by kind
    // FileId 1224: what the document adds to every code of the kind's directory, once taken.
    uint16_t old_code_shift[3];
    uint8_t old_code_shift_known[3];
    MappedCodes mapped_codes[3];  // by kind
};

template <>
struct WorkSlot<StorageState> : WorkSlotAt<StorageState, &WorkingData::storage> {};

}  // namespace mpp

#endif
