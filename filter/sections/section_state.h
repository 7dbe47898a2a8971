// Working state of the section driver, kept in ProcState.
#ifndef MPP_FILTER_SECTIONS_SECTION_STATE_H
#define MPP_FILTER_SECTIONS_SECTION_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct SectionState {
    uint32_t reserved;
};

}  // namespace mpp

#endif
