// The task kind's descriptor.
#include "filter/tasks/task_kind.h"

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"
#include "filter/tasks/slot_flags.h"
#include "filter/tasks/task_columns.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_items.h"

namespace mpp {

namespace {

// "FixedMeta" slots from the fifth (at 204), of 47 bytes, indexed by ID and numbered as rows 1 to
// n (task_row_ids.cpp); a slot with flag 0x2 holds no record, one with 0x4 a 16-byte placeholder (a null task's row,
// or a deleted task's), which in FileId 1233 keeps the older order of its leading words; the
// slot's extra word lies at 37.
constexpr uint32_t kTaskPlaceholderSlot = 0x4;
constexpr FixedMetaShape kTaskSlots = {
    kTaskSlotBase + 4 * kTaskSlotSize, kTaskSlotSize, 0x2, 37, true, kTaskPlaceholderSlot, false, &NumberTaskRows};

// The read loop always reads on from where the walk stands. In the FixFix layout the first task
// read ends the project summary row's turn (the FixedMeta layout's ends in BeginTaskSection).
uint32_t ReadFollowingTask(ProcState* ps) {
    const uint32_t id = ReadNextTask(false, ps);
    if (!ps->doc.fixed_meta_layout) ps->resume.head.task_iteration_started = 1;
    return id;
}

// A project of no task but its summary task (one of resources or calendars only) still has the
// summary row; a project without either has no assignments either.
bool StartTaskSection(ProcState* ps) {
    BuildTaskIndex(ps);
    if (FirstIndexNode(kRecordTask, ps) != nullptr || HasProjectSummaryRow(ps)) return true;
    ps->doc.kind_absent[kRecordAssignment] = 1;
    return false;
}

// The outline counters start over.
void TaskSectionAnnounced(ProcState* ps) {
    for (uint16_t& counter : ps->resume.head.outline_counters) counter = 1;
}

void BeginTaskRead(ProcState* ps) {
    if (!ps->resume.head.task_iteration_started) BeginTaskSection(ps);  // writes the project summary task's row
}

// The project summary task (ID 0) stands for ID 1 in the walk: the next task is the one after.
void TaskDelivered(uint32_t id, ProcState* ps) { ps->resume.head.last_task_id = id == 0 ? 1 : id; }

bool TaskSectionStaysOpen(ProcState* ps) { return TasksStayOpenAfterPause(&NextFixFixTask, ps); }

}  // namespace

void BuildTaskIndex(ProcState* ps) {
    DocumentData& doc = ps->doc;
    if (doc.indexes[kRecordTask].built || !HasRecordStreams(kStorageTasks, ps)) return;
    if (!doc.fixed_meta_layout)
        BuildFixFixIndex(kRecordTask, FixFixTaskRecords(ps), ps);
    else if (RecordStream(kStorageTasks, kStreamVarMeta, ps) != nullptr)
        BuildIndexOnce(kRecordTask, kStorageTasks, ps);
}

bool TasksStayOpenAfterPause(uint32_t (*next_fixfix_task)(uint32_t after_id, ProcState*), ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    if (ps->doc.fixed_meta_layout) {
        ClearTaskRecord(ps);
        return true;
    }
    if (next_fixfix_task(head.last_task_id, ps) == 0) return false;
    IndexNode* node = head.task_cursor;
    if (node != nullptr && node->previous != nullptr) {
        head.task_cursor = node->previous;
        ps->doc.indexes[kRecordTask].cursor = node->previous;
    }
    return true;
}

void ReleaseTaskTexts(ProcState* ps) {
    TaskRecord& t = StateOf<TaskRecord>(ps);
    ReleaseTexts({&t.name, &t.wbs, &t.contact, &t.subproject_file, &t.notes_text});
    ReleaseTexts(&t.hyperlink);
    ReleaseTexts(t.custom_text);
}

const RecordKindOps kTaskKind = {
    .storage = kStorageTasks,
    .section_name = 79758,  // "Tasks"
    .pause = PausePolicy::kWhenAsked,
    .fixed_meta_shape = &kTaskSlots,
    .ends_document = false,
    .build_lookups = nullptr,
    .start_section = &StartTaskSection,
    .announced = &TaskSectionAnnounced,
    .begin_read = &BeginTaskRead,
    .delivered = &TaskDelivered,
    .stays_open_after_pause = &TaskSectionStaysOpen,
    .clear = &ClearTaskRecord,
    .read_next = &ReadFollowingTask,
    .emit_row = &EmitTaskRow,
    .release_texts = &ReleaseTaskTexts,
    .decoded = &DecodedRecord<TaskRecord>,
    .notes = &NotesOfRecord<TaskRecord>,
    .fixfix_items = &TaskItemTable,
    .var_items = &kTaskVarItems,
    .columns = &kTaskColumns,
};

}  // namespace mpp
