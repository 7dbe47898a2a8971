// The task row's columns as data: for each column or series of columns, its form and the field of
// the task record it shows. A series shows consecutive elements of one array field. The rule
// makers check at compile time that the field's type suits the form and that a series stays
// inside its array; the table is checked to name every column exactly once.
#include <array>
#include <cstddef>
#include <type_traits>

#include "filter/storage/var_items.h"
#include "filter/tasks/fixed_record_bytes.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_row.h"

namespace mpp {

namespace task_columns {

// Not constexpr and never defined: reaching one of these while the table is evaluated at compile
// time is a compile error.
void SeriesDoesNotFitItsField();
void ColumnIsNotCovered();
void ColumnIsCoveredTwice();

}  // namespace task_columns

namespace {

using task_columns::ColumnIsCoveredTwice;
using task_columns::ColumnIsNotCovered;
using task_columns::SeriesDoesNotFitItsField;

// The member traits that the record storage's item tables use.
using item_rules::Elements;
using item_rules::MemberOf;

template <auto member>
using ElementOf = typename Elements<typename MemberOf<decltype(member)>::Field>::Type;

template <auto member>
const ElementOf<member>& Element(const TaskRecord& task, uint32_t k) {
    const auto& field = task.*member;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
        return field[k];
    } else {
        (void)k;
        return field;
    }
}

template <auto member>
const void* AddressOf(const TaskRecord& task, uint32_t k) {
    return &Element<member>(task, k);
}

// A date's day when the element is a DayTime.
template <auto member>
uint32_t ValueOf(const TaskRecord& task, uint32_t k) {
    const auto& e = Element<member>(task, k);
    if constexpr (std::is_same_v<ElementOf<member>, DayTime>)
        return e.day;
    else
        return e;
}

// The building blocks from here to Valued are constexpr, not consteval: clang 14 rejects a
// consteval call that initialises a local variable inside a consteval template (a compiler
// fault). Only the consteval builders reach them, so every rule is still made at compile time.
template <auto member>
constexpr void CheckSeries(uint16_t first, uint16_t last, uint8_t base) {
    if (last < first ||
        uint32_t{base} + (last - first) >= Elements<typename MemberOf<decltype(member)>::Field>::kCount)
        SeriesDoesNotFitItsField();
}

template <typename E, typename... Allowed>
inline constexpr bool kOneOf = (std::is_same_v<E, Allowed> || ...);

constexpr TaskColumnRule Rule(uint16_t first, uint16_t last, TaskForm form) {
    TaskColumnRule r{};
    r.first = first;
    r.last = last;
    r.form = form;
    return r;
}

// Columns first … last (last 0: first alone) showing elements base … of the field.
template <auto member>
constexpr TaskColumnRule Series(TaskForm form, uint16_t first, uint16_t last, uint8_t base) {
    if (last == 0) last = first;
    CheckSeries<member>(first, last, base);
    TaskColumnRule r = Rule(first, last, form);
    r.base = base;
    return r;
}

// The field as held: a u32, a double or an 8-byte amount.
template <auto member>
consteval TaskColumnRule Typed(uint16_t first, uint16_t last = 0, uint8_t base = 0,
                               TaskForm form = TaskForm::kTyped) {
    static_assert(kOneOf<ElementOf<member>, uint32_t, double, Amount8>, "a typed column shows a u32 or 8 bytes");
    TaskColumnRule r = Series<member>(form, first, last, base);
    r.address = &AddressOf<member>;
    return r;
}

template <auto member>
consteval TaskColumnRule SummaryTyped(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    return Typed<member>(first, last, base, TaskForm::kSummaryTyped);
}

// An amount of work (thousandths of a minute) or money (hundredths): an Amount8 holds a double in
// the FixedMeta layout and the truncated 48-bit amount in its low four bytes in the FixFix layout,
// unsigned for work and signed for money (a cost variance may be negative); the baseline and
// budget series are doubles in every layout that has them.
template <auto member, bool is_signed = false>
double AmountOf(const TaskRecord& task, uint32_t k, bool fixed_meta) {
    const auto& e = Element<member>(task, k);
    if constexpr (std::is_same_v<ElementOf<member>, Amount8>) {
        if (fixed_meta) return task_bytes::DoubleOf(e);
        const uint32_t low = task_bytes::Low32Of(e);
        return is_signed ? static_cast<double>(static_cast<int32_t>(low)) : static_cast<double>(low);
    } else {
        (void)fixed_meta;
        return e;
    }
}

template <auto member>
consteval TaskColumnRule WorkHours(uint16_t first, uint16_t last = 0, uint8_t base = 0,
                                   TaskForm form = TaskForm::kWorkHours) {
    static_assert(kOneOf<ElementOf<member>, double, Amount8>, "a work amount is a double or an Amount8");
    TaskColumnRule r = Series<member>(form, first, last, base);
    r.amount = &AmountOf<member>;
    return r;
}

template <auto member>
consteval TaskColumnRule SummaryWorkHours(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    return WorkHours<member>(first, last, base, TaskForm::kSummaryHours);
}

template <auto member>
consteval TaskColumnRule Money(uint16_t first, uint16_t last = 0, uint8_t base = 0, TaskForm form = TaskForm::kMoney) {
    static_assert(kOneOf<ElementOf<member>, double, Amount8>, "money is a double or an Amount8");
    TaskColumnRule r = Series<member>(form, first, last, base);
    r.amount = &AmountOf<member, true>;
    return r;
}

template <auto member>
consteval TaskColumnRule SummaryMoney(uint16_t first, uint16_t last = 0, uint8_t base = 0) {
    return Money<member>(first, last, base, TaskForm::kSummaryMoney);
}

// A field read as a number: the forms that write a u16 code, a day or a flag.
template <auto member>
constexpr TaskColumnRule Valued(TaskForm form, uint16_t first, uint16_t last, uint8_t base = 0) {
    TaskColumnRule r = Series<member>(form, first, last, base);
    r.value = &ValueOf<member>;
    return r;
}

// A slack in tenths of a minute, kept as a u32 but signed.
template <auto member>
consteval TaskColumnRule SlackHours(uint16_t column) {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "a slack is a u32");
    return Valued<member>(TaskForm::kSlackHours, column, column);
}

