// VwStreamRead: delivers the records of the section announced last. Each call takes the first
// section not yet done; a record break answered with 1 returns to the host, and the next call
// resumes after the record delivered last.
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/sections/record_readers.h"
#include "filter/sections/sections.h"
#include "filter/storage/record_index.h"
#include "filter/values/value_checks.h"

namespace mpp {

const RecordReaders kRecordReaders = {
    .summary = &kSummaryKind,
    .task = &kTaskKind,
    .resource = &kResourceKind,
    .assignment = &kAssignmentKind,
    .begin_task_section = &BeginTaskSection,
    .next_fixfix_task = &NextFixFixTask,
    .locate_fixed_meta_resource = &LocateFixedMetaResource,
    .find_fixfix_resource = &FindFixFixResource,
};

namespace {

// The document summary: its one record; the host's answer to its break has nothing to pause.
void ReadSummary(const RecordReaders& readers, ProcState* ps) {
    readers.summary->clear(ps);
    if (readers.summary->read_next(ps) != kNoRecord) {
        readers.summary->emit_row(ps);
        readers.summary->release_texts(ps);
    }
    out::Break(ps, MPP_BREAK_RECORD);
    ps->resume.head.summary_done = 1;
    out::Break(ps, MPP_BREAK_SECTION);
}

bool Paused(ProcState* ps) { return out::Break(ps, MPP_BREAK_RECORD) == MPP_BREAK_ANSWER_PAUSE; }

// The values of the rows just written that could not be (value_checks.h): damage of the kind's
// record stream ("FixedData", or "FixFix   0" in the FixFix layout), each kind of value once.
void ReportImpossibleValues(StorageId storage, ProcState* ps) {
    const uint32_t noted = TakeImpossibleValues(ps);
    if (noted == 0) return;
    StreamReader* records = RecordStream(storage, kStreamFixedData, ps);
    if (records == nullptr) records = RecordStream(storage, kStreamFixFix, ps);
    for (uint32_t what = 0; what < 32; ++what)
        if ((noted >> what & 1u) != 0) ReportDamage(records, what);
}

void EndTasks(ProcState* ps) {
    ps->resume.head.tasks_done = 1;
    out::Break(ps, MPP_BREAK_SECTION);
}

// FixFix layout, pausing after a task: the section ends now when no task follows; otherwise
// the look-ahead has moved the walk onto the next task, and it goes back to the task just
// delivered, so that the next call reads the next one again.
void PauseFixFixTasks(const RecordReaders& readers, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    if (readers.next_fixfix_task(head.last_task_id, ps) == 0) {
        EndTasks(ps);
        return;
    }
    IndexNode* node = head.task_cursor;
    if (node != nullptr && node->previous != nullptr) {
        head.task_cursor = node->previous;
        ps->doc.indexes[kRecordTask].cursor = node->previous;
    }
}

void ReadTasks(const RecordReaders& readers, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    const bool fixed_meta = ps->doc.fixed_meta_layout != 0;
    readers.task->clear(ps);
    if (!head.task_iteration_started) {
        readers.begin_task_section(ps);  // writes the project summary task's row
        ReportImpossibleValues(kStorageTasks, ps);
    }
    uint32_t id = readers.task->read_next(ps);
    if (!fixed_meta) head.task_iteration_started = 1;
    while (id != kNoRecord) {
        readers.task->emit_row(ps);
        ReportImpossibleValues(kStorageTasks, ps);
        readers.task->release_texts(ps);
        head.last_task_id = id == 0 ? 1 : id;
        if (Paused(ps)) {
            if (fixed_meta)
                readers.task->clear(ps);
            else
                PauseFixFixTasks(readers, ps);
            return;
        }
        readers.task->clear(ps);
        id = readers.task->read_next(ps);
    }
    EndTasks(ps);
}

// Pausing after a resource: true when another resource follows, so that the section stays
// open for the next call. The FixedMeta look-ahead moves the walk onto the next record when it
// finds one (not when it finds a gap in the IDs), and the walk goes back to where it stood.
// Going back to the found node's predecessor instead would, after a gap row (delivered without
// moving the walk), step back too far, or end the section while resources remain.
bool MoreResourcesAfterPause(const RecordReaders& readers, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    const uint32_t next = head.last_resource_id + 1;
    if (ps->doc.fixed_meta_layout) {
        IndexNode* delivered = head.resource_cursor;
        if (readers.locate_fixed_meta_resource(next, ps) == 0) return false;
        head.resource_cursor = delivered;
        return true;
    }
    uint32_t position = readers.find_fixfix_resource(next, ps);
    if (position == 0) return false;
    StreamReader* records = RecordStream(kStorageResources, kStreamFixFix, ps);
    if (records == nullptr) return false;
    ReaderSeek(records, position, kReaderSeekSet);
    return ReadU32(records) != kNoRecord;  // a first word of 0xFFFFFFFF ends the record list
}

void ReadResources(const RecordReaders& readers, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    readers.resource->clear(ps);
    uint32_t id = readers.resource->read_next(ps);
    while (id != kNoRecord) {
        readers.resource->emit_row(ps);
        ReportImpossibleValues(kStorageResources, ps);
        readers.resource->release_texts(ps);
        head.last_resource_id = id;
        if (Paused(ps)) {
            if (MoreResourcesAfterPause(readers, ps)) return;
            break;
        }
        readers.resource->clear(ps);
        id = readers.resource->read_next(ps);
    }
    head.resources_done = 1;
    out::Break(ps, MPP_BREAK_SECTION);
    if (ps->doc.no_assignments) out::Break(ps, MPP_BREAK_DOCUMENT);
}

// One assignment per call, whatever the host answers. The call that finds no further
// assignment ends the section and the document; there is no look-ahead after a paused
// assignment, so the breaks a host receives do not depend on its answers.
void ReadOneAssignment(const RecordReaders& readers, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    readers.assignment->clear(ps);
    uint32_t key = readers.assignment->read_next(ps);
    if (ps->doc.fixed_meta_layout) head.last_assignment_key = key;
    if (key == kNoRecord) {
        head.assignments_done = 1;
        out::Break(ps, MPP_BREAK_SECTION);
        out::Break(ps, MPP_BREAK_DOCUMENT);
        return;
    }
    readers.assignment->emit_row(ps);
    ReportImpossibleValues(kStorageAssignments, ps);
    readers.assignment->release_texts(ps);
    out::Break(ps, MPP_BREAK_RECORD);
}

// The sections in the order they are read. A read call reads the first one not yet done whose
// document has its records (the record kinds: its storage's record streams and no absent mark);
// after the last, each call ends the document.
struct SectionStep {
    uint16_t ResumeHeader::*done;
    uint16_t DocumentData::*absent;  // null: the section is never absent (the document summary)
    StorageId storage;               // whose record streams it reads; kStorageCount: none
    void (*read)(const RecordReaders& readers, ProcState* ps);
};

constexpr SectionStep kSectionSteps[] = {
    {&ResumeHeader::summary_done, nullptr, kStorageCount, &ReadSummary},
    {&ResumeHeader::tasks_done, &DocumentData::no_tasks, kStorageTasks, &ReadTasks},
    {&ResumeHeader::resources_done, &DocumentData::no_resources, kStorageResources, &ReadResources},
    {&ResumeHeader::assignments_done, &DocumentData::no_assignments, kStorageAssignments, &ReadOneAssignment},
};

bool Readable(const SectionStep& step, const ProcState* ps) {
    if (ps->resume.head.*step.done) return false;
    if (step.absent != nullptr && ps->doc.*step.absent) return false;
    return step.storage == kStorageCount || HasRecordStreams(step.storage, ps);
}

}  // namespace

void ReadRecords(const RecordReaders& readers, ProcState* ps) {
    for (const SectionStep& step : kSectionSteps) {
        if (Readable(step, ps)) {
            step.read(readers, ps);
            return;
        }
    }
    out::Break(ps, MPP_BREAK_DOCUMENT);
}

}  // namespace mpp

MPP_EXPORT int32_t VwStreamRead(uint32_t, ProcState* ps) {
    mpp::ReadRecords(mpp::kRecordReaders, ps);
    return 0;
}
