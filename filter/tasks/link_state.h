// Per-document working state of the task links (the LinkTable), kept in ProcState.
#ifndef MPP_FILTER_TASKS_LINK_STATE_H
#define MPP_FILTER_TASKS_LINK_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct LinkState {
    uint32_t reserved;
};

}  // namespace mpp

#endif
