// The assignment row's columns as data: one line per column or run of columns of the assignment
// section, with its name, its kind of value, the formats that have it and its rule, written from
// the decoded assignment, its task's TaskTable entry and its resource's ResourceSummaryTable
// entry. A run shows consecutive elements of one array field. The table names each writer by its
// declaration with the type of value it writes (the writers themselves are in namespace
// writers).
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_COLUMNS_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_COLUMNS_H

#include <cstdint>
#include <iterator>
#include <type_traits>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/frame/routines.h"
#include "filter/lookups/outline_code_column.h"
#include "filter/lookups/resource_summary.h"
#include "filter/lookups/task_table.h"
#include "filter/values/value_checks.h"
#include "filter/values/column_forms.h"
#include "filter/values/column_rules.h"
#include "filter/values/notes.h"
#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"

namespace mpp {

namespace assignment_columns {

using A = AssignmentRecord;

struct Row {
    const AssignmentRecord& record;
    const TaskTableEntry& t;
    const ResourceSummaryEntry& r;
    bool fixed_meta;
    bool unassigned;     // the resource's unique ID has 0xFFFF in its upper half
    uint8_t budget_bit;  // of the resource's kind flags: 0x40 in FileId 1233, 0x20 otherwise

    // No column is written empty by a condition of the table: the writers decide.
    bool WrittenEmpty(uint8_t) const { return false; }
};

}  // namespace assignment_columns

template <>
struct ColumnRowOf<AssignmentRecord> {
    using Type = assignment_columns::Row;
};

namespace assignment_columns {

// Kind flags of the resource.
inline constexpr uint8_t kCostResource = 0x10;

// The value texts of the work contours (8, from 29).
inline constexpr uint8_t kContourTexts = 29, kContourCount = 8;

// The work done: whole percent in the FixedMeta layout, hundredths in the FixFix layout.
inline constexpr int32_t kCompleteFixedMeta = 100, kCompleteFixFix = 10000;

// ---- Value forms -------------------------------------------------------------------------------

inline void PutNumber(const void* value, ProcState* ps) { out::Value(ps, value); }

inline void PutU32(uint32_t value, ProcState* ps) { out::Value(ps, &value); }

inline void PutEmpty(ProcState* ps) { out::FieldBegin(ps); }

inline void PutLiteral(const char* text, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(text, ps);
}

// A material resource (the FixedMeta layout's only) counts its work and units in its material
// label, not in hours and percent; a cost resource has neither.
inline bool CountsInLabel(const Row& row) {
    return row.fixed_meta && row.r.non_work != 0 && (row.r.kind_flags & kCostResource) == 0;
}

// Work in hours; an assignment to a material (CountsInLabel) as a quantity of its label.
inline void PutWorkHours(const Row& row, const ValueCell& amount, ProcState* ps) {
    PutWorkCell(amount, row.fixed_meta, CountsInLabel(row) ? &row.r.unit_label : nullptr, ps);
}

// Presence rules of the day columns.
enum Presence : uint8_t {
    kPresentUnlessMissing = 0,  // the day is not 0xFFFF
    kNotZero = 1,               // and not 0
    kWithTask = 2,              // and the assignment names a task
    kStarted = 4,               // and some of its work is done
};

// A day-only date, or a date-time with its time of day.
inline void PutDay(uint16_t day, bool present, ProcState* ps) {
    if (present)
        PutDate(day, ps);
    else
        PutMissing(ps);
}

inline void PutDay(DayTime date, bool present, ProcState* ps) {
    if (present)
        PutDateTime(date, ps);
    else
        PutMissing(ps);
}

inline bool Present(const Row& row, uint16_t day, uint8_t rule) {
    if (day == kNoDay) return false;
    if ((rule & kNotZero) && day == 0) return false;
    if ((rule & kWithTask) && row.record.task_uid == 0) return false;
    if ((rule & kStarted) && row.record.percent_work_complete == 0) return false;
    return true;
}

inline bool IsBudget(const Row& row) { return (row.r.kind_flags & row.budget_bit) != 0; }
inline bool IsBudgetCost(const Row& row) { return IsBudget(row) && (row.r.kind_flags & kCostResource) != 0; }
inline bool IsBudgetWork(const Row& row) { return IsBudget(row) && row.r.non_work == 0; }

namespace writers {

// ---- Column writers over record fields ---------------------------------------------------------

// Element first + k of an array member (first: the run's first element), or the member itself.
template <auto member, uint32_t first>
const auto& ElementOf(const Row& row, uint32_t k) {
    const auto& field = row.record.*member;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
        return field[first + k];
    } else {
        (void)k;
        return field;
    }
}

template <auto member, uint32_t first>
uint16_t DayOf(const Row& row, uint32_t k) {
    const auto& d = ElementOf<member, first>(row, k);
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(d)>, DayTime>)
        return d.day;
    else
        return d;
}

// Money stored in hundredths of the currency unit (the custom costs too), sent in currency units.
inline void PutStoredMoney(const Row& row, const ValueCell& cell, ProcState* ps) {
    PutMoney(MoneyOfHundredths(CellNumber(cell, row.fixed_meta)), ps);
}

template <auto member, uint32_t first = 0>
void Work(const Row& row, uint32_t k, ProcState* ps) {
    PutWorkHours(row, ElementOf<member, first>(row, k), ps);
}

template <auto member, uint8_t rule>
void Day(const Row& row, uint32_t k, ProcState* ps) {
    PutDay(ElementOf<member, 0>(row, k), Present(row, DayOf<member, 0>(row, k), rule), ps);
}

// Budget amounts show for a budget resource of the matching kind. The budget cost and work of
// an assignment to any other resource (or to none) show as stored, 0 when the file keeps none, as
// Microsoft Project shows them; only its baseline budget amounts are empty.
inline bool ShowsBudget(const Row& row, bool matching_kind, bool baseline) {
    return matching_kind || (!baseline && !IsBudget(row));
}

template <auto member, bool baseline = true>
void BudgetCost(const Row& row, uint32_t k, ProcState* ps) {
    if (ShowsBudget(row, IsBudgetCost(row), baseline))
        PutStoredMoney(row, ElementOf<member, 0>(row, k), ps);
    else
        PutEmpty(ps);
}

template <auto member, bool baseline = true>
void BudgetWork(const Row& row, uint32_t k, ProcState* ps) {
    if (!ShowsBudget(row, IsBudgetWork(row), baseline)) {
        PutEmpty(ps);
        return;
    }
    PutWorkHours(row, ElementOf<member, 0>(row, k), ps);
}

// The resource's overtime amounts (FixedMeta layout).
template <auto member>
void ResourceWork(const Row& row, uint32_t, ProcState* ps) {
    PutWorkHours(row, row.r.*member, ps);
}
template <auto member>
void ResourceCost(const Row& row, uint32_t, ProcState* ps) {
    PutStoredMoney(row, row.r.*member, ps);
}

// ---- Columns of their own ----------------------------------------------------------------------

inline void TaskId(const Row& row, uint32_t, ProcState* ps) { PutU32(row.t.id, ps); }

inline void TaskName(const Row& row, uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    if (row.t.id == 0) {
        PutHandleText(&SummaryName(ps), ps);
    } else if (row.t.name.handle != 0) {
        PutHandleText(&row.t.name, ps);
    } else {
        PutText(" ", ps);
    }
}

// An assignment without a resource has an empty resource name, like its other resource columns
// (Microsoft Project lists it under no resource); a summary entry that carries its marker still
// gives its name.
inline void ResourceName(const Row& row, uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    if (row.r.name.handle != 0)
        PutHandleText(&row.r.name, ps);
    else if (!row.unassigned)
        PutText(" ", ps);
}

inline void ResourceId(const Row& row, uint32_t, ProcState* ps) {
    if (row.unassigned)
        PutEmpty(ps);
    else
        PutU32(row.r.id, ps);
}

inline void ResourceGroup(const Row& row, uint32_t, ProcState* ps) { PutFileText(row.r.group, ps); }
inline void ResourceInitials(const Row& row, uint32_t, ProcState* ps) { PutFileText(row.r.initials, ps); }

inline void Priority(const Row& row, uint32_t, ProcState* ps) { PutPriority(row.t.priority, ps); }

// The start once work has begun, the finish once it is complete.
inline void ActualStart(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    PutDay(a.start, a.start_day2 != kNoDay && a.task_uid != 0 && a.percent_work_complete != 0, ps);
}

inline void ActualFinish(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    const int32_t complete = row.fixed_meta ? kCompleteFixedMeta : kCompleteFixFix;
    PutDay(a.finish, a.percent_work_complete == complete && a.finish_day2 != kNoDay && a.task_uid != 0, ps);
}

inline void StartVariance(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    if (a.task_uid == 0)
        PutMissing(ps);
    else
        PutHoursVariance(a.start.day, a.start.time, a.baseline_start.day, a.baseline_start.time, ps);
}

inline void FinishVariance(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    if (a.task_uid == 0)
        PutMissing(ps);
    else
        PutHoursVariance(a.finish.day, a.finish.time, a.baseline_finish.day, a.baseline_finish.time, ps);
}

// A table number outside 0-4 writes no value at all: the field is only ended.
inline void CostRateTable(const Row& row, uint32_t, ProcState* ps) {
    static constexpr const char* kTables[] = {"A", "B", "C", "D", "E"};
    if (row.record.cost_rate_table < std::size(kTables)) PutLiteral(kTables[row.record.cost_rate_table], ps);
}

inline void HyperlinkTarget(const Row& row, uint32_t, ProcState* ps) {
    const HyperlinkTexts& h = row.record.hyperlink;
    out::FieldBegin(ps);
    PutHandleText(&h.address, ps);
    if (h.sub_address.count != 0) {
        PutText("#", ps);
        PutHandleText(&h.sub_address, ps);
    }
}

inline void Yes(const Row&, uint32_t, ProcState* ps) { PutYesNo(true, ps); }

// Units: stored in hundredths of a percent; a material's on the same scale, one unit of its
// label for 100% (10 metres as 100,000), shown as the quantity and the label, every other
// resource's in percent.
inline void Units(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    if (a.task_uid == 0) {
        PutEmpty(ps);
        return;
    }
    if (CountsInLabel(row)) {
        const double quantity = UnitsQuantity(cells::Double(a.units));
        PutNumber(&quantity, ps);
        PutLabel(row.r.unit_label, ps);
        return;
    }
    const ValueCell percent = UnitsPercentCell(a.units, row.fixed_meta);
    PutNumber(&percent, ps);
    PutText("%", ps);
}

inline void Confirmed(const Row& row, uint32_t, ProcState* ps) {
    // The FixedMeta readers leave the flag words at 0.
    const uint32_t mask = row.fixed_meta ? 0x80 : 0x01;
    PutYesNo((row.record.flags_word[1] & mask) != 0, ps);
}

inline void TaskFlag(const Row& row, uint32_t, ProcState* ps) {
    const uint32_t flags = row.fixed_meta ? row.t.flag_word_a : row.record.flags_word[0];
    PutYesNo((flags & 0x80000) != 0, ps);
}


inline void Notes(const Row&, uint32_t, ProcState* ps) { PutNotes(kRecordAssignment, ps); }

// The assignment is critical when its task is.
inline void Critical(const Row& row, uint32_t, ProcState* ps) {
    const uint8_t flag = row.record.task_uid == 0 ? ps->resume.head.task_critical : row.t.critical;
    PutYesNo(flag == 1, ps);
}

inline void OutlineLevel(const Row& row, uint32_t, ProcState* ps) { PutU32(row.t.outline_level + 1, ps); }

inline void ResourceType(const Row& row, uint32_t, ProcState* ps) {
    PutLiteral(row.r.non_work == 0 ? "Work" : (row.r.kind_flags & kCostResource) != 0 ? "Cost" : "Material", ps);
}

// The unique ID as the record stores it and Microsoft Project shows it, with no mark of the format.
inline void UniqueId(const Row& row, uint32_t, ProcState* ps) { PutU32(row.record.assignment_uid, ps); }

inline void FileName(const Row&, uint32_t, ProcState* ps) { PutLiteral(ps->doc.file_name, ps); }

}  // namespace writers

