// The host's memory handles (SYSNative… in mpp/host.h) and what tests ask of them.
#ifndef MPP_HOST_MEMORY_H
#define MPP_HOST_MEMORY_H

#include <cstdint>

#include "mpp/output.h"

namespace mpp::host {

// Handles allocated and not yet freed, over the whole process.
uint64_t LiveHandleCount();

// Fault injection: the countdown-th allocation from now (1 = the next one) through
// SYSNativeAlloc or SYSNativeReAlloc fails and returns 0; every later one succeeds again.
// 0 turns injection off.
void FailAllocationAfter(uint64_t countdown);

// Allocations through SYSNativeAlloc and SYSNativeReAlloc that failed on the calling thread
// (memory exhausted or a failure injected), over the thread's life.
uint64_t FailedAllocationsOnThisThread();

// Counts a failed allocation of the host's own (the storage library's room checked and found
// missing) among those, so that the reading ends as out of memory.
void NoteFailedAllocation();

// True when size bytes could be allocated now (allocated and freed at once): libgsf and glib
// end the process when an allocation of theirs fails, so the room for what they are about to
// allocate is checked first.
bool RoomFor(uint64_t size);

// The size a live handle was last allocated or resized to; 0 for 0 or an unknown handle.
uint64_t HandleSize(MppHandle handle);

}  // namespace mpp::host

#endif
