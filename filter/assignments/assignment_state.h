// Per-document working state of the assignment readers, kept in ProcState.
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_STATE_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct AssignmentState {
    uint32_t reserved;
};

}  // namespace mpp

#endif
