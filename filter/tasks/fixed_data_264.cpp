// The 264-byte "FixedData" task record (FileId 1224, and 1226 and 1228 where the measured size
// is 264). Offsets from the record start; 0-9 are the IDs and a word read before decoding, 10-41
// the leading fields (kLeadingFields). Durations follow the zero rule (0xFFFF0000: none). The
// start and actual start days are also at 20 and 18; the dates at 88 and 96 replace them.
#include "filter/tasks/fixed_data_layouts.h"
#include "filter/tasks/task_record.h"

namespace mpp::fixed_data {

namespace {

using T = TaskRecord;
using enum FieldForm;

constexpr FixedField<T> kFields[] = {
    At<&T::duration, kDuration>(60),
    At<&T::duration_unit, kU16>(64),
    At<&T::actual_duration, kU32>(66),
    At<&T::remaining_duration, kU32>(70),
    At<&T::baseline_duration, kDuration>(74),
    At<&T::baseline_duration_unit, kU16>(78),
    At<&T::constraint_type, kU16>(80),
    At<&T::leveling_delay, kU32>(82),
    At<&T::leveling_delay_unit, kU16>(86),
    At<&T::start, kTimeDay>(88),
    At<&T::finish, kTimeDay>(92),
    At<&T::actual_start, kTimeDay>(96),
    At<&T::actual_finish, kTimeDay>(100),
    At<&T::baseline_start, kTimeDay>(104),
    At<&T::baseline_finish, kTimeDay>(108),
    At<&T::constraint_date, kTimeDay>(112),
    At<&T::resume, kTimeDay>(116),
    At<&T::priority, kU16>(120),
    At<&T::percent_complete, kByte>(122),
    At<&T::percent_work_complete, kByte>(124),
    At<&T::task_type, kByte>(126),
    At<&T::fixed_cost_accrual, kU16>(128),
    At<&T::created, kTimeDay>(130),
    At<&T::extra_date_a, kU16>(138),
    At<&T::extra_date_b, kU16>(142),
    At<&T::early_start, kTimeDay>(148),
    At<&T::late_finish, kTimeDay>(152),
    At<&T::calendar_unique_id, kU32>(160),
    At<&T::deadline, kU16>(166),
    At<&T::work, kEight>(168),
    At<&T::baseline_work, kEight>(176),
    At<&T::actual_work, kEight>(184),
    At<&T::remaining_work, kEight>(192),
    At<&T::cost, kEight>(200),
    At<&T::fixed_cost, kEight>(208),
    At<&T::actual_cost, kEight>(216),
    At<&T::remaining_cost, kEight>(224),
    At<&T::baseline_cost, kEight>(232),
};
static_assert(AscendingOffsets(kFields));

// The bounded block at 240: 16 bytes not used, then the baseline fixed cost.
constexpr FixedField<T> kBlock[] = {
    At<&T::baseline_fixed_cost, kEight>(256),
};
static_assert(AscendingOffsets(kBlock));

constexpr BoundedBlock kBlocks[] = {{240, LayoutOf(kBlock)}};

}  // namespace

const TaskLayout kLayout264 = {264, kLeadingFields, LayoutOf(kFields), kBlocks, 1, 0, true, false};

}  // namespace mpp::fixed_data
