// The 202-byte "FixedData" task record (FileId 1233). Offsets from the record start; 0-7 are the
// IDs. It carries no baselines: the work and cost variances are taken against the baseline work
// and cost of the task's variable data, read before it.
//
//   offset  width  field
//   8 … 56  f64    work, actual work, remaining work, cost, actual cost, fixed cost, remaining cost
//   64      u16    constraint type (above 7: 7)
//   66      u16×2  constraint date (time, day)
//   70      u32    leveling delay
//   74      u32    free slack
//   78      u16    priority
//   80      u32    actual duration
//   84      u32    duration (zero rule)
//   88      u32    remaining duration
//   92      byte   percent work complete
//   94      byte   percent complete
//   96 … 124  u16×2  start, finish, early start, early finish, late start, late finish, actual
//                    start, actual finish (time, day each)
//   128 … 136  u16×2  extra date, resume, stop (time, day each)
//   140     byte   task type
//   162     u16    leveling delay unit
//   164     u16    duration unit (bit 0x20: estimated)
//   166     u16    fixed cost accrual
//   172     u16    outline level
//   178     u32    calendar unique ID
//   184     u16    deadline day
//   186, 190  u32  start slack, finish slack
//   194     f64    baseline fixed cost
#include "filter/tasks/fixed_data_layouts.h"

namespace mpp::fixed_data {

namespace {

using namespace task_bytes;

constexpr uint32_t kWork = 8;
constexpr uint32_t kActualWork = 16;
constexpr uint32_t kRemainingWork = 24;
constexpr uint32_t kCost = 32;
constexpr uint32_t kActualCost = 40;
constexpr uint32_t kFixedCost = 48;
constexpr uint32_t kRemainingCost = 56;
constexpr uint32_t kConstraintType = 64;
constexpr uint32_t kConstraintDate = 66;
constexpr uint32_t kLevelingDelay = 70;
constexpr uint32_t kFreeSlack = 74;
constexpr uint32_t kPriority = 78;
constexpr uint32_t kActualDuration = 80;
constexpr uint32_t kDuration = 84;
constexpr uint32_t kRemainingDuration = 88;
constexpr uint32_t kPercentWorkComplete = 92;
constexpr uint32_t kPercentComplete = 94;
constexpr uint32_t kStart = 96;
constexpr uint32_t kFinish = 100;
constexpr uint32_t kEarlyStart = 104;
constexpr uint32_t kEarlyFinish = 108;
constexpr uint32_t kLateStart = 112;
constexpr uint32_t kLateFinish = 116;
constexpr uint32_t kActualStart = 120;
constexpr uint32_t kActualFinish = 124;
constexpr uint32_t kExtraDate = 128;
constexpr uint32_t kResume = 132;
constexpr uint32_t kStop = 136;
constexpr uint32_t kTaskType = 140;
constexpr uint32_t kLevelingDelayUnit = 162;
constexpr uint32_t kDurationUnit = 164;
constexpr uint32_t kFixedCostAccrual = 166;
constexpr uint32_t kOutlineLevel = 172;
constexpr uint32_t kCalendar = 178;
constexpr uint32_t kDeadlineDay = 184;
constexpr uint32_t kStartSlack = 186;
constexpr uint32_t kFinishSlack = 190;
constexpr uint32_t kBaselineFixedCost = 194;

}  // namespace

void Decode202(const FixedDataRecord& record, ProcState* ps) {
    const RecordBytes& r = record.bytes;
    TaskRecord& t = ps->work.task;
    t.work = Eight(r, kWork);
    t.actual_work = Eight(r, kActualWork);
    t.remaining_work = Eight(r, kRemainingWork);
    t.cost = Eight(r, kCost);
    t.actual_cost = Eight(r, kActualCost);
    t.fixed_cost = Eight(r, kFixedCost);
    t.remaining_cost = Eight(r, kRemainingCost);
    t.constraint_type = ConstraintType(record, kConstraintType);
    t.constraint_date = TimeDay(r, kConstraintDate);
    t.leveling_delay = U32(r, kLevelingDelay);
    t.free_slack = U32(r, kFreeSlack);
    t.priority = U16(r, kPriority);
    t.actual_duration = U32(r, kActualDuration);
    t.duration = Duration(record, kDuration);
    t.remaining_duration = U32(r, kRemainingDuration);
    t.percent_work_complete = Byte(r, kPercentWorkComplete);
    t.percent_complete = Byte(r, kPercentComplete);
    t.start = TimeDay(r, kStart);
    t.finish = TimeDay(r, kFinish);
    t.early_start = TimeDay(r, kEarlyStart);
    t.early_finish = TimeDay(r, kEarlyFinish);
    t.late_start = TimeDay(r, kLateStart);
    t.late_finish = TimeDay(r, kLateFinish);
    t.actual_start = TimeDay(r, kActualStart);
    t.actual_finish = TimeDay(r, kActualFinish);
    t.extra_date = TimeDay(r, kExtraDate);
    t.resume = TimeDay(r, kResume);
    t.stop = TimeDay(r, kStop);
    t.task_type = Byte(r, kTaskType);
    t.leveling_delay_unit = U16(r, kLevelingDelayUnit);
    DecodeDurationFormat(record, kDurationUnit, ps);
    t.fixed_cost_accrual = U16(r, kFixedCostAccrual);
    DecodeOutlineLevel(record, kOutlineLevel, ps);
    t.calendar_unique_id = U32(r, kCalendar);
    t.deadline = U16(r, kDeadlineDay);
    t.start_slack = U32(r, kStartSlack);
    t.finish_slack = U32(r, kFinishSlack);
    t.baseline_fixed_cost = DoubleOf(Eight(r, kBaselineFixedCost));
    t.work_variance = Difference(t.work, t.baseline_work);
    t.cost_variance = Difference(t.cost, t.baseline_cost);
    t.duration_copy = t.duration;
    t.start_day_copy = t.start.day;
    t.finish_day_copy = t.finish.day;
}

}  // namespace mpp::fixed_data
