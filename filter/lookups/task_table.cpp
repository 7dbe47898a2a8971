// The TaskTable and the summary task's name copy.
//
// Entries sit in one host handle in the order the tasks were read, so the first entry of a
// unique ID is the one kept. A hash index of the unique IDs beside them answers both questions
// asked of the table, "is this task remembered?" for every task read and "which task has this
// unique ID?" for every assignment row, without walking the entries.
#include "filter/lookups/task_table.h"

#include <cstring>

#include "filter/frame/memory.h"

namespace mpp {

namespace {

constexpr uint32_t kFirstCapacity = 10;  // entries of a new table
constexpr uint32_t kFirstIndexCapacity = 32;
constexpr uint32_t kNoUniqueId = 0xFFFFFFFFu;

uint32_t IndexSlot(uint32_t unique_id, uint32_t capacity) {
    return (unique_id * 2654435761u) & (capacity - 1);  // Fibonacci hashing; capacity is 2^k
}

// The index slot that holds unique_id, or the empty slot where it would go.
uint32_t FindSlot(const TaskTable& t, uint32_t unique_id) {
    uint32_t slot = IndexSlot(unique_id, t.index_capacity);
    while (t.index[slot] != 0 && t.entries[t.index[slot] - 1].unique_id != unique_id)
        slot = (slot + 1) & (t.index_capacity - 1);
    return slot;
}

// Room for one more entry: the entries grow by doubling (at least 10), the index stays at most
// half full. Each new block is held by the table before the old one is freed, so a fatal error
// in between leaves nothing unowned.
void MakeRoom(TaskTable& t, ProcState* ps) {
    if (t.used == t.capacity) {
        const uint32_t capacity = t.capacity == 0 ? kFirstCapacity : t.capacity * 2;
        auto* grown =
            static_cast<TaskTableEntry*>(AllocLocked(ps, uint64_t{capacity} * sizeof(TaskTableEntry), &t.fresh));
        if (t.used != 0) std::memcpy(grown, t.entries, uint64_t{t.used} * sizeof(TaskTableEntry));
        FreeHandle(&t.handle);
        t.handle = t.fresh;
        t.fresh = 0;
        t.entries = grown;
        t.capacity = capacity;
    }
    if (2 * (t.used + 1) > t.index_capacity) {
        const uint32_t capacity = t.index_capacity == 0 ? kFirstIndexCapacity : t.index_capacity * 2;
        auto* index = static_cast<uint32_t*>(AllocLocked(ps, uint64_t{capacity} * sizeof(uint32_t), &t.fresh));
        FreeHandle(&t.index_handle);
        t.index_handle = t.fresh;
        t.fresh = 0;
        t.index = index;
        t.index_capacity = capacity;
        for (uint32_t i = 0; i < t.used; ++i) t.index[FindSlot(t, t.entries[i].unique_id)] = i + 1;
    }
}

// A NUL-terminated copy of name into copy (empty), count = units + 1.
void CopyName(const HandleBuffer& name, HandleBuffer* copy, ProcState* ps) {
    auto* units = static_cast<uint16_t*>(AllocLocked(ps, (uint64_t{name.count} + 1) * 2, &copy->handle));
    if (name.count != 0) std::memcpy(units, name.units, uint64_t{name.count} * 2);
    units[name.count] = 0;
    copy->units = units;
    copy->count = name.count + 1;
}

}  // namespace

void KeepTask(const TaskTableEntry& task, const HandleBuffer& name, ProcState* ps) {
    TaskTable& t = StateOf<LookupTables>(ps).tasks;
    if (task.unique_id == 0 || task.unique_id == kNoUniqueId) return;
    if (t.used != 0 && t.index[FindSlot(t, task.unique_id)] != 0) return;
    MakeRoom(t, ps);
    TaskTableEntry& e = t.entries[t.used];
    e = task;
    e.name = HandleBuffer{};
    if (name.handle != 0) CopyName(name, &e.name, ps);
    t.index[FindSlot(t, task.unique_id)] = t.used + 1;
    ++t.used;
}

const TaskTableEntry* FindTaskByUniqueId(uint32_t unique_id, const ProcState* ps) {
    const TaskTable& t = StateOf<LookupTables>(ps).tasks;
    if (t.used == 0) return nullptr;
    const uint32_t at = t.index[FindSlot(t, unique_id)];
    return at == 0 ? nullptr : &t.entries[at - 1];
}

void KeepSummaryName(const HandleBuffer& name, ProcState* ps) {
    HandleBuffer& copy = StateOf<LookupTables>(ps).summary_name;
    if (copy.handle != 0 || name.handle == 0) return;
    CopyName(name, &copy, ps);
}

const HandleBuffer& SummaryName(const ProcState* ps) { return StateOf<LookupTables>(ps).summary_name; }

void ReleaseTaskTable(ProcState* ps) {
    LookupTables& s = StateOf<LookupTables>(ps);
    TaskTable& t = s.tasks;
    // Every entry up to the capacity: a fatal error while an entry was being filled may have left
    // a name copy just past the used ones.
    for (uint32_t i = 0; i < t.capacity; ++i) FreeHandleBuffer(&t.entries[i].name);
    FreeHandle(&t.handle);
    FreeHandle(&t.index_handle);
    FreeHandle(&t.fresh);
    t = TaskTable{};
    FreeHandleBuffer(&s.summary_name);
}

}  // namespace mpp
