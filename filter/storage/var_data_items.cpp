// The variable-data items of the FixedMeta layout, applied by the kinds' item tables (see
// var_data_items.h).
#include "filter/storage/storage_state.h"
#include "filter/storage/var_data_items.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "filter/frame/memory.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/hyperlinks.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/storage_internal.h"

namespace mpp {

namespace {

constexpr uint32_t kItemSizeWord = 4;
// Item count item: the size counts 12 bytes per entry.
constexpr uint32_t kCountedEntrySize = 12;
// Duration item: the unit code follows the u32 amount when the item holds it.
constexpr uint32_t kDurationWithUnit = 6;
constexpr uint32_t kFlagWordABit = 0x80000;
// The 8-byte form's type codes are a code in their upper byte; their lower byte is 0.
constexpr uint32_t kCodeLowByte = 0xFF;

bool IsOutlineValueTag(uint32_t tag) {
    return std::find(std::begin(kOutlineValueTags), std::end(kOutlineValueTags), tag) != std::end(kOutlineValueTags);
}

// True when the item at offset has its size word inside a stream of stream_size bytes.
bool SizeWordInside(uint32_t offset, uint32_t stream_size) {
    return offset <= stream_size && stream_size - offset >= kItemSizeWord;
}

bool TextIsEmpty(const HandleBuffer& text) { return text.handle == 0 || text.count == 0 || text.units[0] == 0; }

// True while the field shows nothing: a rule that fills only an empty field passes over others.
bool IsEmpty(VarForm form, const void* field) {
    switch (form) {
        case VarForm::kText: return TextIsEmpty(*static_cast<const HandleBuffer*>(field));
        case VarForm::kEight: {
            static constexpr uint8_t kZero[8] = {};
            return std::memcmp(field, kZero, sizeof kZero) == 0;
        }
        case VarForm::kDay:
        case VarForm::kDayTime: {
            // A DayTime field's day, or the u16 day itself (a DayTime begins with its day).
            static_assert(offsetof(DayTime, day) == 0);
            return *static_cast<const uint16_t*>(field) == kNoDay;
        }
        case VarForm::kWord: return *static_cast<const uint16_t*>(field) == 0;
        case VarForm::kByte: return *static_cast<const uint8_t*>(field) == 0;
        case VarForm::kLong:
        case VarForm::kDuration:
        case VarForm::kRange:
        case VarForm::kCount:
        case VarForm::kOutlineValue:
        case VarForm::kFlagWordA: return *static_cast<const uint32_t*>(field) == 0;
        case VarForm::kHyperlink: {
            const auto* h = static_cast<const HyperlinkTexts*>(field);
            return TextIsEmpty(h->text) && TextIsEmpty(h->address) && TextIsEmpty(h->sub_address);
        }
    }
    return false;
}

// Reads the item's size bytes from data into the storage scratch buffer and splits them.
void ReadHyperlinkItem(StreamReader* r, uint32_t data, uint32_t size, HyperlinkTexts* out, ProcState* ps) {
    HandleBuffer* raw = &StateOf<StorageState>(ps).hyperlink;
    FreeHandleBuffer(raw);
    auto* bytes = static_cast<uint8_t*>(AllocLocked(ps, size, &raw->handle));
    raw->units = reinterpret_cast<uint16_t*>(bytes);
    ReaderSeek(r, data, kReaderSeekSet);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(ReadByte(r));
    raw->count = size;
    SplitHyperlink(bytes, size, out, ps);
    FreeHandleBuffer(raw);
}

}  // namespace

const VarItemRule* FindVarItemRule(VarItemTable table, uint32_t type) {
    return item_rules::FindRule(table.rules, table.count, type);
}

namespace {

// The item's data at offset: its position and size, or false when it does not lie in the stream
// (reported as damage).
bool ItemData(StreamReader* r, uint32_t offset, RecordKind kind, uint32_t* data, uint32_t* size, ProcState* ps) {
    const uint32_t stream_size = Var2DataSize(kind, ps);
    if (!SizeWordInside(offset, stream_size)) {
        ReportVarDataDamage(kind, kStreamVarMeta, MPP_DAMAGE_ENTRY, ps);
        return false;
    }
    ReaderSeek(r, offset, kReaderSeekSet);
    *size = ReadU32(r);
    *data = offset + kItemSizeWord;
    // An item may end where the stream ends, not beyond.
    if (*size > stream_size - *data) {
        ReportVarDataDamage(kind, kStreamVar2Data, MPP_DAMAGE_ITEM_BOUNDS, ps);
        return false;
    }
    return true;
}

// Applies size bytes of data at data (inside the stream) by the rule; the reader stands at data.
// A text is read with the size word before data (an item's own, not a field map's value).
void ApplyVarData(const VarItemRule& rule, uint32_t type, uint32_t data, uint32_t size, StreamReader* r, void* record,
                  ProcState* ps) {
    const uint32_t stream_size = static_cast<uint32_t>(data + size);
    const uint32_t offset = data - kItemSizeWord;
    const uint32_t index = rule.base + (type - rule.first) / rule.step;
    void* field = rule.field(record, index);
    if (rule.fill == VarFill::kWhenEmpty && !IsEmpty(rule.form, field)) return;
    if (size < VarFormWidth(rule.form)) return;
    void* second = rule.second != nullptr ? rule.second(record, index) : nullptr;
    switch (rule.form) {
        case VarForm::kText: ReadCountedText(r, static_cast<HandleBuffer*>(field), offset, 0, stream_size, ps); break;
        case VarForm::kEight:
            static_assert(offsetof(ValueCell, value) == 0, "a value cell's value is where the cell begins");
            ReadRaw(r, field, 8);
            break;
        case VarForm::kLong: {
            const uint32_t v = ReadU32(r);
            *static_cast<uint32_t*>(field) = v;
            if (second != nullptr) *static_cast<uint32_t*>(second) = v;
            break;
        }
        case VarForm::kWord: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(ReadU16(r)); break;
        case VarForm::kByte: *static_cast<uint8_t*>(field) = static_cast<uint8_t>(ReadByte(r)); break;
        case VarForm::kDay: {
            ReadU16(r);  // the time of day, not kept
            const auto day = static_cast<uint16_t>(ReadU16(r));
            *static_cast<uint16_t*>(field) = day;
            if (second != nullptr) *static_cast<uint16_t*>(second) = day;
            break;
        }
        case VarForm::kDayTime: {
            auto* date = static_cast<DayTime*>(field);
            date->time = static_cast<uint16_t>(ReadU16(r));
            date->day = static_cast<uint16_t>(ReadU16(r));
            if (second != nullptr) *static_cast<uint16_t*>(second) = date->day;
            break;
        }
        case VarForm::kDuration:
            *static_cast<uint32_t*>(field) = ReadU32(r);
            // The rule builders give every form that fills a second field one (checked at compile
            // time), which the analyzer cannot see through the rule's function pointer.
            if (size >= kDurationWithUnit)
                // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
                *static_cast<uint16_t*>(second) = static_cast<uint16_t>(ReadU16(r));
            break;
        case VarForm::kRange:
            // The notes writer reads the range.
            if (size == 0) break;
            *static_cast<uint32_t*>(field) = data;
            *static_cast<uint32_t*>(second) = data + size;  // NOLINT(clang-analyzer-core.NullDereference): as above
            break;
        case VarForm::kCount: *static_cast<uint32_t*>(field) = size / kCountedEntrySize; break;
        case VarForm::kHyperlink: ReadHyperlinkItem(r, data, size, static_cast<HyperlinkTexts*>(field), ps); break;
        case VarForm::kOutlineValue: {
            const uint32_t tag = ReadU16(r);
            const uint32_t value_id = ReadU32(r);
            if (IsOutlineValueTag(tag)) *static_cast<uint32_t*>(field) = value_id;
            break;
        }
        case VarForm::kFlagWordA: *static_cast<uint32_t*>(field) = kFlagWordABit; break;
    }
}

// The field map's header: the number of fields it holds.
constexpr uint32_t kFieldMapHeader = 8;
constexpr uint32_t kFieldMapEntry = 8;

}  // namespace

void ApplyVarItem(const VarItemRule& rule, uint32_t type, uint32_t offset, RecordKind kind, void* record,
                  ProcState* ps) {
    StreamReader* r = ps->doc.streams[StorageOfKind(kind)][kStreamVar2Data].reader;
    uint32_t data = 0, size = 0;
    if (r == nullptr || !ItemData(r, offset, kind, &data, &size, ps)) return;
    ReaderSeek(r, data, kReaderSeekSet);
    ApplyVarData(rule, type, data, size, r, record, ps);
}

void ApplyVarFieldMap(const VarFieldMap& map, uint32_t offset, RecordKind kind, void* record, ProcState* ps) {
    StreamReader* r = ps->doc.streams[StorageOfKind(kind)][kStreamVar2Data].reader;
    uint32_t data = 0, size = 0;
    if (r == nullptr || !ItemData(r, offset, kind, &data, &size, ps) || size < kFieldMapHeader) return;
    ReaderSeek(r, data + 4, kReaderSeekSet);
    const uint32_t fields = std::min(ReadU32(r), (size - kFieldMapHeader) / kFieldMapEntry);
    for (uint32_t i = 0; i < fields; ++i) {
        const uint32_t entry = data + kFieldMapHeader + i * kFieldMapEntry;
        ReaderSeek(r, entry, kReaderSeekSet);
        const uint32_t field_id = ReadU32(r);
        const uint32_t at = ReadU32(r);
        // The next field's value ends this one; the last reaches to the item's end.
        uint32_t end = size;
        if (i + 1 < fields) {
            ReadU32(r);
            const uint32_t next = ReadU32(r);
            if (next > at && next < size) end = next;
        }
        if (field_id >> 16 != map.tag || at < kFieldMapHeader + fields * kFieldMapEntry || at >= size) continue;
        const uint32_t type = field_id & 0xFFFF;
        const VarItemRule* rule = FindVarItemRule(map.fields, type);
        if (rule == nullptr || !FieldMapCanHold(rule->form)) continue;
        ReaderSeek(r, data + at, kReaderSeekSet);
        ApplyVarData(*rule, type, data + at, end - at, r, record, ps);
    }
}

namespace {

struct VarDataScan {
    RecordKind kind;
    void* record;
    VarItemTable table;
    const VarFieldMap* field_map;  // the old form's, when the kind has one
    VarDataQuirks quirks;
    VarItemTable first_table;  // looked up before `table` (the old form's by type)
    uint32_t first_seen;
};

void ApplyEntry(const VarMetaItem& entry, void* context, ProcState* ps) {
    auto* scan = static_cast<VarDataScan*>(context);
    if (scan->first_seen == 0) scan->first_seen = entry.position;
    // An entry that points past "Var2Data" is damaged, whether or not its type is read.
    if (!SizeWordInside(entry.offset, Var2DataSize(scan->kind, ps)))
        return ReportVarDataDamage(scan->kind, kStreamVarMeta, MPP_DAMAGE_ENTRY, ps);
    if (entry.type < scan->quirks.old_code_offset) return;
    uint32_t type = entry.type - scan->quirks.old_code_offset;
    if (scan->field_map != nullptr && type == scan->field_map->code + scan->quirks.field_map_offset)
        return ApplyVarFieldMap(*scan->field_map, entry.offset, scan->kind, scan->record, ps);
    if (const uint16_t* types = scan->quirks.code_types) {
        if ((type & kCodeLowByte) != 0) return;
        type = types[type >> 8];
    }
    const VarItemRule* rule = FindVarItemRule(scan->first_table, type);
    if (rule == nullptr) rule = FindVarItemRule(scan->table, type);
    if (rule != nullptr) ApplyVarItem(*rule, type, entry.offset, scan->kind, scan->record, ps);
}

}  // namespace

uint32_t ReadVarData(RecordKind kind, uint32_t unique_id, uint32_t first_var_meta, VarDataQuirks quirks,
                     ProcState* ps) {
    const RecordKindOps& ops = KindOps(kind);
    const bool old_form = ps->doc.file_id == MPP_FILEID_PROJECT2000;
    const bool old_table = old_form && quirks.code_types == nullptr;
    const VarFieldMap* field_map = old_form && ops.var_items->old_field_map.code != 0 ? &ops.var_items->old_field_map
                                                                                      : nullptr;
    const VarItemTable first_table = old_form && !old_table ? ops.var_items->old_by_type : VarItemTable{};
    VarDataScan scan{kind,      ops.decoded(ps), old_table ? ops.var_items->old : ops.var_items->current,
                     field_map, quirks,          first_table,
                     0};
    ScanVarMeta(kind, unique_id, first_var_meta, &ApplyEntry, &scan, ps);
    return scan.first_seen;
}

void ApplyVarItemOfTable(VarItemTable table, uint32_t type, uint32_t offset, RecordKind kind, void* record,
                         ProcState* ps) {
    if (const VarItemRule* rule = FindVarItemRule(table, type)) ApplyVarItem(*rule, type, offset, kind, record, ps);
}

}  // namespace mpp
