// Host memory handles as the filter uses them: allocation failures go to the host's fatal-error
// routine (memory exhausted), so callers receive a usable handle or do not return.
#ifndef MPP_FILTER_FRAME_MEMORY_H
#define MPP_FILTER_FRAME_MEMORY_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// A new handle of size bytes, zero-filled.
MppHandle AllocZeroed(ProcState* ps, uint64_t size);

// A new handle of size bytes, zero-filled, and its locked address.
void* AllocLocked(ProcState* ps, uint64_t size, MppHandle* handle);

// Unlocks and frees a handle; 0 is ignored. The handle is set to 0.
void FreeHandle(MppHandle* handle);

// Frees the text of a HandleBuffer and leaves it empty (no handle, count 0).
void FreeHandleBuffer(HandleBuffer* buffer);

}  // namespace mpp

#endif
