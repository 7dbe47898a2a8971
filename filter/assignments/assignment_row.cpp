// Writing an assignment row: one field per column of the assignment section, each by its line of
// the column table (assignment_columns.h).
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "filter/assignments/assignment_columns.h"
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/assignments/assignment_kind.h"
#include "filter/values/value_checks.h"
#include "filter/values/schemas.h"
#include "filter/storage/record_index.h"
#include "filter/lookups/outline_codes.h"
#include "filter/lookups/resource_summary.h"
#include "filter/lookups/task_table.h"
#include "filter/values/column_rules.h"
#include "filter/values/notes.h"
#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"

namespace mpp {

namespace {

using assignment_columns::Row;

// The assignment names a task or resource that no record of the file gave: the host hears it on
// the assignment records' stream ("FixFix   0", "FixedData"); which of the records holds the
// damaged unique ID cannot be told.
void ReportAssignmentOwnerDamage(ProcState* ps) {
    const StreamSlot* streams = ps->doc.streams[kStorageAssignments];
    ReportDamage(streams[ps->doc.fixed_meta_layout ? kStreamFixedData : kStreamFixFix].reader, MPP_DAMAGE_OWNER);
}

}  // namespace

void EmitAssignmentRow(ProcState* ps) {
    const AssignmentRecord& a = StateOf<AssignmentRecord>(ps);
    // Task unique ID 0 is the project summary task, which budget resources are assigned to; it
    // never enters the TaskTable, so its assignments are written with an entry of ID 0 (its
    // name is the summary name copy, its critical flag the project's) rather than dropped.
    static constexpr TaskTableEntry kProjectSummaryTask{};
    const TaskTableEntry* task = a.task_uid == 0 ? &kProjectSummaryTask : FindTaskByUniqueId(a.task_uid, ps);
    // An assignment without a resource names a resource that is no record of the resource
    // storage (0xFFFF0001, in a masked slot), so the summary table cannot hold it; its row is
    // written with no resource data rather than dropped.
    static constexpr ResourceSummaryEntry kNoResource{};
    const bool unassigned = HasNoResource(a);
    const ResourceSummaryEntry* resource = FindResourceSummary(a.resource_uid, ps);
    if (resource == nullptr && unassigned) resource = &kNoResource;
    if (task != nullptr && resource != nullptr) {
        const bool fixed_meta = ps->doc.fixed_meta_layout != 0;
        const uint8_t budget_bit = ps->doc.file_id == MPP_FILEID_PROJECT2013 ? 0x40 : 0x20;
        const Row row{a, *task, *resource, fixed_meta, unassigned, budget_bit};
        const uint32_t count = ColumnCount(kRecordAssignment, ps);
        const ColumnOrder order = ColumnOrderOf(kRecordAssignment, ps);
        for (uint32_t position = 0; position < count; ++position) {
            kAssignmentColumnTable.Write(order.At(position), fixed_meta, row, ps);
            out::EndField(ps);
        }
    } else {
        // Deleting a task or a resource deletes its assignments: their records are passed over
        // (a masked "FixedMeta" slot, or a slot past the counted ones; in the FixFix layout an
        // empty slot). An assignment that is read names a task and a resource
        // that the file holds, in every file seen of every format; one that names another means
        // that the unique ID of one of the two is damaged. Its row is not written.
        ReportAssignmentOwnerDamage(ps);
    }
    ReleaseAssignmentTexts(ps);
}

}  // namespace mpp