template <auto member>
consteval TaskColumnRule Small(uint16_t column) {
    static_assert(std::is_same_v<ElementOf<member>, uint16_t>, "a small column shows a u16");
    return Valued<member>(TaskForm::kSmall, column, column);
}

template <auto member>
consteval TaskColumnRule Date(uint16_t first, uint16_t last = 0, MissingDay missing = MissingDay::kNA,
                              uint8_t base = 0) {
    static_assert(kOneOf<ElementOf<member>, uint16_t, DayTime>, "a date column shows a day");
    TaskColumnRule r = Valued<member>(TaskForm::kDate, first, last == 0 ? first : last, base);
    r.missing = missing;
    return r;
}

// A duration with its format code.
template <auto amount, auto unit = nullptr>
consteval TaskColumnRule Duration(uint16_t first, uint16_t last = 0) {
    static_assert(std::is_same_v<ElementOf<amount>, uint32_t>, "an amount is a u32");
    TaskColumnRule r = Valued<amount>(TaskForm::kDuration, first, last == 0 ? first : last);
    if constexpr (!std::is_same_v<decltype(unit), std::nullptr_t>) {
        static_assert(std::is_same_v<ElementOf<unit>, uint16_t>, "a unit code is a u16");
        CheckSeries<unit>(r.first, r.last, 0);
        r.unit = &ValueOf<unit>;
    }
    return r;
}

template <auto member>
consteval TaskColumnRule Text(uint16_t first, uint16_t last = 0) {
    static_assert(std::is_same_v<ElementOf<member>, HandleBuffer>, "a text column shows a HandleBuffer");
    if (last == 0) last = first;
    CheckSeries<member>(first, last, 0);
    TaskColumnRule r = Rule(first, last, TaskForm::kText);
    r.address = &AddressOf<member>;
    return r;
}

