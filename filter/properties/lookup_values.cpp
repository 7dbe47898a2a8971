// The lookup values section: one row per value of a custom field's lookup table or of an outline
// code's, with its field, its place in the hierarchy, its text or number, description and order
// (FileId 1228, the 2010 format; the others keep their values in records not read here).
//
// TBkndOutlCode "FixedMeta": after the 16-byte header (the slot count at 8), 10-byte slots:
//   offset  width  meaning
//   0       u32    flags
//   4       u32    the record's offset in "FixedData"
//   8       u16    not used here
// "Fixed2Meta" has as many slots, in the same form, for the records of "Fixed2Data"; slot i of
// both describes the same value.
//
// A value's "FixedData" record, 14 bytes (the slots before the values hold 16-byte records of
// the table's own):
//   0       u32    value ID
//   4       u32    a second ID (the value ID in every save seen)
//   8       u32    the parent's value ID (0: the root)
//   12      u16    level (1 below the root, one more than the parent's); the root is the record
//                  with level 0 and holds no value
//
// A value's "Fixed2Data" record, 34 bytes:
//   0       16     the value's GUID
//   16      16     the lookup table's GUID
//   32      u16    the type of the values: 0x15 text, 0x0F number; others (4 date, 6 duration,
//                  9 cost) are not read
//
// "VarMeta" (outline_codes.h): items by value ID, type 22 the value (counted UTF-16 text, or the
// number as a double), type 8 the description (counted text), type 23 the order (a double).
//
// The field whose table it is: the tasks' and the resources' "Props" hold for each field with a
// lookup table the field's ID (u32, its kind's in the upper half), four u32 words, the field's
// GUID, then the table's GUID.
#include "filter/properties/lookup_values.h"

#include <cmath>
#include <iterator>

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/field_aliases.h"
#include "filter/storage/field_map.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"

