// What the read loop asks of each record kind: clearing the decoded record, finding and
// decoding the next record, and writing its row. The loop owns the order of the calls, the
// breaks and what a pause keeps; the kinds own everything inside a record.
//
// Walk positions. The task and resource walks keep the index node of the record last delivered
// in ps->resume.head.task_cursor and resource_cursor (null before the first record), and the
// loop keeps the last task ID, the last resource ID and the last assignment key beside them.
// All of it lies in ResumeData, so a host that saves the state and puts it back resumes at the
// record after the last one it received.
#ifndef MPP_FILTER_SECTIONS_RECORD_READERS_H
#define MPP_FILTER_SECTIONS_RECORD_READERS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// ---- Tasks -------------------------------------------------------------------------------------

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

// ---- Resources ---------------------------------------------------------------------------------

// Clears the resource record (its texts are already released) and resets its dates.
void ResetResourceRecord(ProcState* ps);
// The ID of the resource now decoded (last resource ID + 1), or 0xFFFFFFFF at the end.
uint32_t ReadNextResource(ProcState* ps);
// Releases every text the resource record holds; called after each row.
void ReleaseResourceTexts(ProcState* ps);
void EmitResourceRow(ProcState* ps);
// FixedMeta layout: id when the walk has a record or a gap for it (moving the walk onto a
// record), the record's own ID when it lies beyond the IDs the streams can hold (moving the
// walk onto it), 0 at the end of the index.
uint32_t LocateFixedMetaResource(uint32_t id, ProcState* ps);
// FixFix layout: the position in "FixFix   0" of the record for id, or 0 when there is none.
uint32_t FindFixFixResource(uint32_t id, ProcState* ps);

// ---- Assignments -------------------------------------------------------------------------------

// Clears the assignment record and resets its days to "no date".
void ClearAssignmentRecord(ProcState* ps);
// The key of the assignment now decoded (FixedMeta: its unique ID, read after
// ps->resume.head.last_assignment_key), or 0xFFFFFFFF when none follows.
uint32_t ReadAssignment(ProcState* ps);
void EmitAssignmentRow(ProcState* ps);

// ---- The loop's view of them -------------------------------------------------------------------

// The read loop reaches the kinds through this table (kRecordReaders holds the functions
// above), so that the loop's pauses can be exercised over records scripted for a test.
struct RecordReaders {
    void (*clear_task)(ProcState*);
    void (*begin_task_section)(ProcState*);
    uint32_t (*read_next_task)(bool positioned, ProcState*);
    uint32_t (*next_fixfix_task)(uint32_t after_id, ProcState*);
    void (*emit_task_row)(ProcState*);
    void (*reset_resource)(ProcState*);
    uint32_t (*read_next_resource)(ProcState*);
    void (*release_resource_texts)(ProcState*);
    void (*emit_resource_row)(ProcState*);
    uint32_t (*locate_fixed_meta_resource)(uint32_t id, ProcState*);
    uint32_t (*find_fixfix_resource)(uint32_t id, ProcState*);
    void (*clear_assignment)(ProcState*);
    uint32_t (*read_assignment)(ProcState*);
    void (*emit_assignment_row)(ProcState*);
};

extern const RecordReaders kRecordReaders;

// One read call over the given readers (VwStreamRead uses kRecordReaders).
void ReadRecords(const RecordReaders& readers, ProcState* ps);

}  // namespace mpp

#endif
