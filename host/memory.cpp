// Memory handles for the filter: opaque ids over C heap blocks.
//
// Ids are never reused within a run, so a handle that was freed stays unknown forever and a
// filter bug that uses it shows up as a null lock instead of silently touching another block.
#include "host/memory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "mpp/host.h"

namespace mpp::host {
namespace {

struct Block {
    void* data = nullptr;
    uint64_t size = 0;
    uint64_t locks = 0;
};

struct Heap {
    std::mutex mutex;
    std::unordered_map<MppHandle, Block> blocks;
    MppHandle next_id = 1;
    uint64_t fail_countdown = 0;

    // Consumes one step of the injected-failure countdown; true when this allocation must fail.
    bool InjectFailure() {
        if (fail_countdown == 0) return false;
        return --fail_countdown == 0;
    }
};

Heap& TheHeap() {
    static Heap heap;  // never destroyed before the last user: function-local static
    return heap;
}

// malloc(0) may answer null, which would read as exhaustion; every block has at least one byte.
size_t HeapSize(uint64_t size) { return size == 0 ? 1 : static_cast<size_t>(size); }

}  // namespace

uint64_t LiveHandleCount() {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    return heap.blocks.size();
}

void FailAllocationAfter(uint64_t countdown) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    heap.fail_countdown = countdown;
}

uint64_t HandleSize(MppHandle handle) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.blocks.find(handle);
    return it == heap.blocks.end() ? 0 : it->second.size;
}

}  // namespace mpp::host

using mpp::host::TheHeap;

extern "C" {

MppHandle SYSNativeAlloc(uint64_t size) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    if (heap.InjectFailure()) return 0;
    void* data = std::malloc(mpp::host::HeapSize(size));
    if (data == nullptr) return 0;
    MppHandle id = heap.next_id++;
    heap.blocks.emplace(id, mpp::host::Block{data, size, 0});
    return id;
}

void* SYSNativeLock(MppHandle handle) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.blocks.find(handle);
    if (it == heap.blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.data;
}

void SYSNativeUnlock(MppHandle handle) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.blocks.find(handle);
    if (it != heap.blocks.end() && it->second.locks > 0) --it->second.locks;
}

MppHandle SYSNativeReAlloc(MppHandle handle, uint64_t size) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.blocks.find(handle);
    // A locked block may have its address held by the caller; moving it would leave that dangling.
    if (it == heap.blocks.end() || it->second.locks > 0) return 0;
    if (heap.InjectFailure()) return 0;
    void* data = std::realloc(it->second.data, mpp::host::HeapSize(size));
    if (data == nullptr) return 0;  // realloc leaves the old block as it was
    it->second.data = data;
    it->second.size = size;
    return handle;
}

// Frees locked blocks too: a path handle from IOFillDPathNameA stays locked by
// UTGetFileNameFromPath, and its owner frees it without unlocking.
void SYSNativeFree(MppHandle handle) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    auto it = heap.blocks.find(handle);
    if (it == heap.blocks.end()) return;
    std::free(it->second.data);
    heap.blocks.erase(it);
}

}  // extern "C"
