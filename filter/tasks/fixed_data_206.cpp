// The 206-byte "FixedData" task record (FileId 1224, 1226 and 1228 where the measured size is
// 206: files saved by Project 2010). Offsets from the record start; 0-9 are the IDs and a word
// read before decoding, 10-41 the leading fields (kLeadingFields). Durations follow the zero rule
// (0xFFFF0000: none). Everything from 158 on lies in bounded blocks.
//
// The record has no baselines: the work and cost variances are taken against the baseline work
// and cost of the task's variable data, read before the record; the cost variance once block 3
// is within the bounds.
#include "filter/tasks/fixed_data_layouts.h"
#include "filter/tasks/task_record.h"

namespace mpp::fixed_data {

namespace {

using T = TaskRecord;
using enum FieldForm;

constexpr FixedField<T> kFields[] = {
    At<&T::duration, kDuration>(42),
    At<&T::duration_unit, kU16>(46),
    At<&T::actual_duration, kU32>(48),
    At<&T::remaining_duration, kU32>(52),
    At<&T::constraint_type, kU16>(56),
    At<&T::leveling_delay, kU32>(58),
    At<&T::leveling_delay_unit, kU16>(62),
    At<&T::start, kTimeDay>(64),
    At<&T::finish, kTimeDay>(68),
    At<&T::actual_start, kTimeDay>(72),
    At<&T::actual_finish, kTimeDay>(76),
    At<&T::constraint_date, kTimeDay>(80),
    At<&T::resume, kTimeDay>(84),
    At<&T::priority, kU16>(88),
    At<&T::percent_complete, kByte>(90),
    At<&T::percent_work_complete, kByte>(92),
    At<&T::task_type, kByte>(94),
    At<&T::fixed_cost_accrual, kU16>(96),
    At<&T::created, kTimeDay>(98),
    At<&T::early_start, kTimeDay>(106),
    At<&T::late_finish, kTimeDay>(110),
    At<&T::calendar_unique_id, kU32>(118),
    At<&T::deadline, kU16>(124),
    At<&T::work, kEight>(126),
    At<&T::actual_work, kEight>(134),
    At<&T::remaining_work, kEight>(142),
    At<&T::cost, kEight>(150),
};
static_assert(AscendingOffsets(kFields));

// Block 1 at 158: the fixed cost, then the actual and remaining cost (the documents' field maps
// place the fixed cost at 158, and the saves of a task of 1,000 fixed cost hold it there). Blocks
// 2 and 3 at 182 and 190: 8 bytes each, not used (182 repeats the fixed cost). Block 4 at 198:
// the baseline fixed cost.
constexpr FixedField<T> kBlock1[] = {
    At<&T::fixed_cost, kEight>(158),
    At<&T::actual_cost, kEight>(166),
    At<&T::remaining_cost, kEight>(174),
};
constexpr FixedField<T> kBlock4[] = {At<&T::baseline_fixed_cost, kEight>(198)};
static_assert(AscendingOffsets(kBlock1));

constexpr BoundedBlock kBlocks[] = {
    {158, LayoutOf(kBlock1)},
    {182, {nullptr, 0}},
    {190, {nullptr, 0}},
    {198, LayoutOf(kBlock4)},
};

}  // namespace

const TaskLayout kLayout206 = {206, kLeadingFields, LayoutOf(kFields), kBlocks, 4, 3, false, true};

}  // namespace mpp::fixed_data
