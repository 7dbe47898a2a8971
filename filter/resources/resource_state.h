// Per-document working state of the resource readers, kept in ProcState: the FixFix record
// positions by ID, the stream sizes and the form of the fixed records. Each is built on first use
// and released when the document is closed (ReleaseResourceTables), so that a fatal error between
// allocation and use loses nothing.
#ifndef MPP_FILTER_RESOURCES_RESOURCE_STATE_H
#define MPP_FILTER_RESOURCES_RESOURCE_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"

namespace mpp {

// FixFix layout: the record each ID is read from, by ascending ID (built once per document).
struct FixFixPosition {
    uint32_t id;
    uint32_t position;   // of the record in "FixFix   0"
    uint32_t item_list;  // its item list reference (offset 192)
};

struct FixFixPositions {
    MppHandle handle;
    FixFixPosition* positions;  // locked while the document is open
    uint32_t count;
    uint16_t built;
    uint16_t reserved;
};

// Sizes of streams read once per resource, and the "Fixed2Meta" slot size, taken once (0: not
// taken yet).
struct ResourceStreamSizes {
    uint32_t fixed_meta;
    uint32_t fixed2_meta;
    uint32_t fixed2_data;
    uint32_t fixed2_slot;
};

// FileId 1224, 1226, 1228: whether the document's "FixedData" records are the short form
// without the two baselines (taken once from the records' spacing); the offsets of the records
// are gathered in `offsets` only while that is decided.
struct RecordForm {
    uint16_t known;
    uint16_t short_form;
    MppHandle offsets_handle;
};

struct ResourceState {
    FixFixPositions fixfix;
    ResourceStreamSizes sizes;
    RecordForm record_form;
};

template <>
struct WorkSlot<ResourceState> : WorkSlotAt<ResourceState, &WorkingData::resources> {};

}  // namespace mpp

#endif
