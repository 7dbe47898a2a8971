// The table columns section: one row per column of each table definition the file keeps (the
// "Entry" table of the Gantt chart, the resource sheet's, ...), with the field the column shows.
//
// The tables are the "CTable" storage beside the views, in the second root storage. Its "VarMeta"
// is six u32 header words, the third the entry count, then one entry per definition:
//   Project 2000-2003 format (8 bytes):  u16 table ID, u16 type, u32 offset in "Var2Data"
//   later formats (12 bytes):            u32 table ID, u32 offset in "Var2Data", u32 type
// The 2000-2003 and 2007 formats keep a table that uses what those versions cannot show twice:
// the definition they read (type 0x100, 0x20400006 in 2007's) and the whole one (0x200,
// 0x20400008), which is the table's; the 2010 format keeps one (0x20400006). A definition of
// another type is not read.
// At the offset, a u32 length and the table's definition:
//   +0  u32 table ID (the entry's)
//   +4  u16 the last column's index (the columns are one more)
//   +6  u16 0xFF01
//   then the columns, each beginning with its field's ID (the kind in the upper half: 0x0B40
//   tasks, 0x0C40 resources, 0x0F40 assignments; the field's number in the lower; 0xFFFFFFFF a
//   column that shows no field, which gives no row):
//     Project 2000-2003 and 2007 formats: from +8, 12 bytes each (the column texts follow);
//     Project 2010 and later:             from +12, 115 bytes each, the definition's end.
// A definition whose columns do not fit it, or name a field of no kind, is damage of the stream
// and gives no rows.
#include "filter/properties/table_columns.h"

#include <iterator>

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/field_aliases.h"
#include "filter/storage/field_map.h"