namespace mpp {

namespace {

constexpr uint32_t kNameLookupValuesSection = 80393;

// Field kinds (schemas.h): a real number, characters, a 32-bit integer.
constexpr FieldKind kNumberKind = 3, kTextKind = 5, kIntegerKind = 6;

constexpr TableColumn kLookupColumns[] = {
    {80430, kTextKind, ColumnType::kText},       // Table
    {80431, kIntegerKind, ColumnType::kNumber},  // Field ID
    {80432, kTextKind, ColumnType::kText},       // Field
    {80434, kIntegerKind, ColumnType::kNumber},  // Value ID
    {80435, kIntegerKind, ColumnType::kNumber},  // Parent Value ID
    {80436, kIntegerKind, ColumnType::kNumber},  // Level
    {80437, kTextKind, ColumnType::kText},       // Value
    {80438, kNumberKind, ColumnType::kNumber},   // Number
    {80439, kTextKind, ColumnType::kText},       // Description
    {80440, kNumberKind, ColumnType::kNumber},   // Order
};

constexpr uint32_t kSlotSize = 10;
constexpr uint32_t kSlotOffset = 4;
constexpr uint32_t kValueRecordSize = 14;
constexpr uint32_t kValueParent = 8, kValueLevel = 12;
constexpr uint32_t kTableRecordSize = 34;
constexpr uint32_t kTableGuid = 16, kTableType = 32;
constexpr uint16_t kTextValues = 0x15, kNumberValues = 0x0F;

constexpr uint32_t kVarMetaCount = 8, kVarMetaFirstEntry = 24, kVarMetaEntrySize = 12;
constexpr uint16_t kItemValue = 22, kItemDescription = 8, kItemOrder = 23;

// In "Props", the field's ID lies this far before its table's GUID.
constexpr uint32_t kFieldIdBeforeTable = 36;
constexpr uint32_t kLongestText = 256;

constexpr uint16_t kPropsName[] = {'P', 'r', 'o', 'p', 's', 0};
constexpr StorageId kFieldStorages[] = {kStorageTasks, kStorageResources};
constexpr const char* kTableNames[] = {"Tasks", "Resources"};
constexpr RecordKind kFieldKinds[] = {kRecordTask, kRecordResource};

StreamReader* Stream(StreamId id, const ProcState* ps) { return ps->doc.streams[kStorageOutlineCodes][id].reader; }

uint32_t SlotCount(StreamReader* meta) {
    if (meta == nullptr || ReaderSize(meta) < kFixedMetaSlotsFrom) return 0;
    ReaderSeek(meta, kFixedMetaSlotCountAt, kReaderSeekSet);
    const uint32_t count = ReadU32(meta);
    const uint32_t room = (ReaderSize(meta) - kFixedMetaSlotsFrom) / kSlotSize;
    return count < room ? count : room;
}

// The record of slot i: where it begins and how long it is (to the next slot's, or the stream's
// end); false when it lies outside the stream.
bool SlotRecord(StreamReader* meta, StreamReader* data, uint32_t count, uint32_t i, uint32_t* at, uint32_t* length) {
    ReaderSeek(meta, kFixedMetaSlotsFrom + i * kSlotSize + kSlotOffset, kReaderSeekSet);
    *at = ReadU32(meta);
    uint32_t end = ReaderSize(data);
    if (i + 1 < count) {
        ReaderSeek(meta, kFixedMetaSlotsFrom + (i + 1) * kSlotSize + kSlotOffset, kReaderSeekSet);
        end = ReadU32(meta);
    }
    if (*at > end || end > ReaderSize(data)) return false;
    *length = end - *at;
    return true;
}

// The layout is read where the 2010 format's streams are, with as many table slots as value slots.
// FileId 1233 orders the record's words otherwise (its root record ends with 0xFFFFFFFF where
// FileId 1228's keeps it at 8), and no save of it with values is at hand: it is not read.
bool Readable(const ProcState* ps) {
    if (ps->doc.file_id != MPP_FILEID_PROJECT2010) return false;
    StreamReader* meta = Stream(kStreamFixedMeta, ps);
    StreamReader* data = Stream(kStreamFixedData, ps);
    StreamReader* meta2 = Stream(kStreamFixed2Meta, ps);
    StreamReader* data2 = Stream(kStreamFixed2Data, ps);
    return meta != nullptr && data != nullptr && meta2 != nullptr && data2 != nullptr &&
           SlotCount(meta) == SlotCount(meta2);
}

struct ValueRecord {
    uint32_t id, parent;
    uint16_t level;
};

// The value record of slot i; false for a slot of another size.
bool ReadValueRecord(uint32_t i, const ProcState* ps, ValueRecord* v) {
    StreamReader* meta = Stream(kStreamFixedMeta, ps);
    StreamReader* data = Stream(kStreamFixedData, ps);
    uint32_t at = 0, length = 0;
    if (!SlotRecord(meta, data, SlotCount(meta), i, &at, &length) || length != kValueRecordSize) return false;
    ReaderSeek(data, at, kReaderSeekSet);
    v->id = ReadU32(data);
    ReaderSeek(data, at + kValueParent, kReaderSeekSet);
    v->parent = ReadU32(data);
    ReaderSeek(data, at + kValueLevel, kReaderSeekSet);
    v->level = static_cast<uint16_t>(ReadU16(data));
    return true;
}

// The level of value id (0: the root), or -1 when no value record has it.
int32_t LevelOf(uint32_t id, const ProcState* ps) {
    const uint32_t count = SlotCount(Stream(kStreamFixedMeta, ps));
    for (uint32_t i = 0; i < count; ++i) {
        ValueRecord v{};
        if (ReadValueRecord(i, ps, &v) && v.id == id) return v.level;
    }
    return -1;
}

// The table record of slot i: the table's GUID and the type of its values.
bool ReadTableRecord(uint32_t i, const ProcState* ps, uint8_t (&guid)[16], uint16_t* type) {
    StreamReader* meta = Stream(kStreamFixed2Meta, ps);
    StreamReader* data = Stream(kStreamFixed2Data, ps);
    uint32_t at = 0, length = 0;
    if (!SlotRecord(meta, data, SlotCount(meta), i, &at, &length) || length != kTableRecordSize) return false;
    ReaderSeek(data, at + kTableGuid, kReaderSeekSet);
    for (uint8_t& b : guid) b = static_cast<uint8_t>(ReadByte(data));
    ReaderSeek(data, at + kTableType, kReaderSeekSet);
    *type = static_cast<uint16_t>(ReadU16(data));
    return true;
}

// The offset in "Var2Data" of the value's item of type `type`; false when it has none.
bool FindItem(uint32_t id, uint16_t type, const ProcState* ps, uint32_t* offset) {
    StreamReader* meta = Stream(kStreamVarMeta, ps);
    if (meta == nullptr || Stream(kStreamVar2Data, ps) == nullptr || ReaderSize(meta) < kVarMetaFirstEntry)
        return false;
    ReaderSeek(meta, kVarMetaCount, kReaderSeekSet);
    uint32_t count = ReadU32(meta);
    const uint32_t room = (ReaderSize(meta) - kVarMetaFirstEntry) / kVarMetaEntrySize;
    if (count > room) count = room;
    for (uint32_t e = 0; e < count; ++e) {
        ReaderSeek(meta, kVarMetaFirstEntry + e * kVarMetaEntrySize, kReaderSeekSet);
        const uint32_t item_id = ReadU32(meta);
        const uint32_t at = ReadU32(meta);
        if (item_id == id && ReadU16(meta) == type) {
            *offset = at;
            return true;
        }
    }
    return false;
}

// The item's length, when it fits in "Var2Data"; 0 otherwise.
uint32_t ItemLength(uint32_t offset, const ProcState* ps) {
    StreamReader* data = Stream(kStreamVar2Data, ps);
    const uint32_t size = ReaderSize(data);
    if (offset > size || size - offset < 4) return 0;
    ReaderSeek(data, offset, kReaderSeekSet);
    const uint32_t length = ReadU32(data);
    return length <= size - offset - 4 ? length : 0;
}

// The double of an 8-byte item; false when it has none.
bool ReadItemDouble(uint32_t id, uint16_t type, const ProcState* ps, double* value) {
    uint32_t at = 0;
    if (!FindItem(id, type, ps, &at) || ItemLength(at, ps) != sizeof(double)) return false;
    ReaderSeek(Stream(kStreamVar2Data, ps), at + 4, kReaderSeekSet);
    ReadRaw(Stream(kStreamVar2Data, ps), value, sizeof(double));
    return true;
}

// Writes the counted text of the value's item up to its zero unit; nothing when it has none.
void PutItemText(uint32_t id, uint16_t type, ProcState* ps) {
    uint32_t at = 0;
    if (!FindItem(id, type, ps, &at)) return;
    const uint32_t units = ItemLength(at, ps) / 2;
    StreamReader* data = Stream(kStreamVar2Data, ps);
    ReaderSeek(data, at + 4, kReaderSeekSet);
    for (uint32_t i = 0; i < units && i < kLongestText; ++i) {
        const uint32_t u = ReadU16(data);
        if (u == 0) break;
        out::Char(ps, u);
    }
}

// The field whose table has the GUID given, from the kinds' "Props": its ID and the kind it
// belongs to; false when no field names the table.
bool FindTableField(const uint8_t (&table)[16], ProcState* ps, uint32_t* field, uint32_t* kind) {
    for (uint32_t k = 0; k < std::size(kFieldStorages); ++k) {
        StreamSlot slot{};
        OpenChildStream(ps->doc.storages[kFieldStorages[k]], kPropsName, &slot);
        StreamReader* r = slot.reader;
        bool found = false;
        const uint32_t size = r != nullptr ? ReaderSize(r) : 0;
        const uint32_t field_kind = kFieldMapPlaces[kFieldKinds[k]].field_kind;
        for (uint32_t at = kFieldIdBeforeTable; !found && at + sizeof table <= size; ++at) {
            ReaderSeek(r, at, kReaderSeekSet);
            bool same = true;
            for (uint32_t i = 0; same && i < sizeof table; ++i) same = ReadByte(r) == table[i];
            if (!same) continue;
            ReaderSeek(r, at - kFieldIdBeforeTable, kReaderSeekSet);
            const uint32_t id = ReadU32(r);
            if (id >> 16 != field_kind) continue;
            *field = id;
            *kind = k;
            found = true;
        }
        ReleaseSlot(&slot);
        if (found) return true;
    }
    return false;
}

// The tasks' outline codes as their lookup tables name them: Outline Code1 to 10 from 0x1A0, two
// apart (the kind's columns name them by the next IDs).
constexpr uint32_t kTaskOutlineCodeTables = 0x1A0, kOutlineCodeCount = 10, kOutlineCodeStep = 2;

void PutOutlineCodeName(uint32_t kind, uint32_t field, ProcState* ps) {
    const uint32_t number = field & 0xFFFF;
    if (kFieldKinds[kind] != kRecordTask || field >> 16 != kFieldMapPlaces[kRecordTask].field_kind ||
        number < kTaskOutlineCodeTables || (number - kTaskOutlineCodeTables) % kOutlineCodeStep != 0 ||
        (number - kTaskOutlineCodeTables) / kOutlineCodeStep >= kOutlineCodeCount)
        return;
    PutText("Outline Code", ps);
    PutDecimal((number - kTaskOutlineCodeTables) / kOutlineCodeStep + 1, ps);
}

// Whether slot i holds a value whose place in the hierarchy is possible: its parent is the root
// or a value, and its level one more than its parent's. An impossible one is damage of
// "FixedData".
bool PossibleValue(const ValueRecord& v, const ProcState* ps) {
    if (v.level == 0) return false;  // the root
    const int32_t parent_level = LevelOf(v.parent, ps);
    if (parent_level < 0 || parent_level + 1 != v.level) {
        ReportDamage(Stream(kStreamFixedData, ps), MPP_DAMAGE_ENTRY);
        return false;
    }
    return true;
}

// The next value from the slot ResumeData keeps on.
uint32_t ReadNextValue(ProcState* ps) {
    uint32_t& row = ps->resume.head.table_row;
    const uint32_t count = SlotCount(Stream(kStreamFixedMeta, ps));
    for (; row < count; ++row) {
        ValueRecord v{};
        if (!ReadValueRecord(row, ps, &v) || !PossibleValue(v, ps)) continue;
        const uint32_t found = row;
        ++row;
        return found;
    }
    return kNoRecord;
}

void PutInteger(uint32_t value, ProcState* ps) {
    const auto n = static_cast<int32_t>(value);
    out::Value(ps, &n);
    out::EndField(ps);
}

// A double that is a number, or an empty field; one that is not is damage of "Var2Data".
void PutItemNumber(uint32_t id, uint16_t type, ProcState* ps) {
    double value = 0;
    if (ReadItemDouble(id, type, ps, &value)) {
        if (std::isfinite(value)) {
            out::Value(ps, &value);
        } else {
            ReportDamage(Stream(kStreamVar2Data, ps), MPP_DAMAGE_ENTRY);
            out::FieldBegin(ps);
        }
    } else {
        out::FieldBegin(ps);
    }
    out::EndField(ps);
}

void EmitValueRow(ProcState* ps) {
    const uint32_t slot = ps->resume.head.table_row - 1;
    ValueRecord v{};
    ReadValueRecord(slot, ps, &v);
    uint8_t table[16] = {};
    uint16_t type = 0;
    const bool has_table = ReadTableRecord(slot, ps, table, &type);
    uint32_t field = 0, kind = 0;
    const bool has_field = has_table && FindTableField(table, ps, &field, &kind);
    out::FieldBegin(ps);
    if (has_field) PutText(kTableNames[kind], ps);
    out::EndField(ps);
    if (has_field) {
        PutInteger(field, ps);
    } else {
        out::FieldBegin(ps);
        out::EndField(ps);
    }
    out::FieldBegin(ps);
    if (has_field && !PutFieldName(kFieldKinds[kind], field, ps)) PutOutlineCodeName(kind, field, ps);
    out::EndField(ps);
    PutInteger(v.id, ps);
    PutInteger(v.parent, ps);
    PutInteger(v.level, ps);
    out::FieldBegin(ps);
    if (has_table && type == kTextValues) PutItemText(v.id, kItemValue, ps);
    out::EndField(ps);
    if (has_table && type == kNumberValues) {
        PutItemNumber(v.id, kItemValue, ps);
    } else {
        out::FieldBegin(ps);
        out::EndField(ps);
    }
    out::FieldBegin(ps);
    PutItemText(v.id, kItemDescription, ps);
    out::EndField(ps);
    PutItemNumber(v.id, kItemOrder, ps);
}

// The section is read where the layout is the 2010 format's and some value is there.
bool HasValues(ProcState* ps) {
    ps->resume.head.table_row = 0;
    const bool any = Readable(ps) && ReadNextValue(ps) != kNoRecord;
    ps->resume.head.table_row = 0;
    return any;
}

}  // namespace

const RecordKindOps kLookupValuesTable = DocumentTableKind(kStorageOutlineCodes, kNameLookupValuesSection,
                                                           PausePolicy::kOnePerCall, &HasValues, &ReadNextValue,
                                                           &EmitValueRow, kLookupColumns, std::size(kLookupColumns));

}  // namespace mpp
