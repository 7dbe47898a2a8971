// The item tables of an assignment's "VarMeta" entries, as data: for each item type (or series of
// types), how the item's data is decoded and which field of the assignment record it fills.
// Two tables: the 12-byte entries of FileId 1226, 1228 and 1233, and the 8-byte entries of 1224.
//
// An item at "Var2Data" offset O is a u32 size S, then S bytes of data from O + 4. A rule covers
// the types first, first + step, ..., last; type first + k * step fills element base + k of its
// field. The rule makers check at compile time that the field's type suits the form and that a
// series stays inside its array.
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_VAR_ITEMS_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_VAR_ITEMS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/assignments/assignment_record.h"
#include "filter/storage/var_items.h"

namespace mpp {

enum class VarForm : uint8_t {
    kF64,          // 8 bytes into a ValueCell, unchanged
    kDay,          // u16 time (not kept), u16 day: the day, into a u16 day or a DayTime's day
    kDayTime,      // u16 time, u16 day into a DayTime
    kFlag,         // u16 into a uint16_t (bit 0 is the flag)
    kLong,         // u32 into a uint32_t
    kWord,         // u16 into a uint16_t
    kDuration,     // u32 amount into a uint32_t; a u16 unit code after it, when the item holds one,
                   // into the rule's second field
    kText,         // UTF-16 text of S bytes into a HandleBuffer
    kHyperlink,    // the hyperlink's three texts
    kNoteRange,    // the note's byte range [O + 4, O + 4 + S) into the record's note range
    kOutlineCode,  // u16 tag, u32 key: the key into a uint32_t, only when the tag is 0x0701
};

// Whether a rule's item overwrites its field, or fills it only while it is still empty (no text,
// no day, all zero): the second set of custom-field types that later versions write beside the
// first holds the same values, and the first set is what Microsoft Project reads back.
enum class VarFill : uint8_t { kAlways, kWhenEmpty };

struct VarRule {
    uint16_t first;
    uint16_t last;
    uint16_t step;
    VarForm form;
    VarFill fill;
    uint8_t base;
    void* (*field)(AssignmentRecord& a, uint32_t index);
    void* (*second)(AssignmentRecord& a, uint32_t index);  // kDuration: the unit code; kNoteRange: the end
};

struct VarTable {
    const VarRule* rules;
    uint32_t count;
};

// FileId 1226, 1228 and 1233; FileId 1224.
VarTable CurrentVarItems();
VarTable OldVarItems();

// The rule that claims type and the element it fills; null when no rule claims it.
const VarRule* FindVarRule(VarTable table, uint32_t type, uint32_t* element);

namespace var_rules {

template <typename M>
struct MemberOf;
template <typename F>
struct MemberOf<F AssignmentRecord::*> {
    using Field = F;
};

template <auto member>
using FieldType = typename MemberOf<decltype(member)>::Field;
template <auto member>
using Element = std::remove_all_extents_t<FieldType<member>>;

template <auto member>
constexpr uint32_t kElements = std::is_array_v<FieldType<member>> ? std::extent_v<FieldType<member>> : 1;

// Element index of the member; for a day form over a DayTime, the DayTime's day.
template <auto member, VarForm form>
void* FieldAt(AssignmentRecord& a, uint32_t index) {
    auto* element = [&] {
        if constexpr (std::is_array_v<FieldType<member>>) {
            return &(a.*member)[index];
        } else {
            (void)index;
            return &(a.*member);
        }
    }();
    if constexpr (form == VarForm::kDay && std::is_same_v<Element<member>, DayTime>)
        return &element->day;
    else
        return element;
}

template <VarForm form, typename E>
constexpr bool Suits() {
    switch (form) {
        case VarForm::kF64: return std::is_same_v<E, ValueCell>;
        case VarForm::kDay: return std::is_same_v<E, uint16_t> || std::is_same_v<E, DayTime>;
        case VarForm::kDayTime: return std::is_same_v<E, DayTime>;
        case VarForm::kFlag:
        case VarForm::kWord: return std::is_same_v<E, uint16_t>;
        case VarForm::kLong:
        case VarForm::kDuration:
        case VarForm::kNoteRange:
        case VarForm::kOutlineCode: return std::is_same_v<E, uint32_t>;
        case VarForm::kText: return std::is_same_v<E, HandleBuffer>;
        case VarForm::kHyperlink: return std::is_same_v<E, HyperlinkTexts>;
    }
    return false;
}

// Not constexpr: reaching it while a table is evaluated at compile time is a compile error.
void SeriesDoesNotFitItsField();

consteval void CheckSeries(uint16_t first, uint16_t last, uint16_t step, uint8_t base, uint32_t elements) {
    if (step == 0 || last < first || (last - first) % step != 0 || uint32_t{base} + (last - first) / step >= elements)
        SeriesDoesNotFitItsField();
}

}  // namespace var_rules

// Types first..last, step apart, filling member from element base.
template <auto member, VarForm form>
consteval VarRule Items(uint16_t first, uint16_t last, uint16_t step = 1, uint8_t base = 0,
                        VarFill fill = VarFill::kAlways) {
    static_assert(form != VarForm::kDuration && form != VarForm::kNoteRange, "these forms fill two fields");
    static_assert(var_rules::Suits<form, var_rules::Element<member>>(), "the field's type does not suit the form");
    var_rules::CheckSeries(first, last, step, base, var_rules::kElements<member>);
    return VarRule{first, last, step, form, fill, base, &var_rules::FieldAt<member, form>, nullptr};
}

template <auto member, VarForm form>
consteval VarRule Item(uint16_t type) {
    return Items<member, form>(type, type);
}

// Durations with their unit codes after them.
template <auto amount, auto unit>
consteval VarRule Durations(uint16_t first, uint16_t last, VarFill fill) {
    static_assert(var_rules::Suits<VarForm::kDuration, var_rules::Element<amount>>(), "an amount is a u32");
    static_assert(std::is_same_v<var_rules::Element<unit>, uint16_t>, "a unit code is a u16");
    var_rules::CheckSeries(first, last, 1, 0, var_rules::kElements<amount>);
    var_rules::CheckSeries(first, last, 1, 0, var_rules::kElements<unit>);
    return VarRule{first,
                   last,
                   1,
                   VarForm::kDuration,
                   fill,
                   0,
                   &var_rules::FieldAt<amount, VarForm::kDuration>,
                   &var_rules::FieldAt<unit, VarForm::kWord>};
}

// The note's range: its begin and end offsets in "Var2Data".
template <auto begin, auto end>
consteval VarRule NoteRange(uint16_t type) {
    static_assert(std::is_same_v<var_rules::FieldType<begin>, uint32_t>, "a range offset is a u32");
    static_assert(std::is_same_v<var_rules::FieldType<end>, uint32_t>, "a range offset is a u32");
    return VarRule{type,
                   type,
                   1,
                   VarForm::kNoteRange,
                   VarFill::kAlways,
                   0,
                   &var_rules::FieldAt<begin, VarForm::kLong>,
                   &var_rules::FieldAt<end, VarForm::kLong>};
}

}  // namespace mpp

#endif
