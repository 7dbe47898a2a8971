// The lookup of the assigned-work table, sorted by resource unique ID.
#include "filter/lookups/assigned_work.h"

#include <algorithm>

#include "filter/frame/memory.h"

namespace mpp {

const AssignedWork* FindAssignedWork(uint32_t resource_uid, const ProcState* ps) {
    const AssignedWorkTable& table = StateOf<LookupTables>(ps).assigned_work;
    if (table.entries == nullptr) return nullptr;
    const AssignedWork* begin = table.entries;
    const AssignedWork* end = begin + table.count;
    // The binary search needs the entries in ascending order of resource_uid.
    const AssignedWork* found = std::lower_bound(
        begin, end, resource_uid, [](const AssignedWork& w, uint32_t uid) { return w.resource_uid < uid; });
    // The search stops at the first ID not below the one sought: with entries 3 and 7, 5 lands on
    // 7, so equality is tested too.
    return found != end && found->resource_uid == resource_uid ? found : nullptr;
}

void ReleaseAssignedWork(ProcState* ps) {
    AssignedWorkTable& table = StateOf<LookupTables>(ps).assigned_work;
    FreeHandle(&table.handle);
    FreeHandle(&table.changes_handle);
    // Clears the entries pointer, so a later lookup returns null instead of reading freed memory.
    table = AssignedWorkTable{};
}

}  // namespace mpp
