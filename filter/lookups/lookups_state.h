// The lookup tables' working state, kept in ProcState: the tables that the rows of one kind
// take from the records of another (the tasks by unique ID, the resources' summary, what each
// resource's assignments add up to) and the document's outline-code values. Every handle here is
// released by ReleaseLookupTables when the document is closed.
#ifndef MPP_FILTER_LOOKUPS_LOOKUPS_STATE_H
#define MPP_FILTER_LOOKUPS_LOOKUPS_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"

namespace mpp {

struct TaskTableEntry;        // filter/lookups/task_table.h
struct ResourceSummaryEntry;  // filter/lookups/resource_summary.h
struct AssignedWork;          // filter/lookups/assigned_work.h
struct OutlineCodeValue;      // filter/lookups/outline_codes.h

// The TaskTable: entries in one host handle, in the order the tasks were read; and a hash index
// of their unique IDs (slots hold entry position + 1, 0 empty; capacity a power of two, at most
// half full), through which both the "already remembered" test and the lookup by unique ID take
// constant time.
struct TaskTable {
    MppHandle handle;
    TaskTableEntry* entries;
    uint32_t capacity;
    uint32_t used;
    MppHandle index_handle;
    uint32_t* index;
    uint32_t index_capacity;
    uint32_t reserved;
    MppHandle fresh;  // a grown table or index until it replaces the old one
};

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

// What each resource's assignments give its row, by ascending resource unique ID.
struct AssignedWorkTable {
    MppHandle handle;
    AssignedWork* entries;  // locked while the document is open
    uint32_t count;
    uint16_t built;
    uint16_t reserved;
    MppHandle changes_handle;  // the assignments' changes of units, while the peaks are worked out
};

// The outline-code values of TBkndOutlCode, sorted by value ID.
struct OutlineCodeValues {
    MppHandle handle;
    OutlineCodeValue* entries;
    uint32_t count;
    uint32_t capacity;
    uint8_t scanned;  // TBkndOutlCode was read: it is not read again
    uint8_t reserved[7];
};

struct LookupTables {
    TaskTable tasks;
    HandleBuffer summary_name;  // the project summary task's name, NUL-terminated, count = units + 1
    ResourceSummaryTable resources;
    AssignedWorkTable assigned_work;
    OutlineCodeValues outline_codes;
};

template <>
struct WorkSlot<LookupTables> : WorkSlotAt<LookupTables, &WorkingData::lookups> {};

}  // namespace mpp

#endif
