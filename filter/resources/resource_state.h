// Per-document working state of the resource readers (the ResourceSummaryTable, FixFix positions), kept in ProcState.
#ifndef MPP_FILTER_RESOURCES_RESOURCE_STATE_H
#define MPP_FILTER_RESOURCES_RESOURCE_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct ResourceState {
    uint32_t reserved;
};

}  // namespace mpp

#endif