// ---- The writers with the types of their values ------------------------------------------------

using Writer = ColumnWriter<Row>;
using enum ColumnType;

inline constexpr Writer TaskId{&writers::TaskId, kNumber};
inline constexpr Writer TaskName{&writers::TaskName, kText};
inline constexpr Writer ResourceName{&writers::ResourceName, kText};
inline constexpr Writer ResourceId{&writers::ResourceId, kNumber};
inline constexpr Writer ResourceGroup{&writers::ResourceGroup, kText};
inline constexpr Writer ResourceInitials{&writers::ResourceInitials, kText};
template <auto member, uint8_t rule>
inline constexpr Writer Day{&writers::Day<member, rule>, kDate};
template <auto member, uint32_t first = 0>
inline constexpr Writer Work{&writers::Work<member, first>, kDuration};
template <auto member, bool baseline = true>
inline constexpr Writer BudgetCost{&writers::BudgetCost<member, baseline>, kNumber};
template <auto member, bool baseline = true>
inline constexpr Writer BudgetWork{&writers::BudgetWork<member, baseline>, kDuration};
template <auto member>
inline constexpr Writer ResourceWork{&writers::ResourceWork<member>, kDuration};
template <auto member>
inline constexpr Writer ResourceCost{&writers::ResourceCost<member>, kNumber};
inline constexpr Writer Priority{&writers::Priority, kNumber};
inline constexpr Writer ActualStart{&writers::ActualStart, kDate};
inline constexpr Writer ActualFinish{&writers::ActualFinish, kDate};
inline constexpr Writer StartVariance{&writers::StartVariance, kDuration};
inline constexpr Writer FinishVariance{&writers::FinishVariance, kDuration};
inline constexpr Writer CostRateTable{&writers::CostRateTable, kText};
inline constexpr Writer HyperlinkTarget{&writers::HyperlinkTarget, kText};
inline constexpr Writer Yes{&writers::Yes, kFlag};
inline constexpr Writer Units{&writers::Units, kNumber};
inline constexpr Writer Confirmed{&writers::Confirmed, kFlag};
inline constexpr Writer TaskFlag{&writers::TaskFlag, kFlag};
inline constexpr Writer Notes{&writers::Notes, kText};
inline constexpr Writer Critical{&writers::Critical, kFlag};
inline constexpr Writer OutlineLevel{&writers::OutlineLevel, kNumber};
inline constexpr Writer ResourceType{&writers::ResourceType, kText};
inline constexpr Writer UniqueId{&writers::UniqueId, kNumber};
inline constexpr Writer FileName{&writers::FileName, kText};

