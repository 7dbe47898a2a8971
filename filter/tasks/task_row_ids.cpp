// The task index's numbering of its rows (FixedMetaShape::number_rows of the task slots).
#include <algorithm>
#include <utility>

#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_kind.h"
#include "filter/tasks/task_kind.h"

namespace mpp {

// The task rows' IDs. The rows of a task list are numbered 1 to n without a gap, a null task's
// row (its 16-byte placeholder) included; an ID the slots do not give stands for no row. The
// records keep their IDs as they were when the record was last written, and Project 2007 and
// 2010 format saves, after rows were deleted, write the null tasks' and the deleted tasks'
// records again but leave the other task records with their IDs from before (IDs 2, 4, 6 and 9
// for the rows 1, 2, 3 and 5 around the null task 4): such IDs keep their order and lose their
// values. So a null task keeps the ID its record gives, when it is one of 1 to n that no other
// null task took first, and the task records take the IDs left over in the order of the IDs
// they keep (slot order between equal ones). Where the records' IDs are 1 to n, each keeps its
// own. A record whose unique ID an earlier slot gave is that task again: it is no row of its own.
// An ID beyond what the slots could ever number is damage; the record still has its row.
uint32_t NumberTaskRows(PendingIndexEntry* pending, uint32_t count, RecordKind kind, ProcState* ps) {
    // One row per unique ID, the first slot's.
    std::sort(pending, pending + count, [](const PendingIndexEntry& a, const PendingIndexEntry& b) {
        return a.entry.unique_id != b.entry.unique_id ? a.entry.unique_id < b.entry.unique_id : a.order < b.order;
    });
    uint32_t rows = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (i == 0 || pending[i].entry.unique_id != pending[i - 1].entry.unique_id) pending[rows++] = pending[i];

    bool damaged = false;
    for (uint32_t i = 0; i < rows; ++i) damaged |= IdBeyondSlots(kind, pending[i].entry.id, ps);
    if (damaged) ReportDamage(RecordStream(StorageOfKind(kind), kStreamFixedData, ps));

    // Null tasks at their own IDs first (ascending), then every other row in the order of its ID.
    auto by_id = [](const PendingIndexEntry& a, const PendingIndexEntry& b) {
        if (a.placeholder != b.placeholder) return a.placeholder;
        return a.entry.id != b.entry.id ? a.entry.id < b.entry.id : a.order < b.order;
    };
    std::sort(pending, pending + rows, by_id);
    uint32_t fixed = 0;  // the null tasks that keep their IDs: pending[0, fixed)
    for (uint32_t i = 0; i < rows && pending[i].placeholder; ++i) {
        const uint32_t id = pending[i].entry.id;
        const bool keeps = id >= 1 && id <= rows && (fixed == 0 || pending[fixed - 1].entry.id != id);
        if (!keeps) {
            pending[i].placeholder = false;  // numbered among the others
            continue;
        }
        std::swap(pending[fixed++], pending[i]);
    }
    std::sort(pending + fixed, pending + rows, by_id);
    uint32_t next = 1, taken = 0;
    for (uint32_t i = fixed; i < rows; ++i) {
        while (taken < fixed && pending[taken].entry.id == next) ++taken, ++next;
        pending[i].entry.id = next++;
    }
    for (uint32_t i = 0; i < rows; ++i) pending[i].key = pending[i].entry.id;

    // Back to arrival order, numbered again, for linking.
    std::sort(pending, pending + rows,
              [](const PendingIndexEntry& a, const PendingIndexEntry& b) { return a.order < b.order; });
    for (uint32_t i = 0; i < rows; ++i) pending[i].order = i;
    return rows;
}

}  // namespace mpp
