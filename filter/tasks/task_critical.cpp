/*
 * Derives a task's total slack from the decoded record and, for automatically scheduled tasks of
 * two file formats, overwrites the critical flag from it.
 */
#include "filter/tasks/task_critical.h"

#include "mpp/filter.h"

namespace mpp {

namespace {

// Whole percent in the FixedMeta layout.
constexpr uint32_t kComplete = 100;

bool ReworksCritical(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2010 || file_id == MPP_FILEID_PROJECT2013;
}

}  // namespace

int32_t TotalSlackOf(const TaskRecord& t, bool fixed_meta) {
    if (!fixed_meta) return static_cast<int32_t>(t.total_slack);
    const auto start = static_cast<int32_t>(t.start_slack);
    const auto finish = static_cast<int32_t>(t.finish_slack);
    if (finish == 0) return 0;
    if (start == 0) return finish;
    // The casts make this comparison signed: a start slack of 0xFFFFFFF6 is -10 and wins over a
    // finish slack of 20.
    return start < finish ? start : finish;
}

void SettleCritical(TaskRecord& task, uint16_t file_id, bool fixed_meta) {
    if (!fixed_meta || !ReworksCritical(file_id) || (task.schedule_flags & kScheduleManual) != 0) return;
    task.critical = TotalSlackOf(task, fixed_meta) <= 0 && task.percent_complete < kComplete ? 1 : 0;
}

}  // namespace mpp
