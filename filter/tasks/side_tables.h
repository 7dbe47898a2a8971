// Per-document working state of the task side tables, kept in ProcState: the task field map and
// the subproject entries of "Props", and the stream sizes taken once. Every handle here is
// released by ReleaseTaskSideTables when the document is closed.
#ifndef MPP_FILTER_TASKS_SIDE_TABLES_H
#define MPP_FILTER_TASKS_SIDE_TABLES_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"

namespace mpp {

// FileId 1224: what the document's task field map (storage/field_map.h) says of the "VarMeta"
// codes, read once: the item type of each code (the storage readers keep the table), and what
// the document adds to the code of the baselines' item.
struct TaskFieldMap {
    const uint16_t* code_types;  // null: the document has no map
    uint16_t baselines_offset;
    uint8_t read;
    uint8_t reserved[5];
};

// One subproject entry of "Props", in the order the entries are met.
struct SubprojectEntry {
    uint32_t unique_id;
    uint32_t order;        // place in the walk, so that the first entry of an ID wins
    uint32_t text_offset;  // in "Props"
    uint32_t text_length;  // bytes
};

struct SubprojectEntries {
    MppHandle handle;
    SubprojectEntry* entries;
    uint32_t count;
    uint8_t built;
    uint8_t reserved[3];
};

struct TaskSideTables {
    TaskFieldMap field_map;
    SubprojectEntries subprojects;
    // Sizes taken once (0: not yet taken): task "Fixed2Meta" and "Fixed2Data", "Props".
    uint32_t task_fixed2_meta_size;
    uint32_t task_fixed2_data_size;
    uint32_t props_size;
    // Where the project summary task's run of "VarMeta" entries starts (0: not yet searched,
    // 0xFFFFFFFF: it has none).
    uint32_t summary_first_var_meta;
    // The task "Fixed2Meta" slot size plus 1 (0: not yet found), found once rather than once a
    // task, which would move the reader away from the slots.
    uint32_t task_fixed2_slot_size;
};

template <>
struct WorkSlot<TaskSideTables> : WorkSlotAt<TaskSideTables, &WorkingData::task_tables> {};

}  // namespace mpp

#endif
