// The task readers' operations beyond the read loop's contract (filter/sections/record_readers.h):
// the FixedMeta walk and the release of the readers' per-document state.
#ifndef MPP_FILTER_TASKS_TASK_READER_H
#define MPP_FILTER_TASKS_TASK_READER_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"

namespace mpp {

// FixedMeta layout: moves the walk to the task with ID wanted. Returns wanted when the index has
// a record for it (the walk moves onto it, the "FixedData" reader stands at the record's offset
// 8, and the task record has its unique ID, custom flags and slot flags) or when the next record
// has a larger ID (a blank row: the blank-row flag is set and the walk stays); 0 when no record
// follows. Records whose ID lies behind wanted, and the placeholders of deleted tasks in FileId
// 1233, are passed over.
uint32_t NextIndexedTask(uint32_t wanted, ProcState* ps);

// FileId 1233: true when the indexed record is the placeholder of a deleted task (a 16-byte stub
// whose leading words stand in the older order), which is no task of the document. False for
// every other FileId. Moves the task "FixedMeta" reader.
bool IsPlaceholderTask(const IndexEntry& entry, ProcState* ps);

// The task now in the task record joins the document's task table (filter/lookups/task_table.h),
// with a copy of its name, unless a task with its unique ID is there already.
void RememberTask(ProcState* ps);

// Forgets the task readers' measured sizes. Called when the document is closed.
void ReleaseTaskReading(ProcState* ps);

}  // namespace mpp

#endif
