// What a resource's row takes from its assignments (FixedMeta layout), gathered from the
// assignment records into the document's assigned-work table (filter/lookups/assigned_work.h).
//
// Work (FileId 1233). Project 2013 and later do not keep a resource's work up to date in its
// "FixedData" record: the record of a resource whose assignments changed last may hold 0 for its
// work, actual work, remaining work and regular work, and Microsoft Project shows the sums over
// its assignments instead. So the resource's work and actual work are taken as those sums (when
// it has assignments), its remaining work as their difference and its regular work as the work
// less the overtime work.
//
// Peak (FileId 1226, 1228, 1233). A work resource's peak units are the most units its
// assignments ask of it at any one time: at each moment the units of the assignments that run
// then, added up, and the largest such sum. Microsoft Project keeps it in the resource's record
// and works it out again when it opens a file; the saves of Project 2007 and later often keep 0
// there for a resource that has assignments (the assignment-assignments saves, whose exports give
// 1.00 for each resource of one 100% assignment), so a peak of 0 is worked out from the
// assignments' starts, finishes and units. A stored peak other than 0 stands: it counts the work
// as the assignments' contours and splits lay it out, which their starts and finishes alone do not
// tell (two saves keep 605% and 2125% for resources of many overlapping split assignments).
//
// Both are gathered once per document, before the first section, from the assignment records
// (read by the format's own layout) into a table sorted by resource unique ID.
#include <algorithm>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"
#include "filter/lookups/assigned_work.h"
#include "filter/values/value_checks.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace {

double Value(const ValueCell& cell) { return CellNumber(cell, true); }

// A moment of a date-time, in tenths of a minute from the start of day 0.
constexpr uint32_t kTenthsPerDay = 14400;
uint32_t MomentOf(DayTime date) { return uint32_t{date.day} * kTenthsPerDay + date.time; }

// An assignment begins (units > 0) or ends (units < 0) asking units of its resource at a moment.
struct UnitsChange {
    uint32_t resource_uid;
    uint32_t at;
    double units;
};

// The changes of one resource in time order, an end before a beginning at the same moment (one
// assignment that finishes as the next starts does not overlap it).
bool Earlier(const UnitsChange& x, const UnitsChange& y) {
    if (x.resource_uid != y.resource_uid) return x.resource_uid < y.resource_uid;
    if (x.at != y.at) return x.at < y.at;
    return x.units < y.units;
}

// A day that Microsoft Project can hold (no missing day, no day 0).
bool Dated(uint16_t day) { return day != 0 && day <= kLastDay; }

// The span in which an assignment asks its units of its resource: from its start to its finish,
// when it has both, a resource and a task, and runs for some time at some units.
bool AsksUnits(const AssignmentRecord& a) {
    if (a.task_uid == 0 || HasNoResource(a) || !Dated(a.start.day) || !Dated(a.finish.day)) return false;
    return MomentOf(a.finish) > MomentOf(a.start) && Value(a.units) > 0;
}

// The largest sum of units at any moment, for each resource that has changes (the table's entries
// and the changes both in ascending resource unique ID).
void GatherPeaks(UnitsChange* changes, uint32_t count, AssignedWorkTable& table) {
    std::sort(changes, changes + count, Earlier);
    uint32_t i = 0, entry = 0;
    while (i < count) {
        const uint32_t resource_uid = changes[i].resource_uid;
        double running = 0, peak = 0;
        for (; i < count && changes[i].resource_uid == resource_uid; ++i) {
            running += changes[i].units;
            peak = std::max(peak, running);
        }
        while (entry < table.count && table.entries[entry].resource_uid < resource_uid) ++entry;
        if (entry < table.count && table.entries[entry].resource_uid == resource_uid) table.entries[entry].peak = peak;
    }
}

}  // namespace

void GatherAssignedWork(ProcState* ps) {
    AssignedWorkTable& table = StateOf<LookupTables>(ps).assigned_work;
    if (table.built) return;
    table.built = 1;
    StreamReader* data = RecordStream(kStorageAssignments, kStreamFixedData, ps);
    if (data == nullptr || RecordStream(kStorageAssignments, kStreamFixedMeta, ps) == nullptr) return;
    BuildIndexOnce(kRecordAssignment, kStorageAssignments, ps);
    uint32_t count = 0;
    for (IndexNode* n = FirstIndexNode(kRecordAssignment, ps); n != nullptr; n = NextIndexNode(n)) ++count;
    if (count == 0) return;
    table.entries = static_cast<AssignedWork*>(AllocLocked(ps, uint64_t{count} * sizeof(AssignedWork), &table.handle));
    auto* changes =
        static_cast<UnitsChange*>(AllocLocked(ps, uint64_t{count} * 2 * sizeof(UnitsChange), &table.changes_handle));
    const FixedLayout<AssignmentRecord>& layout = FixedDataFormatOf(ps).layout;
    const uint32_t at = ReaderTell(data);
    uint32_t n = 0, changed = 0;
    for (IndexNode* node = FirstIndexNode(kRecordAssignment, ps); node != nullptr; node = NextIndexNode(node)) {
        AssignmentRecord a{};
        a.start.day = a.finish.day = kNoDay;
        ReadIndexedRecord(data, node->entry->record_offset, layout, &a, ps);
        table.entries[n++] = {a.resource_uid, 0, Value(a.work), Value(a.actual_work), 0};
        if (AsksUnits(a)) {
            changes[changed++] = {a.resource_uid, MomentOf(a.start), Value(a.units)};
            changes[changed++] = {a.resource_uid, MomentOf(a.finish), -Value(a.units)};
        }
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
    GatherPeaks(changes, changed, table);
    FreeHandle(&table.changes_handle);
}

}  // namespace mpp
