// The task row's columns as data, rules of the column-rule engine: for each column or series of
// columns, the writer of its form, the type of value the form writes and the field of the task
// record it shows. A series shows consecutive elements of one array field. The rule makers check
// at compile time that the field's type suits the form and that a series stays inside its array;
// the index checks that the table names every column exactly once and that every rule has a
// type.
#include <cstddef>
#include <type_traits>

#include "filter/frame/routines.h"
#include "filter/storage/member_traits.h"
#include "filter/lookups/outline_codes.h"
#include "filter/tasks/fixed_record_bytes.h"
#include "filter/tasks/task_kind.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_row.h"
#include "filter/values/value_checks.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace task_columns {

// Not constexpr and never defined: reaching one of these while the table is evaluated at compile
// time is a compile error.
void SeriesDoesNotFitItsField();

}  // namespace task_columns

bool TaskRow::WrittenEmpty(uint8_t when) const { return when == kOffSummaryRow && !summary_row; }

namespace {

using task_columns::SeriesDoesNotFitItsField;
using member_traits::Elements;
using member_traits::ElementOf;
using member_traits::FieldOf;

using Rule = ColumnRule<TaskRow>;
using Writer = ColumnWriter<TaskRow>;
using enum ColumnType;

template <auto member>
const ElementOf<member>& Element(const TaskRecord& task, uint32_t k) {
    return RuleElement<member>(task, k);
}

// A date's day when the element is a DayTime.
template <auto member>
uint32_t ValueOf(const TaskRecord& task, uint32_t k) {
    const auto& e = Element<member>(task, k);
    // Narrower unsigned elements widen without a sign: a missing day of 0xFFFF arrives as 65535,
    // not as -1.
    if constexpr (std::is_same_v<ElementOf<member>, DayTime>)
        return e.day;
    else
        return e;
}

// An amount of work (thousandths of a minute) or money (hundredths): an Amount8 holds a double in
// the FixedMeta layout and the truncated 48-bit amount in its low four bytes in the FixFix layout,
// unsigned for work and signed for money (a cost variance may be negative); the baseline and
// budget series are doubles in every layout that has them.
template <auto member, bool is_signed = false>
double AmountOf(const TaskRow& row, uint32_t k) {
    const auto& e = Element<member>(row.record, k);
    if constexpr (std::is_same_v<ElementOf<member>, Amount8>) {
        if (row.fixed_meta) return task_bytes::DoubleOf(e);
        const uint32_t low = task_bytes::Low32Of(e);
        return is_signed ? static_cast<double>(static_cast<int32_t>(low)) : static_cast<double>(low);
    } else {
        return e;
    }
}

void SendU32(uint32_t value, ProcState* ps) { out::Value(ps, &value); }

// ---- The forms of the columns' values ----------------------------------------------------------
// Every form begins its field with exactly one SO_VALUE or SO_FIELD_BEGIN; the row ends it.

// SO_VALUE with the field as held: u32, double or the 8 bytes of an Amount8.
template <auto member>
void TypedForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    out::Value(ps, &Element<member>(row.record, k));
}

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

// A percentage: whole percent in the FixedMeta layout, hundredths in the FixFix layout, sent in
// whole percent.
template <auto member>
void PercentForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    const uint32_t stored = ValueOf<member>(row.record, k);
    const uint32_t percent = row.fixed_meta ? stored
                                            : static_cast<uint32_t>(WholePercent(static_cast<int32_t>(stored)));
    SendU32(percent, ps);
}

// SO_VALUE with the u16 field widened to a u32.
template <auto member>
void SmallForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    SendU32(ValueOf<member>(row.record, k), ps);
}

// The day as a u32 (a date-time's time of day after it), or SO_FIELD_BEGIN and the missing-date
// word.
template <auto member, MissingDay missing>
void DateForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    static constexpr const char* kWords[] = {"NA", " "};
    const char* word = kWords[static_cast<uint8_t>(missing)];
    const auto& date = Element<member>(row.record, k);
    if constexpr (std::is_same_v<ElementOf<member>, DayTime>)
        PutDateTime(date, word, ps);
    else
        PutDate(date, word, ps);
}

// A duration (tenths of a minute) shown in the unit of its format field (none: format 0); a
// custom duration is signed.
template <auto amount, auto unit, bool is_signed>
void DurationForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    uint16_t code = 0;
    if constexpr (!std::is_same_v<decltype(unit), std::nullptr_t>)
        code = static_cast<uint16_t>(ValueOf<unit>(row.record, k));
    const uint32_t stored = ValueOf<amount>(row.record, k);
    PutShownDuration(is_signed ? static_cast<double>(static_cast<int32_t>(stored)) : stored, code, ps);
}

