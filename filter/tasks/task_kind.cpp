// The task kind's descriptor.
#include "filter/tasks/task_kind.h"

#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_items.h"

namespace mpp {

namespace {

// The read loop always reads on from where the walk stands.
uint32_t ReadFollowingTask(ProcState* ps) { return ReadNextTask(false, ps); }

}  // namespace

void ReleaseTaskTexts(ProcState* ps) {
    TaskRecord& t = StateOf<TaskRecord>(ps);
    ReleaseTexts({&t.name, &t.wbs, &t.contact, &t.subproject_file, &t.notes_text});
    ReleaseTexts(&t.hyperlink);
    ReleaseTexts(t.custom_text);
}

const RecordKindOps kTaskKind = {
    .clear = &ClearTaskRecord,
    .read_next = &ReadFollowingTask,
    .emit_row = &EmitTaskRow,
    .release_texts = &ReleaseTaskTexts,
    .decoded = &DecodedRecord<TaskRecord>,
    .notes = &NotesOfRecord<TaskRecord>,
    .fixfix_items = &TaskItemTable,
    .var_items = &kTaskVarItems,
    .column_type = &TaskColumnType,
};

}  // namespace mpp
