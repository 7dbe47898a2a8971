// The task record of the FixFix layout ("FixFix   0"), 316 bytes (Project 98) or 366 bytes
// (Project 98 files saved by Project 2000 and 2003). The first 264 bytes have one layout in both;
// the tail differs.
//
// The fields of the first 264 bytes are the table below (kFields). The amounts from 168 on are
// 48-bit (a u32 low part and a u16 high part, kept as the low 32 bits), work in thousandths of a
// minute as in the later layouts; the constraint type is not limited; a unique ID of 0xFFFFFFFF
// ends the tasks. After them:
//
//   offset     width  field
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

#include "filter/calendars/calendar_table.h"
#include "filter/storage/fixed_layout.h"
#include "filter/tasks/fixed_record_bytes.h"
#include "filter/tasks/outline_number.h"
#include "filter/tasks/task_fixed.h"
#include "filter/tasks/task_record.h"

namespace mpp {

namespace {

using namespace task_bytes;
using T = TaskRecord;
using enum FieldForm;

// The first 264 bytes, alike in both record sizes.
constexpr FixedField<T> kFields[] = {
    At<&T::unique_id, kU32>(0),
    At<&T::id, kU32>(4),
    At<&T::flag_word_a, kU32>(8),
    BitAt<&T::milestone, 0>(12),
    BitAt<&T::critical, 1>(12),
    BitAt<&T::summary, 5>(12),
    BitAt<&T::task_flag_f73, 6>(12),
    BitAt<&T::marked, 1>(13),
    BitAt<&T::rollup, 2>(15),
    At<&T::hide_bar, kByte>(16),
    At<&T::effort_driven, kByte>(17),
    BitAt<&T::leveling_can_split, 3>(19),
    BitAt<&T::level_assignments, 4>(19),
    At<&T::early_finish, kTimeDay>(20),
    At<&T::late_start, kTimeDay>(24),
    At<&T::stop, kTimeDay>(28),
    At<&T::resume, kTimeDay>(32),
    At<&T::free_slack, kU32>(36),
    At<&T::outline_level, kU16>(48),
    At<&T::duration, kU32>(68),
    At<&T::duration_unit, kU16>(72),
    At<&T::actual_duration, kU32>(74),
    At<&T::remaining_duration, kU32>(78),
    At<&T::baseline_duration, kU32>(82),
    At<&T::baseline_duration_unit, kU16>(86),
    At<&T::constraint_type, kU16>(88),
    At<&T::leveling_delay, kU32>(90),
    At<&T::leveling_delay_unit, kU16>(94),
    At<&T::start, kTimeDay>(96),
    At<&T::finish, kTimeDay>(100),
    At<&T::actual_start, kTimeDay>(104),
    At<&T::actual_finish, kTimeDay>(108),
    At<&T::baseline_start, kTimeDay>(112),
    At<&T::baseline_finish, kTimeDay>(116),
    At<&T::constraint_date, kTimeDay>(120),
    At<&T::priority, kU16>(128),
    At<&T::task_type, kU16>(134),
    At<&T::fixed_cost_accrual, kU16>(136),
    At<&T::created, kTimeDay>(138),
    At<&T::early_start, kTimeDay>(156),
    At<&T::late_finish, kTimeDay>(160),
    At<&T::work, kU48>(168),
    At<&T::baseline_work, kU48>(174),
    At<&T::actual_work, kU48>(180),
    At<&T::remaining_work, kU48>(186),
    At<&T::actual_overtime_work, kU48>(192),
    At<&T::remaining_overtime_work, kU48>(198),
    At<&T::overtime_cost, kU48>(204),
    At<&T::actual_overtime_cost, kU48>(210),
    At<&T::remaining_overtime_cost, kU48>(216),
    At<&T::cost, kU48>(222),
    At<&T::fixed_cost, kU48>(228),
    At<&T::actual_cost, kU48>(234),
    At<&T::remaining_cost, kU48>(240),
    At<&T::baseline_cost, kU48>(246),
};
static_assert(AscendingOffsets(kFields));

// The total slack, kept by the 316-byte records only.
constexpr FixedField<T> kTotalSlack[] = {At<&T::total_slack, kU32>(40)};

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
    const uint32_t stored = static_cast<uint32_t>(U64(r, tail.field_bitmap + kFlagBitsAt) >> kFlagBitsShift) &
                            kCustomFlagBits;
    return tail.flags_word ? U32(r, kCustomFlagsWord) & stored : stored;
}

}  // namespace

FixFixTaskRefs DecodeFixFixTask(uint32_t record_size, ProcState* ps) {
    const Tail& tail = TailOf(record_size);
    RecordBytes r;
    ReadRecord(ps->doc.streams[kStorageTasks][kStreamFixFix].reader, tail.size, &r);

    TaskRecord& t = StateOf<TaskRecord>(ps);
    DecodeFixedFields(r.bytes, LayoutOf(kFields), &t);
    if (tail.total_slack) {
        DecodeFixedFields(r.bytes, LayoutOf(kTotalSlack), &t);
        t.total_slack_known = 1;
    }
    AdvanceOutlineNumber(static_cast<uint16_t>(t.outline_level), ps);
    t.custom_flags = CustomFlags(r, tail);

    // Derived values, in this order; percentages in hundredths.
    t.percent_complete = Hundredths(t.actual_duration, t.duration);
    t.percent_work_complete = Hundredths(Low32Of(t.actual_work), Low32Of(t.work));
    const uint32_t overtime = Low32Of(t.remaining_overtime_work) + Low32Of(t.actual_overtime_work);
    t.overtime_work = Low32(overtime);
    t.regular_work = Low32(Low32Of(t.work) - overtime);
    // The variances are not stored: work and cost less their baselines, negative below them
    // (kept as the 32-bit difference, read as signed).
    t.work_variance = Low32(Low32Of(t.work) - Low32Of(t.baseline_work));
    t.cost_variance = Low32(Low32Of(t.cost) - Low32Of(t.baseline_cost));
    if (!tail.total_slack && KeepsDefaultWorkingWeek(ps) && DefaultWeekTotalSlack(t, &t.total_slack))
        t.total_slack_known = 1;

    return {U32(r, kNameRef), U32(r, tail.items_ref)};
}

}  // namespace mpp