namespace mpp {

namespace {

constexpr uint32_t kNameTableColumnsSection = 80394;

constexpr uint32_t kMetaHeaderWords = 6;
constexpr uint32_t kMetaCountWord = 2;
constexpr uint32_t kMetaFirstEntry = kMetaHeaderWords * 4;

// The definition's header.
constexpr uint32_t kDefTableId = 0;     // u32
constexpr uint32_t kDefLastColumn = 4;  // u16
constexpr uint32_t kDefMark = 6;        // u16
constexpr uint32_t kDefMarkValue = 0xFF01;
// The longest table Microsoft Project lets a user make is far shorter than this, and a file
// holds far fewer definitions; the entries past them are not read.
constexpr uint32_t kMostColumns = 1024;
constexpr uint32_t kMostDefinitions = 4096;

struct TableForm {
    uint32_t meta_entry_size;
    bool meta_short_id;     // the entry's ID is a u16 followed by a u16 type, then the offset
    uint32_t read_type;     // the type of the definition a table always has
    uint32_t whole_type;    // the type of the whole definition that replaces it (0: none)
    uint32_t first_column;  // where the columns begin
    uint32_t column_size;
    bool columns_end;  // the columns are the definition's end
};
constexpr TableForm kFormProject2000 = {8, true, 0x100, 0x200, 8, 12, false};
constexpr TableForm kFormProject2007 = {12, false, 0x20400006, 0x20400008, 8, 12, false};
constexpr TableForm kFormProject2010 = {12, false, 0x20400006, 0, 12, 115, true};
constexpr uint32_t kNoField = 0xFFFFFFFF;

const TableForm* FormOf(uint16_t file_id) {
    switch (file_id) {
        case MPP_FILEID_PROJECT2000: return &kFormProject2000;
        case MPP_FILEID_PROJECT2007: return &kFormProject2007;
        case MPP_FILEID_PROJECT2010:
        case MPP_FILEID_PROJECT2013: return &kFormProject2010;
        default: return nullptr;  // Project 98 keeps its tables otherwise
    }
}

// Field kinds (schemas.h): characters, a 32-bit integer.
constexpr FieldKind kTextKind = 5, kIntegerKind = 6;

constexpr TableColumn kTableColumnColumns[] = {
    {80441, kIntegerKind, ColumnType::kNumber},  // Table ID
    {80442, kIntegerKind, ColumnType::kNumber},  // Column
    {80431, kIntegerKind, ColumnType::kNumber},  // Field ID
    {80432, kTextKind, ColumnType::kText},       // Field
};

// The row's place: the "VarMeta" entry in its upper bits, the column in its lower.
constexpr uint32_t kColumnBits = 16;

StreamReader* MetaReader(ProcState* ps) { return ps->doc.streams[kStorageTables][kStreamVarMeta].reader; }
StreamReader* DataReader(ProcState* ps) { return ps->doc.streams[kStorageTables][kStreamVar2Data].reader; }

// A table definition that reads right: where its columns begin, how many, and its ID.
struct Definition {
    uint32_t table_id;
    uint32_t columns_at;
    uint32_t columns;
};

bool KnownFieldKind(uint32_t field_id) {
    if (field_id == kNoField) return true;
    for (const FieldMapPlace& place : kFieldMapPlaces)
        if (field_id >> 16 == place.field_kind) return true;
    return false;
}

uint32_t EntryCount(ProcState* ps) {
    StreamReader* meta = MetaReader(ps);
    if (meta == nullptr || DataReader(ps) == nullptr || FormOf(ps->doc.file_id) == nullptr) return 0;
    if (ReaderSize(meta) < kMetaFirstEntry) return 0;
    ReaderSeek(meta, kMetaCountWord * 4, kReaderSeekSet);
    return ReadU32(meta);
}

// A "VarMeta" entry: the table's ID, its definition's type and offset.
struct MetaEntry {
    uint32_t table_id, type, offset;
};

// False, reporting damage, where the entry lies past the stream's end.
bool ReadMetaEntry(ProcState* ps, uint32_t entry, MetaEntry* e) {
    const TableForm& form = *FormOf(ps->doc.file_id);
    StreamReader* meta = MetaReader(ps);
    const uint64_t entry_at = kMetaFirstEntry + uint64_t{entry} * form.meta_entry_size;
    if (entry_at + form.meta_entry_size > ReaderSize(meta)) {
        ReportDamage(meta, MPP_DAMAGE_ENTRY);
        return false;
    }
    ReaderSeek(meta, static_cast<uint32_t>(entry_at), kReaderSeekSet);
    if (form.meta_short_id) {
        e->table_id = ReadU16(meta);
        e->type = ReadU16(meta);
        e->offset = ReadU32(meta);
    } else {
        e->table_id = ReadU32(meta);
        e->offset = ReadU32(meta);
        e->type = ReadU32(meta);
    }
    return true;
}

// Whether entry `entry` is the definition its table is read from: one of the type a table always
// has, unless the table has a whole one as well, or the whole one.
bool TableDefinition(ProcState* ps, uint32_t entry, uint32_t entries) {
    const TableForm& form = *FormOf(ps->doc.file_id);
    MetaEntry e{};
    if (!ReadMetaEntry(ps, entry, &e)) return false;
    if (form.whole_type != 0 && e.type == form.whole_type) return true;
    if (e.type != form.read_type) return false;
    if (form.whole_type == 0) return true;
    for (uint32_t other = 0; other < entries; ++other) {
        MetaEntry o{};
        if (other != entry && ReadMetaEntry(ps, other, &o) && o.table_id == e.table_id && o.type == form.whole_type)
            return false;
    }
    return true;
}

// The definition of "VarMeta" entry `entry`; false, reporting damage, where it does not read right.
bool ReadDefinition(ProcState* ps, uint32_t entry, Definition* d) {
    const TableForm& form = *FormOf(ps->doc.file_id);
    StreamReader* data = DataReader(ps);
    MetaEntry e{};
    if (!ReadMetaEntry(ps, entry, &e)) return false;
    const uint32_t offset = e.offset;
    const uint64_t size = ReaderSize(data);
    if (uint64_t{offset} + 4 > size) {
        ReportDamage(data, MPP_DAMAGE_ENTRY);
        return false;
    }
    ReaderSeek(data, offset, kReaderSeekSet);
    const uint32_t length = ReadU32(data);
    const uint64_t at = uint64_t{offset} + 4;
    if (length < form.first_column || at + length > size) {
        ReportDamage(data, MPP_DAMAGE_ENTRY);
        return false;
    }
    ReaderSeek(data, static_cast<uint32_t>(at + kDefTableId), kReaderSeekSet);
    d->table_id = ReadU32(data);
    ReaderSeek(data, static_cast<uint32_t>(at + kDefLastColumn), kReaderSeekSet);
    d->columns = ReadU16(data) + 1;
    ReaderSeek(data, static_cast<uint32_t>(at + kDefMark), kReaderSeekSet);
    const uint32_t mark = ReadU16(data);
    const uint64_t columns_length = uint64_t{d->columns} * form.column_size;
    const bool fits = form.columns_end ? form.first_column + columns_length == length
                                       : form.first_column + columns_length <= length;
    if (d->table_id != e.table_id || mark != kDefMarkValue || d->columns > kMostColumns || !fits) {
        ReportDamage(data, MPP_DAMAGE_ENTRY);
        return false;
    }
    d->columns_at = static_cast<uint32_t>(at + form.first_column);
    for (uint32_t c = 0; c < d->columns; ++c) {
        ReaderSeek(data, d->columns_at + c * form.column_size, kReaderSeekSet);
        if (!KnownFieldKind(ReadU32(data))) {
            ReportDamage(data, MPP_DAMAGE_ENTRY);
            return false;
        }
    }
    return true;
}

// The next column from the place ResumeData keeps on.
uint32_t ReadNextColumn(ProcState* ps) {
    uint32_t& row = ps->resume.head.table_row;
    const uint32_t entries = EntryCount(ps);
    for (uint32_t entry = row >> kColumnBits; entry < entries && entry < kMostDefinitions;
         ++entry, row = entry << kColumnBits) {
        Definition d{};
        if (!TableDefinition(ps, entry, entries) || !ReadDefinition(ps, entry, &d)) continue;
        const uint32_t column_size = FormOf(ps->doc.file_id)->column_size;
        StreamReader* data = DataReader(ps);
        for (uint32_t column = row & ((1u << kColumnBits) - 1); column < d.columns; ++column) {
            ReaderSeek(data, d.columns_at + column * column_size, kReaderSeekSet);
            if (ReadU32(data) == kNoField) continue;
            const uint32_t found = entry << kColumnBits | column;
            row = found + 1;
            return found;
        }
    }
    return kNoRecord;
}

void EmitColumnRow(ProcState* ps) {
    const uint32_t found = ps->resume.head.table_row - 1;
    const uint32_t entry = found >> kColumnBits, column = found & ((1u << kColumnBits) - 1);
    Definition d{};
    ReadDefinition(ps, entry, &d);
    StreamReader* data = DataReader(ps);
    ReaderSeek(data, d.columns_at + column * FormOf(ps->doc.file_id)->column_size, kReaderSeekSet);
    const uint32_t field = ReadU32(data);
    const auto table_id = static_cast<int32_t>(d.table_id);
    out::Value(ps, &table_id);
    out::EndField(ps);
    const auto position = static_cast<int32_t>(column);
    out::Value(ps, &position);
    out::EndField(ps);
    const auto id = static_cast<int32_t>(field);
    out::Value(ps, &id);
    out::EndField(ps);
    out::FieldBegin(ps);
    for (uint32_t kind = 0; kind < kRecordKindCount; ++kind)
        if (field >> 16 == kFieldMapPlaces[kind].field_kind) PutFieldName(static_cast<RecordKind>(kind), field, ps);
    out::EndField(ps);
}

// The section is read where some table has a column.
bool HasColumns(ProcState* ps) {
    ps->resume.head.table_row = 0;
    const bool any = ReadNextColumn(ps) != kNoRecord;
    ps->resume.head.table_row = 0;
    return any;
}

}  // namespace

const RecordKindOps kTableColumnsTable =
    DocumentTableKind(kStorageTables, kNameTableColumnsSection, PausePolicy::kOnePerCall, &HasColumns, &ReadNextColumn,
                      &EmitColumnRow, kTableColumnColumns, std::size(kTableColumnColumns));

}  // namespace mpp
