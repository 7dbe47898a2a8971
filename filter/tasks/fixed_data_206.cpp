// The 206-byte "FixedData" task record (FileId 1224, 1226 and 1228 where the measured size is
// 206: files saved by Project 2010). Offsets from the record start; 0-9 are the IDs and a word
// read before decoding. Everything from 158 on lies in bounded blocks.
//
//   offset  width  field
//   10 … 41         early finish day, late start day, stop (time, day), free slack, start and
//                   finish slack, outline level (DecodeLeadingFields); the resume again at 20
//   42, 46  u32, u16  duration (zero rule), its unit
//   48, 52  u32    actual duration, remaining duration
//   56      u16    constraint type (above 7: 7)
//   58, 62  u32, u16  leveling delay, its unit
//   64 … 84  u16×2  start, finish, actual start, actual finish, constraint date, resume (time,
//                   day each; start and actual start days are also at 20 and 18, which these
//                   replace)
//   88      u16    priority
//   90      byte   percent complete
//   92      byte   percent work complete
//   94      byte   task type
//   96      u16    fixed cost accrual
//   98      u16×2  extra date (time, day)
//   108     u16    early start day
//   112     u16    late finish day
//   118     u32    calendar unique ID
//   124     u16    deadline day
//   126 … 150  f64  work, actual work, remaining work, cost
//   158     bounded block 1: 8 bytes not used, then actual cost (166) and remaining cost (174)
//   182     bounded block 2: 8 bytes not used
//   190     bounded block 3: fixed cost (f64)
//   198     bounded block 4: baseline fixed cost (f64)
//
// The record has no baselines: the work and cost variances are taken against the baseline work
// and cost of the task's variable data, read before the record.
#include "filter/tasks/fixed_data_layouts.h"

namespace mpp::fixed_data {

namespace {

using namespace task_bytes;

constexpr uint32_t kDuration = 42;
constexpr uint32_t kDurationUnit = 46;
constexpr uint32_t kActualDuration = 48;
constexpr uint32_t kRemainingDuration = 52;
constexpr uint32_t kConstraintType = 56;
constexpr uint32_t kLevelingDelay = 58;
constexpr uint32_t kLevelingDelayUnit = 62;
constexpr uint32_t kStart = 64;
constexpr uint32_t kFinish = 68;
constexpr uint32_t kActualStart = 72;
constexpr uint32_t kActualFinish = 76;
constexpr uint32_t kConstraintDate = 80;
constexpr uint32_t kResume = 84;
constexpr uint32_t kPriority = 88;
constexpr uint32_t kPercentComplete = 90;
constexpr uint32_t kPercentWorkComplete = 92;
constexpr uint32_t kTaskType = 94;
constexpr uint32_t kFixedCostAccrual = 96;
constexpr uint32_t kExtraDate = 98;
constexpr uint32_t kEarlyStartDay = 108;
constexpr uint32_t kLateFinishDay = 112;
constexpr uint32_t kCalendar = 118;
constexpr uint32_t kDeadlineDay = 124;
constexpr uint32_t kWork = 126;
constexpr uint32_t kActualWork = 134;
constexpr uint32_t kRemainingWork = 142;
constexpr uint32_t kCost = 150;
constexpr uint32_t kBlock1 = 158;
constexpr uint32_t kActualCost = 166;
constexpr uint32_t kRemainingCost = 174;
constexpr uint32_t kBlock2 = 182;
constexpr uint32_t kFixedCost = 190;          // block 3
constexpr uint32_t kBaselineFixedCost = 198;  // block 4

// The blocks from 158 on, up to the first that lies outside the bounds. Cost variance is taken
// once block 3 (the fixed cost) is read.
void DecodeBoundedBlocks(const FixedDataRecord& record, TaskRecord& t) {
    const RecordBytes& r = record.bytes;
    if (!record.Bounded(kBlock1)) return;
    t.actual_cost = Eight(r, kActualCost);
    t.remaining_cost = Eight(r, kRemainingCost);
    if (!record.Bounded(kBlock2)) return;
    if (!record.Bounded(kFixedCost)) return;
    t.fixed_cost = Eight(r, kFixedCost);
    t.cost_variance = Difference(t.cost, t.baseline_cost);
    if (!record.Bounded(kBaselineFixedCost)) return;
    t.baseline_fixed_cost = DoubleOf(Eight(r, kBaselineFixedCost));
}

}  // namespace

void Decode206(const FixedDataRecord& record, ProcState* ps) {
    const RecordBytes& r = record.bytes;
    TaskRecord& t = ps->work.task;
    DecodeLeadingFields(record, ps);
    t.duration = Duration(record, kDuration);
    DecodeDurationFormat(record, kDurationUnit, ps);
    t.actual_duration = U32(r, kActualDuration);
    t.remaining_duration = U32(r, kRemainingDuration);
    t.constraint_type = ConstraintType(record, kConstraintType);
    t.leveling_delay = U32(r, kLevelingDelay);
    t.leveling_delay_unit = U16(r, kLevelingDelayUnit);
    t.start = TimeDay(r, kStart);
    t.finish = TimeDay(r, kFinish);
    t.actual_start = TimeDay(r, kActualStart);
    t.actual_finish = TimeDay(r, kActualFinish);
    t.constraint_date = TimeDay(r, kConstraintDate);
    t.resume = TimeDay(r, kResume);
    t.priority = U16(r, kPriority);
    t.percent_complete = Byte(r, kPercentComplete);
    t.percent_work_complete = Byte(r, kPercentWorkComplete);
    t.task_type = Byte(r, kTaskType);
    t.fixed_cost_accrual = U16(r, kFixedCostAccrual);
    t.extra_date = TimeDay(r, kExtraDate);
    t.early_start.day = U16(r, kEarlyStartDay);
    t.late_finish.day = U16(r, kLateFinishDay);
    t.calendar_unique_id = U32(r, kCalendar);
    t.deadline = U16(r, kDeadlineDay);
    t.work = Eight(r, kWork);
    t.work_variance = Difference(t.work, t.baseline_work);
    t.actual_work = Eight(r, kActualWork);
    t.remaining_work = Eight(r, kRemainingWork);
    t.cost = Eight(r, kCost);
    DecodeBoundedBlocks(record, t);
    // The copies for the later columns, whichever block ended the decoding.
    t.duration_copy = t.duration;
    t.start_day_copy = t.start.day;
    t.finish_day_copy = t.finish.day;
}

}  // namespace mpp::fixed_data
