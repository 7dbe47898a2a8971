// Memory handles for the filter: opaque ids over C heap blocks.
//
// A handle names a slot of the table and the generation of the block in it: a freed slot takes
// its next block under a new generation, so a handle that was freed stays unknown (for 2^32
// reuses of its slot) and a filter bug that uses it shows up as a null lock instead of silently
// touching another block. Slots are found by index, not by hashing: the filter allocates a
// handle for most texts of every record.
#include "host/services/memory.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "mpp/host.h"

namespace mpp::host {
namespace {

struct Block {
    void* data = nullptr;
    uint64_t size = 0;
    uint64_t locks = 0;
};

// The blocks by slot; a handle is its generation × 2^32 + slot index + 1, so that 0 names none.
// Freed slots are chained through the slots themselves, so that freeing never allocates.
class BlockTable {
public:
    // The new block's handle; throws std::bad_alloc when the table cannot grow.
    MppHandle Add(const Block& block) {
        uint32_t index;
        if (free_ != kNoSlot) {
            index = free_;
            free_ = slots_[index].next_free;
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.block = block;
        slot.live = true;
        ++live_;
        return static_cast<MppHandle>(slot.generation) << 32 | (uint64_t{index} + 1);
    }
    Block* Find(MppHandle handle) {
        const uint64_t index = (handle & 0xFFFFFFFFu) - 1;  // handle 0 wraps past every slot
        if (index >= slots_.size()) return nullptr;
        Slot& slot = slots_[index];
        return slot.live && slot.generation == handle >> 32 ? &slot.block : nullptr;
    }
    // Forgets the block of a handle that Find knows; its slot is the next one taken.
    void Remove(MppHandle handle) {
        const auto index = static_cast<uint32_t>((handle & 0xFFFFFFFFu) - 1);
        Slot& slot = slots_[index];
        slot.live = false;
        ++slot.generation;
        slot.next_free = free_;
        free_ = index;
        --live_;
    }
    size_t size() const { return live_; }

private:
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    struct Slot {
        Block block;
        uint32_t generation = 0;
        uint32_t next_free = kNoSlot;  // while not live: the slot freed before it
        bool live = false;
    };
    std::vector<Slot> slots_;
    uint32_t free_ = kNoSlot;  // the slot freed last
    size_t live_ = 0;
};

// The process's settings for finding faults in its handling of memory, from the environment:
//   MPP_FAIL_ALLOCATION=N   the Nth allocation of the process (from 1) fails, as if memory were
//                           exhausted; every other one succeeds
//   MPP_HANDLE_REPORT=1     at exit, one line on stderr: the allocations made, the handles left
//                           alive and the largest block asked for
// Either setting also turns the report on.
uint64_t EnvironmentNumber(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
}

struct Heap {
    std::mutex mutex;
    BlockTable blocks;
    uint64_t fail_countdown = EnvironmentNumber("MPP_FAIL_ALLOCATION");
    uint64_t allocations = 0;  // every SYSNativeAlloc and SYSNativeReAlloc asked for
    uint64_t largest = 0;      // the largest size asked for

    // Counts an allocation of size; true when this one must fail.
    bool InjectFailure(uint64_t size) {
        ++allocations;
        if (size > largest) largest = size;
        if (fail_countdown == 0) return false;
        return --fail_countdown == 0;
    }
};

Heap& TheHeap();

thread_local uint64_t t_failed_allocations = 0;

void ReportHandles() {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    std::fprintf(stderr, "mpp memory handles: %llu allocated, %zu alive, largest %llu bytes\n",
                 static_cast<unsigned long long>(heap.allocations), heap.blocks.size(),
                 static_cast<unsigned long long>(heap.largest));
}

Heap& TheHeap() {
    static Heap* heap = new Heap();  // never destroyed: the report at exit still reads it
    return *heap;
}

// The report is asked for when the library is loaded, so that a run that allocates nothing
// reports too.
[[maybe_unused]] const bool kReportAtExit = [] {
    if (EnvironmentNumber("MPP_FAIL_ALLOCATION") != 0 || EnvironmentNumber("MPP_HANDLE_REPORT") != 0)
        std::atexit(ReportHandles);
    return true;
}();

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

uint64_t FailedAllocationsOnThisThread() { return t_failed_allocations; }

void NoteFailedAllocation() { ++t_failed_allocations; }

bool RoomFor(uint64_t size) {
    if (size > SIZE_MAX) return false;
    void* probe = std::malloc(static_cast<size_t>(size));
    std::free(probe);
    return probe != nullptr;
}

uint64_t HandleSize(MppHandle handle) {
    Heap& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    const Block* block = heap.blocks.Find(handle);
    return block == nullptr ? 0 : block->size;
}

}  // namespace mpp::host

using mpp::host::TheHeap;

extern "C" {

MppHandle SYSNativeAlloc(uint64_t size) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    void* data = heap.InjectFailure(size) ? nullptr : std::malloc(mpp::host::HeapSize(size));
    if (data == nullptr) {
        ++mpp::host::t_failed_allocations;
        return 0;
    }
    try {
        return heap.blocks.Add(mpp::host::Block{data, size, 0});
    } catch (const std::bad_alloc&) {  // no room to keep the block: memory is exhausted all the same
        std::free(data);
        ++mpp::host::t_failed_allocations;
        return 0;
    }
}

void* SYSNativeLock(MppHandle handle) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    mpp::host::Block* block = heap.blocks.Find(handle);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->data;
}

void SYSNativeUnlock(MppHandle handle) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    mpp::host::Block* block = heap.blocks.Find(handle);
    if (block != nullptr && block->locks > 0) --block->locks;
}

MppHandle SYSNativeReAlloc(MppHandle handle, uint64_t size) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    mpp::host::Block* block = heap.blocks.Find(handle);
    // A locked block may have its address held by the caller; moving it would leave that dangling.
    if (block == nullptr || block->locks > 0) return 0;
    // realloc leaves the old block as it was when it fails
    void* data = heap.InjectFailure(size) ? nullptr : std::realloc(block->data, mpp::host::HeapSize(size));
    if (data == nullptr) {
        ++mpp::host::t_failed_allocations;
        return 0;
    }
    block->data = data;
    block->size = size;
    return handle;
}

// Frees locked blocks too: a path handle from IOFillDPathNameA stays locked by
// UTGetFileNameFromPath, and its owner frees it without unlocking.
void SYSNativeFree(MppHandle handle) {
    auto& heap = TheHeap();
    std::lock_guard lock(heap.mutex);
    mpp::host::Block* block = heap.blocks.Find(handle);
    if (block == nullptr) return;
    std::free(block->data);
    heap.blocks.Remove(handle);
}

}  // extern "C"
