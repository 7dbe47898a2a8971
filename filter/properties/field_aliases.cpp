// The fields section: one row per field that the file gives an alias, the name a user gave a
// custom field ("Risk" for Text3).
//
// The root storage's "Props" keeps, beside each kind's field map (storage/field_map.h), a block of
// the kind's aliases: one UTF-16 text up to a zero unit for each entry of the map, in the map's
// order, empty for a field without an alias (the 2000-2003 format; the later formats keep no such
// block):
//   0x00100001  the tasks' aliases       (the field map 0x03000014)
//   0x00100002  the resources' aliases   (0x03000015)
//   0x00100004  the assignments' aliases (0x03000017)
// The map's entry gives the field's ID (its kind in the upper half, its number in the lower),
// the export's FieldID, which names the field.
#include "filter/properties/field_aliases.h"

#include <iterator>

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/field_map.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace {

constexpr uint32_t kNameFieldsSection = 80392;
constexpr uint32_t kAliasBlocks[kRecordKindCount] = {0x00100001, 0x00100002, 0x00100004};
constexpr const char* kKindNames[kRecordKindCount] = {"Tasks", "Resources", "Assignments"};
// An alias is at most 50 characters in Microsoft Project; a longer text is read to this.
constexpr uint32_t kLongestAlias = 256;
// The row's place: the kind in its upper bits, the map entry in its lower.
constexpr uint32_t kEntryBits = 16;

// Field kinds (schemas.h): characters, a 32-bit integer.
constexpr FieldKind kTextKind = 5, kIntegerKind = 6;

constexpr TableColumn kFieldColumns[] = {
    {80430, kTextKind, ColumnType::kText},       // Table
    {80431, kIntegerKind, ColumnType::kNumber},  // Field ID
    {80432, kTextKind, ColumnType::kText},       // Field
    {80433, kTextKind, ColumnType::kText},       // Alias
};

// The custom fields' numbers (the lower half of their IDs), a run of fields of one family: count
// fields from first, step apart, numbered from number.
struct FieldRun {
    uint16_t first;
    uint8_t count;
    uint8_t step;
    uint8_t number;
    const char* family;
};
constexpr FieldRun kTaskFields[] = {
    {0x033, 5, 3, 1, "Text"},     {0x034, 5, 3, 1, "Start"},         {0x035, 5, 3, 1, "Finish"},
    {0x042, 5, 1, 6, "Text"},     {0x048, 10, 1, 1, "Flag"},         {0x057, 5, 1, 1, "Number"},
    {0x067, 3, 1, 1, "Duration"}, {0x06A, 3, 1, 1, "Cost"},          {0x102, 7, 1, 4, "Cost"},
    {0x109, 10, 1, 1, "Date"},    {0x113, 7, 1, 4, "Duration"},      {0x11A, 5, 2, 6, "Start"},
    {0x11B, 5, 2, 6, "Finish"},   {0x124, 10, 1, 11, "Flag"},        {0x12E, 15, 1, 6, "Number"},
    {0x13D, 20, 1, 11, "Text"},   {0x1A1, 10, 2, 1, "Outline Code"},
};
constexpr FieldRun kResourceFields[] = {
    {0x008, 2, 1, 1, "Text"},    {0x01E, 3, 1, 3, "Text"},          {0x061, 5, 1, 6, "Text"},
    {0x0E1, 20, 1, 11, "Text"},  {0x066, 5, 1, 1, "Start"},         {0x0DC, 5, 1, 6, "Start"},
    {0x06B, 5, 1, 1, "Finish"},  {0x0BE, 5, 1, 6, "Finish"},        {0x070, 5, 1, 1, "Number"},
    {0x0CD, 15, 1, 6, "Number"}, {0x075, 3, 1, 1, "Duration"},      {0x0B7, 7, 1, 4, "Duration"},
    {0x0AD, 10, 1, 1, "Date"},   {0x117, 10, 2, 1, "Outline Code"}, {0x07E, 1, 1, 10, "Flag"},
    {0x07F, 9, 1, 1, "Flag"},    {0x0C3, 10, 1, 11, "Flag"},        {0x07B, 3, 1, 1, "Cost"},
    {0x0A6, 7, 1, 4, "Cost"},
};
constexpr FieldRun kAssignmentFields[] = {
    {0x058, 10, 1, 1, "Text"},  {0x07A, 1, 1, 10, "Flag"},  {0x07B, 9, 1, 1, "Flag"},
    {0x0BC, 10, 1, 11, "Flag"}, {0x0DA, 20, 1, 11, "Text"},
};

struct FieldRuns {
    const FieldRun* runs;
    uint32_t count;
};
constexpr FieldRuns kFieldRuns[kRecordKindCount] = {{kTaskFields, std::size(kTaskFields)},
                                                    {kResourceFields, std::size(kResourceFields)},
                                                    {kAssignmentFields, std::size(kAssignmentFields)}};

}  // namespace

bool PutFieldName(RecordKind kind, uint32_t field_id, ProcState* ps) {
    if (field_id >> 16 != kFieldMapPlaces[kind].field_kind) return false;
    const uint32_t number = field_id & 0xFFFF;
    for (uint32_t r = 0; r < kFieldRuns[kind].count; ++r) {
        const FieldRun& run = kFieldRuns[kind].runs[r];
        if (number < run.first || (number - run.first) % run.step != 0) continue;
        const uint32_t i = (number - run.first) / run.step;
        if (i >= run.count) continue;
        PutText(run.family, ps);
        PutDecimal(run.number + i, ps);
        return true;
    }
    return false;
}

