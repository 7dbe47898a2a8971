// Per-document working state of the task readers, kept in ProcState: the TaskTable of every task
// decoded so far, the task record size, the bound on "FixedData" positions, the FixFix record size and the project summary task's name copy. Everything here
// lives from the first task section call to VwStreamClose (ReleaseTaskReading).
#ifndef MPP_FILTER_TASKS_TASK_STATE_H
#define MPP_FILTER_TASKS_TASK_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"

namespace mpp {

// One remembered task, for the rows of later sections (assignments name their task by its
// unique ID).
struct TaskTableEntry {
    uint32_t id;
    uint32_t unique_id;
    uint32_t priority;  // the record's u16, widened
    uint32_t flag_word_a;
    uint32_t outline_level;
    int16_t baseline_start_day;
    int16_t baseline_finish_day;
    uint8_t critical;
    uint8_t reserved[7];
    HandleBuffer name;  // own handle; NUL-terminated copy, count = name units + 1; empty: no name
};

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

struct TaskState {
    TaskTable table;
    uint32_t record_size;         // "FixedData" task record size (field map, else slots); 0: none
    uint32_t data_bound;          // fourth header word of the task "FixedMeta"
    uint32_t fixfix_record_size;  // 316 or 366; 0 until the first FixFix task is read
    uint32_t reserved;
    HandleBuffer summary_name;  // the project summary task's name, NUL-terminated, count = units + 1
};

template <>
struct WorkSlot<TaskState> : WorkSlotAt<TaskState, &WorkingData::tasks> {};

}  // namespace mpp

#endif
