// Per-document working state of the task readers, kept in ProcState: the task record size, the
// bound on "FixedData" positions and the FixFix record size. Everything here lives from the first
// task section call to VwStreamClose (ReleaseTaskReading).
#ifndef MPP_FILTER_TASKS_TASK_STATE_H
#define MPP_FILTER_TASKS_TASK_STATE_H

#include <cstdint>

#include "filter/frame/working_data.h"

namespace mpp {

struct TaskState {
    uint32_t record_size;         // "FixedData" task record size (field map, else slots); 0: none
    uint32_t data_bound;          // fourth header word of the task "FixedMeta"
    uint32_t fixfix_record_size;  // 316 or 366; 0 until the first FixFix task is read
    uint32_t reserved;
};

template <>
struct WorkSlot<TaskState> : WorkSlotAt<TaskState, &WorkingData::tasks> {};

}  // namespace mpp

#endif
