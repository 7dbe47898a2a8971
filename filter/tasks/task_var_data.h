// The parts of a task that lie outside its fixed record in the FixedMeta layout: variable data
// ("VarMeta"/"Var2Data"), the second fixed part ("Fixed2Meta"/"Fixed2Data"), its calendar's
// GUID and a subproject's file name; and the per-document side tables those reads keep.
#ifndef MPP_FILTER_TASKS_TASK_VAR_DATA_H
#define MPP_FILTER_TASKS_TASK_VAR_DATA_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// Fills the task record from the task's "VarMeta" entries (unique ID 0: from the first entry).
void ReadTaskVarData(uint32_t unique_id, ProcState* ps);
// Fills the task's GUID slot, schedule flags and manual schedule from its "Fixed2Meta" slot (the
// index entry's item number).
void ReadTaskFixed2(uint32_t slot, ProcState* ps);
// A manually scheduled task shows its manual start, finish and duration: when the schedule flags
// mark the task manual and its second fixed part held them, they replace the scheduled ones,
// which stay in the copies of the later columns. Called once both the fixed record and the
// second fixed part are read.
void ApplyManualSchedule(ProcState* ps);
// Fills the subproject file of the current task from "Props".
void FindSubprojectFile(ProcState* ps);
// Frees the side tables (closing a document).
void ReleaseTaskSideTables(ProcState* ps);

}  // namespace mpp

#endif