// Money stored in hundredths (the custom costs too: a custom cost of 1.00 is kept as 100),
// sent in currency units.
template <auto member>
void MoneyForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    PutMoney(MoneyOfHundredths(AmountOf<member, true>(row, k)), ps);
}

// "Yes" when the field and the mask have a bit in common, else "No".
template <auto member, uint32_t mask>
void FlagForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    PutYesNo((ValueOf<member>(row.record, k) & mask) != 0, ps);
}

// Column first + k: bit first_bit + k of the word.
template <auto member, uint8_t first_bit>
void FlagBitsForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    PutYesNo((ValueOf<member>(row.record, 0) >> (first_bit + k) & 1u) != 0, ps);
}

// The value text at the sub-table's start + the field, when within it.
template <auto member, uint8_t start, uint8_t size>
void HostTextForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    PutValueTextOrCode(start, size, ValueOf<member>(row.record, k), ps);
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

// The text of the outline-code value the field names (0: none).
template <auto member>
void OutlineCodeForm(const TaskRow& row, uint32_t k, ProcState* ps) {
    const uint32_t value_id = ValueOf<member>(row.record, k);
    out::FieldBegin(ps);
    if (value_id == 0) return;
    if (const HandleBuffer* text = FindOutlineCodeValue(value_id, ps)) PutHandleText(text, ps);
}

void EmptyForm(const TaskRow&, uint32_t, ProcState* ps) { out::FieldBegin(ps); }

template <void (*write)(uint32_t, ProcState*)>
void OwnForm(const TaskRow&, uint32_t k, ProcState* ps) {
    write(k, ps);
}

// ---- Rule makers -------------------------------------------------------------------------------

// The building blocks are constexpr, not consteval: clang 14 rejects a consteval call that
// initialises a local variable inside a consteval template (a compiler fault). The table is a
// constexpr array, so every rule is still made at compile time.
template <auto member>
constexpr void CheckSeries(uint16_t first, uint16_t last, uint8_t base) {
    if (last < first || uint32_t{base} + (last - first) >= Elements<FieldOf<member>>::kCount)
        SeriesDoesNotFitItsField();
}

// Compares exact types, with no conversions: a signed or narrower integer does not pass for a
// uint32_t.
template <typename E, typename... Allowed>
inline constexpr bool kOneOf = (std::is_same_v<E, Allowed> || ...);

constexpr Rule Columns(uint16_t first, uint16_t last, Writer writer) {
    return Rule{first, last == 0 ? first : last, RuleLayout::kBoth, 0, 0, writer};
}

// Columns first … last (last 0: first alone) showing elements base … of the field.
template <auto member>
constexpr Rule Series(Writer writer, uint16_t first, uint16_t last, uint8_t base) {
    Rule r = Columns(first, last, writer);
    CheckSeries<member>(r.first, r.last, base);
    r.base = base;
    return r;
}

// The field as held: a u32, a double or an 8-byte amount.
template <auto member>
constexpr Rule Typed(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    static_assert(kOneOf<ElementOf<member>, uint32_t, double, Amount8>, "a typed column shows a u32 or 8 bytes");
    return Series<member>({&TypedForm<member>, kNumber}, first, last, base);
}

// On the project summary row only; empty on every other row.
constexpr Rule OnSummaryRow(Rule r) {
    r.when = TaskRow::kOffSummaryRow;
    return r;
}

template <auto member, bool is_signed = false>
constexpr Rule WorkHours(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    static_assert(kOneOf<ElementOf<member>, double, Amount8>, "a work amount is a double or an Amount8");
    return Series<member>({&WorkHoursForm<member, is_signed>, kDuration}, first, last, base);
}

template <auto member>
constexpr Rule WorkVariance(uint16_t column) {
    return WorkHours<member, true>(column);
}

template <auto member>
constexpr Rule SummaryWorkHours(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    return OnSummaryRow(WorkHours<member>(first, last, base));
}

template <auto member>
constexpr Rule Money(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    static_assert(kOneOf<ElementOf<member>, double, Amount8>, "money is a double or an Amount8");
    return Series<member>({&MoneyForm<member>, kNumber}, first, last, base);
}

template <auto member>
constexpr Rule SummaryMoney(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    return OnSummaryRow(Money<member>(first, last, base));
}

