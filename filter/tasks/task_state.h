// Per-document working state of the task readers (the TaskTable, the measured record size, the summary task's name copy), kept in ProcState.
#ifndef MPP_FILTER_TASKS_TASK_STATE_H
#define MPP_FILTER_TASKS_TASK_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct TaskState {
    uint32_t reserved;
};

}  // namespace mpp

#endif