namespace {

// The two blocks of a kind: its field map and its aliases.
struct AliasBlocks {
    uint32_t map_at, map_length;
    uint32_t alias_at, alias_length;
};

bool FindAliasBlocks(StreamReader* r, RecordKind kind, AliasBlocks* b) {
    return r != nullptr && FindPropsBlock(r, kFieldMapPlaces[kind].property, &b->map_at, &b->map_length) &&
           FindPropsBlock(r, kAliasBlocks[kind], &b->alias_at, &b->alias_length);
}

// The length in units of the alias of entry `entry` (0: none) and where it begins; the texts are
// walked from the block's start, each up to its zero unit. False past the block's last text.
bool FindAlias(StreamReader* r, const AliasBlocks& b, uint32_t entry, uint32_t* at, uint32_t* length) {
    uint32_t pos = b.alias_at;
    const uint32_t end = b.alias_at + b.alias_length;
    ReaderSeek(r, pos, kReaderSeekSet);
    for (uint32_t i = 0; pos + 2 <= end; ++i) {
        const uint32_t start = pos;
        uint32_t units = 0;
        bool ended = false;
        while (pos + 2 <= end) {
            pos += 2;
            if (ReadU16(r) == 0) {
                ended = true;
                break;
            }
            ++units;
        }
        if (!ended) return false;  // a text the block cuts short is none
        if (i == entry) {
            *at = start;
            *length = units;
            return true;
        }
    }
    return false;
}

// Whether the text at `at` is one a user could have typed: no control character, noncharacter,
// unassigned U+FF00 or surrogate without its pair.
bool TypedText(StreamReader* r, uint32_t at, uint32_t length) {
    ReaderSeek(r, at, kReaderSeekSet);
    bool high = false;  // the unit before was a leading surrogate
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t u = ReadU16(r);
        const bool lead = u >= 0xD800 && u < 0xDC00, trail = u >= 0xDC00 && u < 0xE000;
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || (u >= 0xFDD0 && u < 0xFDF0) || u >= 0xFFFE || u == 0xFF00 ||
            (trail && !high) || (high && !trail))
            return false;
        high = lead;
    }
    return !high;
}

uint32_t EntryField(StreamReader* r, const AliasBlocks& b, uint32_t entry) {
    ReaderSeek(r, b.map_at + entry * kFieldMapEntrySize + kFieldMapEntryField, kReaderSeekSet);
    return ReadU32(r);
}

// The next field with an alias from the place ResumeData keeps on.
uint32_t ReadNextAlias(ProcState* ps) {
    StreamReader* r = ps->doc.props.reader;
    uint32_t& row = ps->resume.head.table_row;
    for (uint32_t kind = row >> kEntryBits; kind < kRecordKindCount; ++kind, row = kind << kEntryBits) {
        AliasBlocks b{};
        if (!FindAliasBlocks(r, static_cast<RecordKind>(kind), &b)) continue;
        const uint32_t entries = b.map_length / kFieldMapEntrySize;
        for (uint32_t entry = row & ((1u << kEntryBits) - 1); entry < entries; ++entry) {
            uint32_t at = 0, length = 0;
            if (!FindAlias(r, b, entry, &at, &length)) break;
            if (length == 0) continue;
            // A text no one typed is damage of the block, and no alias.
            if (!TypedText(r, at, length)) {
                ReportDamage(r, MPP_DAMAGE_ENTRY);
                continue;
            }
            const uint32_t found = kind << kEntryBits | entry;
            row = found + 1;
            return found;
        }
    }
    return kNoRecord;
}

void EmitAliasRow(ProcState* ps) {
    StreamReader* r = ps->doc.props.reader;
    const uint32_t found = ps->resume.head.table_row - 1;
    const auto kind = static_cast<RecordKind>(found >> kEntryBits);
    const uint32_t entry = found & ((1u << kEntryBits) - 1);
    AliasBlocks b{};
    FindAliasBlocks(r, kind, &b);
    out::FieldBegin(ps);
    PutText(kKindNames[kind], ps);
    out::EndField(ps);
    const uint32_t field = EntryField(r, b, entry);
    const auto id = static_cast<int32_t>(field);
    out::Value(ps, &id);
    out::EndField(ps);
    out::FieldBegin(ps);
    PutFieldName(kind, field, ps);
    out::EndField(ps);
    uint32_t at = 0, length = 0;
    FindAlias(r, b, entry, &at, &length);
    out::FieldBegin(ps);
    ReaderSeek(r, at, kReaderSeekSet);
    for (uint32_t i = 0; i < length && i < kLongestAlias; ++i) out::Char(ps, ReadU16(r));
    out::EndField(ps);
}

// The section is read where some field has an alias.
bool HasAliases(ProcState* ps) {
    ps->resume.head.table_row = 0;
    const bool any = ReadNextAlias(ps) != kNoRecord;
    ps->resume.head.table_row = 0;
    return any;
}


}  // namespace

// The aliases are the project's, kept with its field maps: read where the task streams are.
const RecordKindOps kFieldsTable = DocumentTableKind(kStorageTasks, kNameFieldsSection, PausePolicy::kOnePerCall,
                                                     &HasAliases, &ReadNextAlias, &EmitAliasRow, kFieldColumns,
                                                     std::size(kFieldColumns));

}  // namespace mpp
