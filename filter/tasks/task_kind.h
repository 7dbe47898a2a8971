// The task kind: its descriptor and the operations the read loop asks of tasks beyond it.
//
// Walk position: the index node of the task last delivered is kept in
// ps->resume.head.task_cursor (null before the first task), beside the last task ID, so that a
// host that saves the state and puts it back resumes at the task after the last one it received.
#ifndef MPP_FILTER_TASKS_TASK_KIND_H
#define MPP_FILTER_TASKS_TASK_KIND_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kTaskKind;

// The task index, once per document, where the file has task records: the FixFix layout's from
// "FixFix   0"; the FixedMeta layout's only where the task "VarMeta" is open (without it there
// is no index, and no task section but for a project summary task). Building it also learns
// the records' size from the document's field map and where each record's space ends.
void BuildTaskIndex(ProcState* ps);
// The rows of the task index being built, numbered 1 to n (FixedMetaShape::number_rows).
uint32_t NumberTaskRows(PendingIndexEntry* pending, uint32_t count, RecordKind kind, ProcState* ps);
// FixFix layout: where the task records lie in "FixFix   0", by its layout word (read once per
// document).
const FixFixRecordShape& FixFixTaskRecords(ProcState* ps);
// After a row the host paused on: the FixedMeta layout clears the record and stays open (the next
// call reads on from the walk). The FixFix layout ends the section now when no task follows;
// otherwise the look-ahead (next_fixfix_task, NextFixFixTask in the filter) has moved the walk
// onto the next task, and it goes back to the task just delivered, so that the next call reads
// the next one again.
bool TasksStayOpenAfterPause(uint32_t (*next_fixfix_task)(uint32_t after_id, ProcState*), ProcState* ps);
// Clears the task record and the per-task working values, and resets the task's dates to
// "no date"; called before every task and after a paused row.
void ClearTaskRecord(ProcState* ps);
// Once per document, before the first task, while the started flag is clear: in the FixedMeta
// layout it sets the flag and delivers the project summary task as a first row.
void BeginTaskSection(ProcState* ps);
// FixedMeta layout: true when the task "FixedMeta" has the project summary task's slot, whose
// row BeginTaskSection delivers (also in a project of no other task).
bool HasProjectSummaryRow(ProcState* ps);
// Before the task section, for the document summary: decodes the project summary task's fixed
// record (unique ID 0) into the task record, cleared before, and true; false when the file holds
// no such record or its layout has no fields to decode. Its variable data is not read (none of
// the project's start, finish, duration, work, cost and percentages lies there), the task is not
// remembered and the task walk does not move: the task section reads the record again.
bool ReadProjectSummaryFixed(ProcState* ps);
// Begins the field of task column column and writes its value as the project summary row shows
// it, from the task record (the caller ends the field).
void WriteProjectSummaryColumn(uint32_t column, ProcState* ps);
// The ID of the task now decoded into the task record, or 0xFFFFFFFF when no task follows.
uint32_t ReadNextTask(bool positioned, ProcState* ps);
// FixFix layout: the position in "FixFix   0" of the task with ID after_id + 1, moving the walk
// onto it; 0 (walk not moved) when the task list ends there.
uint32_t NextFixFixTask(uint32_t after_id, ProcState* ps);
// Writes one field per task column from the task record and releases the record's texts.
void EmitTaskRow(ProcState* ps);
// Frees the task record's texts.
void ReleaseTaskTexts(ProcState* ps);
// The rules of a task's FixFix item list.
ItemTable TaskItemTable();

}  // namespace mpp

#endif
