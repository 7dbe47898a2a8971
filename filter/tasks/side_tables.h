// Per-document working state of the task side tables (outline-code values, the calendar index cache, cached sizes), kept in ProcState.
#ifndef MPP_FILTER_TASKS_SIDE_TABLES_H
#define MPP_FILTER_TASKS_SIDE_TABLES_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct TaskSideTables {
    uint32_t reserved;
};

}  // namespace mpp

#endif
