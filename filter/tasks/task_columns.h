// The task row's columns as data: one line per column or series of columns of the task section,
// with its name, its kind of value, the formats that have it and its rule (the writer of its
// form, the type of value the form writes and the field of the task record it shows; a series
// shows consecutive elements of one array field). The rule makers check at compile time that the
// field's type suits the form; the table's facts (values/column_rules.h) check that it names
// every column once per layout and that a series stays inside its field. The columns with rules
// of their own are written by code (task_row.cpp, task_row_calendar.cpp), reached through the
// same table.
#ifndef MPP_FILTER_TASKS_TASK_COLUMNS_H
#define MPP_FILTER_TASKS_TASK_COLUMNS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/frame/routines.h"
#include "filter/lookups/outline_code_column.h"
#include "filter/storage/member_traits.h"
#include "filter/tasks/fixed_record_bytes.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_row.h"
#include "filter/values/column_forms.h"
#include "filter/values/column_rules.h"
#include "filter/values/value_checks.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace task_columns {

using member_traits::ElementOf;

using Rule = ColumnRule<TaskRow>;
using Writer = ColumnWriter<TaskRow>;
using enum ColumnType;

using column_forms::ValueOf;

// An amount of work (thousandths of a minute) or money (hundredths): an Amount8 holds a double in
// the FixedMeta layout and the truncated 48-bit amount in its low four bytes in the FixFix layout,
// unsigned for work and signed for money (a cost variance may be negative); the baseline and
// budget series are doubles in every layout that has them.
template <auto member, bool is_signed = false>
double AmountOf(const TaskRow& row, uint32_t k) {
    const auto& e = RuleElement<member>(row.record, k);
    if constexpr (std::is_same_v<ElementOf<member>, Amount8>) {
        if (row.fixed_meta) return task_bytes::DoubleOf(e);
        const uint32_t low = task_bytes::Low32Of(e);
        return is_signed ? static_cast<double>(static_cast<int32_t>(low)) : static_cast<double>(low);
    } else {
        return e;
    }
}

// ---- The forms of the columns' values ----------------------------------------------------------
// Every form begins its field with exactly one SO_VALUE or SO_FIELD_BEGIN; the row ends it.

// A work amount in hours, then " hrs"; a variance is signed.
template <auto member, bool is_signed>
void WorkHoursForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    PutTaskWorkHours(AmountOf<member, is_signed>(row, k), ps);
}

// A slack (tenths of a minute, signed) in hours, shown in the project's duration format.
template <auto member>
void SlackForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    PutTaskSlack(ValueOf<member>(row.record, k), ps);
}

// Money stored in hundredths (the custom costs too: a custom cost of 1.00 is kept as 100),
// sent in currency units.
template <auto member>
void MoneyForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    PutMoney(MoneyOfHundredths(AmountOf<member, true>(row, k)), ps);
}

// "Start" for 1, "End" for 2, "Prorated" otherwise.
template <auto member>
void AccrualForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    constexpr uint32_t kAccrualStart = 1;
    constexpr uint32_t kAccrualEnd = 2;
    const uint32_t code = ValueOf<member>(row.record, k);
    out::FieldBegin(ps);
    PutText(code == kAccrualStart ? "Start" : code == kAccrualEnd ? "End" : "Prorated", ps);
}

inline void EmptyForm(const TaskRow&, uint32_t, ProcState* ps) { out::FieldBegin(ps); }

template <void (*write)(uint32_t, ProcState*)>
void OwnForm(const TaskRow&, uint32_t k, ProcState* ps) {
    write(k, ps);
}

// ---- Rule makers -------------------------------------------------------------------------------
// Each over the element base on of its field (the first column of its line shows element base).

using column_forms::kOneOf;

// On the project summary row only; empty on every other row.
constexpr Rule OnSummaryRow(Rule r) { return When(r, TaskRow::kOffSummaryRow); }

template <auto member, bool is_signed = false>
constexpr Rule WorkHours(uint8_t base = 0) {
    static_assert(kOneOf<ElementOf<member>, double, Amount8>, "a work amount is a double or an Amount8");
    return Series<member>(Writer{&WorkHoursForm<member, is_signed>, kDuration}, base);
}

template <auto member>
constexpr Rule WorkVariance() {
    return WorkHours<member, true>();
}

template <auto member>
constexpr Rule SummaryWorkHours(uint8_t base = 0) {
    return OnSummaryRow(WorkHours<member>(base));
}