// A slack in tenths of a minute, kept as a u32 but signed.
template <auto member>
constexpr Rule Slack(uint16_t column) {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "a slack is a u32");
    return Series<member>({&SlackForm<member>, kDuration}, column, column, 0);
}

template <auto member>
constexpr Rule Percent(uint16_t column) {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "a percentage is a u32");
    return Series<member>({&PercentForm<member>, kNumber}, column, column, 0);
}

template <auto member>
constexpr Rule Small(uint16_t column) {
    static_assert(std::is_same_v<ElementOf<member>, uint16_t>, "a small column shows a u16");
    return Series<member>({&SmallForm<member>, kNumber}, column, column, 0);
}

template <auto member, MissingDay missing = MissingDay::kNA>
constexpr Rule Date(uint16_t first, uint16_t last = 0) {
    static_assert(kOneOf<ElementOf<member>, uint16_t, DayTime>, "a date column shows a day");
    return Series<member>({&DateForm<member, missing>, kDate}, first, last, 0);
}

// A duration with its format code.
template <auto amount, auto unit = nullptr, bool is_signed = false>
constexpr Rule Duration(uint16_t first, uint16_t last = 0) {
    static_assert(std::is_same_v<ElementOf<amount>, uint32_t>, "an amount is a u32");
    Rule r = Series<amount>({&DurationForm<amount, unit, is_signed>, kDuration}, first, last, 0);
    if constexpr (!std::is_same_v<decltype(unit), std::nullptr_t>) {
        static_assert(std::is_same_v<ElementOf<unit>, uint16_t>, "a unit code is a u16");
        CheckSeries<unit>(r.first, r.last, 0);
    }
    return r;
}

template <auto member>
constexpr Rule Text(uint16_t first, uint16_t last = 0) {
    static_assert(std::is_same_v<ElementOf<member>, HandleBuffer>, "a text column shows a HandleBuffer");
    return Series<member>(&TextForm<member, TaskRow>, first, last, 0);
}

// A hyperlink part: the three texts live in one member, so they have their own writers.
template <HandleBuffer HyperlinkTexts::*part>
constexpr Rule HyperlinkText(uint16_t column) {
    return Columns(column, column, &HyperlinkTextForm<part, TaskRow>);
}

template <auto member, uint32_t mask>
constexpr Rule Flag(uint16_t column) {
    static_assert(kOneOf<ElementOf<member>, uint8_t, uint32_t>, "a flag is a byte or a word");
    return Series<member>({&FlagForm<member, mask>, kFlag}, column, column, 0);
}

// Column first + k shows bit first_bit + k of the word.
template <auto member, uint8_t first_bit>
constexpr Rule FlagBits(uint16_t first, uint16_t last) {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "a flag series is a word");
    if (last < first || first_bit + (last - first) > 31) SeriesDoesNotFitItsField();
    return Columns(first, last, {&FlagBitsForm<member, first_bit>, kFlag});
}

template <auto member, uint8_t table_start, uint8_t table_size>
constexpr Rule HostText(uint16_t column) {
    static_assert(std::is_same_v<ElementOf<member>, uint16_t>, "a value-text code is a u16");
    static_assert(table_start + table_size <= 37, "the sub-table lies outside the value texts");
    return Series<member>({&HostTextForm<member, table_start, table_size>, kText}, column, column, 0);
}

template <auto member>
constexpr Rule Accrual(uint16_t first, uint16_t last = 0) {
    static_assert(std::is_same_v<ElementOf<member>, uint16_t>, "an accrual code is a u16");
    return Series<member>({&AccrualForm<member>, kText}, first, last, 0);
}

template <auto member>
constexpr Rule OutlineCode(uint16_t first, uint16_t last) {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "an outline-code value ID is a u32");
    return Series<member>({&OutlineCodeForm<member>, kText}, first, last, 0);
}

// Columns no task row fills (the assignments' own, under the task section's names), of the type
// they have where they are filled: nothing is written.
constexpr Rule Empty(uint16_t first, uint16_t last = 0, ColumnType type = kText) {
    return Columns(first, last, {&EmptyForm, type});
}

