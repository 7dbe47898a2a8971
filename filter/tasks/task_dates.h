// Marking a task's dates as missing before the task is decoded.
#ifndef MPP_FILTER_TASKS_TASK_DATES_H
#define MPP_FILTER_TASKS_TASK_DATES_H

#include "filter/frame/proc_state.h"

namespace mpp {

// Sets every day number of the task record (the 23 single dates and the nine series of ten) to
// 0xFFFF, so that a date the record does not carry reads as missing ("NA") instead of day 0.
// Times of day and everything else are left as they are.
void ResetTaskDates(ProcState* ps);

}  // namespace mpp

#endif
