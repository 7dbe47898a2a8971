// Outline numbers ("1", "1.2", "1.2.1"): one counter per outline level, advanced task by task.
#ifndef MPP_FILTER_TASKS_OUTLINE_NUMBER_H
#define MPP_FILTER_TASKS_OUTLINE_NUMBER_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// Advances the outline counters (ResumeData) for a task at level and writes the task's outline
// number into the task record: the counters of levels 1 .. min(level, 256) joined by dots, a
// counter of 0 giving no digits. A shallower level than the current depth counts its level on
// and starts the deeper ones again at 1; the same level counts on; a deeper one starts where the
// counters stand. Level 0 (the project summary task) restarts every counter and leaves the
// number empty.
void AdvanceOutlineNumber(uint16_t level, ProcState* ps);

}  // namespace mpp

#endif
