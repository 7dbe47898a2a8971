// The TaskTable: every task decoded so far in the document, remembered for the rows of later
// sections (an assignment row shows its task's ID, name and flags by the task's unique ID), and
// the copy of the project summary task's name.
#ifndef MPP_FILTER_TASKS_TASK_TABLE_H
#define MPP_FILTER_TASKS_TASK_TABLE_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/tasks/task_state.h"

namespace mpp {

// Appends the task now in the task record, with a copy of its name, unless a task with its unique
// ID is already there. Unique ID 0 (the project summary task, or a task without one) and
// 0xFFFFFFFF (no record) never enter. Constant time on average.
void RememberTask(ProcState* ps);

// The first remembered task with this unique ID, or null. Constant time on average. The entry
// stays valid until the next RememberTask.
const TaskTableEntry* FindTaskByUniqueId(uint32_t unique_id, const ProcState* ps);

// Keeps a NUL-terminated copy of name as the project summary task's name, unless one is kept
// already or name is empty.
void KeepSummaryName(const HandleBuffer& name, ProcState* ps);

// Frees the table, its name copies and the summary name (closing a document).
void ReleaseTaskTable(ProcState* ps);

}  // namespace mpp

#endif
