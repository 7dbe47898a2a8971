// The item tables of the FixFix layout: for each record kind, which item types of a record's
// variable-data item list fill which field of the kind's decoded record, and how the payload is
// decoded. The tables are data (tasks/task_items.cpp, resources/resource_items.cpp,
// assignments/assignment_items.cpp), which each kind's descriptor names; one
// walker in chains.cpp applies them.
//
// A rule covers a series of types first, first + step, ..., last; type first + k * step fills
// element base + k of the field when the field is an array. The rule makers check at compile
// time that the field's type suits the form and that the series stays inside the array.
#ifndef MPP_FILTER_STORAGE_VAR_ITEMS_H
#define MPP_FILTER_STORAGE_VAR_ITEMS_H

#include <cstddef>
#include <iterator>
#include <cstdint>
#include <type_traits>

#include "filter/frame/handle_buffer.h"
#include "filter/storage/member_traits.h"
#include "filter/storage/record_fields.h"

namespace mpp {

// How an item's payload (N bytes after the 8-byte item header) is decoded.
enum class ItemForm : uint8_t {
    kText,        // u32 chain reference at 0: the chain's text into a HandleBuffer
    kTextIfHigh,  // the same, only when the reference's top byte is 0xFF (rule B)
    kHighWord,    // u16 at 2 (dates: the day number)
    kTimeDay,     // u16 time of day at 0, u16 day at 2, into a DayTime
    kLowWord,     // u16 at 0
    kLong,        // u32 at 0
    kEight,       // 8 bytes at 0, unchanged
    kShortBytes,  // up to 8 bytes into an 8-byte value, the rest zero; a leading 0 clears it
    kCount,       // u32 chain reference: the number of units of its text / divisor
    kHyperlink,   // u32 chain reference: a hyperlink structure split into the three texts
    kContour,     // u32 chain reference: the u32 in bytes 24-27 of its text
};

struct ItemRule {
    uint16_t first;  // first item type of the series
    uint16_t last;   // last item type of the series
    uint8_t step;    // distance between two types of the series
    ItemForm form;
    uint8_t base;                                  // array element that the first type fills
    uint8_t divisor;                               // kCount: units per counted thing
    void* (*field)(void* record, uint32_t index);  // the field that element index fills
};

struct ItemTable {
    const ItemRule* rules;
    uint32_t count;
};

namespace item_rules {

using member_traits::Elements;
using member_traits::MemberOf;

template <ItemForm form, typename E>
constexpr bool Suits() {
    switch (form) {
        case ItemForm::kText:
        case ItemForm::kTextIfHigh: return std::is_same_v<E, HandleBuffer>;
        case ItemForm::kHighWord: return std::is_same_v<E, uint16_t> || std::is_same_v<E, DayTime>;
        case ItemForm::kTimeDay: return std::is_same_v<E, DayTime>;
        case ItemForm::kLowWord: return std::is_same_v<E, uint16_t>;
        case ItemForm::kLong:
        case ItemForm::kCount:
        case ItemForm::kContour: return std::is_same_v<E, uint32_t>;
        case ItemForm::kEight:
        case ItemForm::kShortBytes: return std::is_same_v<E, Amount8> || std::is_same_v<E, ValueCell>;
        case ItemForm::kHyperlink: return std::is_same_v<E, HyperlinkTexts>;
    }
    return false;
}

// Element index of the record's member (the member itself when it is no array); with date_day, a
// DayTime element's day. Both layouts' rules reach their fields through it.
template <auto member, bool date_day>
void* FieldAt(void* record, uint32_t index) {
    using Traits = MemberOf<decltype(member)>;
    auto& field = static_cast<typename Traits::Record*>(record)->*member;
    auto* element = [&] {
        if constexpr (std::is_array_v<typename Traits::Field>) {
            return &field[index];
        } else {
            (void)index;
            return &field;
        }
    }();
    if constexpr (date_day && std::is_same_v<std::remove_pointer_t<decltype(element)>, DayTime>)
        return &element->day;
    else
        return element;
}

// Not constexpr: reaching it while a table is evaluated at compile time is a compile error.
void SeriesDoesNotFitItsField();

// Fails to compile a table whose series first..last (step apart, from element base) does not
// fit a field of elements elements.
constexpr void CheckSeries(uint32_t first, uint32_t last, uint32_t step, uint32_t base, uint32_t elements) {
    if (step == 0 || last < first || (last - first) % step != 0 || base + (last - first) / step >= elements)
        SeriesDoesNotFitItsField();
}

// True when type is one of the rule's series (any rule type with the members first, last and
// step: the FixFix and the FixedMeta item rules).
template <typename Rule>
constexpr bool Claims(const Rule& rule, uint32_t type) {
    return type >= rule.first && type <= rule.last && (type - rule.first) % rule.step == 0;
}

// The first of count rules that claims type, or null.
template <typename Rule>
const Rule* FindRule(const Rule* rules, uint32_t count, uint32_t type) {
    for (uint32_t i = 0; i < count; ++i)
        if (Claims(rules[i], type)) return &rules[i];
    return nullptr;
}

}  // namespace item_rules

// A rule for the series first..last (step apart) filling member (an array from element base).
// constexpr, not consteval: clang 14 rejects a consteval call that initialises a local variable
// inside a consteval template (a compiler fault); the tables that use it are constexpr.
template <auto member, ItemForm form>
constexpr ItemRule Series(uint16_t first, uint16_t last, uint8_t step = 1, uint8_t base = 0) {
    using Field = typename item_rules::MemberOf<decltype(member)>::Field;
    using Element = typename item_rules::Elements<Field>::Type;
    static_assert(item_rules::Suits<form, Element>(), "the field's type does not suit the form");
    item_rules::CheckSeries(first, last, step, base, item_rules::Elements<Field>::kCount);
    return ItemRule{first, last, step, form, base, 0, &item_rules::FieldAt<member, form != ItemForm::kTimeDay>};
}

// A rule for one type filling member.
template <auto member, ItemForm form>
consteval ItemRule Single(uint16_t type) {
    return Series<member, form>(type, type);
}

// A Count rule: the units of the chain's text divided by divisor.
template <auto member>
consteval ItemRule Count(uint16_t type, uint8_t divisor) {
    ItemRule rule = Series<member, ItemForm::kCount>(type, type);
    if (divisor == 0) item_rules::SeriesDoesNotFitItsField();
    rule.divisor = divisor;
    return rule;
}

// True when no two rules of a table claim the same type (checked for each table). Any rule type
// with the series members first, last and step will do (the FixedMeta item tables use it too).
template <typename Rules>
consteval bool TypesAreClaimedOnce(const Rules& rules) {
    const size_t n = std::size(rules);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            for (uint32_t t = rules[a].first; t <= rules[a].last; t += rules[a].step)
                if (item_rules::Claims(rules[b], t)) return false;
    return true;
}

// The rule that claims type, or null.
const ItemRule* FindItemRule(ItemTable table, uint32_t type);

}  // namespace mpp

#endif
