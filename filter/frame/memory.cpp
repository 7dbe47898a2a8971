/*
 * Wraps the host's handle calls and sends a failed allocation or lock to out::Fatal, which does
 * not return. AllocLocked leaves the block locked, while AllocZeroed unlocks it again. Both free
 * functions zero the handle, so a repeated call frees nothing twice.
 */
#include "filter/frame/memory.h"

#include <cstring>

#include "filter/frame/routines.h"
#include "mpp/host.h"

namespace mpp {

void* AllocLocked(ProcState* ps, uint64_t size, MppHandle* handle) {
    *handle = SYSNativeAlloc(size);
    if (*handle == 0) out::Fatal(ps, MPP_FATAL_MEMORY);
    void* p = SYSNativeLock(*handle);
    if (p == nullptr) out::Fatal(ps, MPP_FATAL_MEMORY);
    std::memset(p, 0, size);
    return p;
}

MppHandle AllocZeroed(ProcState* ps, uint64_t size) {
    MppHandle handle = 0;
    AllocLocked(ps, size, &handle);
    SYSNativeUnlock(handle);
    return handle;
}

void FreeHandle(MppHandle* handle) {
    if (*handle == 0) return;
    SYSNativeUnlock(*handle);
    SYSNativeFree(*handle);
    *handle = 0;
}

void FreeHandleBuffer(HandleBuffer* buffer) {
    if (buffer->handle != 0) {
        SYSNativeUnlock(buffer->handle);
        SYSNativeFree(buffer->handle);
    }
    buffer->handle = 0;
    // The address pointed into the freed block.
    buffer->units = nullptr;
    buffer->count = 0;
}

}  // namespace mpp
