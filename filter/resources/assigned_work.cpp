// The work of a FileId 1233 resource. Project 2013 and later do not keep a resource's work up to
// date in its "FixedData" record: the record of a resource whose assignments changed last may
// hold 0 for its work, actual work, remaining work and regular work, and Microsoft Project shows
// the sums over its assignments instead. So the resource's work and actual work are taken as
// those sums (when it has assignments), its remaining work as their difference and its regular
// work as the work less the overtime work.
//
// The sums are gathered once per document from the assignment records (read by the assignment
// format's own layout) into a table sorted by resource unique ID.
#include <algorithm>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/frame/memory.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/resources/resource_state.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/record_index.h"
#include "filter/values/value_state.h"

namespace mpp {

namespace {

double Value(const ValueCell& cell) { return CellDouble(cell); }

void GatherAssignedWork(ProcState* ps) {
    AssignedWorkTable& table = StateOf<ResourceState>(ps).assigned_work;
    table.built = 1;
    StreamReader* data = RecordStream(kStorageAssignments, kStreamFixedData, ps);
    if (data == nullptr || RecordStream(kStorageAssignments, kStreamFixedMeta, ps) == nullptr) return;
    BuildIndexOnce(kRecordAssignment, kStorageAssignments, ps);
    uint32_t count = 0;
    for (IndexNode* n = FirstIndexNode(kRecordAssignment, ps); n != nullptr; n = NextIndexNode(n)) ++count;
    if (count == 0) return;
    table.entries = static_cast<AssignedWork*>(AllocLocked(ps, uint64_t{count} * sizeof(AssignedWork), &table.handle));
    const uint32_t at = ReaderTell(data);
    uint32_t n = 0;
    for (IndexNode* node = FirstIndexNode(kRecordAssignment, ps); node != nullptr; node = NextIndexNode(node)) {
        AssignmentRecord a{};
        ReadFixedDataRecord(data, node->entry->record_offset, kFixedData1233.layout, &a);
        table.entries[n++] = {a.resource_uid, 0, Value(a.work), Value(a.actual_work)};
    }
    ReaderSeek(data, at, kReaderSeekSet);
    std::sort(table.entries, table.entries + n,
              [](const AssignedWork& x, const AssignedWork& y) { return x.resource_uid < y.resource_uid; });
    // One entry per resource, its assignments summed.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (kept != 0 && table.entries[kept - 1].resource_uid == table.entries[i].resource_uid) {
            table.entries[kept - 1].work += table.entries[i].work;
            table.entries[kept - 1].actual_work += table.entries[i].actual_work;
        } else {
            table.entries[kept++] = table.entries[i];
        }
    }
    table.count = kept;
}

}  // namespace

void ApplyAssignedWork(ProcState* ps) {
    AssignedWorkTable& table = StateOf<ResourceState>(ps).assigned_work;
    if (!table.built) GatherAssignedWork(ps);
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    const AssignedWork* end = table.entries + table.count;
    const AssignedWork* found =
        table.entries == nullptr
            ? nullptr
            : std::lower_bound(static_cast<const AssignedWork*>(table.entries), end, rec.unique_id,
                               [](const AssignedWork& w, uint32_t uid) { return w.resource_uid < uid; });
    if (found == nullptr || found == end || found->resource_uid != rec.unique_id) return;
    SetCellDouble(&rec.work, found->work);
    SetCellDouble(&rec.actual_work, found->actual_work);
    SetCellDouble(&rec.remaining_work, found->work - found->actual_work);
    SetCellDouble(&rec.regular_work, found->work - CellDouble(rec.overtime_work));
    rec.percent_work_complete = PercentOf(found->actual_work, found->work);
}

void ReleaseAssignedWork(ProcState* ps) {
    AssignedWorkTable& table = StateOf<ResourceState>(ps).assigned_work;
    FreeHandle(&table.handle);
    table = AssignedWorkTable{};
}

}  // namespace mpp
