// The variable data of a FixedMeta record: the items of "Var2Data" that the record's "VarMeta"
// entries point to, and the item tables that say which item type fills which field of the kind's
// decoded record and how. One engine serves every kind and both directory forms (the 12-byte
// entries of FileId 1226, 1228 and 1233 with an item type, the 8-byte entries of FileId 1224
// with a type code); each kind's tables hold its differences as data (tasks in
// task_var_items.cpp, resources in resource_var_items.cpp, assignments in
// assignment_var_items.cpp). The kinds find their entries in the directory and hand each to
// ApplyVarItem.
//
// "Var2Data" item at offset O:
//   O        u32  S, the size of the data
//   O + 4    S    the data (D = O + 4)
// An item is applied only when it lies wholly inside the stream (it may end where the stream
// ends) and holds at least the bytes its form reads; any other item is passed over. One that runs
// past the end of the stream, or an entry whose offset lies beyond it, is damage: reported on the
// stream ("Var2Data" for the item's size, "VarMeta" for the entry's offset), and the kind's
// variable data counts as damaged from then on (ReportVarDataDamage).
//
// A rule covers the series of types first, first + step, ..., last; type first + k * step fills
// element base + k of its field when the field is an array. The rule makers check at compile time
// that the field (and the second field, where the form fills one) suits the form and that the
// series stays inside the arrays.
#ifndef MPP_FILTER_STORAGE_VAR_DATA_ITEMS_H
#define MPP_FILTER_STORAGE_VAR_DATA_ITEMS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/frame/handle_buffer.h"
#include "filter/storage/record_fields.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_items.h"

