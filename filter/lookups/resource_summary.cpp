// The ResourceSummaryTable and its lookup by unique ID.
//
// The entries keep the order in which resources were added; the lookup is an open-addressing
// hash of unique IDs beside them, so that finding the resource of every assignment, and the
// check for a unique ID already present when a resource is added, take constant time instead of
// a walk over the table.
#include "filter/lookups/resource_summary.h"

#include <cstring>
#include <initializer_list>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "mpp/host.h"

namespace mpp {

namespace {

constexpr uint32_t kFirstCapacity = 10;
constexpr uint32_t kMinGrowth = 10;
constexpr uint32_t kFirstLookupCapacity = 32;  // a power of two

ResourceSummaryTable& Table(ProcState* ps) { return StateOf<LookupTables>(ps).resources; }

// Fibonacci hashing onto a power-of-two table.
uint32_t HashSlot(uint32_t unique_id, uint32_t capacity) {
    return static_cast<uint32_t>((uint64_t{unique_id} * 0x9E3779B1u) & 0xFFFFFFFFu) & (capacity - 1);
}

// The entry index of unique_id, or UINT32_MAX.
uint32_t LookUp(const ResourceSummaryTable& t, uint32_t unique_id) {
    if (t.lookup == nullptr || unique_id == 0) return UINT32_MAX;
    for (uint32_t slot = HashSlot(unique_id, t.lookup_capacity);; slot = (slot + 1) & (t.lookup_capacity - 1)) {
        const uint32_t at = t.lookup[slot];
        if (at == 0) return UINT32_MAX;
        if (t.entries[at - 1].unique_id == unique_id) return at - 1;
    }
}

void PlaceInLookup(ResourceSummaryTable& t, uint32_t index) {
    uint32_t slot = HashSlot(t.entries[index].unique_id, t.lookup_capacity);
    while (t.lookup[slot] != 0) slot = (slot + 1) & (t.lookup_capacity - 1);
    t.lookup[slot] = index + 1;
}

// Keeps the lookup at most half full, rebuilding it at twice the size when needed.
void RoomInLookup(ResourceSummaryTable& t, ProcState* ps) {
    if (t.lookup != nullptr && (uint64_t{t.used} + 1) * 2 <= t.lookup_capacity) return;
    const uint32_t capacity = t.lookup == nullptr ? kFirstLookupCapacity : t.lookup_capacity * 2;
    FreeHandle(&t.lookup_handle);
    t.lookup = nullptr;
    t.lookup = static_cast<uint32_t*>(AllocLocked(ps, uint64_t{capacity} * sizeof(uint32_t), &t.lookup_handle));
    t.lookup_capacity = capacity;
    for (uint32_t i = 0; i < t.used; ++i) PlaceInLookup(t, i);
}

// Room for one more entry. The table grows by half its size (at least ten entries) so that a
// large project is not copied over once per ten resources; new entries are zero-filled. The host
// resizes only an unlocked handle; on failure the old block stays in the table, so closing the
// document still frees it and the texts it holds.
void RoomInTable(ResourceSummaryTable& t, ProcState* ps) {
    if (t.handle == 0) {
        t.entries = static_cast<ResourceSummaryEntry*>(
            AllocLocked(ps, uint64_t{kFirstCapacity} * sizeof(ResourceSummaryEntry), &t.handle));
        t.capacity = kFirstCapacity;
        return;
    }
    if (t.used < t.capacity) return;
    const uint32_t growth = t.capacity / 2 > kMinGrowth ? t.capacity / 2 : kMinGrowth;
    SYSNativeUnlock(t.handle);
    t.entries = nullptr;
    MppHandle grown = SYSNativeReAlloc(t.handle, (uint64_t{t.capacity} + growth) * sizeof(ResourceSummaryEntry));
    if (grown == 0) out::Fatal(ps, MPP_FATAL_MEMORY);
    t.handle = grown;
    t.entries = static_cast<ResourceSummaryEntry*>(SYSNativeLock(t.handle));
    if (t.entries == nullptr) out::Fatal(ps, MPP_FATAL_MEMORY);
    std::memset(static_cast<void*>(t.entries + t.capacity), 0, uint64_t{growth} * sizeof(ResourceSummaryEntry));
    t.capacity += growth;
}

// A NUL-terminated copy of source into target (empty), when source has a handle.
void CopyText(const HandleBuffer& source, HandleBuffer* target, ProcState* ps) {
    if (source.handle == 0) return;
    const uint32_t count = source.units != nullptr ? source.count : 0;
    auto* units = static_cast<uint16_t*>(AllocLocked(ps, uint64_t{count} * 2 + 2, &target->handle));
    if (count != 0) std::memcpy(units, source.units, uint64_t{count} * 2);
    units[count] = 0;
    target->units = units;
    target->count = count;
    target->reserved = count + 1;
}

}  // namespace

const ResourceSummaryEntry* FindResourceSummary(uint32_t unique_id, const ProcState* ps) {
    const ResourceSummaryTable& t = StateOf<LookupTables>(ps).resources;
    const uint32_t at = LookUp(t, unique_id);
    return at == UINT32_MAX ? nullptr : &t.entries[at];
}

void KeepResource(const ResourceSummaryEntry& r, ProcState* ps) {
    ResourceSummaryTable& t = Table(ps);
    RoomInTable(t, ps);
    // Unique ID 0 is never added: it is what an empty entry holds.
    if (r.unique_id == 0 || LookUp(t, r.unique_id) != UINT32_MAX) return;
    RoomInLookup(t, ps);

    ResourceSummaryEntry& e = t.entries[t.used];
    e = r;
    for (HandleBuffer* text : {&e.name, &e.group, &e.initials, &e.unit_label}) *text = HandleBuffer{};
    CopyText(r.name, &e.name, ps);
    CopyText(r.group, &e.group, ps);
    CopyText(r.initials, &e.initials, ps);
    CopyText(r.unit_label, &e.unit_label, ps);
    PlaceInLookup(t, t.used);
    ++t.used;
}

void ReleaseResourceSummary(ProcState* ps) {
    ResourceSummaryTable& t = Table(ps);
    if (t.handle != 0) {
        // After a failed resize the entries are unlocked: lock them once more to free the texts.
        ResourceSummaryEntry* entries =
            t.entries != nullptr ? t.entries : static_cast<ResourceSummaryEntry*>(SYSNativeLock(t.handle));
        // Every entry up to the capacity: an addition cut short holds texts beyond the used count.
        if (entries != nullptr)
            for (uint32_t i = 0; i < t.capacity; ++i) {
                ResourceSummaryEntry& e = entries[i];
                for (HandleBuffer* text : {&e.name, &e.group, &e.initials, &e.unit_label}) FreeHandleBuffer(text);
            }
        FreeHandle(&t.handle);
    }
    FreeHandle(&t.lookup_handle);
    t = ResourceSummaryTable{};
}

}  // namespace mpp