template <auto member>
constexpr Rule Money(uint8_t base = 0) {
    static_assert(kOneOf<ElementOf<member>, double, Amount8>, "money is a double or an Amount8");
    return Series<member>(Writer{&MoneyForm<member>, kNumber}, base);
}

template <auto member>
constexpr Rule SummaryMoney(uint8_t base = 0) {
    return OnSummaryRow(Money<member>(base));
}

// A slack in tenths of a minute, kept as a u32 but signed.
template <auto member>
constexpr Rule Slack() {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "a slack is a u32");
    return Series<member>(Writer{&SlackForm<member>, kDuration}, 0);
}

// A hyperlink part: the three texts live in one member, so they have their own writers.
template <HandleBuffer HyperlinkTexts::*part>
constexpr Rule HyperlinkText() {
    return Writes(Writer{&HyperlinkTextForm<part, TaskRow>});
}

template <auto member>
constexpr Rule Accrual(uint8_t base = 0) {
    static_assert(std::is_same_v<ElementOf<member>, uint16_t>, "an accrual code is a u16");
    return Series<member>(Writer{&AccrualForm<member>, kText}, base);
}

// Columns no task row fills (the assignments' own, under the task section's names), of the type
// they have where they are filled: nothing is written.
constexpr Rule Empty(ColumnType type = kText) { return Writes(Writer{&EmptyForm, type}); }

// The columns with rules of their own (task_row.h), by their writers: the type each writes.
struct OwnColumn {
    void (*write)(uint32_t, ProcState*);
    ColumnType type;
};
inline constexpr OwnColumn kOwnColumns[] = {
    {&WriteTaskName, kText},
    {&WriteTaskPredecessors, kText},
    {&WriteTaskPriority, kNumber},
    {&WriteStartVariance, kDuration},
    {&WriteFinishVariance, kDuration},
    {&WriteDurationVariance, kDuration},
    {&WriteTotalSlack, kDuration},
    {&WriteLevelingDelay, kDuration},
    {&WriteHyperlinkTarget, kText},
    {&WriteAlwaysNo, kFlag},
    {&WriteOutlineNumberColumn, kText},
    {&WriteSummaryFlag, kFlag},
    {&WriteTaskSuccessors, kText},
    {&WriteWbs, kText},
    {&WriteTaskNotes, kText},
    {&WriteRegularWork, kDuration},
    {&WriteInheritedFlag, kFlag},
    {&WriteEarnedValueMethod, kText},
    {&WriteCalendarName, kText},
    {&WriteTaskGuid, kText},
    {&WriteCalendarGuid, kText},
    {&WriteDocumentFileName, kText},
    {&WriteSchedulingMode, kText},
};

// kUntyped, which the table refuses, for a writer the list above does not name.
constexpr ColumnType OwnType(void (*write)(uint32_t, ProcState*)) {
    for (const OwnColumn& own : kOwnColumns)
        if (own.write == write) return own.type;
    return kUntyped;
}

template <void (*write)(uint32_t, ProcState*)>
constexpr Rule Own() {
    return Writes(Writer{&OwnForm<write>, OwnType(write)});
}

// Value-text sub-tables: task types, priorities, constraint types.
inline constexpr uint8_t kTaskTypeTexts = 0, kTaskTypeCount = 3;
inline constexpr uint8_t kConstraintTexts = 13, kConstraintCount = 8;

// A flag byte of the task record holds 1 when set; effort driven holds 8.
inline constexpr uint32_t kFlagSet = 0x1;
inline constexpr uint32_t kEffortDrivenSet = 0x8;
inline constexpr uint32_t kFlagAnyBit = 0xFF;
inline constexpr uint32_t kFlagWordABit = 0x80000;
// The schedule flags byte: Active, and a bit whose meaning is unknown (its column is named
// by the bit).
inline constexpr uint32_t kScheduleActive = 0x04;
inline constexpr uint32_t kScheduleFlag0x20 = 0x20;

using T = TaskRecord;
using M = MissingDay;

// ---- The table ---------------------------------------------------------------------------------

