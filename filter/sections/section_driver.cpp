// VwStreamSection: the document's one-time work, then the announcement of the next section:
// the document summary, tasks, resources, assignments, in that order. A section whose data is
// absent is passed over in the same call; with nothing left the call announces nothing and the
// next read call ends the document.
#include "filter/calendars/calendar_table.h"
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/sections/links_step.h"
#include "filter/sections/properties_step.h"
#include "filter/sections/record_readers.h"
#include "filter/values/schemas.h"
#include "filter/sections/sections.h"
#include "filter/sections/view_step.h"
#include "filter/storage/record_index.h"
#include "mpp/host.h"

namespace mpp {

namespace {

constexpr uint32_t kSectionNameCapacity = 50;

// FixFix layout: the resource records of TBkndRsc "FixFix   0" start here, so a stream no
// longer than this holds none.
constexpr uint32_t kFixFixResourceRecordsStart = 784;

void AnnounceRecordSection(uint32_t name_id, RecordKind kind, ProcState* ps) {
    BeginSection(name_id, ps);
    DefineFields(kind, ps);
}

void DateOrigin(ProcState* ps) { out::Attribute(ps, MPP_ATTR_DATE_ORIGIN, MPP_DATE_ORIGIN_JULIAN, 0, 0); }

bool IndexEmpty(RecordKind kind, const ProcState* ps) { return FirstIndexNode(kind, ps) == nullptr; }

// A file without resources still delivers its assignments: a task without a resource has an
// assignment record of its own (its resource unique ID masked), listed as unassigned.
void NoResources(ProcState* ps) {
    ps->resume.head.resources_done = 1;
    ps->doc.no_resources = 1;
}

// True when the tasks section was announced.
bool StartTasks(ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    DocumentData& doc = ps->doc;
    if (head.tasks_done || doc.no_tasks || !HasRecordStreams(kStorageTasks, ps)) return false;
    out::Charset(ps, doc.charset);
    BuildTaskIndex(ps);
    // A project of no task but its summary task (one of resources or calendars only) still has
    // the summary row.
    if (IndexEmpty(kRecordTask, ps) && !HasProjectSummaryRow(ps)) {
        head.tasks_done = 1;
        doc.no_tasks = 1;
        doc.no_assignments = 1;
        return false;
    }
    AnnounceRecordSection(kNameTasksSection, kRecordTask, ps);
    for (uint16_t& counter : head.outline_counters) counter = 1;
    DateOrigin(ps);
    if (!doc.fixed_meta_layout) {
        StreamReader* resources = RecordStream(kStorageResources, kStreamFixFix, ps);
        if (resources == nullptr || ReaderSize(resources) <= kFixFixResourceRecordsStart) NoResources(ps);
    }
    return true;
}

// True when the resources section was announced; an empty FixedMeta index passes it over, and
// the same call goes on with the assignments.
bool StartResources(ProcState* ps) {
    out::Charset(ps, ps->doc.charset);
    if (ps->doc.fixed_meta_layout) {
        BuildIndexOnce(kRecordResource, kStorageResources, ps);
        if (IndexEmpty(kRecordResource, ps)) {
            NoResources(ps);
            return false;
        }
    }
    AnnounceRecordSection(kNameResourcesSection, kRecordResource, ps);
    DateOrigin(ps);
    return true;
}

// The assignment section is passed over when its "FixedMeta" has no slot that passes the flag
// test; an index built in an earlier call is judged by whether it holds a record.
void StartAssignments(ProcState* ps) {
    out::Charset(ps, ps->doc.charset);
    if (ps->doc.fixed_meta_layout) {
        bool built_before = ps->doc.indexes[kRecordAssignment].built != 0;
        bool any = BuildIndexOnce(kRecordAssignment, kStorageAssignments, ps);
        if (built_before ? IndexEmpty(kRecordAssignment, ps) : !any) {
            ps->resume.head.assignments_done = 1;
            ps->doc.no_assignments = 1;
            return;
        }
    }
    AnnounceRecordSection(kNameAssignmentsSection, kRecordAssignment, ps);
    DateOrigin(ps);
}

}  // namespace

void BuildTaskIndex(ProcState* ps) {
    DocumentData& doc = ps->doc;
    if (doc.indexes[kRecordTask].built || !HasRecordStreams(kStorageTasks, ps)) return;
    if (!doc.fixed_meta_layout)
        BuildTaskFixFixIndex(ps);
    else if (RecordStream(kStorageTasks, kStreamVarMeta, ps) != nullptr)
        BuildIndexOnce(kRecordTask, kStorageTasks, ps);
}

void BeginSection(uint32_t name_id, ProcState* ps) {
    out::SectionBegin(ps);
    uint16_t name[kSectionNameCapacity] = {};
    UTGetWordString(name_id, name, kSectionNameCapacity, 0);
    name[kSectionNameCapacity - 1] = 0;
    out::SectionName(ps, out::Name(ps, name, MPP_CHARSET_UTF16, _UTwstrlen(name)));
}

}  // namespace mpp

using namespace mpp;

MPP_EXPORT int32_t VwStreamSection(uint32_t, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    DocumentData& doc = ps->doc;

    // One-time work of the document, before the first section.
    if (!doc.properties_read) {
        ReadDocumentProperties(ps);
        doc.properties_read = 1;
    }
    if (!doc.links_built) {
        BuildTaskLinks(ps);
        doc.links_built = 1;
    }
    if (!head.calendars_read && RecordStream(kStorageCalendars, kStreamFixFix, ps) != nullptr) {
        ReadCalendars(ps);
        head.calendars_read = 1;
    }

    if (!head.summary_done) {
        // The document summary shows the project summary task's record, read by the task index.
        if (!doc.no_tasks) BuildTaskIndex(ps);
        AnnounceDocumentSummary(ps);
        return 0;
    }
    if (!doc.view_scanned) {
        ScanViewItems(ps);
        doc.view_scanned = 1;
    }
    if (StartTasks(ps)) return 0;
    if (!head.resources_done && !doc.no_resources && HasRecordStreams(kStorageResources, ps) && StartResources(ps))
        return 0;
    if (!head.assignments_done && !doc.no_assignments && HasRecordStreams(kStorageAssignments, ps)) {
        StartAssignments(ps);
        return 0;
    }
    return 0;
}
