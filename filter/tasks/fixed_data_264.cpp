// The 264-byte "FixedData" task record (FileId 1224, and 1226 and 1228 where the measured size
// is 264). Offsets from the record start; 0-9 are the IDs and a word read before decoding.
//
//   offset  width  field
//   10 … 41         early finish day, late start day, stop (time, day), free slack, start and
//                   finish slack, outline level (DecodeLeadingFields); the resume again at 20
//   60, 64  u32, u16  duration (zero rule), its unit
//   66, 70  u32    actual duration, remaining duration
//   74      u32    baseline duration (zero rule)
//   80      u16    constraint type (above 7: 7)
//   82, 86  u32, u16  leveling delay, its unit
//   88 … 112  u16×2  start, finish, actual start, actual finish, baseline start, baseline
//                    finish, constraint date (time, day each; start and actual start days are
//                    also at 20 and 18, which these replace)
//   118     u16    resume day
//   120     u16    priority
//   122     byte   percent complete
//   124     byte   percent work complete
//   126     byte   task type
//   128     u16    fixed cost accrual
//   130     u16×2  extra date (time, day)
//   138     u16    extra date A day
//   142     u16    extra date B day
//   150     u16    early start day
//   154     u16    late finish day
//   160     u32    calendar unique ID
//   166     u16    deadline day
//   168 … 232  f64  work, baseline work, actual work, remaining work, cost, fixed cost, actual
//                   cost, remaining cost, baseline cost
//   240     bounded block: 16 bytes not used, then at 256 the baseline fixed cost (f64)
#include "filter/tasks/fixed_data_layouts.h"

namespace mpp::fixed_data {

namespace {

using namespace task_bytes;

constexpr uint32_t kDuration = 60;
constexpr uint32_t kDurationUnit = 64;
constexpr uint32_t kActualDuration = 66;
constexpr uint32_t kRemainingDuration = 70;
constexpr uint32_t kBaselineDuration = 74;
constexpr uint32_t kConstraintType = 80;
constexpr uint32_t kLevelingDelay = 82;
constexpr uint32_t kLevelingDelayUnit = 86;
constexpr uint32_t kStart = 88;
constexpr uint32_t kFinish = 92;
constexpr uint32_t kActualStart = 96;
constexpr uint32_t kActualFinish = 100;
constexpr uint32_t kBaselineStart = 104;
constexpr uint32_t kBaselineFinish = 108;
constexpr uint32_t kConstraintDate = 112;
constexpr uint32_t kResumeDay = 118;
constexpr uint32_t kPriority = 120;
constexpr uint32_t kPercentComplete = 122;
constexpr uint32_t kPercentWorkComplete = 124;
constexpr uint32_t kTaskType = 126;
constexpr uint32_t kFixedCostAccrual = 128;
constexpr uint32_t kExtraDate = 130;
// Extra dates A and B: Project 2007 writes 0xFFFF for no date, Project 2010 and later saving in
// the 2007 format write day 0 for the same project.
constexpr uint32_t kExtraDateADay = 138;
constexpr uint32_t kExtraDateBDay = 142;
constexpr uint16_t kExtraDateNoneToo = 0;
constexpr uint32_t kEarlyStartDay = 150;
constexpr uint32_t kLateFinishDay = 154;
constexpr uint32_t kCalendar = 160;
constexpr uint32_t kDeadlineDay = 166;
constexpr uint32_t kWork = 168;
constexpr uint32_t kBaselineWork = 176;
constexpr uint32_t kActualWork = 184;
constexpr uint32_t kRemainingWork = 192;
constexpr uint32_t kCost = 200;
constexpr uint32_t kFixedCost = 208;
constexpr uint32_t kActualCost = 216;
constexpr uint32_t kRemainingCost = 224;
constexpr uint32_t kBaselineCost = 232;
constexpr uint32_t kBoundedBlock = 240;
constexpr uint32_t kBaselineFixedCost = 256;

uint16_t ExtraDay(const RecordBytes& r, uint32_t at) {
    const uint16_t day = U16(r, at);
    return day == kExtraDateNoneToo ? kNoDay : day;
}

}  // namespace

void Decode264(const FixedDataRecord& record, ProcState* ps) {
    const RecordBytes& r = record.bytes;
    TaskRecord& t = ps->work.task;
    DecodeLeadingFields(record, ps);
    t.duration = Duration(record, kDuration);
    DecodeDurationFormat(record, kDurationUnit, ps);
    t.actual_duration = U32(r, kActualDuration);
    t.remaining_duration = U32(r, kRemainingDuration);
    t.baseline_duration = Duration(record, kBaselineDuration);
    t.constraint_type = ConstraintType(record, kConstraintType);
    t.leveling_delay = U32(r, kLevelingDelay);
    t.leveling_delay_unit = U16(r, kLevelingDelayUnit);
    t.start = TimeDay(r, kStart);
    t.finish = TimeDay(r, kFinish);
    t.actual_start = TimeDay(r, kActualStart);
    t.actual_finish = TimeDay(r, kActualFinish);
    t.baseline_start = TimeDay(r, kBaselineStart);
    t.baseline_finish = TimeDay(r, kBaselineFinish);
    t.constraint_date = TimeDay(r, kConstraintDate);
    t.resume.day = U16(r, kResumeDay);
    t.priority = U16(r, kPriority);
    t.percent_complete = Byte(r, kPercentComplete);
    t.percent_work_complete = Byte(r, kPercentWorkComplete);
    t.task_type = Byte(r, kTaskType);
    t.fixed_cost_accrual = U16(r, kFixedCostAccrual);
    t.extra_date = TimeDay(r, kExtraDate);
    t.extra_date_a = ExtraDay(r, kExtraDateADay);
    t.extra_date_b = ExtraDay(r, kExtraDateBDay);
    t.early_start.day = U16(r, kEarlyStartDay);
    t.late_finish.day = U16(r, kLateFinishDay);
    t.calendar_unique_id = U32(r, kCalendar);
    t.deadline = U16(r, kDeadlineDay);
    t.work = Eight(r, kWork);
    t.baseline_work = Eight(r, kBaselineWork);
    t.work_variance = Difference(t.work, t.baseline_work);
    t.actual_work = Eight(r, kActualWork);
    t.remaining_work = Eight(r, kRemainingWork);
    t.cost = Eight(r, kCost);
    t.fixed_cost = Eight(r, kFixedCost);
    t.actual_cost = Eight(r, kActualCost);
    t.remaining_cost = Eight(r, kRemainingCost);
    t.baseline_cost = Eight(r, kBaselineCost);
    t.cost_variance = Difference(t.cost, t.baseline_cost);
    if (!record.Bounded(kBoundedBlock)) return;
    t.baseline_fixed_cost = task_bytes::DoubleOf(Eight(r, kBaselineFixedCost));
}

}  // namespace mpp::fixed_data
