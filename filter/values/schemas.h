// The columns of the task, resource and assignment sections: how many a version has, the host
// string that names each, and the kind of value each holds. The section driver announces them
// with these; the row emitters deliver exactly ColumnCount fields per record, the column of each
// position (ColumnAt) in the form its ColumnKind declares.
#ifndef MPP_FILTER_VALUES_SCHEMAS_H
#define MPP_FILTER_VALUES_SCHEMAS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"
#include "mpp/filter.h"

namespace mpp {

// The value type of a column (0 to 15; 11 is not used by any column).
using FieldKind = uint8_t;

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

// The columns the filter knows of each section, by RecordKind: those MppInit names (381 task,
// 239 resource, 266 assignment columns), then the columns the filter adds after them, named by
// ColumnNameId too (the assignments' Stop and Resume, 266 and 267).
inline constexpr uint32_t kSectionColumns[3] = {MPP_TASK_COLUMN_MAX, MPP_RESOURCE_COLUMN_MAX,
                                                MPP_ASSIGNMENT_COLUMN_MAX + 2};
inline constexpr uint32_t kTaskColumnLimit = kSectionColumns[kRecordTask];
inline constexpr uint32_t kResourceColumnLimit = kSectionColumns[kRecordResource];
inline constexpr uint32_t kAssignmentColumnLimit = kSectionColumns[kRecordAssignment];

// Columns of section (a RecordKind) for the document's FileId.
uint32_t ColumnCount(RecordKind section, const ProcState* ps);
// The column at a position of the section's rows (below ColumnCount): the position itself up to
// the end of the schema's listed columns, then the columns the schema adds after them: the
// columns of the later schemas that a format holds without listing them (the notes, the
// baselines 1-10 of Project 2000 to 2003 files, ...) and the filter's own added columns.
uint32_t ColumnAt(RecordKind section, uint32_t position, const ProcState* ps);
// ColumnAt for every position of a section, found once for a whole row.
struct ColumnOrder {
    uint32_t listed = UINT32_MAX;     // the positions below it show their own column
    const uint16_t* added = nullptr;  // the columns of the positions from listed on
    uint32_t At(uint32_t position) const { return position < listed ? position : added[position - listed]; }
};
ColumnOrder ColumnOrderOf(RecordKind section, const ProcState* ps);
// Kind of column in the document's layout. A column beyond the section's largest schema has the
// section's default kind; the caller keeps column below ColumnCount.
FieldKind ColumnKind(RecordKind section, uint32_t column, const ProcState* ps);
FieldKind ColumnKindInLayout(RecordKind section, uint32_t column, bool fixed_meta);
// The codes of kind for the layout (a kind above 15 is sent as kind 5).
FieldKindCodes CodesOfKind(FieldKind kind, bool fixed_meta);
// Host string ID that names column, from MppInit; 0 beyond the section's largest schema.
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
