// Task links: the links of TBkndCons read once per document into the LinkTable, and the task
// rows' predecessor and successor columns written from it.
//
// Every link names its two tasks by unique ID, and the columns write those unique IDs as stored;
// no translation to task IDs takes place. The FixFix layout stores each link's type and lag and
// lists a task's link to the same other task once; the FixedMeta layout stores neither type nor
// lag, and a link stored twice is listed twice.
#ifndef MPP_FILTER_TASKS_LINKS_H
#define MPP_FILTER_TASKS_LINKS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// Reads TBkndCons "FixFix   0" from its start: 36-byte records up to the first whose leading
// word is 0xFFFFFFFF, or the end of the stream. Does nothing when the stream is absent.
void ReadFixFixLinks(ProcState* ps);
// Reads the K slots of TBkndCons "FixedMeta" and the two unique IDs of each slot's "FixedData"
// record. Does nothing when either stream is absent.
void ReadIndexedLinks(ProcState* ps);

// The current task's predecessor (column 4) and successor (column 75) lists. Each begins the
// field itself; the row emitter ends it.
void WritePredecessors(ProcState* ps);
void WriteSuccessors(ProcState* ps);

// Frees the LinkTable, and the calendar names the task rows keep beside it (closing a document).
void ReleaseTaskLinks(ProcState* ps);

}  // namespace mpp

#endif
