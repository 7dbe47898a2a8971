// What a task's slack and its critical flag come to: the total slack in either layout, and
// whether the task is critical, as Microsoft Project shows it.
#ifndef MPP_FILTER_TASKS_TASK_CRITICAL_H
#define MPP_FILTER_TASKS_TASK_CRITICAL_H

#include <cstdint>

#include "filter/tasks/task_record.h"

namespace mpp {

// The total slack in tenths of a minute, signed. The FixFix layout keeps it (or its decoder works
// it out, total_slack_known); the FixedMeta layout keeps the start and finish slack, and the total
// slack is the smaller of the two as signed numbers, where a finish slack of 0 gives 0 and a start
// slack of 0 gives the finish slack.
int32_t TotalSlackOf(const TaskRecord& task, bool fixed_meta);

// Settles task.critical once the task record is complete. The record's critical flag (the FixFix
// record's byte 12 bit 1, the "FixedMeta" slot's flags2 bit 0x40, 0x4000 in FileId 1233) is what
// Microsoft Project shows, except in the 2010 formats (FileId 1228, 1233): they keep it for a
// manually scheduled task only, and Microsoft Project works it out again for every automatically
// scheduled one, which is critical when its total slack is 0 or less and it is not complete.
void SettleCritical(TaskRecord& task, uint16_t file_id, bool fixed_meta);

}  // namespace mpp

#endif
