// The item tables of a task's "VarMeta"/"Var2Data" variable data in the FixedMeta layout: which
// item type fills which field of the task record, and how the item's data is decoded. The two
// directory forms have a table each (task_var_items_new.cpp for FileId 1226, 1228 and 1233,
// task_var_items_old.cpp for FileId 1224); task_var_data.cpp finds a task's items and applies
// them.
//
// An item at offset O of "Var2Data" is a u32 size S followed by S bytes of data from D = O + 4.
// A rule covers the series of types first, first + step, ..., last; type first + k * step fills
// element base + k of its field when the field is an array. The rule makers check at compile
// time that the field suits the form and that the series stays inside the array.
#ifndef MPP_FILTER_TASKS_TASK_VAR_ITEMS_H
#define MPP_FILTER_TASKS_TASK_VAR_ITEMS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/storage/var_items.h"
#include "filter/tasks/task_record.h"

namespace mpp {

// How an item's data is decoded.
enum class VarItemForm : uint8_t {
    kText,         // the S bytes as a UTF-16 text (it stops after its first 0 unit)
    kNameIfNone,   // the same, only while the field is empty or its text begins with a 0 unit
    kEight,        // 8 bytes at D, unchanged (doubles)
    kLong,         // u32 at D
    kWord,         // u16 at D
    kByte,         // byte at D
    kDay,          // the day of the time/day pair at D: u16 at D + 2
    kDayTime,      // u16 time, u16 day at D
    kRange,        // no data read: the field := D, its copy := D + S (the notes range)
    kCount,        // no data read: S / 12
    kHyperlink,    // three texts from D + 12, each a u32 length L, 8 bytes skipped, L bytes
    kOutlineCode,  // u16 tag at D, u32 value ID at D + 2; the ID is kept only for a value tag
    kFlagWordA,    // no data read: the field := 0x80000
};

struct VarItemRule {
    uint16_t first;
    uint16_t last;
    uint16_t step;
    VarItemForm form;
    uint8_t base;
    void* (*field)(void* record, uint32_t index);
    // The copy that the later columns show (kLong: the value, kDay and kDayTime: the day, kRange:
    // the end), or null.
    void* (*copy)(void* record, uint32_t index);
};

struct VarItemTable {
    const VarItemRule* rules;
    uint32_t count;
};

// FileId 1226, 1228, 1233: by item type.
VarItemTable NewVarItemTable();
// FileId 1224: by type code.
VarItemTable OldVarItemTable();
// FileId 1224, in a document whose task names come as code 0x1A00 (none carries 0x0B00): the
// rule that takes the place of custom start 2 there.
const VarItemRule& OldNameRule();

// The rule that claims type, or null.
const VarItemRule* FindVarItemRule(VarItemTable table, uint32_t type);

// Bytes of data from D that a form reads; an item whose size word is smaller is passed over.
constexpr uint32_t VarItemWidth(VarItemForm form) {
    switch (form) {
        case VarItemForm::kEight: return 8;
        case VarItemForm::kLong:
        case VarItemForm::kDay:
        case VarItemForm::kDayTime: return 4;
        case VarItemForm::kWord: return 2;
        case VarItemForm::kByte: return 1;
        case VarItemForm::kOutlineCode: return 6;
        default: return 0;
    }
}

namespace var_item_rules {

using item_rules::Elements;
using item_rules::MemberOf;

template <VarItemForm form, typename E>
constexpr bool Suits() {
    switch (form) {
        case VarItemForm::kText:
        case VarItemForm::kNameIfNone: return std::is_same_v<E, HandleBuffer>;
        case VarItemForm::kEight: return std::is_same_v<E, Amount8> || std::is_same_v<E, double>;
        case VarItemForm::kLong:
        case VarItemForm::kRange:
        case VarItemForm::kCount:
        case VarItemForm::kOutlineCode:
        case VarItemForm::kFlagWordA: return std::is_same_v<E, uint32_t>;
        case VarItemForm::kWord:
        case VarItemForm::kDay: return std::is_same_v<E, uint16_t>;
        case VarItemForm::kByte: return std::is_same_v<E, uint8_t>;
        case VarItemForm::kDayTime: return std::is_same_v<E, DayTime>;
        case VarItemForm::kHyperlink: return std::is_same_v<E, HyperlinkTexts>;
    }
    return false;
}

// The type a form's copy has.
template <VarItemForm form, typename E>
constexpr bool CopySuits() {
    switch (form) {
        case VarItemForm::kLong:
        case VarItemForm::kRange: return std::is_same_v<E, uint32_t>;
        case VarItemForm::kDay:
        case VarItemForm::kDayTime: return std::is_same_v<E, uint16_t>;
        default: return false;
    }
}

// Element index of the record's member (the member itself when it is not an array).
template <auto member>
void* FieldAt(void* record, uint32_t index) {
    using Traits = MemberOf<decltype(member)>;
    auto& field = static_cast<typename Traits::Record*>(record)->*member;
    if constexpr (std::is_array_v<typename Traits::Field>) {
        return &field[index];
    } else {
        (void)index;
        return &field;
    }
}

template <auto member>
consteval uint32_t ElementCount() {
    return Elements<typename MemberOf<decltype(member)>::Field>::kCount;
}

// Not constexpr: reaching it while a table is evaluated at compile time is a compile error.
void SeriesDoesNotFitItsField();

}  // namespace var_item_rules

// A rule for the series first..last (step apart) filling member from element base, and copy
// beside it when one is given.
template <auto member, VarItemForm form, auto copy = nullptr>
consteval VarItemRule VarSeries(uint16_t first, uint16_t last, uint16_t step = 1, uint8_t base = 0) {
    using namespace var_item_rules;
    using Field = typename MemberOf<decltype(member)>::Field;
    static_assert(Suits<form, typename Elements<Field>::Type>(), "the field's type does not suit the form");
    if (step == 0 || last < first || (last - first) % step != 0 ||
        uint32_t{base} + (last - first) / step >= ElementCount<member>())
        SeriesDoesNotFitItsField();
    void* (*copy_at)(void*, uint32_t) = nullptr;
    if constexpr (!std::is_same_v<decltype(copy), std::nullptr_t>) {
        using Copy = typename MemberOf<decltype(copy)>::Field;
        static_assert(CopySuits<form, typename Elements<Copy>::Type>(), "the copy's type does not suit the form");
        if (uint32_t{base} + (last - first) / step >= ElementCount<copy>()) SeriesDoesNotFitItsField();
        copy_at = &FieldAt<copy>;
    }
    return VarItemRule{first, last, step, form, base, &FieldAt<member>, copy_at};
}

// A rule for one type filling member (element base of an array).
template <auto member, VarItemForm form, auto copy = nullptr>
consteval VarItemRule VarSingle(uint16_t type, uint8_t base = 0) {
    return VarSeries<member, form, copy>(type, type, 1, base);
}

// True when no two rules of a table claim the same type (checked for each table).
template <size_t n>
consteval bool VarTypesAreClaimedOnce(const VarItemRule (&rules)[n]) {
    for (size_t a = 0; a < n; ++a)
        for (uint32_t t = rules[a].first; t <= rules[a].last; t += rules[a].step)
            for (size_t b = a + 1; b < n; ++b)
                if (t >= rules[b].first && t <= rules[b].last && (t - rules[b].first) % rules[b].step == 0)
                    return false;
    return true;
}

}  // namespace mpp

#endif
