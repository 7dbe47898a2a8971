// The task record of the FixFix layout ("FixFix   0"), 316 bytes (Project 98) or 366 bytes
// (Project 98 files saved by Project 2000 and 2003). The first 264 bytes have one layout in both;
// the tail differs.
//
//   offset     width  field
//   0          u32    unique ID (0xFFFFFFFF: no more tasks)
//   4          u32    ID
//   8          u32    flag word A
//   12         byte   bit 0: milestone, bit 1: task flag F58, bit 5: summary, bit 6: task flag F73
//   13         byte   bit 1: marked
//   15         byte   bit 2: rollup
//   16, 17     byte   hide bar, effort driven (whole bytes)
//   19         byte   bit 3: leveling can split, bit 4: level assignments
//   20, 22     u16    early finish time, day
//   24, 26     u16    late start time, day
//   28, 32     u16×2  stop, resume (time, day)
//   36, 40     u32    free slack, total slack (316 bytes only: see below)
//   48         u16    outline level
//   68, 72     u32, u16  duration, its unit
//   74, 78     u32    actual duration, remaining duration
//   82, 86     u32, u16  baseline duration, its unit
//   88         u16    constraint type (not limited)
//   90, 94     u32, u16  leveling delay, its unit
//   96 … 120   u16×2  start, finish, actual start, actual finish, baseline start, baseline
//                     finish, constraint date (time, day each)
//   128        u16    priority
//   134, 136   u16    task type, fixed cost accrual
//   138        u16×2  extra date (time, day)
//   156, 160   u16×2  early start, late finish (time, day)
//   168 … 246  u48    work, baseline work, actual work, remaining work, actual overtime work,
//                     remaining overtime work, overtime cost, actual overtime cost, remaining
//                     overtime cost, cost, fixed cost, actual cost, remaining cost, baseline cost
//                     (a u32 low part and a u16 high part, kept as the low 32 bits); work in
//                     thousandths of a minute, as in the later layouts
//   264        u32    name chain reference
//   316-byte tail:
//   268        u32    custom flags (flag i in bit i), where the field bitmap marks them stored
//   288        160 bits  field bitmap: bit 119 + i marks custom flag i as stored
//   312        u32    variable-data item list chain reference
//   366-byte tail:
//   338        160 bits  field bitmap, as above; a custom flag is Yes exactly when its bit is
//                     set (the u32 at 352 holds flag i in bit i + 7)
//   362        u32    variable-data item list chain reference
//
// The word at 268 holds the custom flags only where the bitmap says they were stored: elsewhere
// it holds whatever the task's template held, in several real files two characters of a text
// ("00", "-0", "G", "Y") or 0xFFFFFFFF, the same in every task of the file, which read as flags
// would set flags that Microsoft Project does not show. In 366-byte records it holds neither
// (6, 0xE, 0x1E … in real files).
//
// The 366-byte records do not keep the total slack. The u32 at 40 holds one word in every record
// of a file, the placeholder records included (32 in the files Project 2003 saved, 0x30122F00 in
// those of Project 2000), whatever the task's slack; and two tasks alike but for their total
// slack (80 hours and 0) differ only in their IDs, late dates, links and name reference. Project
// computes the total slack from the early and late dates when it opens the file: the smaller of
// late start - early start and late finish - early finish, in working time. The decoder does the
// same where the document's calendars keep Project's default week (Monday to Friday, 8:00-12:00
// and 13:00-17:00, no exceptions), and leaves the total slack unknown where a calendar has
// working times of its own, which it does not read.
#include <algorithm>
#include <cmath>

#include "filter/sections/calendars.h"
#include "filter/tasks/fixed_record_bytes.h"
#include "filter/tasks/outline_number.h"
#include "filter/tasks/task_fixed.h"

