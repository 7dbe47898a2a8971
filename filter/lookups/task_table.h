// The TaskTable: every task decoded so far in the document, kept for the rows of later sections
// (an assignment row shows its task's ID, name and flags by the task's unique ID), and the copy
// of the project summary task's name.
#ifndef MPP_FILTER_LOOKUPS_TASK_TABLE_H
#define MPP_FILTER_LOOKUPS_TASK_TABLE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/proc_state.h"
#include "filter/lookups/lookups_state.h"

namespace mpp {

// One task as the rows of later sections see it (assignments name their task by its unique ID).
struct TaskTableEntry {
    uint32_t id;
    uint32_t unique_id;
    int16_t baseline_start_day;
    int16_t baseline_finish_day;
    uint32_t priority;  // the record's u16, widened
    uint32_t flag_word_a;
    uint32_t outline_level;
    uint8_t critical;
    uint8_t reserved[7];
    HandleBuffer name;  // own handle; NUL-terminated copy, count = name units + 1; empty: no name
};

// Appends task (its name is left empty) with a copy of name, unless a task with its unique ID is
// already there. Unique ID 0 (the project summary task, or a task without one) and 0xFFFFFFFF
// (no record) never enter. Constant time on average.
void KeepTask(const TaskTableEntry& task, const HandleBuffer& name, ProcState* ps);

// The first kept task with this unique ID, or null. Constant time on average. The entry stays
// valid until the next KeepTask.
const TaskTableEntry* FindTaskByUniqueId(uint32_t unique_id, const ProcState* ps);

// Keeps a NUL-terminated copy of name as the project summary task's name, unless one is kept
// already or name is empty.
void KeepSummaryName(const HandleBuffer& name, ProcState* ps);

// The project summary task's name copy (empty when none was kept).
const HandleBuffer& SummaryName(const ProcState* ps);

// Frees the table, its name copies and the summary name.
void ReleaseTaskTable(ProcState* ps);

}  // namespace mpp

#endif
