// HandleBuffer: host memory holding variable-length data, usually UTF-16 text.
#ifndef MPP_FILTER_FRAME_HANDLE_BUFFER_H
#define MPP_FILTER_FRAME_HANDLE_BUFFER_H

#include <cstdint>

#include "mpp/output.h"

namespace mpp {

struct HandleBuffer {
    MppHandle handle;  // 0: empty
    uint16_t* units;   // locked address while the buffer is held
    uint32_t count;    // units (or bytes for byte buffers)
    uint32_t reserved;
};
static_assert(sizeof(HandleBuffer) == 24);

}  // namespace mpp

#endif
