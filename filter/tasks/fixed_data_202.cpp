// The 202-byte "FixedData" task record (FileId 1233). Offsets from the record start; 0-7 are the
// IDs. The duration follows the zero rule (0xFFFF0000: none). The record carries no baselines:
// the work and cost variances are taken against the baseline work and cost of the task's
// variable data, read before it.
#include "filter/tasks/fixed_data_layouts.h"
#include "filter/tasks/task_record.h"

namespace mpp::fixed_data {

namespace {

using T = TaskRecord;
using enum FieldForm;

constexpr FixedField<T> kFields[] = {
    At<&T::work, kEight>(8),
    At<&T::actual_work, kEight>(16),
    At<&T::remaining_work, kEight>(24),
    At<&T::cost, kEight>(32),
    At<&T::actual_cost, kEight>(40),
    At<&T::fixed_cost, kEight>(48),
    At<&T::remaining_cost, kEight>(56),
    At<&T::constraint_type, kU16>(64),
    At<&T::constraint_date, kTimeDay>(66),
    At<&T::leveling_delay, kU32>(70),
    At<&T::free_slack, kU32>(74),
    At<&T::priority, kU16>(78),
    At<&T::actual_duration, kU32>(80),
    At<&T::duration, kDuration>(84),
    At<&T::remaining_duration, kU32>(88),
    At<&T::percent_complete, kByte>(92),
    At<&T::percent_work_complete, kByte>(94),
    At<&T::start, kTimeDay>(96),
    At<&T::finish, kTimeDay>(100),
    At<&T::early_start, kTimeDay>(104),
    At<&T::early_finish, kTimeDay>(108),
    At<&T::late_start, kTimeDay>(112),
    At<&T::late_finish, kTimeDay>(116),
    At<&T::actual_start, kTimeDay>(120),
    At<&T::actual_finish, kTimeDay>(124),
    At<&T::created, kTimeDay>(128),
    At<&T::resume, kTimeDay>(132),
    At<&T::stop, kTimeDay>(136),
    At<&T::task_type, kByte>(140),
    At<&T::leveling_delay_unit, kU16>(162),
    At<&T::duration_unit, kU16>(164),
    At<&T::fixed_cost_accrual, kU16>(166),
    At<&T::outline_level, kU16>(172),
    At<&T::calendar_unique_id, kU32>(178),
    At<&T::deadline, kU16>(184),
    At<&T::start_slack, kU32>(186),
    At<&T::finish_slack, kU32>(190),
    At<&T::baseline_fixed_cost, kEight>(194),
};
static_assert(AscendingOffsets(kFields));

}  // namespace

const TaskLayout kLayout202 = {202, {nullptr, 0}, LayoutOf(kFields), nullptr, 0, 0, false, true};

}  // namespace mpp::fixed_data
