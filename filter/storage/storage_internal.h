// Helpers the storage readers share: little-endian loads from bytes already in memory, and text
// buffers.
#ifndef MPP_FILTER_STORAGE_STORAGE_INTERNAL_H
#define MPP_FILTER_STORAGE_STORAGE_INTERNAL_H

#include <cstdint>

#include "filter/frame/memory.h"
#include "filter/frame/proc_state.h"

namespace mpp::storage {

inline uint32_t LoadU16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t LoadU32(const uint8_t* p) { return LoadU16(p) | LoadU16(p + 2) << 16; }

// Allocates target (which must be empty) for units 16-bit units and one 0 unit after them, so
// that a copy looking for the end of the text finds one; count is left 0.
inline uint16_t* AllocText(HandleBuffer* target, uint64_t units, ProcState* ps) {
    auto* text = static_cast<uint16_t*>(AllocLocked(ps, (units + 1) * 2, &target->handle));
    target->units = text;
    target->count = 0;
    return text;
}

}  // namespace mpp::storage

#endif
