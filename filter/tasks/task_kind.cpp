// The task kind's descriptor.
#include "filter/tasks/task_kind.h"

#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"
#include "filter/tasks/task_record.h"

namespace mpp {

namespace {

// The read loop always reads on from where the walk stands.
uint32_t ReadFollowingTask(ProcState* ps) { return ReadNextTask(false, ps); }

void* DecodedTask(ProcState* ps) { return &ps->work.task; }

RecordNotes TaskNotes(ProcState* ps) {
    TaskRecord& t = ps->work.task;
    return {&t.notes_begin, &t.notes_end, &t.notes_text};
}

}  // namespace

void ReleaseTaskTexts(ProcState* ps) {
    TaskRecord& t = ps->work.task;
    ReleaseTexts({&t.name, &t.wbs, &t.contact, &t.subproject_file, &t.notes_text});
    ReleaseTexts(&t.hyperlink);
    ReleaseTexts(t.custom_text);
}

const RecordKindOps kTaskKind = {
    kRecordTask, &ClearTaskRecord, &ReadFollowingTask, &EmitTaskRow, &ReleaseTaskTexts,
    &DecodedTask, &TaskNotes,      &TaskItemTable,
};

}  // namespace mpp
