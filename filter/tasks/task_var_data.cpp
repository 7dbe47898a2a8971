// A task's variable data in the FixedMeta layout: its "VarMeta" entries and the "Var2Data" items
// they point to, applied to the task record through the item table of the directory's form.
//
// New form (FileId 1226, 1228, 1233), "VarMeta":
//   offset       width  meaning
//   0            8      not used
//   8            u32    K, the number of entries
//   12           12     not used
//   24 + 12 * i  12     entry i: u32 unique ID, u32 offset of the item in "Var2Data", u16 item
//                       type, u16 not used; the entries of one task lie together
//
// Old form (FileId 1224), "VarMeta":
//   offset       width  meaning
//   8            u32    K, the number of entries
//   24 + 8 * i   8      entry i: u16 low half of the unique ID, u16 type code, u32 offset of the
//                       item in "Var2Data"
//
// "Var2Data" item at offset O:
//   O            u32    S, the size of the data
//   O + 4        S      the data (D = O + 4)
//
// Entries past the K of the header are left over from deleted tasks (Microsoft Project does not
// clear them): they are never applied, in either form.
#include "filter/tasks/task_var_data.h"

#include <algorithm>
#include <iterator>

#include "filter/frame/memory.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/task_var_items.h"

namespace mpp {

namespace {

constexpr uint32_t kVarMetaCount = 8;
constexpr uint32_t kVarMetaFirstEntry = 24;
constexpr uint32_t kNewEntrySize = 12;
constexpr uint32_t kOldEntrySize = 8;

constexpr uint32_t kItemSizeWord = 4;
// Hyperlink item: the three parts begin 12 bytes into the data; each is a u32 length L, 8 bytes
// not used, then L bytes of UTF-16 text.
constexpr uint32_t kHyperlinkFirstPart = 12;
constexpr uint32_t kHyperlinkPartHeader = 12;
// Item count item: the size word counts 12 bytes per item.
constexpr uint32_t kCountedItemSize = 12;
constexpr uint32_t kFlagWordABit = 0x80000;

// Outline-code value items: the tags of a value taken from the code's list. Project 2010 writes
// 0x0701, Project 2013 and later 0x0401 for the same values.
constexpr uint16_t kOutlineValueTags[] = {0x0701, 0x0401};

// Old form: the code of the task name in the files Microsoft Project writes.
constexpr uint16_t kOldNameCode = 0x0B00;

// The project summary task's first entry is not yet known / it has none.
constexpr uint32_t kNotSearched = 0;
constexpr uint32_t kNoEntries = 0xFFFFFFFFu;

StreamReader* TaskStream(StreamId id, ProcState* ps) { return ps->doc.streams[kStorageTasks][id].reader; }

bool IsOutlineValueTag(uint32_t tag) {
    return std::find(std::begin(kOutlineValueTags), std::end(kOutlineValueTags), tag) != std::end(kOutlineValueTags);
}

bool NameIsEmpty(const HandleBuffer& name) { return name.handle == 0 || name.count == 0 || name.units[0] == 0; }

// The three texts of a hyperlink item whose data starts at data and ends at end. A part that
// would run past the item ends the reading; a part of length 0 leaves its text empty.
void ReadHyperlink(StreamReader* r, uint64_t data, uint64_t end, HyperlinkTexts* out, ProcState* ps) {
    HandleBuffer* parts[] = {&out->text, &out->address, &out->sub_address};
    uint64_t at = data + kHyperlinkFirstPart;
    for (HandleBuffer* part : parts) {
        if (at + kHyperlinkPartHeader > end) return;
        ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
        const uint32_t length = ReadU32(r);
        const uint64_t text = at + kHyperlinkPartHeader;
        if (length > end - text) return;
        if (length != 0)
            ReadCountedText(r, part, static_cast<uint32_t>(text), length, static_cast<uint32_t>(end), ps);
        at = text + length;
    }
}

// Applies the item at offset of "Var2Data" by rule. The item's size word must lie in the stream
// and cover the bytes the form reads; texts are bounded by the stream.
void ApplyItem(const VarItemRule& rule, uint32_t type, uint32_t offset, ProcState* ps) {
    StreamReader* r = TaskStream(kStreamVar2Data, ps);
    const uint32_t size = Var2DataSize(kRecordTask, ps);
    if (r == nullptr || offset > size || size - offset < kItemSizeWord) return;
    ReaderSeek(r, offset, kReaderSeekSet);
    const uint32_t item_size = ReadU32(r);
    const uint64_t data = uint64_t{offset} + kItemSizeWord;
    const uint32_t width = VarItemWidth(rule.form);
    if (width > item_size || width > size - data) return;

    void* record = &ps->work.task;
    const uint32_t index = rule.base + (type - rule.first) / rule.step;
    void* field = rule.field(record, index);
    void* copy = rule.copy != nullptr ? rule.copy(record, index) : nullptr;
    switch (rule.form) {
        case VarItemForm::kText: ReadCountedText(r, static_cast<HandleBuffer*>(field), offset, 0, size, ps); break;
        case VarItemForm::kNameIfNone:
            if (NameIsEmpty(*static_cast<HandleBuffer*>(field)))
                ReadCountedText(r, static_cast<HandleBuffer*>(field), offset, 0, size, ps);
            break;
        case VarItemForm::kEight: ReadRaw(r, field, 8); break;
        case VarItemForm::kLong: {
            const uint32_t v = ReadU32(r);
            *static_cast<uint32_t*>(field) = v;
            if (copy != nullptr) *static_cast<uint32_t*>(copy) = v;
            break;
        }
        case VarItemForm::kWord: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(ReadU16(r)); break;
        case VarItemForm::kByte: *static_cast<uint8_t*>(field) = static_cast<uint8_t>(ReadByte(r)); break;
        case VarItemForm::kDay: {
            ReadU16(r);  // the time of day, not kept
            const auto day = static_cast<uint16_t>(ReadU16(r));
            *static_cast<uint16_t*>(field) = day;
            if (copy != nullptr) *static_cast<uint16_t*>(copy) = day;
            break;
        }
        case VarItemForm::kDayTime: {
            auto* date = static_cast<DayTime*>(field);
            date->time = static_cast<uint16_t>(ReadU16(r));
            date->day = static_cast<uint16_t>(ReadU16(r));
            if (copy != nullptr) *static_cast<uint16_t*>(copy) = date->day;
            break;
        }
        case VarItemForm::kRange:
            // The notes writer reads the range; an item said to run past the stream ends with it.
            *static_cast<uint32_t*>(field) = static_cast<uint32_t>(data);
            *static_cast<uint32_t*>(copy) = static_cast<uint32_t>(std::min<uint64_t>(data + item_size, size));
            break;
        case VarItemForm::kCount: *static_cast<uint32_t*>(field) = item_size / kCountedItemSize; break;
        case VarItemForm::kHyperlink:
            ReadHyperlink(r, data, std::min<uint64_t>(data + item_size, size), static_cast<HyperlinkTexts*>(field), ps);
            break;
        case VarItemForm::kOutlineCode: {
            const uint32_t tag = ReadU16(r);
            const uint32_t value_id = ReadU32(r);
            if (IsOutlineValueTag(tag)) *static_cast<uint32_t*>(field) = value_id;
            break;
        }
        case VarItemForm::kFlagWordA: *static_cast<uint32_t*>(field) = kFlagWordABit; break;
    }
}

// ---- New form ----------------------------------------------------------------------------------

struct NewScan {
    uint64_t end;         // end of the entries the header counts
    uint32_t first_seen;  // position of the first entry applied, 0: none
};

void VisitNew(const VarMetaItem& item, void* context, ProcState* ps) {
    auto* scan = static_cast<NewScan*>(context);
    if (item.position >= scan->end) return;
    if (scan->first_seen == 0) scan->first_seen = item.position;
    if (const VarItemRule* rule = FindVarItemRule(NewVarItemTable(), item.type))
        ApplyItem(*rule, item.type, item.offset, ps);
}

// Where the scan for unique_id starts, 0 when the task has no entries. The header words are
// never read as entries: a header whose fourth word is 0 would read as an entry of the project
// summary task whose type is the low half of the "Var2Data" size.
uint32_t FirstEntryOf(uint32_t unique_id, ProcState* ps) {
    if (unique_id == 0) {
        const uint32_t known = ps->work.task_tables.summary_first_var_meta;
        if (known == kNoEntries) return 0;
        return known == kNotSearched ? kVarMetaFirstEntry : known;
    }
    // The reader calls with the index entry of the task under the walk cursor; its first entry
    // was found when the index was built, and 0 there means that the task has none.
    const IndexNode* node = ps->resume.head.task_cursor;
    if (node != nullptr && node->entry != nullptr && node->entry->unique_id == unique_id)
        return node->entry->first_var_meta;
    return kVarMetaFirstEntry;
}

void ReadNewForm(uint32_t unique_id, ProcState* ps) {
    StreamReader* meta = TaskStream(kStreamVarMeta, ps);
    const uint32_t size = VarMetaSize(kRecordTask, ps);
    if (meta == nullptr || size < kVarMetaFirstEntry) return;
    const uint32_t first = FirstEntryOf(unique_id, ps);
    if (first == 0) return;
    ReaderSeek(meta, kVarMetaCount, kReaderSeekSet);
    const uint32_t count = ReadU32(meta);
    NewScan scan{std::min<uint64_t>(kVarMetaFirstEntry + uint64_t{count} * kNewEntrySize, size), 0};
    ScanVarMeta(kRecordTask, unique_id, first, VarMetaStride::kEntry, VisitNew, &scan, ps);
    if (unique_id == 0 && ps->work.task_tables.summary_first_var_meta == kNotSearched)
        ps->work.task_tables.summary_first_var_meta = scan.first_seen != 0 ? scan.first_seen : kNoEntries;
}

// ---- Old form ----------------------------------------------------------------------------------

// Reads the counted entries once per document, sorted by the low half of the unique ID, so that
// a task finds its own without reading the whole directory.
void BuildOldDirectory(ProcState* ps) {
    OldVarMeta& dir = ps->work.task_tables.old_var_meta;
    dir.built = 1;
    StreamReader* meta = TaskStream(kStreamVarMeta, ps);
    const uint32_t size = VarMetaSize(kRecordTask, ps);
    if (meta == nullptr || size < kVarMetaFirstEntry) return;
    ReaderSeek(meta, kVarMetaCount, kReaderSeekSet);
    const uint32_t stated = ReadU32(meta);
    const uint32_t count = std::min(stated, (size - kVarMetaFirstEntry) / kOldEntrySize);
    if (count == 0) return;
    dir.entries = static_cast<OldVarMetaEntry*>(AllocLocked(ps, uint64_t{count} * sizeof(OldVarMetaEntry), &dir.handle));
    ReaderSeek(meta, kVarMetaFirstEntry, kReaderSeekSet);
    bool names_at_0b00 = false;
    for (uint32_t i = 0; i < count; ++i) {
        OldVarMetaEntry& e = dir.entries[i];
        e.low_id = static_cast<uint16_t>(ReadU16(meta));
        e.type = static_cast<uint16_t>(ReadU16(meta));
        e.offset = ReadU32(meta);
        e.position = i;
        names_at_0b00 = names_at_0b00 || e.type == kOldNameCode;
    }
    dir.names_at_1a00 = names_at_0b00 ? 0 : 1;
    std::sort(dir.entries, dir.entries + count, [](const OldVarMetaEntry& a, const OldVarMetaEntry& b) {
        return a.low_id != b.low_id ? a.low_id < b.low_id : a.position < b.position;
    });
    dir.count = count;
}

void ReadOldForm(uint32_t unique_id, ProcState* ps) {
    OldVarMeta& dir = ps->work.task_tables.old_var_meta;
    if (!dir.built) BuildOldDirectory(ps);
    const auto low_id = static_cast<uint16_t>(unique_id & 0xFFFF);
    const OldVarMetaEntry* begin = dir.entries;
    const OldVarMetaEntry* end = begin + dir.count;
    const OldVarMetaEntry* at = std::lower_bound(
        begin, end, low_id, [](const OldVarMetaEntry& e, uint16_t id) { return e.low_id < id; });
    for (; at != end && at->low_id == low_id; ++at) {
        const VarItemRule* rule = dir.names_at_1a00 && at->type == OldNameRule().first
                                      ? &OldNameRule()
                                      : FindVarItemRule(OldVarItemTable(), at->type);
        if (rule != nullptr) ApplyItem(*rule, at->type, at->offset, ps);
    }
}

}  // namespace

const VarItemRule* FindVarItemRule(VarItemTable table, uint32_t type) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const VarItemRule& rule = table.rules[i];
        if (type >= rule.first && type <= rule.last && (type - rule.first) % rule.step == 0) return &rule;
    }
    return nullptr;
}

void ReleaseTaskSideTables(ProcState* ps) {
    TaskSideTables& t = ps->work.task_tables;
    for (uint32_t i = 0; i < t.outline_codes.count; ++i) FreeHandleBuffer(&t.outline_codes.entries[i].text);
    FreeHandle(&t.outline_codes.handle);
    FreeHandle(&t.calendars.handle);
    FreeHandle(&t.old_var_meta.handle);
    FreeHandle(&t.subprojects.handle);
    t = TaskSideTables{};
}

void ReadTaskVarData(uint32_t unique_id, ProcState* ps) {
    if (!ps->doc.fixed_meta_layout) return;
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000)
        ReadOldForm(unique_id, ps);
    else
        ReadNewForm(unique_id, ps);
}

}  // namespace mpp
