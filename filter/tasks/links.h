// Task links: the links of TBkndCons read once per document into the LinkTable, and the task
// rows' predecessor and successor columns written from it.
//
// Every link names its two tasks by unique ID and keeps its type and lag. The columns show them
// as Microsoft Project does: the other task's ID (its row number), then the type and the lag in
// its own unit ("3SS+2 days"), a finish-to-start link without lag as the bare ID. Two tasks are
// linked once at most: a later copy of a link is not listed.
#ifndef MPP_FILTER_TASKS_LINKS_H
#define MPP_FILTER_TASKS_LINKS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_kind.h"

namespace mpp {

// Reads TBkndCons "FixFix   0" from its start: 36-byte records up to the first whose leading
// word is 0xFFFFFFFF, or the end of the stream. Does nothing when the stream is absent.
void ReadFixFixLinks(ProcState* ps);
// Reads the K slots of TBkndCons "FixedMeta" and each slot's "FixedData" record: the two unique
// IDs, the type and the lag. Does nothing when either stream is absent.
void ReadIndexedLinks(ProcState* ps);

// The current task's predecessor (column 4) and successor (column 75) lists. Each begins the
// field itself; the row emitter ends it. The other tasks' IDs come from the task index, which
// the first call reads: a link to a task the index does not hold is not written.
void WritePredecessors(ProcState* ps);
void WriteSuccessors(ProcState* ps);

// The links section: one row per link that the task columns show, its two tasks by unique ID,
// its type and its lag (a duration in its own unit, or a percentage of the predecessor's
// duration).
extern const RecordKindOps kLinksTable;

// Frees the LinkTable, and the calendar names the task rows keep beside it (closing a document).
void ReleaseTaskLinks(ProcState* ps);

}  // namespace mpp

#endif
