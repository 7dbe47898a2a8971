// Writing an assignment row: one field per column of the assignment section, from the decoded
// assignment, its task's TaskTable entry and its resource's ResourceSummaryTable entry. The
// columns are data (the column rules of values/column_rules.h): each rule names a column or a
// run of columns, its layout and the writer of its value; a run shows consecutive elements of
// one array field. The table names each writer by its declaration with the type of value it
// writes (the writers themselves are in namespace writers).
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/assignments/assignment_kind.h"
#include "filter/values/value_checks.h"
#include "filter/values/schemas.h"
#include "filter/storage/record_index.h"
#include "filter/lookups/outline_codes.h"
#include "filter/lookups/resource_summary.h"
#include "filter/lookups/task_table.h"
#include "filter/values/column_rules.h"
#include "filter/values/notes.h"
#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"

namespace mpp {

namespace {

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

// Kind flags of the resource.
constexpr uint8_t kCostResource = 0x10;

// The value texts of the work contours (8, from 29).
constexpr uint32_t kContourTexts = 29, kContourCount = 8;

// The work done: whole percent in the FixedMeta layout, hundredths in the FixFix layout.
constexpr int32_t kCompleteFixedMeta = 100, kCompleteFixFix = 10000;

// ---- Value forms -------------------------------------------------------------------------------

void PutNumber(const void* value, ProcState* ps) { out::Value(ps, value); }

void PutU32(uint32_t value, ProcState* ps) { out::Value(ps, &value); }

void PutEmpty(ProcState* ps) { out::FieldBegin(ps); }

void PutLiteral(const char* text, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(text, ps);
}

// A material resource (the FixedMeta layout's only) counts its work and units in its material
// label, not in hours and percent; a cost resource has neither.
bool CountsInLabel(const Row& row) {
    return row.fixed_meta && row.r.non_work != 0 && (row.r.kind_flags & kCostResource) == 0;
}

// Work is stored in thousandths of a minute: a work resource's shown in hours, a material's
// stored on the same scale, one unit of its label for an hour (10 metres as 600,000; its cost
// is its rate times that quantity), shown as the quantity and the label.
void PutWorkHours(const Row& row, const ValueCell& amount, ProcState* ps) {
    if (CountsInLabel(row)) {
        PutShownQuantity(WorkHours(cells::Double(amount)), row.r.unit_label, ps);
        return;
    }
    const ValueCell hours = WorkHoursCell(amount, row.fixed_meta);
    PutNumber(&hours, ps);
    PutText(" hrs", ps);
}

// Presence rules of the day columns.
enum Presence : uint8_t {
    kPresentUnlessMissing = 0,  // the day is not 0xFFFF
    kNotZero = 1,               // and not 0
    kWithTask = 2,              // and the assignment names a task
    kStarted = 4,               // and some of its work is done
};

// A day-only date, or a date-time with its time of day.
void PutDay(uint16_t day, bool present, ProcState* ps) {
    if (present)
        PutDate(day, ps);
    else
        PutMissing(ps);
}

void PutDay(DayTime date, bool present, ProcState* ps) {
    if (present)
        PutDateTime(date, ps);
    else
        PutMissing(ps);
}

bool Present(const Row& row, uint16_t day, uint8_t rule) {
    if (day == kNoDay) return false;
    if ((rule & kNotZero) && day == 0) return false;
    if ((rule & kWithTask) && row.record.task_uid == 0) return false;
    if ((rule & kStarted) && row.record.percent_work_complete == 0) return false;
    return true;
}

bool IsBudget(const Row& row) { return (row.r.kind_flags & row.budget_bit) != 0; }
bool IsBudgetCost(const Row& row) { return IsBudget(row) && (row.r.kind_flags & kCostResource) != 0; }
bool IsBudgetWork(const Row& row) { return IsBudget(row) && row.r.non_work == 0; }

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

template <auto member, uint32_t first = 0>
void Number(const Row& row, uint32_t k, ProcState* ps) {
    PutNumber(&ElementOf<member, first>(row, k), ps);
}

// Money stored in hundredths of the currency unit (the custom costs too), sent in currency units.
void PutStoredMoney(const Row& row, const ValueCell& cell, ProcState* ps) {
    PutMoney(MoneyOfHundredths(CellNumber(cell, row.fixed_meta)), ps);
}

template <auto member, uint32_t first = 0>
void Money(const Row& row, uint32_t k, ProcState* ps) {
    PutStoredMoney(row, ElementOf<member, first>(row, k), ps);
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
bool ShowsBudget(const Row& row, bool matching_kind, bool baseline) {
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

void TaskId(const Row& row, uint32_t, ProcState* ps) { PutU32(row.t.id, ps); }

void TaskName(const Row& row, uint32_t, ProcState* ps) {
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
void ResourceName(const Row& row, uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    if (row.r.name.handle != 0)
        PutHandleText(&row.r.name, ps);
    else if (!row.unassigned)
        PutText(" ", ps);
}

void ResourceId(const Row& row, uint32_t, ProcState* ps) {
    if (row.unassigned)
        PutEmpty(ps);
    else
        PutU32(row.r.id, ps);
}

void ResourceGroup(const Row& row, uint32_t, ProcState* ps) { PutFileText(row.r.group, ps); }
void ResourceInitials(const Row& row, uint32_t, ProcState* ps) { PutFileText(row.r.initials, ps); }

// Whole percent; the FixFix layout keeps hundredths.
void PercentComplete(const Row& row, uint32_t, ProcState* ps) {
    const int32_t stored = row.record.percent_work_complete;
    const int32_t percent = row.fixed_meta ? stored : WholePercent(stored);
    PutNumber(&percent, ps);
}

void Priority(const Row& row, uint32_t, ProcState* ps) { PutPriority(row.t.priority, ps); }

// The start once work has begun, the finish once it is complete.
void ActualStart(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    PutDay(a.start, a.start_day2 != kNoDay && a.task_uid != 0 && a.percent_work_complete != 0, ps);
}

void ActualFinish(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    const int32_t complete = row.fixed_meta ? kCompleteFixedMeta : kCompleteFixFix;
    PutDay(a.finish, a.percent_work_complete == complete && a.finish_day2 != kNoDay && a.task_uid != 0, ps);
}

void StartVariance(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    if (a.task_uid == 0)
        PutMissing(ps);
    else
        PutHoursVariance(a.start.day, a.start.time, a.baseline_start.day, a.baseline_start.time, ps);
}

void FinishVariance(const Row& row, uint32_t, ProcState* ps) {
    const AssignmentRecord& a = row.record;
    if (a.task_uid == 0)
        PutMissing(ps);
    else
        PutHoursVariance(a.finish.day, a.finish.time, a.baseline_finish.day, a.baseline_finish.time, ps);
}

// A table number outside 0-4 writes no value at all: the field is only ended.
void CostRateTable(const Row& row, uint32_t, ProcState* ps) {
    static constexpr const char* kTables[] = {"A", "B", "C", "D", "E"};
    if (row.record.cost_rate_table < std::size(kTables)) PutLiteral(kTables[row.record.cost_rate_table], ps);
}

void HyperlinkTarget(const Row& row, uint32_t, ProcState* ps) {
    const HyperlinkTexts& h = row.record.hyperlink;
    out::FieldBegin(ps);
    PutHandleText(&h.address, ps);
    if (h.sub_address.count != 0) {
        PutText("#", ps);
        PutHandleText(&h.sub_address, ps);
    }
}

void Yes(const Row&, uint32_t, ProcState* ps) { PutYesNo(true, ps); }

// The delays are signed: in a project scheduled from its finish they run backwards.
void AssignmentDelay(const Row& row, uint32_t, ProcState* ps) {
    PutShownDuration(static_cast<int32_t>(row.record.assignment_delay), row.record.delay_unit, ps);
}
void LevelingDelay(const Row& row, uint32_t, ProcState* ps) {
    PutShownDuration(static_cast<int32_t>(row.record.leveling_delay), row.record.delay_unit, ps);
}

// Units: stored in hundredths of a percent; a material's on the same scale, one unit of its
// label for 100% (10 metres as 100,000), shown as the quantity and the label, every other
// resource's in percent.
void Units(const Row& row, uint32_t, ProcState* ps) {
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

void Confirmed(const Row& row, uint32_t, ProcState* ps) {
    // The FixedMeta readers leave the flag words at 0.
    const uint32_t mask = row.fixed_meta ? 0x80 : 0x01;
    PutYesNo((row.record.flags_word[1] & mask) != 0, ps);
}

void TaskFlag(const Row& row, uint32_t, ProcState* ps) {
    const uint32_t flags = row.fixed_meta ? row.t.flag_word_a : row.record.flags_word[0];
    PutYesNo((flags & 0x80000) != 0, ps);
}

void WorkContour(const Row& row, uint32_t, ProcState* ps) {
    PutValueTextOrCode(kContourTexts, kContourCount, row.record.work_contour, ps);
}

void CustomDuration(const Row& row, uint32_t k, ProcState* ps) {
    PutShownDuration(static_cast<int32_t>(row.record.custom_duration[k]), row.record.custom_duration_unit[k], ps);
}

void CustomFlag(const Row& row, uint32_t k, ProcState* ps) { PutYesNo((row.record.custom_flag[k] & 1) != 0, ps); }

void Notes(const Row&, uint32_t, ProcState* ps) { PutNotes(kRecordAssignment, ps); }

void OutlineCode(const Row& row, uint32_t k, ProcState* ps) {
    out::FieldBegin(ps);
    const uint32_t key = row.record.outline_code_key[k];
    if (key == 0) return;
    if (const HandleBuffer* text = FindOutlineCodeValue(key, ps)) PutHandleText(text, ps);
}

// The assignment is critical when its task is.
void Critical(const Row& row, uint32_t, ProcState* ps) {
    const uint8_t flag = row.record.task_uid == 0 ? ps->resume.head.task_critical : row.t.critical;
    PutYesNo(flag == 1, ps);
}

void OutlineLevel(const Row& row, uint32_t, ProcState* ps) { PutU32(row.t.outline_level + 1, ps); }

void ResourceType(const Row& row, uint32_t, ProcState* ps) {
    PutLiteral(row.r.non_work == 0 ? "Work" : (row.r.kind_flags & kCostResource) != 0 ? "Cost" : "Material", ps);
}

// The unique ID as the record stores it and Microsoft Project shows it, with no mark of the format.
void UniqueId(const Row& row, uint32_t, ProcState* ps) { PutU32(row.record.assignment_uid, ps); }

void FileName(const Row&, uint32_t, ProcState* ps) { PutLiteral(ps->doc.file_name, ps); }

}  // namespace writers

// ---- The writers with the types of their values ------------------------------------------------

using Writer = ColumnWriter<Row>;
using enum ColumnType;

constexpr Writer TaskId{&writers::TaskId, kNumber};
constexpr Writer TaskName{&writers::TaskName, kText};
constexpr Writer ResourceName{&writers::ResourceName, kText};
constexpr Writer ResourceId{&writers::ResourceId, kNumber};
constexpr Writer ResourceGroup{&writers::ResourceGroup, kText};
constexpr Writer ResourceInitials{&writers::ResourceInitials, kText};
template <auto member, uint8_t rule>
constexpr Writer Day{&writers::Day<member, rule>, kDate};
template <auto member, uint32_t first = 0>
constexpr Writer Money{&writers::Money<member, first>, kNumber};
template <auto member, uint32_t first = 0>
constexpr Writer Number{&writers::Number<member, first>, kNumber};
template <auto member, uint32_t first = 0>
constexpr Writer Work{&writers::Work<member, first>, kDuration};
template <auto member, bool baseline = true>
constexpr Writer BudgetCost{&writers::BudgetCost<member, baseline>, kNumber};
template <auto member, bool baseline = true>
constexpr Writer BudgetWork{&writers::BudgetWork<member, baseline>, kDuration};
template <auto member>
constexpr Writer ResourceWork{&writers::ResourceWork<member>, kDuration};
template <auto member>
constexpr Writer ResourceCost{&writers::ResourceCost<member>, kNumber};
constexpr Writer PercentComplete{&writers::PercentComplete, kNumber};
constexpr Writer Priority{&writers::Priority, kNumber};
constexpr Writer ActualStart{&writers::ActualStart, kDate};
constexpr Writer ActualFinish{&writers::ActualFinish, kDate};
constexpr Writer StartVariance{&writers::StartVariance, kDuration};
constexpr Writer FinishVariance{&writers::FinishVariance, kDuration};
constexpr Writer CostRateTable{&writers::CostRateTable, kText};
constexpr Writer HyperlinkTarget{&writers::HyperlinkTarget, kText};
constexpr Writer Yes{&writers::Yes, kFlag};
constexpr Writer AssignmentDelay{&writers::AssignmentDelay, kDuration};
constexpr Writer LevelingDelay{&writers::LevelingDelay, kDuration};
constexpr Writer Units{&writers::Units, kNumber};
constexpr Writer Confirmed{&writers::Confirmed, kFlag};
constexpr Writer TaskFlag{&writers::TaskFlag, kFlag};
constexpr Writer WorkContour{&writers::WorkContour, kText};
constexpr Writer CustomDuration{&writers::CustomDuration, kDuration};
constexpr Writer CustomFlag{&writers::CustomFlag, kFlag};
constexpr Writer Notes{&writers::Notes, kText};
constexpr Writer OutlineCode{&writers::OutlineCode, kText};
constexpr Writer Critical{&writers::Critical, kFlag};
constexpr Writer OutlineLevel{&writers::OutlineLevel, kNumber};
constexpr Writer ResourceType{&writers::ResourceType, kText};
constexpr Writer UniqueId{&writers::UniqueId, kNumber};
constexpr Writer FileName{&writers::FileName, kText};

// ---- The columns -------------------------------------------------------------------------------

using enum RuleLayout;

constexpr uint8_t kDated = kNotZero | kWithTask;
// The stop and resume of an assignment whose work has not begun are its start in the record;
// Microsoft Project shows none ("NA") until work is done.
constexpr uint8_t kProgress = kWithTask | kStarted;

constexpr ColumnRule<Row> kColumns[] = {
    {0, 0, kBoth, 0, 0, &TaskId},
    {1, 1, kBoth, 0, 0, &TaskName},
    {2, 2, kBoth, 0, 0, &ResourceName},
    {3, 3, kBoth, 0, 0, &ResourceId},
    {4, 4, kBoth, 0, 0, &ResourceGroup},
    {5, 5, kBoth, 0, 0, &ResourceInitials},
    {6, 6, kBoth, 0, 0, &Day<&A::start, kDated>},
    {7, 7, kBoth, 0, 0, &Day<&A::finish, kWithTask>},
    {8, 8, kBoth, 0, 0, &Money<&A::cost>},
    {9, 9, kBoth, 0, 0, &Work<&A::work>},
    {10, 10, kBoth, 0, 0, &PercentComplete},
    {11, 11, kBoth, 0, 0, &Priority},
    {12, 12, kBoth, 0, 0, &Day<&A::baseline_start, kDated>},
    {13, 13, kBoth, 0, 0, &ActualStart},
    {14, 14, kBoth, 0, 0, &StartVariance},
    {15, 15, kBoth, 0, 0, &Day<&A::baseline_finish, kDated>},
    {16, 16, kBoth, 0, 0, &ActualFinish},
    {17, 17, kBoth, 0, 0, &FinishVariance},
    {18, 18, kBoth, 0, 0, &Work<&A::baseline_work>},
    {19, 19, kBoth, 0, 0, &Work<&A::actual_work>},
    {20, 20, kBoth, 0, 0, &Work<&A::remaining_work>},
    {21, 21, kFixedMeta, 0, 0, &ResourceWork<&ResourceSummaryEntry::overtime_work>},
    {21, 21, kFixFix, 0, 0, &Work<&A::overtime_work>},
    {22, 22, kFixedMeta, 0, 0, &ResourceWork<&ResourceSummaryEntry::actual_overtime_work>},
    {22, 22, kFixFix, 0, 0, &Work<&A::actual_overtime_work>},
    {23, 23, kFixedMeta, 0, 0, &ResourceWork<&ResourceSummaryEntry::remaining_overtime_work>},
    {23, 23, kFixFix, 0, 0, &Work<&A::remaining_overtime_work>},
    {24, 24, kBoth, 0, 0, &Work<&A::regular_work>},
    {25, 25, kBoth, 0, 0, &Work<&A::work_variance>},
    {26, 26, kBoth, 0, 0, &Money<&A::baseline_cost>},
    {27, 27, kBoth, 0, 0, &Money<&A::actual_cost>},
    {28, 28, kBoth, 0, 0, &Money<&A::remaining_cost>},
    {29, 29, kFixedMeta, 0, 0, &ResourceCost<&ResourceSummaryEntry::overtime_cost>},
    {29, 29, kFixFix, 0, 0, &Money<&A::overtime_cost>},
    {30, 30, kFixedMeta, 0, 0, &ResourceCost<&ResourceSummaryEntry::actual_overtime_cost>},
    {30, 30, kFixFix, 0, 0, &Money<&A::actual_overtime_cost>},
    {31, 31, kFixedMeta, 0, 0, &ResourceCost<&ResourceSummaryEntry::remaining_overtime_cost>},
    {31, 31, kFixFix, 0, 0, &Money<&A::remaining_overtime_cost>},
    {32, 32, kBoth, 0, 0, &Money<&A::cost_variance>},
    {33, 33, kBoth, 0, 0, &CostRateTable},
    {34, 34, kBoth, 0, 0, &HyperlinkTarget},
    {35, 35, kBoth, 0, 0, &HyperlinkTextForm<&HyperlinkTexts::text, Row>},
    {36, 36, kBoth, 0, 0, &HyperlinkTextForm<&HyperlinkTexts::address, Row>},
    {37, 37, kBoth, 0, 0, &HyperlinkTextForm<&HyperlinkTexts::sub_address, Row>},
    {38, 38, kBoth, 0, 0, &Yes},
    {39, 39, kBoth, 0, 0, &AssignmentDelay},
    {40, 40, kBoth, 0, 0, &Units},
    {41, 41, kBoth, 0, 0, &Confirmed},
    {42, 42, kBoth, 0, 0, &LevelingDelay},
    {43, 43, kBoth, 0, 0, &TaskFlag},
    {44, 44, kBoth, 0, 0, &Units},
    {45, 45, kBoth, 0, 0, &WorkContour},
    {46, 55, kBoth, 0, 0, &Money<&A::custom_cost>},
    {56, 65, kBoth, 0, 0, &Day<&A::custom_date, kPresentUnlessMissing>},
    {66, 75, kBoth, 0, 0, &CustomDuration},
    {76, 85, kBoth, 0, 0, &Day<&A::custom_finish, kWithTask>},
    {86, 105, kBoth, 0, 0, &CustomFlag},
    {106, 125, kBoth, 0, 0, &Number<&A::custom_number>},
    {126, 135, kBoth, 0, 0, &Day<&A::custom_start, kWithTask>},
    {136, 165, kBoth, 0, 0, &TextForm<&A::custom_text, Row>},
    {166, 166, kBoth, 0, 0, &Notes},
    {167, 176, kBoth, 0, 0, &Money<&A::baseline_n_cost>},
    {177, 186, kBoth, 0, 0, &Work<&A::baseline_n_work>},
    {187, 196, kBoth, 0, 0, &Day<&A::baseline_n_start_day, kWithTask>},
    {197, 206, kBoth, 0, 0, &Day<&A::baseline_n_finish_day, kWithTask>},
    {207, 216, kBoth, 0, 0, &OutlineCode},
    {217, 217, kBoth, 0, 0, &Critical},
    {218, 218, kBoth, 0, 0, &OutlineLevel},
    {219, 219, kBoth, 0, 0, &ResourceType},
    {220, 220, kBoth, 0, 0, &UniqueId},
    {221, 221, kBoth, 0, 0, &FileName},
    {222, 222, kBoth, 0, 0, &BudgetCost<&A::budget_cost, false>},
    {223, 223, kBoth, 0, 0, &BudgetWork<&A::budget_work, false>},
    {224, 224, kBoth, 0, 0, &BudgetCost<&A::baseline_budget_cost>},
    {225, 225, kBoth, 0, 0, &BudgetWork<&A::baseline_budget_work>},
    {226, 235, kBoth, 0, 0, &BudgetCost<&A::baseline_n_budget_cost>},
    {236, 245, kBoth, 0, 0, &BudgetWork<&A::baseline_n_budget_work>},
    // The same values as 187-206 under other column names.
    {246, 255, kBoth, 0, 0, &Day<&A::baseline_n_start_day, kWithTask>},
    {256, 265, kBoth, 0, 0, &Day<&A::baseline_n_finish_day, kWithTask>},
    // The filter's own columns after the listed ones.
    {266, 266, kBoth, 0, 0, &Day<&A::stop, kProgress>},
    {267, 267, kBoth, 0, 0, &Day<&A::resume, kProgress>},
};

constexpr ColumnRules<Row, kAssignmentColumnLimit> kAssignmentColumnRules =
    MakeColumnRules<kAssignmentColumnLimit>(kColumns);

// The assignment names a task or resource that no record of the file gave: the host hears it on
// the assignment records' stream ("FixFix   0", "FixedData"); which of the records holds the
// damaged unique ID cannot be told.
void ReportAssignmentOwnerDamage(ProcState* ps) {
    const StreamSlot* streams = ps->doc.streams[kStorageAssignments];
    ReportDamage(streams[ps->doc.fixed_meta_layout ? kStreamFixedData : kStreamFixFix].reader, MPP_DAMAGE_OWNER);
}

}  // namespace

ColumnType AssignmentColumnType(uint32_t column, bool fixed_meta) {
    return kAssignmentColumnRules.Type(column, fixed_meta);
}

void EmitAssignmentRow(ProcState* ps) {
    const AssignmentRecord& a = StateOf<AssignmentRecord>(ps);
    // Task unique ID 0 is the project summary task, which budget resources are assigned to; it
    // never enters the TaskTable, so its assignments are written with an entry of ID 0 (its
    // name is the summary name copy, its critical flag the project's) rather than dropped.
    static constexpr TaskTableEntry kProjectSummaryTask{};
    const TaskTableEntry* task = a.task_uid == 0 ? &kProjectSummaryTask : FindTaskByUniqueId(a.task_uid, ps);
    // An assignment without a resource names a resource that is no record of the resource
    // storage (0xFFFF0001, in a masked slot), so the summary table cannot hold it; its row is
    // written with no resource data rather than dropped.
    static constexpr ResourceSummaryEntry kNoResource{};
    const bool unassigned = HasNoResource(a);
    const ResourceSummaryEntry* resource = FindResourceSummary(a.resource_uid, ps);
    if (resource == nullptr && unassigned) resource = &kNoResource;
    if (task != nullptr && resource != nullptr) {
        const bool fixed_meta = ps->doc.fixed_meta_layout != 0;
        const uint8_t budget_bit = ps->doc.file_id == MPP_FILEID_PROJECT2013 ? 0x40 : 0x20;
        const Row row{a, *task, *resource, fixed_meta, unassigned, budget_bit};
        const uint32_t count = ColumnCount(kRecordAssignment, ps);
        const ColumnOrder order = ColumnOrderOf(kRecordAssignment, ps);
        for (uint32_t position = 0; position < count; ++position) {
            const uint32_t column = order.At(position);
            if (column >= kAssignmentColumnLimit) break;
            kAssignmentColumnRules.Write(column, fixed_meta, row, ps);
            out::EndField(ps);
        }
    } else {
        // Deleting a task or a resource deletes its assignments: their records are passed over
        // (a masked "FixedMeta" slot, or a slot past the counted ones; in the FixFix layout an
        // empty slot). An assignment that is read names a task and a resource
        // that the file holds, in every file seen of every format; one that names another means
        // that the unique ID of one of the two is damaged. Its row is not written.
        ReportAssignmentOwnerDamage(ps);
    }
    ReleaseAssignmentTexts(ps);
}

}  // namespace mpp
