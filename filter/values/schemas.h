// The columns of the task, resource and assignment sections: which a format has, the host string
// that names each, and the kind of value each holds, as each kind's column table gives them
// (KindColumns, through the kind's descriptor). The section driver announces them with these;
// the row emitters deliver exactly ColumnCount fields per record, the column of each position
// (ColumnAt) in the form its ColumnKind declares.
#ifndef MPP_FILTER_VALUES_SCHEMAS_H
#define MPP_FILTER_VALUES_SCHEMAS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"
#include "mpp/filter.h"

namespace mpp {

// The value type of a column (0 to 15; 11 is not used by any column).
using FieldKind = uint8_t;
inline constexpr FieldKind kNoColumnKind = 11;
inline constexpr FieldKind kLastFieldKind = 15;

// The formats, by FileId: a column table says which have each column (a bit each). A file of
// another FileId is read as Project 98's.
inline constexpr uint16_t kFormatFileIds[] = {MPP_FILEID_PROJECT98,   MPP_FILEID_PROJECT2000, MPP_FILEID_PROJECT2002,
                                              MPP_FILEID_PROJECT2007, MPP_FILEID_PROJECT2010, MPP_FILEID_PROJECT2013};
inline constexpr uint32_t kFormatCount = 6;
using FormatSet = uint8_t;
constexpr FormatSet FormatBit(uint32_t format) { return static_cast<FormatSet>(1u << format); }
inline constexpr FormatSet kAllFormats = 0x3F;
// The FixedMeta layout's: Project 2000 to 2003 (FileId 1224), 2007, 2010, 2013.
inline constexpr FormatSet kFixedMetaFormats = FormatBit(1) | FormatBit(3) | FormatBit(4) | FormatBit(5);
inline constexpr FormatSet kFrom2007 = FormatBit(3) | FormatBit(4) | FormatBit(5);
inline constexpr FormatSet kFrom2010 = FormatBit(4) | FormatBit(5);

// What a column holds, the same in every record (a field may still hold no value), as each
// kind's column rules give it. Declared to a host that asks for it (MPP_VALUE_FORM_COLUMN_TYPES)
// with the field definition.
enum class ColumnType : uint8_t {
    kUntyped,   // no rule has it: the kinds' column indexes refuse it at compile time
    kText,      // characters and host strings
    kNumber,    // an integer or a real number, as the column's field kind sends its values
    kDate,      // a day, with its time of day where the record keeps one
    kDuration,  // a duration, work, slack or delay, sent in hours
    kFlag,      // "Yes" or "No"
};

// A column of a document table's section: the host string that names it, its field kind and what
// it holds.
struct TableColumn {
    uint32_t name_id;
    FieldKind kind;
    ColumnType type;
};

// What the host receives for a field kind with the field definition.
struct FieldKindCodes {
    uint32_t first;
    uint32_t second;
    uint32_t third;
};

// What a kind's column table (values/column_rules.h) gives the schemas, by column: its name, its
// kind and its type of value in each layout (0: FixFix, 1: FixedMeta); and by format the columns
// of its rows, in order. The first MppInit lists (MPP_*_COLUMN_MAX) are the exported names; a
// kind may have columns of its own after them (the assignments' Stop and Resume).
struct KindColumns {
    uint32_t columns;
    const uint32_t* names;
    const FieldKind* kinds[2];
    const ColumnType* types[2];
    const uint16_t* order[kFormatCount];
    const uint16_t* count;  // by format
};

// The format of the document's FileId (kFormatFileIds).
uint32_t FormatOf(const ProcState* ps);

// Columns of section (a RecordKind) for the document's format.
uint32_t ColumnCount(RecordKind section, const ProcState* ps);
// The column at a position of the section's rows (below ColumnCount): the format's columns in
// column order (a format holds columns of the later formats' too: the notes, the baselines 1-10
// of Project 2000 to 2003 files, ...).
uint32_t ColumnAt(RecordKind section, uint32_t position, const ProcState* ps);
// ColumnAt for every position of a section, found once for a whole row.
struct ColumnOrder {
    const uint16_t* columns;
    uint32_t At(uint32_t position) const { return columns[position]; }
};
ColumnOrder ColumnOrderOf(RecordKind section, const ProcState* ps);
// Kind of column in the document's layout. A column beyond the section's table has kind 5; the
// caller keeps column below ColumnCount.
FieldKind ColumnKind(RecordKind section, uint32_t column, const ProcState* ps);
FieldKind ColumnKindInLayout(RecordKind section, uint32_t column, bool fixed_meta);
// The codes of kind for the layout (a kind above 15 is sent as kind 5).
FieldKindCodes CodesOfKind(FieldKind kind, bool fixed_meta);
// Host string ID that names column; 0 beyond the section's table.
uint32_t ColumnNameId(RecordKind section, uint32_t column);
// The MPP_VALUE_TYPE_* a column of this type declares with the codes of its field kind: a number
// is an integer or a real as the field kind's value form (the third code) says.
uint32_t ValueTypeCode(ColumnType type, const FieldKindCodes& codes);

// The section's field list: the list is opened, every column defined, the list closed.
void DefineFields(RecordKind section, ProcState* ps);
// One field definition: its name registered with the host, then its kind and, where the host
// asked for it, the type of value the column holds (its rule's, through the kind's descriptor).
void DefineField(RecordKind section, FieldKind kind, uint32_t column, ProcState* ps);
// A document table's field list, its columns in their order.
void DefineTableFields(const TableColumn* columns, uint32_t count, ProcState* ps);

}  // namespace mpp

#endif
