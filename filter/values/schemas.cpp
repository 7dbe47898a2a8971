/*
 * Turns a section and a column number into what the host is told of that column: its name, its
 * kind's codes and its type of value. The document's FileId picks the format, which gives the
 * number and order of the columns; the layout flag separately picks the kind, type and codes.
 * DefineFields walks a row's positions, maps each to its column and sends a definition for it,
 * while DefineTableFields takes its columns from a ready list. Both end in DefineNamedField.
 */
#include "filter/values/schemas.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "filter/frame/routines.h"
#include "filter/storage/record_kind.h"
#include "filter/values/value_writers.h"
#include "mpp/host.h"

namespace mpp {

namespace {

// ---- Field kind codes --------------------------------------------------------------------------

// The value forms of the third code: how the host reads what SO_VALUE points to.
constexpr uint32_t kValueFormFloat = 0x10002;
constexpr uint32_t kValueFormDouble = 0x10004;

// The second and third codes depend on the layout for some kinds: a FixedMeta record holds
// doubles where a FixFix record holds 32-bit integers. Money (kinds 0 and 10) is a double in
// both: the files keep hundredths, and the value sent is in currency units.
struct KindCodes {
    uint32_t first;
    uint32_t second_fixed_meta, second_fixfix;
    uint32_t third_fixed_meta, third_fixfix;
};

// Indexed by the kind itself, so each row must stay at its kind's place, 11 included though no
// column uses it. Kind 2, for example, has the third code 0x10004 (a double) under FixedMeta but
// 0x10001 under FixFix.
constexpr KindCodes kKindCodes[kLastFieldKind + 1] = {
    /* 0 */ {0x10002, 24, 24, 0x10004, 0x10004},
    /* 1 */ {0x60689, 0xA14100, 0xA14100, 0x10001, 0x10001},
    /* 2 */ {2, 184, 184, 0x10004, 0x10001},
    /* 3 */ {0, 0, 0, 0x10004, 0x10004},
    /* 4 */ {0, 0, 0, 0x10000, 0x10000},
    /* 5 */ {0, 0, 0, 0x10000, 0x10000},
    /* 6 */ {0x20000, 24, 168, 0x10001, 0x10001},
    /* 7 */ {0x10002, 8, 8, 0x10004, 0x10004},
    /* 8 */ {2, 8, 8, 0x10002, 0x10002},
    /* 9 */ {0, 200, 200, 0x10000, 0x10001},
    /* 10 */ {0x10002, 24, 24, 0x10004, 0x10004},
    /* 11, no column */ {0, 0, 0, 0x10000, 0x10000},
    /* 12 */ {2, 24, 24, 0x10004, 0x10001},
    /* 13 */ {2, 184, 184, 0x10004, 0x10001},
    /* 14 */ {0x20000, 24, 168, 0x10001, 0x10001},
    /* 15 */ {0, 0, 0, 0x10014, 0x10014},
};

constexpr FieldKind kFallbackKind = 5;

// In UTF-16 units with the closing zero, so a name reaches the host with at most 255.
constexpr uint32_t kFieldNameCapacity = 256;

const KindColumns& ColumnsOf(RecordKind section) { return *KindOps(section).columns; }

}  // namespace

// The index found is also the index into each table's count and order, so kFormatFileIds must keep
// the same sequence as those arrays: MPP_FILEID_PROJECT2002 gives 2.
uint32_t FormatOf(const ProcState* ps) {
    for (uint32_t f = 0; f < kFormatCount; ++f)
        if (kFormatFileIds[f] == ps->doc.file_id) return f;
    return 0;
}

uint32_t ColumnCount(RecordKind section, const ProcState* ps) { return ColumnsOf(section).count[FormatOf(ps)]; }

ColumnOrder ColumnOrderOf(RecordKind section, const ProcState* ps) { return {ColumnsOf(section).order[FormatOf(ps)]}; }

// Looks up the format again on each call; a loop over a row's fields does better to hold one
// ColumnOrder. The position is not checked.
uint32_t ColumnAt(RecordKind section, uint32_t position, const ProcState* ps) {
    return ColumnOrderOf(section, ps).At(position);
}

// The bound is the whole table, not the format's count: a column that the document's format lacks
// still gets its own kind.
FieldKind ColumnKindInLayout(RecordKind section, uint32_t column, bool fixed_meta) {
    const KindColumns& columns = ColumnsOf(section);
    return column < columns.columns ? columns.kinds[fixed_meta ? 1 : 0][column] : kFallbackKind;
}

FieldKind ColumnKind(RecordKind section, uint32_t column, const ProcState* ps) {
    return ColumnKindInLayout(section, column, ps->doc.fixed_meta_layout != 0);
}

FieldKindCodes CodesOfKind(FieldKind kind, bool fixed_meta) {
    const KindCodes& c = kKindCodes[kind <= kLastFieldKind ? kind : kFallbackKind];
    return fixed_meta ? FieldKindCodes{c.first, c.second_fixed_meta, c.third_fixed_meta}
                      : FieldKindCodes{c.first, c.second_fixfix, c.third_fixfix};
}

uint32_t ColumnNameId(RecordKind section, uint32_t column) {
    const KindColumns& columns = ColumnsOf(section);
    return column < columns.columns ? columns.names[column] : 0;
}

// A kNumber column of kind 2 is real under FixedMeta (0x10004) and an integer under FixFix
// (0x10001); the other types ignore the codes.
uint32_t ValueTypeCode(ColumnType type, const FieldKindCodes& codes) {
    switch (type) {
        case ColumnType::kNumber:
            return codes.third == kValueFormFloat || codes.third == kValueFormDouble ? MPP_VALUE_TYPE_REAL
                                                                                     : MPP_VALUE_TYPE_INTEGER;
        case ColumnType::kDate: return MPP_VALUE_TYPE_DATE;
        case ColumnType::kDuration: return MPP_VALUE_TYPE_DURATION;
        case ColumnType::kFlag: return MPP_VALUE_TYPE_FLAG;
        case ColumnType::kText:
        case ColumnType::kUntyped: break;
    }
    return MPP_VALUE_TYPE_TEXT;
}

namespace {

// One field definition by its name's host string, its kind and what it holds.
void DefineNamedField(uint32_t name_id, FieldKind kind, ColumnType type, ProcState* ps) {
    uint16_t name[kFieldNameCapacity] = {};
    UTGetWordString(name_id, name, kFieldNameCapacity, 0);
    name[kFieldNameCapacity - 1] = 0;  // a host that fills the buffer to the brim still ends it
    MppHandle handle = out::Name(ps, name, MPP_CHARSET_UTF16, _UTwstrlen(name));
    out::FieldName(ps, handle);
    FieldKindCodes codes = CodesOfKind(kind, ps->doc.fixed_meta_layout != 0);
    out::FieldKind(ps, codes.first, codes.second, codes.third);
    // Depends on the codes just chosen for the layout, so the declared type agrees with the form
    // sent above.
    if (WantsForm(ps, MPP_VALUE_FORM_COLUMN_TYPES))
        out::Attribute(ps, MPP_ATTR_VALUE_TYPE, ValueTypeCode(type, codes), 0, 0);
    // Closes the definition, so it must stay the last call for the field.
    out::Attribute(ps, MPP_ATTR_END_FIELD_DEF, 2, 0, 0);
}

}  // namespace

// The column must lie within the section's table, as its type is read without a bound.
void DefineField(RecordKind section, FieldKind kind, uint32_t column, ProcState* ps) {
    const bool fixed_meta = ps->doc.fixed_meta_layout != 0;
    DefineNamedField(ColumnNameId(section, column), kind, ColumnsOf(section).types[fixed_meta ? 1 : 0][column], ps);
}

void DefineTableFields(const TableColumn* columns, uint32_t count, ProcState* ps) {
    out::FieldsBegin(ps);
    for (uint32_t i = 0; i < count; ++i) DefineNamedField(columns[i].name_id, columns[i].kind, columns[i].type, ps);
    out::FieldsEnd(ps);
}

// Definitions go out in position order, the order in which rows deliver their fields; name, kind
// and type are looked up by column, which can differ from the position.
void DefineFields(RecordKind section, ProcState* ps) {
    out::FieldsBegin(ps);
    uint32_t count = ColumnCount(section, ps);
    for (uint32_t position = 0; position < count; ++position) {
        const uint32_t column = ColumnAt(section, position, ps);
        DefineField(section, ColumnKind(section, column, ps), column, ps);
    }
    out::FieldsEnd(ps);
}

}  // namespace mpp