// ---- The columns -------------------------------------------------------------------------------

using enum RuleLayout;

inline constexpr uint8_t kDated = kNotZero | kWithTask;
// The stop and resume of an assignment whose work has not begun are its start in the record;
// Microsoft Project shows none ("NA") until work is done.
inline constexpr uint8_t kProgress = kWithTask | kStarted;

// clang-format off
inline constexpr Column<Row> kLines[] = {
    // columns   name  kind  formats  rule
    {0, 0, 79547, 4, kAllFormats, Writes(&TaskId)},
    {1, 1, 79536, 5, kAllFormats, Writes(&TaskName)},
    {2, 2, 79734, 5, kAllFormats, Writes(&ResourceName)},
    {3, 3, 79750, 4, kAllFormats, Writes(&ResourceId)},
    {4, 4, 79751, 5, kAllFormats, Writes(&ResourceGroup)},
    {5, 5, 79754, 5, kAllFormats, Writes(&ResourceInitials)},
    {6, 6, 79538, 1, kAllFormats, Writes(&Day<&A::start, kDated>)},
    {7, 7, 79539, 1, kAllFormats, Writes(&Day<&A::finish, kWithTask>)},
    {8, 8, 79542, 0, kAllFormats, Money<&A::cost>()},
    {9, 9, 79541, 13, kAllFormats, Writes(&Work<&A::work>)},
    {10, 10, 79545, 6, kAllFormats, WholePercentOf<&A::percent_work_complete>()},
    {11, 11, 79543, 4, kAllFormats, Writes(&Priority)},
    {12, 12, 79548, 1, kAllFormats, Writes(&Day<&A::baseline_start, kDated>)},
    {13, 13, 79549, 1, kAllFormats, Writes(&ActualStart)},
    {14, 14, 79550, 8, kAllFormats, Writes(&StartVariance)},
    {15, 15, 79551, 1, kAllFormats, Writes(&Day<&A::baseline_finish, kDated>)},
    {16, 16, 79552, 1, kAllFormats, Writes(&ActualFinish)},
    {17, 17, 79553, 8, kAllFormats, Writes(&FinishVariance)},
    {18, 18, 79565, 2, kAllFormats, Writes(&Work<&A::baseline_work>)},
    {19, 19, 79566, 2, kAllFormats, Writes(&Work<&A::actual_work>)},
    {20, 20, 79567, 13, kAllFormats, Writes(&Work<&A::remaining_work>)},
    {21, 21, 79568, 2, kAllFormats, In(Writes(&ResourceWork<&ResourceSummaryEntry::overtime_work>), kFixedMeta)},
    {21, 21, 79568, 2, kAllFormats, In(Writes(&Work<&A::overtime_work>), kFixFix)},
    {22, 22, 79569, 2, kAllFormats, In(Writes(&ResourceWork<&ResourceSummaryEntry::actual_overtime_work>), kFixedMeta)},
    {22, 22, 79569, 2, kAllFormats, In(Writes(&Work<&A::actual_overtime_work>), kFixFix)},
    {23, 23, 79570, 2, kAllFormats, In(Writes(&ResourceWork<&ResourceSummaryEntry::remaining_overtime_work>), kFixedMeta)},
    {23, 23, 79570, 2, kAllFormats, In(Writes(&Work<&A::remaining_overtime_work>), kFixFix)},
    {24, 24, 79571, 13, kAllFormats, Writes(&Work<&A::regular_work>)},
    {25, 25, 79572, 13, kAllFormats, Writes(&Work<&A::work_variance>)},
    {26, 26, 79574, 0, kAllFormats, Money<&A::baseline_cost>()},
    {27, 27, 79575, 0, kAllFormats, Money<&A::actual_cost>()},
    {28, 28, 79576, 0, kAllFormats, Money<&A::remaining_cost>()},
    {29, 29, 79577, 0, kAllFormats, In(Writes(&ResourceCost<&ResourceSummaryEntry::overtime_cost>), kFixedMeta)},
    {29, 29, 79577, 0, kAllFormats, In(Money<&A::overtime_cost>(), kFixFix)},
    {30, 30, 79578, 0, kAllFormats, In(Writes(&ResourceCost<&ResourceSummaryEntry::actual_overtime_cost>), kFixedMeta)},
    {30, 30, 79578, 0, kAllFormats, In(Money<&A::actual_overtime_cost>(), kFixFix)},
    {31, 31, 79579, 0, kAllFormats, In(Writes(&ResourceCost<&ResourceSummaryEntry::remaining_overtime_cost>), kFixedMeta)},
    {31, 31, 79579, 0, kAllFormats, In(Money<&A::remaining_overtime_cost>(), kFixFix)},
    {32, 32, 79581, 10, kAllFormats, Money<&A::cost_variance>()},
    {33, 33, 79582, 5, kAllFormats, Writes(&CostRateTable)},
    {34, 34, 79583, 5, kAllFormats, Writes(&HyperlinkTarget)},
    {35, 35, 79584, 5, kAllFormats, Writes(&HyperlinkTextForm<&HyperlinkTexts::text, Row>)},
    {36, 36, 79585, 5, kAllFormats, Writes(&HyperlinkTextForm<&HyperlinkTexts::address, Row>)},
    {37, 37, 79586, 5, kAllFormats, Writes(&HyperlinkTextForm<&HyperlinkTexts::sub_address, Row>)},
    {38, 38, 79587, 5, kAllFormats, Writes(&Yes)},
    {39, 39, 79588, 8, kAllFormats, Duration<&A::assignment_delay, &A::delay_unit, true>()},
    {40, 40, 79589, 12, kAllFormats, Writes(&Units)},
    {41, 41, 79752, 5, kAllFormats, Writes(&Confirmed)},
    {42, 42, 79564, 8, kAllFormats, Duration<&A::leveling_delay, &A::delay_unit, true>()},
    {43, 43, 79598, 5, kAllFormats, Writes(&TaskFlag)},
    {44, 44, 79753, 12, kAllFormats, Writes(&Units)},
    {45, 45, 79612, 5, kAllFormats, HostText<&A::work_contour, kContourTexts, kContourCount>()},
    {46, 55, 79614, 0, kAllFormats, Money<&A::custom_cost>()},
    {56, 65, 79624, 1, kAllFormats, Writes(&Day<&A::custom_date, kPresentUnlessMissing>)},
    {66, 75, 79634, 8, kAllFormats, Duration<&A::custom_duration, &A::custom_duration_unit, true>()},
    {76, 85, 79644, 1, kAllFormats, Writes(&Day<&A::custom_finish, kWithTask>)},
    {86, 105, 79654, 5, kAllFormats, Flag<&A::custom_flag, 1>()},
    {106, 125, 79674, 3, kAllFormats, Number<&A::custom_number>()},
    {126, 135, 79694, 1, kAllFormats, Writes(&Day<&A::custom_start, kWithTask>)},
    {136, 165, 79704, 5, kAllFormats, Text<&A::custom_text>()},
    {166, 166, 79761, 15, kFrom2007, Writes(&Notes)},
    {167, 176, 79936, 0, kFrom2007, Money<&A::baseline_n_cost>()},
    {177, 186, 79976, 13, kFrom2007, Writes(&Work<&A::baseline_n_work>)},
    {187, 196, 79956, 1, kFrom2007, Writes(&Day<&A::baseline_n_start_day, kWithTask>)},
    {197, 206, 79966, 1, kFrom2007, Writes(&Day<&A::baseline_n_finish_day, kWithTask>)},
    {207, 216, 79814, 5, kFrom2007, OutlineCode<&A::outline_code_key>()},
    {217, 217, 79593, 5, kFrom2007, Writes(&Critical)},
    {218, 218, 79602, 4, kFrom2007, Writes(&OutlineLevel)},
    {219, 219, 80029, 5, kFrom2007, Writes(&ResourceType)},
    {220, 220, 79546, 4, kFrom2007, Writes(&UniqueId)},
    {221, 221, 80026, 5, kFrom2007, Writes(&FileName)},
    {222, 222, 79812, 0, kFrom2007, Writes(&BudgetCost<&A::budget_cost, false>)},
    {223, 223, 79813, 13, kFrom2007, Writes(&BudgetWork<&A::budget_work, false>)},
    {224, 224, 79833, 0, kFrom2007, Writes(&BudgetCost<&A::baseline_budget_cost>)},
    {225, 225, 79834, 13, kFrom2007, Writes(&BudgetWork<&A::baseline_budget_work>)},
    {226, 235, 79792, 0, kFrom2007, Writes(&BudgetCost<&A::baseline_n_budget_cost>)},
    {236, 245, 79802, 13, kFrom2007, Writes(&BudgetWork<&A::baseline_n_budget_work>)},
    // The same values as 187-206 under other column names.
    {246, 255, 80046, 1, kFrom2010, Writes(&Day<&A::baseline_n_start_day, kWithTask>)},
    {256, 265, 80056, 1, kFrom2010, Writes(&Day<&A::baseline_n_finish_day, kWithTask>)},
    // The filter's own columns after the exported ones.
    {266, 266, 79605, 1, kFixedMetaFormats, Writes(&Day<&A::stop, kProgress>)},
    {267, 267, 79606, 1, kFixedMetaFormats, Writes(&Day<&A::resume, kProgress>)},
};
// clang-format on

}  // namespace assignment_columns

inline constexpr auto kAssignmentColumnTable =
    MakeColumnTable<ColumnsOf(assignment_columns::kLines)>(assignment_columns::kLines);
inline constexpr KindColumns kAssignmentColumns = kAssignmentColumnTable.View();

}  // namespace mpp

#endif