// The columns with rules of their own (task_row.h), by their writers: the type each writes.
struct OwnColumn {
    void (*write)(uint32_t, ProcState*);
    ColumnType type;
};
constexpr OwnColumn kOwnColumns[] = {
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

// kUntyped, which the index refuses, for a writer the list above does not name.
constexpr ColumnType OwnType(void (*write)(uint32_t, ProcState*)) {
    for (const OwnColumn& own : kOwnColumns)
        if (own.write == write) return own.type;
    return kUntyped;
}

template <void (*write)(uint32_t, ProcState*)>
constexpr Rule Own(uint16_t column) {
    return Columns(column, column, {&OwnForm<write>, OwnType(write)});
}

// Value-text sub-tables: task types, priorities, constraint types.
constexpr uint8_t kTaskTypeTexts = 0, kTaskTypeCount = 3;
// The constraint texts are entries 13 to 20, as 13 + 8 = 21 is the first entry past them. Both
// numbers must follow any change in the order of the texts.
constexpr uint8_t kConstraintTexts = 13, kConstraintCount = 8;

// A flag byte of the task record holds 1 when set; effort driven holds 8.
constexpr uint32_t kFlagSet = 0x1;
constexpr uint32_t kEffortDrivenSet = 0x8;
constexpr uint32_t kFlagAnyBit = 0xFF;
constexpr uint32_t kFlagWordABit = 0x80000;
// The schedule flags byte: Active, and a bit whose meaning is unknown (its column is named
// by the bit).
constexpr uint32_t kScheduleActive = 0x04;
constexpr uint32_t kScheduleFlag0x20 = 0x20;

using T = TaskRecord;
using M = MissingDay;

constexpr Rule kRules[] = {
    Own<&WriteTaskName>(0),
    Duration<&T::duration, &T::duration_unit>(1),
    Date<&T::start, M::kBlank>(2, 0),
    Date<&T::finish, M::kBlank>(3, 0),
    Own<&WriteTaskPredecessors>(4),
    WorkHours<&T::work>(5),
    Money<&T::cost>(6),
    Own<&WriteTaskPriority>(7),
    Percent<&T::percent_complete>(8),
    Percent<&T::percent_work_complete>(9),
    Typed<&T::unique_id>(10),
    Typed<&T::id>(11),
    Date<&T::baseline_start>(12),
    Date<&T::actual_start>(13),
    Own<&WriteStartVariance>(14),
    Date<&T::baseline_finish>(15),
    Date<&T::actual_finish>(16),
    Own<&WriteFinishVariance>(17),
    Duration<&T::baseline_duration, &T::baseline_duration_unit>(18),
    Duration<&T::actual_duration, &T::duration_unit>(19),
    Duration<&T::remaining_duration, &T::duration_unit>(20),
    Own<&WriteDurationVariance>(21),
    Date<&T::early_start, M::kBlank>(22, 0),
    Date<&T::early_finish, M::kBlank>(23, 0),
    Date<&T::late_start, M::kBlank>(24, 0),
    Date<&T::late_finish, M::kBlank>(25, 0),
    Slack<&T::free_slack>(26),
    Own<&WriteTotalSlack>(27),
    Own<&WriteLevelingDelay>(28),
    WorkHours<&T::baseline_work>(29),
    WorkHours<&T::actual_work>(30),
    WorkHours<&T::remaining_work>(31),
    WorkHours<&T::overtime_work>(32),
    WorkHours<&T::actual_overtime_work>(33),
    WorkHours<&T::remaining_overtime_work>(34),
    Own<&WriteRegularWork>(35),
    WorkVariance<&T::work_variance>(36),
    Money<&T::fixed_cost>(37),
    Money<&T::baseline_cost>(38),
    Money<&T::actual_cost>(39),
    Money<&T::remaining_cost>(40),
    Money<&T::overtime_cost>(41),
    Money<&T::actual_overtime_cost>(42),
    Money<&T::remaining_overtime_cost>(43),
    Accrual<&T::fixed_cost_accrual>(44),
    Money<&T::cost_variance>(45),
    Empty(46),
    Own<&WriteHyperlinkTarget>(47),
    HyperlinkText<&HyperlinkTexts::text>(48),
    HyperlinkText<&HyperlinkTexts::address>(49),
    HyperlinkText<&HyperlinkTexts::sub_address>(50),
    Own<&WriteAlwaysNo>(51),
    Empty(52, 52, kDuration),  // Assignment Delay
    Empty(53, 53, kNumber),    // Assignment Units
    HostText<&T::constraint_type, kConstraintTexts, kConstraintCount>(54),
    Date<&T::constraint_date>(55),
    Text<&T::contact>(56),
    Date<&T::created, M::kBlank>(57, 0),
    Flag<&T::critical, kFlagSet>(58),
    Flag<&T::effort_driven, kEffortDrivenSet>(59),
    Flag<&T::hide_bar, kFlagSet>(60),
    Flag<&T::level_assignments, kFlagAnyBit>(61),
    Flag<&T::leveling_can_split, kFlagAnyBit>(62),
    Flag<&T::flag_word_a, kFlagWordABit>(63),
    Flag<&T::marked, kFlagSet>(64),
    Flag<&T::milestone, kFlagSet>(65),
    Typed<&T::item_count>(66),
    Typed<&T::outline_level>(67),
    Own<&WriteOutlineNumberColumn>(68),
    Flag<&T::rollup, kFlagSet>(69),
    Date<&T::stop>(70),
    Date<&T::resume>(71),
    Text<&T::subproject_file>(72),
    Flag<&T::task_flag_f73, kFlagSet>(73),
    Own<&WriteSummaryFlag>(74),
    Own<&WriteTaskSuccessors>(75),
    HostText<&T::task_type, kTaskTypeTexts, kTaskTypeCount>(76),
    Empty(77),
    Own<&WriteWbs>(78),
    Money<&T::custom_cost>(79, 88),
    Date<&T::custom_date>(89, 98),
    Duration<&T::custom_duration, &T::custom_duration_unit, true>(99, 108),
    Date<&T::custom_finish>(109, 118),
    FlagBits<&T::custom_flags, 1>(119, 138),
    Typed<&T::custom_number>(139, 158),
    Date<&T::custom_start>(159, 168),
    Text<&T::custom_text>(169, 198),
    Own<&WriteTaskNotes>(199),
    Money<&T::baseline_n_cost>(200, 209),
    Duration<&T::baseline_n_duration, &T::baseline_n_duration_unit>(210, 219),
    Date<&T::baseline_n_finish>(220, 229),
    Date<&T::baseline_n_start>(230, 239),
    WorkHours<&T::baseline_n_work>(240, 249),
    Date<&T::baseline_deliverable_finish>(250),
    Date<&T::baseline_deliverable_start>(251),
    Date<&T::baseline_n_deliverable_finish>(252, 261),
    Date<&T::baseline_n_deliverable_start>(262, 271),
    Flag<&T::estimated, kFlagAnyBit>(272),
    Small<&T::task_numeric_code>(273),
    Date<&T::deadline>(274),
    Own<&WriteInheritedFlag>(275),
    Slack<&T::start_slack>(276),
    Slack<&T::finish_slack>(277),
    Own<&WriteEarnedValueMethod>(278),
    Money<&T::baseline_fixed_cost>(279),
    Accrual<&T::fixed_cost_accrual>(280),
    OutlineCode<&T::outline_code_value>(281, 290),
    Money<&T::baseline_n_fixed_cost>(291, 300),
    Accrual<&T::baseline_n_fixed_cost_accrual>(301, 310),
    SummaryMoney<&T::budget_cost>(311),
    SummaryWorkHours<&T::budget_work>(312),
    SummaryMoney<&T::baseline_budget_cost>(313),
    SummaryWorkHours<&T::baseline_budget_work>(314),
    SummaryMoney<&T::baseline_n_budget_cost>(315, 324),
    SummaryWorkHours<&T::baseline_n_budget_work>(325, 334),
    Date<&T::extra_date_a>(335),
    Date<&T::extra_date_b>(336),
    Own<&WriteCalendarName>(337),
    Own<&WriteTaskGuid>(338),
    Own<&WriteCalendarGuid>(339),
    Own<&WriteDocumentFileName>(340),
    Flag<&T::overallocated, kFlagAnyBit>(341),
    Duration<&T::baseline_n_estimated_duration, &T::baseline_n_duration_unit>(342, 351),
    Date<&T::baseline_n_estimated_start>(352, 361),
    Date<&T::baseline_n_estimated_finish>(362, 371),
    Duration<&T::baseline_estimated_duration, &T::baseline_duration_unit>(372),
    Date<&T::baseline_estimated_start>(373),
    Date<&T::baseline_estimated_finish>(374),
    Duration<&T::scheduled_duration, &T::duration_unit>(375),
    Date<&T::scheduled_start, M::kBlank>(376, 0),
    Date<&T::scheduled_finish, M::kBlank>(377, 0),
    Flag<&T::schedule_flags, kScheduleActive>(378),
    Flag<&T::schedule_flags, kScheduleFlag0x20>(379),
    Own<&WriteSchedulingMode>(380),
};

}  // namespace

constexpr ColumnRules<TaskRow, kTaskColumns> kTaskColumnRules = MakeColumnRules<kTaskColumns>(kRules);

ColumnType TaskColumnType(uint32_t column, bool fixed_meta) { return kTaskColumnRules.Type(column, fixed_meta); }

}  // namespace mpp