// A hyperlink part: the three texts live in one member, so they have their own accessors.
template <HandleBuffer HyperlinkTexts::*part>
const void* HyperlinkPart(const TaskRecord& task, uint32_t) {
    return &(task.hyperlink.*part);
}

template <HandleBuffer HyperlinkTexts::*part>
consteval TaskColumnRule HyperlinkText(uint16_t column) {
    TaskColumnRule r = Rule(column, column, TaskForm::kText);
    r.address = &HyperlinkPart<part>;
    return r;
}

template <auto member>
consteval TaskColumnRule Flag(uint16_t column, uint32_t mask) {
    static_assert(kOneOf<ElementOf<member>, uint8_t, uint32_t>, "a flag is a byte or a word");
    TaskColumnRule r = Valued<member>(TaskForm::kFlag, column, column);
    r.mask = mask;
    return r;
}

// Column first + k shows bit first_bit + k of the word.
template <auto member>
consteval TaskColumnRule FlagBits(uint16_t first, uint16_t last, uint8_t first_bit) {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "a flag series is a word");
    if (last < first || first_bit + (last - first) > 31) SeriesDoesNotFitItsField();
    TaskColumnRule r = Rule(first, last, TaskForm::kFlagSeries);
    r.value = &ValueOf<member>;
    r.table_start = first_bit;
    return r;
}

template <auto member>
consteval TaskColumnRule HostText(uint16_t column, uint8_t table_start, uint8_t table_size) {
    static_assert(std::is_same_v<ElementOf<member>, uint16_t>, "a value-text code is a u16");
    if (table_start + table_size > 37) SeriesDoesNotFitItsField();
    TaskColumnRule r = Valued<member>(TaskForm::kHostText, column, column);
    r.table_start = table_start;
    r.table_size = table_size;
    return r;
}

template <auto member>
consteval TaskColumnRule Accrual(uint16_t first, uint16_t last = 0) {
    static_assert(std::is_same_v<ElementOf<member>, uint16_t>, "an accrual code is a u16");
    return Valued<member>(TaskForm::kAccrual, first, last == 0 ? first : last);
}

template <auto member>
consteval TaskColumnRule OutlineCode(uint16_t first, uint16_t last) {
    static_assert(std::is_same_v<ElementOf<member>, uint32_t>, "an outline-code value ID is a u32");
    return Valued<member>(TaskForm::kOutlineCode, first, last);
}

consteval TaskColumnRule Empty(uint16_t first, uint16_t last = 0) {
    return Rule(first, last == 0 ? first : last, TaskForm::kEmpty);
}

consteval TaskColumnRule Own(void (*write)(uint32_t, ProcState*), uint16_t first, uint16_t last = 0) {
    TaskColumnRule r = Rule(first, last == 0 ? first : last, TaskForm::kOwnRule);
    r.own = write;
    return r;
}

// Value-text sub-tables: task types, priorities, constraint types.
constexpr uint8_t kTaskTypeTexts = 0, kTaskTypeCount = 3;
constexpr uint8_t kConstraintTexts = 13, kConstraintCount = 8;

constexpr uint32_t kFlagBit0 = 0x1;
constexpr uint32_t kFlagBit3 = 0x8;
constexpr uint32_t kFlagAnyBit = 0xFF;
constexpr uint32_t kFlagWordABit = 0x80000;
constexpr uint32_t kScheduleBit2 = 0x04;
constexpr uint32_t kScheduleBit5 = 0x20;

using T = TaskRecord;
using M = MissingDay;