namespace mpp {

namespace {

using namespace task_bytes;

constexpr uint32_t kUniqueId = 0;
constexpr uint32_t kId = 4;
constexpr uint32_t kFlagWordA = 8;
constexpr uint32_t kFlagByte12 = 12;
constexpr uint32_t kFlagByte13 = 13;
constexpr uint32_t kFlagByte15 = 15;
constexpr uint32_t kHideBar = 16;
constexpr uint32_t kEffortDriven = 17;
constexpr uint32_t kFlagByte19 = 19;
constexpr uint32_t kEarlyFinish = 20;
constexpr uint32_t kLateStart = 24;
constexpr uint32_t kStop = 28;
constexpr uint32_t kResume = 32;
constexpr uint32_t kFreeSlack = 36;
constexpr uint32_t kTotalSlack = 40;
constexpr uint32_t kOutlineLevel = 48;
constexpr uint32_t kDuration = 68;
constexpr uint32_t kDurationUnit = 72;
constexpr uint32_t kActualDuration = 74;
constexpr uint32_t kRemainingDuration = 78;
constexpr uint32_t kBaselineDuration = 82;
constexpr uint32_t kBaselineDurationUnit = 86;
constexpr uint32_t kConstraintType = 88;
constexpr uint32_t kLevelingDelay = 90;
constexpr uint32_t kLevelingDelayUnit = 94;
constexpr uint32_t kStart = 96;
constexpr uint32_t kFinish = 100;
constexpr uint32_t kActualStart = 104;
constexpr uint32_t kActualFinish = 108;
constexpr uint32_t kBaselineStart = 112;
constexpr uint32_t kBaselineFinish = 116;
constexpr uint32_t kConstraintDate = 120;
constexpr uint32_t kPriority = 128;
constexpr uint32_t kTaskType = 134;
constexpr uint32_t kFixedCostAccrual = 136;
constexpr uint32_t kExtraDate = 138;
constexpr uint32_t kEarlyStart = 156;
constexpr uint32_t kLateFinish = 160;
constexpr uint32_t kWork = 168;
constexpr uint32_t kBaselineWork = 174;
constexpr uint32_t kActualWork = 180;
constexpr uint32_t kRemainingWork = 186;
constexpr uint32_t kActualOvertimeWork = 192;
constexpr uint32_t kRemainingOvertimeWork = 198;
constexpr uint32_t kOvertimeCost = 204;
constexpr uint32_t kActualOvertimeCost = 210;
constexpr uint32_t kRemainingOvertimeCost = 216;
constexpr uint32_t kCost = 222;
constexpr uint32_t kFixedCost = 228;
constexpr uint32_t kActualCost = 234;
constexpr uint32_t kRemainingCost = 240;
constexpr uint32_t kBaselineCost = 246;
constexpr uint32_t kNameRef = 264;

struct Tail {
    uint32_t size;
    uint32_t field_bitmap;
    uint32_t items_ref;
    bool flags_word;   // the custom flags' values are in the word at 268
    bool total_slack;  // the total slack is the u32 at 40
};
constexpr Tail kShortTail = {316, 288, 312, true, true};
constexpr Tail kLongTail = {366, 338, 362, false, false};

const Tail& TailOf(uint32_t record_size) { return record_size == kLongTail.size ? kLongTail : kShortTail; }

constexpr uint32_t kCustomFlagsWord = 268;
// Bit 119 + i of the field bitmap is custom flag i: bit 23 + i of its u64 at byte 12.
constexpr uint32_t kFlagBitsAt = 12;
constexpr uint32_t kFlagBitsShift = 23;
constexpr uint32_t kCustomFlagBits = 0x1FFFFE;  // flags 1-20

uint8_t Bit(uint8_t byte, uint32_t bit) { return static_cast<uint8_t>((byte >> bit) & 1); }

// A 48-bit amount kept as its low 32 bits.
Amount8 Amount48(const RecordBytes& r, uint32_t at) { return Low32(U32(r, at)); }

// actual × 10000 ÷ total in single precision, truncated: hundredths of a percent; 0 for no total.
uint32_t Hundredths(uint32_t actual, uint32_t total) {
    if (total == 0) return 0;
    const float v = std::floor(static_cast<float>(actual) * 10000.0f / static_cast<float>(total));
    return v >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// The default week in tenths of a minute: working from 8:00 to 12:00 and from 13:00 to 17:00 on
// the five days from Monday; day 0 (31 December 1983) is a Saturday.
constexpr int64_t kMorningFrom = 4800, kMorningTo = 7200, kAfternoonFrom = 7800, kAfternoonTo = 10200;
constexpr int64_t kWorkingDay = 4800, kWorkingWeek = 5 * kWorkingDay;
constexpr uint32_t kFirstWorkingWeekday = 2;  // Monday, counted from Saturday

// The working time of the default week from day 0 to the date.
int64_t WorkingTimeTo(DayTime d) {
    const uint32_t weekday = d.day % 7;
    int64_t t = int64_t{d.day / 7} * kWorkingWeek;
    if (weekday < kFirstWorkingWeekday) return t;
    t += (weekday - kFirstWorkingWeekday) * kWorkingDay;
    const int64_t time = d.time;
    return t + std::clamp(time, kMorningFrom, kMorningTo) - kMorningFrom +
           std::clamp(time, kAfternoonFrom, kAfternoonTo) - kAfternoonFrom;
}

// The total slack of the early and late dates on the default week, as a signed amount kept in
// a u32; false when a date is missing.
bool DefaultWeekTotalSlack(const TaskRecord& t, uint32_t* slack) {
    for (const DayTime* d : {&t.early_start, &t.early_finish, &t.late_start, &t.late_finish})
        if (d->day == kNoDay) return false;
    const int64_t start = WorkingTimeTo(t.late_start) - WorkingTimeTo(t.early_start);
    const int64_t finish = WorkingTimeTo(t.late_finish) - WorkingTimeTo(t.early_finish);
    *slack = static_cast<uint32_t>(static_cast<int32_t>(std::min(start, finish)));
    return true;
}

uint32_t CustomFlags(const RecordBytes& r, const Tail& tail) {
    const uint32_t stored =
        static_cast<uint32_t>(U64(r, tail.field_bitmap + kFlagBitsAt) >> kFlagBitsShift) & kCustomFlagBits;
    return tail.flags_word ? U32(r, kCustomFlagsWord) & stored : stored;
}

}  // namespace

FixFixTaskRefs DecodeFixFixTask(uint32_t record_size, ProcState* ps) {
    const Tail& tail = TailOf(record_size);
    RecordBytes r;
    ReadRecord(ps->doc.streams[kStorageTasks][kStreamFixFix].reader, tail.size, &r);

    TaskRecord& t = ps->work.task;
    t.unique_id = U32(r, kUniqueId);
    t.id = U32(r, kId);
    t.flag_word_a = U32(r, kFlagWordA);
    t.milestone = Bit(Byte(r, kFlagByte12), 0);
    t.task_flag_f58 = Bit(Byte(r, kFlagByte12), 1);
    t.summary = Bit(Byte(r, kFlagByte12), 5);
    t.task_flag_f73 = Bit(Byte(r, kFlagByte12), 6);
    t.marked = Bit(Byte(r, kFlagByte13), 1);
    t.rollup = Bit(Byte(r, kFlagByte15), 2);
    t.hide_bar = Byte(r, kHideBar);
    t.effort_driven = Byte(r, kEffortDriven);
    t.leveling_can_split = Bit(Byte(r, kFlagByte19), 3);
    t.level_assignments = Bit(Byte(r, kFlagByte19), 4);
    t.early_finish = TimeDay(r, kEarlyFinish);
    t.late_start = TimeDay(r, kLateStart);
    t.stop = TimeDay(r, kStop);
    t.resume = TimeDay(r, kResume);
    t.free_slack = U32(r, kFreeSlack);
    if (tail.total_slack) {
        t.total_slack = U32(r, kTotalSlack);
        t.total_slack_known = 1;
    }
    t.outline_level = U16(r, kOutlineLevel);
    AdvanceOutlineNumber(U16(r, kOutlineLevel), ps);
    t.duration = U32(r, kDuration);
    t.duration_unit = U16(r, kDurationUnit);
    t.actual_duration = U32(r, kActualDuration);
    t.remaining_duration = U32(r, kRemainingDuration);
    t.baseline_duration = U32(r, kBaselineDuration);
    t.baseline_duration_unit = U16(r, kBaselineDurationUnit);
    t.constraint_type = U16(r, kConstraintType);
    t.leveling_delay = U32(r, kLevelingDelay);
    t.leveling_delay_unit = U16(r, kLevelingDelayUnit);
    t.start = TimeDay(r, kStart);
    t.finish = TimeDay(r, kFinish);
    t.actual_start = TimeDay(r, kActualStart);
    t.actual_finish = TimeDay(r, kActualFinish);
    t.baseline_start = TimeDay(r, kBaselineStart);
    t.baseline_finish = TimeDay(r, kBaselineFinish);
    t.constraint_date = TimeDay(r, kConstraintDate);
    t.priority = U16(r, kPriority);
    t.task_type = U16(r, kTaskType);
    t.fixed_cost_accrual = U16(r, kFixedCostAccrual);
    t.extra_date = TimeDay(r, kExtraDate);
    t.early_start = TimeDay(r, kEarlyStart);
    t.late_finish = TimeDay(r, kLateFinish);
    t.work = Amount48(r, kWork);
    t.baseline_work = Amount48(r, kBaselineWork);
    t.actual_work = Amount48(r, kActualWork);
    t.remaining_work = Amount48(r, kRemainingWork);
    t.actual_overtime_work = Amount48(r, kActualOvertimeWork);
    t.remaining_overtime_work = Amount48(r, kRemainingOvertimeWork);
    t.overtime_cost = Amount48(r, kOvertimeCost);
    t.actual_overtime_cost = Amount48(r, kActualOvertimeCost);
    t.remaining_overtime_cost = Amount48(r, kRemainingOvertimeCost);
    t.cost = Amount48(r, kCost);
    t.fixed_cost = Amount48(r, kFixedCost);
    t.actual_cost = Amount48(r, kActualCost);
    t.remaining_cost = Amount48(r, kRemainingCost);
    t.baseline_cost = Amount48(r, kBaselineCost);
    t.custom_flags = CustomFlags(r, tail);

    // Derived values, in this order; percentages in hundredths.
    t.percent_complete = Hundredths(t.actual_duration, t.duration);
    t.percent_work_complete = Hundredths(Low32Of(t.actual_work), Low32Of(t.work));
    const uint32_t overtime = Low32Of(t.remaining_overtime_work) + Low32Of(t.actual_overtime_work);
    t.overtime_work = Low32(overtime);
    t.regular_work = Low32(Low32Of(t.work) - overtime);
    if (!tail.total_slack && KeepsDefaultWorkingWeek(ps) && DefaultWeekTotalSlack(t, &t.total_slack))
        t.total_slack_known = 1;

    return {U32(r, kNameRef), U32(r, tail.items_ref)};
}

}  // namespace mpp
