// The decoded current record of its kind, a region of ProcState cleared before each record.
#ifndef MPP_FILTER_TASKS_TASK_RECORD_H
#define MPP_FILTER_TASKS_TASK_RECORD_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct TaskRecord {
    uint32_t id;
    uint32_t unique_id;
};

}  // namespace mpp

#endif
