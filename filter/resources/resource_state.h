// Per-document working state of the resource readers, kept in ProcState: the
// ResourceSummaryTable with its lookup, the FixFix record positions by ID, and the FixedMeta
// base-calendar lookups. Each is built on first use and released when the document is closed
// (ReleaseResourceTables), so that a fatal error between allocation and use loses nothing.
#ifndef MPP_FILTER_RESOURCES_RESOURCE_STATE_H
#define MPP_FILTER_RESOURCES_RESOURCE_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"

namespace mpp {

struct ResourceSummaryEntry;  // filter/resources/resource_summary.h

// The ResourceSummaryTable: entries in the order added, and an open-addressing lookup by unique
// ID (slot value: entry index + 1, 0 empty) whose capacity is a power of two at least twice
// the entries.
struct ResourceSummaryTable {
    MppHandle handle;
    ResourceSummaryEntry* entries;  // locked while the document is open
    uint32_t capacity;
    uint32_t used;
    MppHandle lookup_handle;
    uint32_t* lookup;  // locked while the document is open
    uint32_t lookup_capacity;
    uint32_t reserved;
};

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

// What each resource's assignments give its row, by ascending resource unique ID (built once per
// document from the assignment records): their work and actual work summed, and the peak of
// their units (hundredths of a percent, as the resource record keeps it).
struct AssignedWork {
    uint32_t resource_uid;
    uint32_t reserved;
    double work;
    double actual_work;
    double peak;
};

struct AssignedWorkTable {
    MppHandle handle;
    AssignedWork* entries;  // locked while the document is open
    uint32_t count;
    uint16_t built;
    uint16_t reserved;
    MppHandle changes_handle;  // the assignments' changes of units, while the peaks are worked out
};

struct ResourceState {
    ResourceSummaryTable summary;
    FixFixPositions fixfix;
    ResourceStreamSizes sizes;
    RecordForm record_form;
    AssignedWorkTable assigned_work;
};

template <>
struct WorkSlot<ResourceState> : WorkSlotAt<ResourceState, &WorkingData::resources> {};

}  // namespace mpp

#endif
