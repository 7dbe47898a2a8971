// The task kind: its descriptor and the operations the read loop asks of tasks beyond it.
//
// Walk position: the index node of the task last delivered is kept in
// ps->resume.head.task_cursor (null before the first task), beside the last task ID, so that a
// host that saves the state and puts it back resumes at the task after the last one it received.
#ifndef MPP_FILTER_TASKS_TASK_KIND_H
#define MPP_FILTER_TASKS_TASK_KIND_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kTaskKind;

// Clears the task record and the per-task working values, and resets the task's dates to
// "no date"; called before every task and after a paused row.
void ClearTaskRecord(ProcState* ps);
// Once per document, before the first task, while the started flag is clear: in the FixedMeta
// layout it sets the flag and delivers the project summary task as a first row.
void BeginTaskSection(ProcState* ps);
// FixedMeta layout: true when the task "FixedMeta" has the project summary task's slot, whose
// row BeginTaskSection delivers (also in a project of no other task).
bool HasProjectSummaryRow(ProcState* ps);
// The ID of the task now decoded into the task record, or 0xFFFFFFFF when no task follows.
uint32_t ReadNextTask(bool positioned, ProcState* ps);
// FixFix layout: the position in "FixFix   0" of the task with ID after_id + 1, moving the walk
// onto it; 0 (walk not moved) when the task list ends there.
uint32_t NextFixFixTask(uint32_t after_id, ProcState* ps);
// Writes one field per task column from the task record and releases the record's texts.
void EmitTaskRow(ProcState* ps);
// Frees the task record's texts.
void ReleaseTaskTexts(ProcState* ps);
// What a task column holds in a layout, by its rule.
ColumnType TaskColumnType(uint32_t column, bool fixed_meta);
// The rules of a task's FixFix item list.
ItemTable TaskItemTable();

}  // namespace mpp

#endif