// clang-format off
inline constexpr Column<TaskRow> kLines[] = {
    // columns   name  kind  formats  rule
    {0, 0, 79536, 5, kAllFormats, Own<&WriteTaskName>()},
    {1, 1, 79537, 8, kAllFormats, Duration<&T::duration, &T::duration_unit>()},
    {2, 2, 79538, 1, kAllFormats, Date<&T::start, M::kBlank>()},
    {3, 3, 79539, 1, kAllFormats, Date<&T::finish, M::kBlank>()},
    {4, 4, 79540, 4, kAllFormats, Own<&WriteTaskPredecessors>()},
    {5, 5, 79541, 13, kAllFormats, WorkHours<&T::work>()},
    {6, 6, 79542, 0, kAllFormats, Money<&T::cost>()},
    {7, 7, 79543, 4, kAllFormats, Own<&WriteTaskPriority>()},
    {8, 8, 79544, 6, kAllFormats, WholePercentOf<&T::percent_complete>()},
    {9, 9, 79545, 6, kAllFormats, WholePercentOf<&T::percent_work_complete>()},
    {10, 10, 79546, 4, kAllFormats, Number<&T::unique_id>()},
    {11, 11, 79547, 4, kAllFormats, Number<&T::id>()},
    {12, 12, 79548, 1, kAllFormats, Date<&T::baseline_start>()},
    {13, 13, 79549, 1, kAllFormats, Date<&T::actual_start>()},
    {14, 14, 79550, 8, kAllFormats, Own<&WriteStartVariance>()},
    {15, 15, 79551, 1, kAllFormats, Date<&T::baseline_finish>()},
    {16, 16, 79552, 1, kAllFormats, Date<&T::actual_finish>()},
    {17, 17, 79553, 8, kAllFormats, Own<&WriteFinishVariance>()},
    {18, 18, 79554, 8, kAllFormats, Duration<&T::baseline_duration, &T::baseline_duration_unit>()},
    {19, 19, 79555, 8, kAllFormats, Duration<&T::actual_duration, &T::duration_unit>()},
    {20, 20, 79556, 8, kAllFormats, Duration<&T::remaining_duration, &T::duration_unit>()},
    {21, 21, 79557, 8, kAllFormats, Own<&WriteDurationVariance>()},
    {22, 22, 79558, 1, kAllFormats, Date<&T::early_start, M::kBlank>()},
    {23, 23, 79559, 1, kAllFormats, Date<&T::early_finish, M::kBlank>()},
    {24, 24, 79560, 1, kAllFormats, Date<&T::late_start, M::kBlank>()},
    {25, 25, 79561, 1, kAllFormats, Date<&T::late_finish, M::kBlank>()},
    {26, 26, 79562, 8, kAllFormats, Slack<&T::free_slack>()},
    {27, 27, 79563, 8, kAllFormats, Own<&WriteTotalSlack>()},
    {28, 28, 79564, 8, kAllFormats, Own<&WriteLevelingDelay>()},
    {29, 29, 79565, 2, kAllFormats, WorkHours<&T::baseline_work>()},
    {30, 30, 79566, 2, kAllFormats, WorkHours<&T::actual_work>()},
    {31, 31, 79567, 13, kAllFormats, WorkHours<&T::remaining_work>()},
    {32, 32, 79568, 2, kAllFormats, WorkHours<&T::overtime_work>()},
    {33, 33, 79569, 2, kAllFormats, WorkHours<&T::actual_overtime_work>()},
    {34, 34, 79570, 2, kAllFormats, WorkHours<&T::remaining_overtime_work>()},
    {35, 35, 79571, 2, kAllFormats, Own<&WriteRegularWork>()},
    {36, 36, 79572, 2, kAllFormats, WorkVariance<&T::work_variance>()},
    {37, 37, 79573, 0, kAllFormats, Money<&T::fixed_cost>()},
    {38, 38, 79574, 0, kAllFormats, Money<&T::baseline_cost>()},
    {39, 39, 79575, 0, kAllFormats, Money<&T::actual_cost>()},
    {40, 40, 79576, 0, kAllFormats, Money<&T::remaining_cost>()},
    {41, 41, 79577, 0, kAllFormats, Money<&T::overtime_cost>()},
    {42, 42, 79578, 0, kAllFormats, Money<&T::actual_overtime_cost>()},
    {43, 43, 79579, 0, kAllFormats, Money<&T::remaining_overtime_cost>()},
    {44, 44, 79580, 5, kAllFormats, Accrual<&T::fixed_cost_accrual>()},
    {45, 45, 79581, 0, kAllFormats, Money<&T::cost_variance>()},
    {46, 46, 79582, 5, kAllFormats, Empty()},
    {47, 47, 79583, 5, kAllFormats, Own<&WriteHyperlinkTarget>()},
    {48, 48, 79584, 5, kAllFormats, HyperlinkText<&HyperlinkTexts::text>()},
    {49, 49, 79585, 5, kAllFormats, HyperlinkText<&HyperlinkTexts::address>()},
    {50, 50, 79586, 5, kAllFormats, HyperlinkText<&HyperlinkTexts::sub_address>()},
    {51, 51, 79587, 5, kAllFormats, Own<&WriteAlwaysNo>()},
    {52, 52, 79588, 5, kAllFormats, Empty(kDuration)},  // Assignment Delay
    {53, 53, 79589, 5, kAllFormats, Empty(kNumber)},  // Assignment Units
    {54, 54, 79590, 5, kAllFormats, HostText<&T::constraint_type, kConstraintTexts, kConstraintCount>()},
    {55, 55, 79591, 1, kAllFormats, Date<&T::constraint_date>()},
    {56, 56, 79592, 5, kAllFormats, Text<&T::contact>()},
    {57, 57, 79749, 1, kAllFormats, Date<&T::created, M::kBlank>()},
    {58, 58, 79593, 5, kAllFormats, Flag<&T::critical, kFlagSet>()},
    {59, 59, 79594, 5, kAllFormats, Flag<&T::effort_driven, kEffortDrivenSet>()},
    {60, 60, 79595, 5, kAllFormats, Flag<&T::hide_bar, kFlagSet>()},
    {61, 61, 79596, 5, kAllFormats, Flag<&T::level_assignments, kFlagAnyBit>()},
    {62, 62, 79597, 5, kAllFormats, Flag<&T::leveling_can_split, kFlagAnyBit>()},
    {63, 63, 79598, 5, kAllFormats, Flag<&T::flag_word_a, kFlagWordABit>()},
    {64, 64, 79599, 5, kAllFormats, Flag<&T::marked, kFlagSet>()},
    {65, 65, 79600, 5, kAllFormats, Flag<&T::milestone, kFlagSet>()},
    {66, 66, 79601, 4, kAllFormats, Number<&T::item_count>()},
    {67, 67, 79602, 4, kAllFormats, Number<&T::outline_level>()},
    {68, 68, 79603, 5, kAllFormats, Own<&WriteOutlineNumberColumn>()},
    {69, 69, 79604, 5, kAllFormats, Flag<&T::rollup, kFlagSet>()},
    {70, 70, 79605, 1, kAllFormats, Date<&T::stop>()},
    {71, 71, 79606, 1, kAllFormats, Date<&T::resume>()},
    {72, 72, 79607, 5, kAllFormats, Text<&T::subproject_file>()},
    {73, 73, 79608, 5, kAllFormats, Flag<&T::task_flag_f73, kFlagSet>()},
    {74, 74, 79609, 5, kAllFormats, Own<&WriteSummaryFlag>()},
    {75, 75, 79756, 4, kAllFormats, Own<&WriteTaskSuccessors>()},
    {76, 76, 79611, 5, kAllFormats, HostText<&T::task_type, kTaskTypeTexts, kTaskTypeCount>()},
    {77, 77, 79612, 5, kAllFormats, Empty()},
    {78, 78, 79613, 5, kAllFormats, Own<&WriteWbs>()},
    {79, 88, 79614, 0, kAllFormats, Money<&T::custom_cost>()},
    {89, 98, 79624, 1, kAllFormats, Date<&T::custom_date>()},
    {99, 108, 79634, 8, kAllFormats, Duration<&T::custom_duration, &T::custom_duration_unit, true>()},
    {109, 118, 79644, 1, kAllFormats, Date<&T::custom_finish>()},
    {119, 138, 79654, 5, kAllFormats, FlagBits<&T::custom_flags, 1>()},
    {139, 158, 79674, 3, kAllFormats, Number<&T::custom_number>()},
    {159, 168, 79694, 1, kAllFormats, Date<&T::custom_start>()},
    {169, 198, 79704, 5, kAllFormats, Text<&T::custom_text>()},
    {199, 199, 79761, 15, kAllFormats, Own<&WriteTaskNotes>()},
    {200, 209, 79936, 0, kFixedMetaFormats, Money<&T::baseline_n_cost>()},
    {210, 219, 79946, 8, kFixedMetaFormats, Duration<&T::baseline_n_duration, &T::baseline_n_duration_unit>()},
    {220, 229, 79956, 1, kFixedMetaFormats, Date<&T::baseline_n_finish>()},
    {230, 239, 79966, 1, kFixedMetaFormats, Date<&T::baseline_n_start>()},
    {240, 249, 79976, 2, kFixedMetaFormats, WorkHours<&T::baseline_n_work>()},
    {250, 250, 79994, 1, kFrom2007, Date<&T::baseline_deliverable_finish>()},
    {251, 251, 79993, 1, kFrom2007, Date<&T::baseline_deliverable_start>()},
    {252, 252, 79996, 1, kFrom2007, Date<&T::baseline_n_deliverable_finish>()},
    {253, 261, 79998, 1, kFrom2007, Date<&T::baseline_n_deliverable_finish>(1)},
    {262, 271, 80007, 1, kFrom2007, Date<&T::baseline_n_deliverable_start>()},
    {272, 272, 79986, 5, kFrom2007, Flag<&T::estimated, kFlagAnyBit>()},
    {273, 273, 79987, 14, kFrom2007, Widened<&T::task_numeric_code>()},
    {274, 274, 79988, 1, kFixedMetaFormats, Date<&T::deadline>()},
    {275, 275, 79989, 5, kFrom2007, Own<&WriteInheritedFlag>()},
    {276, 276, 79990, 8, kFixedMetaFormats, Slack<&T::start_slack>()},
    {277, 277, 79991, 8, kFixedMetaFormats, Slack<&T::finish_slack>()},
    {278, 278, 79992, 5, kFrom2007, Own<&WriteEarnedValueMethod>()},
    {279, 279, 79995, 0, kFrom2007, Money<&T::baseline_fixed_cost>()},
    {280, 280, 80025, 5, kFrom2007, Accrual<&T::fixed_cost_accrual>()},
    {281, 290, 79814, 5, kFixedMetaFormats, OutlineCode<&T::outline_code_value>()},
    {291, 300, 80066, 0, kFixedMetaFormats, Money<&T::baseline_n_fixed_cost>()},
    {301, 310, 80076, 5, kFrom2007, Accrual<&T::baseline_n_fixed_cost_accrual>()},
    {311, 311, 79812, 0, kFrom2007, SummaryMoney<&T::budget_cost>()},
    {312, 312, 79813, 2, kFrom2007, SummaryWorkHours<&T::budget_work>()},
    {313, 313, 79833, 0, kFrom2007, SummaryMoney<&T::baseline_budget_cost>()},
    {314, 314, 79834, 2, kFrom2007, SummaryWorkHours<&T::baseline_budget_work>()},
    {315, 324, 79792, 0, kFrom2007, SummaryMoney<&T::baseline_n_budget_cost>()},
    {325, 334, 79802, 2, kFrom2007, SummaryWorkHours<&T::baseline_n_budget_work>()},
    {335, 335, 80032, 1, kFrom2007, Date<&T::extra_date_a>()},
    {336, 336, 80033, 1, kFrom2007, Date<&T::extra_date_b>()},
    {337, 337, 79835, 5, kFixedMetaFormats, Own<&WriteCalendarName>()},
    {338, 338, 80017, 5, kFrom2007, Own<&WriteTaskGuid>()},
    {339, 339, 80031, 5, kFrom2007, Own<&WriteCalendarGuid>()},
    {340, 340, 80026, 5, kFrom2007, Own<&WriteDocumentFileName>()},
    {341, 341, 80028, 5, kFixedMetaFormats, Flag<&T::overallocated, kFlagAnyBit>()},
    {342, 351, 80036, 8, kFrom2010, Duration<&T::baseline_n_estimated_duration, &T::baseline_n_duration_unit>()},
    {352, 361, 80046, 1, kFrom2010, Date<&T::baseline_n_estimated_start>()},
    {362, 371, 80056, 1, kFrom2010, Date<&T::baseline_n_estimated_finish>()},
    {372, 372, 79827, 8, kFrom2010, Duration<&T::baseline_estimated_duration, &T::baseline_duration_unit>()},
    {373, 373, 79828, 1, kFrom2010, Date<&T::baseline_estimated_start>()},
    {374, 374, 79829, 1, kFrom2010, Date<&T::baseline_estimated_finish>()},
    {375, 375, 79824, 8, kFrom2010, Duration<&T::scheduled_duration, &T::duration_unit>()},
    {376, 376, 79825, 1, kFrom2010, Date<&T::scheduled_start, M::kBlank>()},
    {377, 377, 79826, 1, kFrom2010, Date<&T::scheduled_finish, M::kBlank>()},
    {378, 378, 79830, 5, kFrom2010, Flag<&T::schedule_flags, kScheduleActive>()},
    {379, 379, 79831, 5, kFrom2010, Flag<&T::schedule_flags, kScheduleFlag0x20>()},
    {380, 380, 79832, 5, kFrom2010, Own<&WriteSchedulingMode>()},
};
// clang-format on

}  // namespace task_columns

inline constexpr auto kTaskColumnTable = MakeColumnTable<ColumnsOf(task_columns::kLines)>(task_columns::kLines);
inline constexpr KindColumns kTaskColumns = kTaskColumnTable.View();

}  // namespace mpp

#endif
