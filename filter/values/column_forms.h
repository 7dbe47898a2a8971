// The column forms and rule makers every kind's column table shares: a form writes one field of
// a row from an element of its record's field; a maker pairs the form with the type of value it
// writes and checks at compile time that the field suits it. A maker finds the row its rule
// writes from the member's record: each kind names its row for its record (ColumnRowOf). Every
// row has `record` (the decoded record) and `fixed_meta` (the document's layout).
#ifndef MPP_FILTER_VALUES_COLUMN_FORMS_H
#define MPP_FILTER_VALUES_COLUMN_FORMS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/frame/routines.h"
#include "filter/storage/member_traits.h"
#include "filter/values/column_rules.h"
#include "filter/values/value_writers.h"

namespace mpp {

// The row type whose `record` is a Record: each kind with a column table specializes it.
template <typename Record>
struct ColumnRowOf;

template <auto member>
using RowFor = typename ColumnRowOf<member_traits::RecordOf<member>>::Type;

// The word a missing date writes.
enum class MissingDay : uint8_t { kNA, kBlank };

namespace column_forms {

using member_traits::ElementOf;

template <typename E, typename... Allowed>
inline constexpr bool kOneOf = (std::is_same_v<E, Allowed> || ...);

// A number's value as a u32 (a date-time's day).
template <auto member, typename Record>
uint32_t ValueOf(const Record& record, uint32_t k) {
    const auto& e = RuleElement<member>(record, k);
    if constexpr (std::is_same_v<ElementOf<member>, DayTime>)
        return e.day;
    else
        return static_cast<uint32_t>(e);
}

// ---- The forms ---------------------------------------------------------------------------------
// Every form begins its field with exactly one SO_VALUE or SO_FIELD_BEGIN; the row ends it.

// SO_VALUE with the field as held.
template <auto member, typename Row>
void NumberForm(const Row& row, uint32_t k, ProcState* ps) {
    out::Value(ps, &RuleElement<member>(row.record, k));
}

// SO_VALUE with the field widened to a u32.
template <auto member, typename Row>
void WidenedForm(const Row& row, uint32_t k, ProcState* ps) {
    const uint32_t value = ValueOf<member>(row.record, k);
    out::Value(ps, &value);
}

// A percentage: whole percent in the FixedMeta layout, hundredths in the FixFix layout, sent in
// whole percent.
template <auto member, typename Row>
void WholePercentForm(const Row& row, uint32_t k, ProcState* ps) {
    const int32_t stored = static_cast<int32_t>(ValueOf<member>(row.record, k));
    const int32_t percent = row.fixed_meta ? stored : WholePercent(stored);
    out::Value(ps, &percent);
}

// The day as a u32 (a date-time's time of day after it), or SO_FIELD_BEGIN and the missing-date
// word.
template <auto member, MissingDay missing, typename Row>
void DateForm(const Row& row, uint32_t k, ProcState* ps) {
    static constexpr const char* kWords[] = {"NA", " "};
    const char* word = kWords[static_cast<uint8_t>(missing)];
    const auto& date = RuleElement<member>(row.record, k);
    if constexpr (std::is_same_v<ElementOf<member>, DayTime>)
        PutDateTime(date, word, ps);
    else
        PutDate(date, word, ps);
}

// A duration (tenths of a minute) shown in the unit of its format field (none: format 0); a
// custom duration or a delay is signed.
template <auto amount, auto unit, bool is_signed, typename Row>
void DurationForm(const Row& row, uint32_t k, ProcState* ps) {
    uint16_t code = 0;
    if constexpr (!std::is_same_v<decltype(unit), std::nullptr_t>)
        code = static_cast<uint16_t>(ValueOf<unit>(row.record, k));
    const uint32_t stored = ValueOf<amount>(row.record, k);
    PutShownDuration(is_signed ? static_cast<double>(static_cast<int32_t>(stored)) : stored, code, ps);
}

// Money stored in hundredths in a cell (the FixedMeta layout's double, the FixFix layout's
// signed integer; the custom costs too), sent in currency units.
template <auto member, typename Row>
void MoneyForm(const Row& row, uint32_t k, ProcState* ps) {
    PutMoney(MoneyOfHundredths(CellNumber(RuleElement<member>(row.record, k), row.fixed_meta)), ps);
}

// "Yes" when the field and the mask have a bit in common, else "No".
template <auto member, uint32_t mask, typename Row>
void FlagForm(const Row& row, uint32_t k, ProcState* ps) {
    PutYesNo((ValueOf<member>(row.record, k) & mask) != 0, ps);
}

// Column first + k: bit first_bit + k of the word.
template <auto member, uint8_t first_bit, typename Row>
void FlagBitsForm(const Row& row, uint32_t k, ProcState* ps) {
    PutYesNo((ValueOf<member>(row.record, 0) >> (first_bit + k) & 1u) != 0, ps);
}

// The value text at the sub-table's start + the field, when within it.
template <auto member, uint8_t start, uint8_t size, typename Row>
void HostTextForm(const Row& row, uint32_t k, ProcState* ps) {
    PutValueTextOrCode(start, size, ValueOf<member>(row.record, k), ps);
}

}  // namespace column_forms

// ---- The makers --------------------------------------------------------------------------------
// Each over the elements from base on of its field (the first column of its line shows element
// base).

// The field as held: a u32, an i32, a double or a cell of 8 bytes.
template <auto member, typename Row = RowFor<member>>
constexpr ColumnRule<Row> Number(uint8_t base = 0) {
    return Series<member>(ColumnWriter<Row>{&column_forms::NumberForm<member, Row>, ColumnType::kNumber}, base);
}

// A u16 sent as a u32.
template <auto member, typename Row = RowFor<member>>
constexpr ColumnRule<Row> Widened(uint8_t base = 0) {
    static_assert(std::is_same_v<member_traits::ElementOf<member>, uint16_t>, "a widened column shows a u16");
    return Series<member>(ColumnWriter<Row>{&column_forms::WidenedForm<member, Row>, ColumnType::kNumber}, base);
}

template <auto member, typename Row = RowFor<member>>
constexpr ColumnRule<Row> WholePercentOf() {
    static_assert(std::is_integral_v<member_traits::ElementOf<member>>, "a percentage is an integer");
    return Series<member>(ColumnWriter<Row>{&column_forms::WholePercentForm<member, Row>, ColumnType::kNumber}, 0);
}

template <auto member, MissingDay missing = MissingDay::kNA, typename Row = RowFor<member>>
constexpr ColumnRule<Row> Date(uint8_t base = 0) {
    static_assert(column_forms::kOneOf<member_traits::ElementOf<member>, uint16_t, DayTime>,
                  "a date column shows a day");
    return Series<member>(ColumnWriter<Row>{&column_forms::DateForm<member, missing, Row>, ColumnType::kDate}, base);
}

// A duration with its format code: a run fits both fields.
template <auto amount, auto unit = nullptr, bool is_signed = false, typename Row = RowFor<amount>>
constexpr ColumnRule<Row> Duration(uint8_t base = 0) {
    static_assert(std::is_same_v<member_traits::ElementOf<amount>, uint32_t>, "an amount is a u32");
    ColumnRule<Row> r = Series<amount>(
        ColumnWriter<Row>{&column_forms::DurationForm<amount, unit, is_signed, Row>, ColumnType::kDuration}, base);
    if constexpr (!std::is_same_v<decltype(unit), std::nullptr_t>) {
        static_assert(std::is_same_v<member_traits::ElementOf<unit>, uint16_t>, "a unit code is a u16");
        const ColumnRule<Row> units = Series<unit>(r.writer, base);
        if (units.elements < r.elements) r.elements = units.elements;
    }
    return r;
}

// Money in a cell.
template <auto member, typename Row = RowFor<member>>
constexpr ColumnRule<Row> Money(uint8_t base = 0) {
    static_assert(std::is_same_v<member_traits::ElementOf<member>, ValueCell>, "money in a cell");
    return Series<member>(ColumnWriter<Row>{&column_forms::MoneyForm<member, Row>, ColumnType::kNumber}, base);
}

template <auto member, uint32_t mask, typename Row = RowFor<member>>
constexpr ColumnRule<Row> Flag(uint8_t base = 0) {
    static_assert(std::is_integral_v<member_traits::ElementOf<member>>, "a flag is an integer");
    return Series<member>(ColumnWriter<Row>{&column_forms::FlagForm<member, mask, Row>, ColumnType::kFlag}, base);
}

// Column first + k shows bit first_bit + k of the word.
template <auto member, uint8_t first_bit, typename Row = RowFor<member>>
constexpr ColumnRule<Row> FlagBits() {
    static_assert(std::is_same_v<member_traits::ElementOf<member>, uint32_t>, "a flag series is a word");
    static_assert(first_bit < 32, "the first bit lies outside the word");
    return {RuleLayout::kBoth, 0, 0, static_cast<uint16_t>(32 - first_bit),
            ColumnWriter<Row>{&column_forms::FlagBitsForm<member, first_bit, Row>, ColumnType::kFlag}};
}

// A code shown as a value text of the sub-table of size texts from start.
template <auto member, uint8_t start, uint8_t size, typename Row = RowFor<member>>
constexpr ColumnRule<Row> HostText() {
    static_assert(std::is_integral_v<member_traits::ElementOf<member>>, "a value-text code is an integer");
    static_assert(start + size <= 37, "the sub-table lies outside the value texts");
    return Series<member>(ColumnWriter<Row>{&column_forms::HostTextForm<member, start, size, Row>, ColumnType::kText},
                          0);
}

template <auto member, typename Row = RowFor<member>>
constexpr ColumnRule<Row> Text(uint8_t base = 0) {
    static_assert(std::is_same_v<member_traits::ElementOf<member>, HandleBuffer>, "a text column shows a HandleBuffer");
    return Series<member>(ColumnWriter<Row>{&TextForm<member, Row>}, base);
}

}  // namespace mpp

#endif