namespace mpp {

// How an item's data is decoded.
enum class VarForm : uint8_t {
    kText,          // the S bytes as a UTF-16 text (it stops after its first 0 unit)
    kEight,         // 8 bytes at D, unchanged (doubles, amounts, value cells)
    kLong,          // u32 at D; the second field (a copy the later columns show) gets it too
    kWord,          // u16 at D
    kByte,          // byte at D
    kDay,           // the day of the time/day pair at D: u16 at D + 2 (a DayTime field: its day);
                    // the second field gets the day too
    kDayTime,       // u16 time, u16 day at D; the second field gets the day
    kDuration,      // u32 amount at D; the u16 unit code at D + 4, when the item holds one, into
                    // the second field
    kRange,         // no data read: the note's range, the field := D, the second := D + S; an
                    // item of no data is no note
    kCount,         // no data read: S / 12, the number of 12-byte entries the item holds
    kHyperlink,     // the S bytes as a hyperlink structure, split into its three texts
    kOutlineValue,  // u16 tag at D, u32 value ID at D + 2; the ID only for a value tag
    kFlagWordA,     // no data read: the field := 0x80000
};

// Whether an item overwrites its field, or fills it only while the field is still empty (no text,
// no day, all zero): used where a later set of types repeats the values of a first set that
// Microsoft Project reads back, and where a type names a field only in some documents.
enum class VarFill : uint8_t { kAlways, kWhenEmpty };

struct VarItemRule {
    uint16_t first;  // first item type of the series
    uint16_t last;   // last item type of the series
    uint16_t step;   // distance between two types of the series
    VarForm form;
    VarFill fill;
    uint8_t base;  // array element that the first type fills
    void* (*field)(void* record, uint32_t index);
    void* (*second)(void* record, uint32_t index);  // see the form; null when it has none
};

struct VarItemTable {
    const VarItemRule* rules;
    uint32_t count;
};

// Two tables of rules as one, for rules that two tables share.
template <size_t a, size_t b>
consteval std::array<VarItemRule, a + b> JoinedRules(const VarItemRule (&first)[a], const VarItemRule (&second)[b]) {
    std::array<VarItemRule, a + b> joined{};
    for (size_t i = 0; i < a; ++i) joined[i] = first[i];
    for (size_t i = 0; i < b; ++i) joined[a + i] = second[i];
    return joined;
}

// The field map of the 8-byte form (FileId 1224): one item of its own type code that holds
// several fields, each named by its field ID, a kind's tag in the upper half (tasks 0x0B40,
// resources 0x0C40, assignments 0x0F40) and an item type of the 12-byte form in the lower half:
//   D            u32  the length of the data
//   D + 4        u32  N, the number of fields
//   D + 8 + 8i   u32  field ID of field i
//   D + 12 + 8i  u32  offset of its value from D; the value reaches to the next field's value, the
//                     last one to the end of the item
// Its table is by the item type of the field ID.
struct VarFieldMap {
    uint16_t code;  // the item's type code; 0: the kind has no field map
    uint16_t tag;   // the kind's tag, the upper half of its field IDs
    VarItemTable fields;
};

// A kind's tables, one for each directory form.
struct VarItemTables {
    VarItemTable current;  // FileId 1226, 1228, 1233: by item type
    VarItemTable old;      // FileId 1224: by type code
    VarFieldMap old_field_map = {};
    // FileId 1224 whose codes the document's field map names by item type: the types whose items
    // hold their value otherwise than in the 12-byte form, looked up before `current`.
    VarItemTable old_by_type = {};
};

// Outline-code value items: the tags of a value taken from the code's list. Project 2007 and
// 2010 write 0x0701, Project 2013 and later 0x0401 for the same values (the task outline codes of
// the corpus files saved by each, against their XML exports). The files of the corpus carry
// outline-code values for tasks only; resources and assignments are written by the same versions
// and take both tags too.
inline constexpr uint16_t kOutlineValueTags[] = {0x0701, 0x0401};

// Bytes of data from D that a form reads; an item whose size is smaller is passed over.
constexpr uint32_t VarFormWidth(VarForm form) {
    switch (form) {
        case VarForm::kEight: return 8;
        case VarForm::kOutlineValue: return 6;
        case VarForm::kLong:
        case VarForm::kDay:
        case VarForm::kDayTime:
        case VarForm::kDuration: return 4;
        case VarForm::kWord: return 2;
        case VarForm::kByte: return 1;
        default: return 0;
    }
}

// Whether a field map's value can be read by the form: a text is read with the size word of its
// own item, which a field's value has not.
constexpr bool FieldMapCanHold(VarForm form) { return form != VarForm::kText; }

// The rule of table that claims type, or null.
const VarItemRule* FindVarItemRule(VarItemTable table, uint32_t type);

// Applies the item at offset of kind's "Var2Data" to record (the kind's decoded record) by rule,
// type being the type the rule claims.
void ApplyVarItem(const VarItemRule& rule, uint32_t type, uint32_t offset, RecordKind kind, void* record,
                  ProcState* ps);

// Applies the fields of the field map item at offset of kind's "Var2Data" to record by the map's
// table; fields of another kind's tag, of types the table does not list, or whose value lies
// outside the item are passed over.
void ApplyVarFieldMap(const VarFieldMap& map, uint32_t offset, RecordKind kind, void* record, ProcState* ps);

// Finds the rule of table for type and applies the item at offset by it; types the table does not
// list are passed over.
void ApplyVarItemOfTable(VarItemTable table, uint32_t type, uint32_t offset, RecordKind kind, void* record,
                         ProcState* ps);

// What a kind's document changes in the reading of its FixedMeta records' variable data.
struct VarDataQuirks {
    uint32_t old_code_offset = 0;  // FileId 1224: what the document adds to every code
    // FileId 1224: the item type that each code (its upper byte) names, by the document's field
    // map (storage/field_map.h); the codes are then read as those types by the table of the
    // 12-byte form. Null: by the table of the 8-byte form.
    const uint16_t* code_types = nullptr;
    // With code_types: what the document adds to the code of the kind's field-map item (the
    // baselines' item of the 8-byte form, VarItemTables::old_field_map), which its field map
    // does not name.
    uint32_t field_map_offset = 0;
};

// Applies the "VarMeta" entries of the record unique_id (first_var_meta: its index entry's, see
// ScanVarMeta) to the kind's decoded record, by the kind's table of the document's directory
// form. Returns the position of the first entry, 0 when the record has none.
uint32_t ReadVarData(RecordKind kind, uint32_t unique_id, uint32_t first_var_meta, VarDataQuirks quirks, ProcState* ps);

namespace var_item_rules {

using item_rules::Elements;
using item_rules::MemberOf;

template <VarForm form, typename E>
constexpr bool Suits() {
    switch (form) {
        case VarForm::kText: return std::is_same_v<E, HandleBuffer>;
        case VarForm::kEight:
            return std::is_same_v<E, Amount8> || std::is_same_v<E, double> || std::is_same_v<E, ValueCell>;
        case VarForm::kLong:
        case VarForm::kDuration:
        case VarForm::kRange:
        case VarForm::kCount:
        case VarForm::kOutlineValue:
        case VarForm::kFlagWordA: return std::is_same_v<E, uint32_t>;
        case VarForm::kWord: return std::is_same_v<E, uint16_t>;
        case VarForm::kDay: return std::is_same_v<E, uint16_t> || std::is_same_v<E, DayTime>;
        case VarForm::kByte: return std::is_same_v<E, uint8_t>;
        case VarForm::kDayTime: return std::is_same_v<E, DayTime>;
        case VarForm::kHyperlink: return std::is_same_v<E, HyperlinkTexts>;
    }
    return false;
}

// The type of a form's second field; false for the forms without one.
template <VarForm form, typename E>
constexpr bool SecondSuits() {
    switch (form) {
        case VarForm::kLong:
        case VarForm::kRange: return std::is_same_v<E, uint32_t>;
        case VarForm::kDay:
        case VarForm::kDayTime:
        case VarForm::kDuration: return std::is_same_v<E, uint16_t>;
        default: return false;
    }
}

// The second field is required where the form always fills it.
constexpr bool NeedsSecond(VarForm form) { return form == VarForm::kRange || form == VarForm::kDuration; }

template <auto member>
consteval uint32_t ElementCount() {
    return Elements<typename MemberOf<decltype(member)>::Field>::kCount;
}

}  // namespace var_item_rules

// A rule for the series first..last (step apart) filling member from element base, and second
// beside it where the form fills one.
template <auto member, VarForm form, auto second = nullptr>
consteval VarItemRule VarSeries(uint16_t first, uint16_t last, uint16_t step = 1, uint8_t base = 0,
                                VarFill fill = VarFill::kAlways) {
    using namespace var_item_rules;
    using Field = typename MemberOf<decltype(member)>::Field;
    static_assert(Suits<form, typename Elements<Field>::Type>(), "the field's type does not suit the form");
    item_rules::CheckSeries(first, last, step, base, ElementCount<member>());
    void* (*second_at)(void*, uint32_t) = nullptr;
    if constexpr (!std::is_same_v<decltype(second), std::nullptr_t>) {
        using Second = typename MemberOf<decltype(second)>::Field;
        static_assert(SecondSuits<form, typename Elements<Second>::Type>(),
                      "the second field's type does not suit the form");
        item_rules::CheckSeries(first, last, step, base, ElementCount<second>());
        second_at = &item_rules::FieldAt<second, false>;
    } else {
        static_assert(!NeedsSecond(form), "the form fills a second field");
    }
    return VarItemRule{first,    last, step, form, fill, base, &item_rules::FieldAt<member, form == VarForm::kDay>,
                       second_at};
}

// A rule for one type filling member (element base of an array).
template <auto member, VarForm form, auto second = nullptr>
consteval VarItemRule VarSingle(uint16_t type, uint8_t base = 0, VarFill fill = VarFill::kAlways) {
    return VarSeries<member, form, second>(type, type, 1, base, fill);
}

}  // namespace mpp

#endif