constexpr TaskColumnRule kRules[] = {
    Own(&WriteTaskName, 0),
    Duration<&T::duration, &T::duration_unit>(1),
    Date<&T::start>(2, 0, M::kBlank),
    Date<&T::finish>(3, 0, M::kBlank),
    Own(&WriteTaskPredecessors, 4),
    WorkHours<&T::work>(5),
    Money<&T::cost>(6),
    Own(&WriteTaskPriority, 7),
    Typed<&T::percent_complete>(8),
    Typed<&T::percent_work_complete>(9),
    Typed<&T::unique_id>(10),
    Typed<&T::id>(11),
    Date<&T::baseline_start>(12),
    Date<&T::actual_start>(13),
    Own(&WriteStartVariance, 14),
    Date<&T::baseline_finish>(15),
    Date<&T::actual_finish>(16),
    Own(&WriteFinishVariance, 17),
    Duration<&T::baseline_duration, &T::baseline_duration_unit>(18),
    Duration<&T::actual_duration, &T::duration_unit>(19),
    Duration<&T::remaining_duration, &T::duration_unit>(20),
    Own(&WriteDurationVariance, 21),
    Date<&T::early_start>(22, 0, M::kBlank),
    Date<&T::early_finish>(23, 0, M::kBlank),
    Date<&T::late_start>(24, 0, M::kBlank),
    Date<&T::late_finish>(25, 0, M::kBlank),
    SlackHours<&T::free_slack>(26),
    Own(&WriteTotalSlack, 27),
    Own(&WriteLevelingDelay, 28),
    WorkHours<&T::baseline_work>(29),
    WorkHours<&T::actual_work>(30),
    WorkHours<&T::remaining_work>(31),
    WorkHours<&T::overtime_work>(32),
    WorkHours<&T::actual_overtime_work>(33),
    WorkHours<&T::remaining_overtime_work>(34),
    Own(&WriteRegularWork, 35),
    WorkHours<&T::work_variance>(36),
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
    Own(&WriteHyperlinkTarget, 47),
    HyperlinkText<&HyperlinkTexts::text>(48),
    HyperlinkText<&HyperlinkTexts::address>(49),
    HyperlinkText<&HyperlinkTexts::sub_address>(50),
    Own(&WriteAlwaysNo, 51),
    Empty(52, 53),
    HostText<&T::constraint_type>(54, kConstraintTexts, kConstraintCount),
    Date<&T::constraint_date>(55),
    Text<&T::contact>(56),
    Date<&T::extra_date>(57, 0, M::kBlank),
    Flag<&T::task_flag_f58>(58, kFlagBit0),
    Flag<&T::effort_driven>(59, kFlagBit3),
    Flag<&T::hide_bar>(60, kFlagBit0),
    Flag<&T::level_assignments>(61, kFlagAnyBit),
    Flag<&T::leveling_can_split>(62, kFlagAnyBit),
    Flag<&T::flag_word_a>(63, kFlagWordABit),
    Flag<&T::marked>(64, kFlagBit0),
    Flag<&T::milestone>(65, kFlagBit0),
    Typed<&T::item_count>(66),
    Typed<&T::outline_level>(67),
    Own(&WriteOutlineNumberColumn, 68),
    Flag<&T::rollup>(69, kFlagBit0),
    Date<&T::stop>(70),
    Date<&T::resume>(71),
    Text<&T::subproject_file>(72),
    Flag<&T::task_flag_f73>(73, kFlagBit0),
    Own(&WriteSummaryFlag, 74),
    Own(&WriteTaskSuccessors, 75),
    HostText<&T::task_type>(76, kTaskTypeTexts, kTaskTypeCount),
    Empty(77),
    Own(&WriteWbs, 78),
    Money<&T::custom_cost>(79, 88, 0, TaskForm::kMoneyUnits),
    Date<&T::custom_date>(89, 98),
    Duration<&T::custom_duration, &T::custom_duration_unit>(99, 108),
    Date<&T::custom_finish>(109, 118),
    FlagBits<&T::custom_flags>(119, 138, 1),
    Typed<&T::custom_number>(139, 158),
    Date<&T::custom_start>(159, 168),
    Text<&T::custom_text>(169, 198),
    Own(&WriteTaskNotes, 199),
    Money<&T::baseline_n_cost>(200, 209),
    Duration<&T::baseline_n_duration, &T::baseline_n_duration_unit>(210, 219),
    Date<&T::baseline_n_finish>(220, 229),
    Date<&T::baseline_n_start>(230, 239),
    WorkHours<&T::baseline_n_work>(240, 249),
    Date<&T::baseline_deliverable_finish>(250),
    Date<&T::baseline_deliverable_start>(251),
    Date<&T::baseline_n_deliverable_finish>(252, 261),
    Date<&T::baseline_n_deliverable_start>(262, 271),
    Flag<&T::estimated>(272, kFlagAnyBit),
    Small<&T::numeric_code_273>(273),
    Date<&T::deadline>(274),
    Own(&WriteInheritedFlag, 275),
    SlackHours<&T::start_slack>(276),
    SlackHours<&T::finish_slack>(277),
    Own(&WriteEarnedValueMethod, 278),
    Money<&T::baseline_fixed_cost>(279),
    Accrual<&T::fixed_cost_accrual>(280),
    OutlineCode<&T::outline_code_value>(281, 290),
    Money<&T::baseline_n_fixed_cost>(291, 300),
    Accrual<&T::baseline_n_fixed_cost_accrual>(301, 310),
    SummaryMoney<&T::budget_pair_cost>(311, 311, 0),
    SummaryWorkHours<&T::budget_pair_work>(312, 312, 0),
    SummaryMoney<&T::budget_pair_cost>(313, 313, 1),
    SummaryWorkHours<&T::budget_pair_work>(314, 314, 1),
    SummaryMoney<&T::baseline_n_budget_cost>(315, 324),
    SummaryWorkHours<&T::baseline_n_budget_work>(325, 334),
    Date<&T::extra_date_a>(335),
    Date<&T::extra_date_b>(336),
    Own(&WriteCalendarName, 337),
    Own(&WriteTaskGuid, 338),
    Own(&WriteCalendarGuid, 339),
    Own(&WriteDocumentFileName, 340),
    Flag<&T::overallocated>(341, kFlagAnyBit),
    Duration<&T::baseline_n_duration_copy, &T::baseline_n_duration_unit>(342, 351),
    Date<&T::baseline_n_start_copy>(352, 361),
    Date<&T::baseline_n_finish_copy>(362, 371),
    Duration<&T::baseline_duration_copy, &T::baseline_duration_unit>(372),
    Date<&T::baseline_start_day_copy>(373),
    Date<&T::baseline_finish_day_copy>(374),
    Duration<&T::duration_copy, &T::duration_unit>(375),
    Date<&T::start_day_copy>(376, 0, M::kBlank),
    Date<&T::finish_day_copy>(377, 0, M::kBlank),
    Flag<&T::schedule_flags>(378, kScheduleBit2),
    Flag<&T::schedule_flags>(379, kScheduleBit5),
    Own(&WriteSchedulingMode, 380),
};

constexpr uint32_t kTaskColumns = 381;

// The rule of each column, checked to be exactly one.
consteval std::array<uint8_t, kTaskColumns> RuleOfEachColumn() {
    static_assert(std::size(kRules) < 256, "rule numbers are bytes");
    std::array<uint8_t, kTaskColumns> rule{};
    std::array<bool, kTaskColumns> seen{};
    for (uint32_t i = 0; i < std::size(kRules); ++i)
        for (uint32_t c = kRules[i].first; c <= kRules[i].last; ++c) {
            if (c >= kTaskColumns || seen[c]) ColumnIsCoveredTwice();
            seen[c] = true;
            rule[c] = static_cast<uint8_t>(i);
        }
    for (bool s : seen)
        if (!s) ColumnIsNotCovered();
    return rule;
}

constexpr std::array<uint8_t, kTaskColumns> kRuleOfColumn = RuleOfEachColumn();

}  // namespace

const TaskColumnRule& TaskColumn(uint32_t column) {
    return kRules[kRuleOfColumn[column < kTaskColumns ? column : 0]];
}

}  // namespace mpp
