// An assignment's variable data in the FixedMeta layout: its "VarMeta" entries, each naming an
// item of "Var2Data", applied to the assignment record by the item tables.
#include <cstring>
#include <initializer_list>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_var_items.h"
#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

// "Var2Data" item: u32 size S at O, then S bytes of data.
constexpr uint32_t kItemData = 4;

// The hyperlink item, offsets from O: entries of a 12-byte header (u32 text length in bytes,
// u32 kind, u32 header size) and the text, the first header at O + 16:
//   O + 16   u32   length A of the display text; the text at O + 28
//   then     u32   length B of the address; its text 12 bytes after this word
//   then     u32   length C of the sub-address; its text 12 bytes after this word
// Each entry follows the previous one's text. Positions are taken from the lengths, not from
// where the reader stopped: a text ends at its first 0 unit, which may lie before its length.
constexpr uint32_t kHyperlinkFirstEntry = 16;
constexpr uint32_t kHyperlinkEntryHeader = 12;

// "VarMeta" of FileId 1224, 8-byte entries from offset 24:
//   offset 0  u16  low 16 bits of the unique ID
//   offset 2  u16  item type code
//   offset 4  u32  offset of the item in "Var2Data"
constexpr uint32_t kOldFirstEntry = 24;
constexpr uint32_t kOldEntrySize = 8;

constexpr uint32_t kOutlineCodeTag = 0x0701;

// What each form reads of an item's data; a shorter item is not applied.
uint32_t FormSize(VarForm form) {
    switch (form) {
        case VarForm::kF64: return 8;
        case VarForm::kDay:
        case VarForm::kDayTime:
        case VarForm::kLong:
        case VarForm::kDuration: return 4;
        case VarForm::kFlag:
        case VarForm::kWord: return 2;
        case VarForm::kOutlineCode: return 6;
        case VarForm::kText:
        case VarForm::kHyperlink:
        case VarForm::kNoteRange: return 0;
    }
    return 0;
}

// True while the field holds nothing: a second-set item fills only such a field.
bool IsEmpty(VarForm form, const void* field) {
    switch (form) {
        case VarForm::kF64: {
            static constexpr uint8_t kZero[8] = {};
            return std::memcmp(static_cast<const ValueCell*>(field)->value, kZero, sizeof kZero) == 0;
        }
        case VarForm::kDay: return *static_cast<const uint16_t*>(field) == kNoDay;
        case VarForm::kDayTime: return static_cast<const DayTime*>(field)->day == kNoDay;
        case VarForm::kFlag:
        case VarForm::kWord: return *static_cast<const uint16_t*>(field) == 0;
        case VarForm::kLong:
        case VarForm::kDuration:
        case VarForm::kOutlineCode:
        case VarForm::kNoteRange: return *static_cast<const uint32_t*>(field) == 0;
        case VarForm::kText: return static_cast<const HandleBuffer*>(field)->handle == 0;
        case VarForm::kHyperlink: {
            const auto* h = static_cast<const HyperlinkTexts*>(field);
            return h->text.handle == 0 && h->address.handle == 0 && h->sub_address.handle == 0;
        }
    }
    return false;
}

// Reads a text of length bytes at position, bounded by the stream; the next entry's position.
uint64_t ReadHyperlinkPart(StreamReader* r, uint64_t position, uint32_t bound, HandleBuffer* target, ProcState* ps) {
    if (position + 4 > bound) return UINT64_MAX;
    ReaderSeek(r, static_cast<uint32_t>(position), kReaderSeekSet);
    const uint32_t length = ReadU32(r);
    const uint64_t text = position + kHyperlinkEntryHeader;
    if (length != 0 && text <= bound) ReadCountedText(r, target, static_cast<uint32_t>(text), length, bound, ps);
    return text + length;
}

void ReadHyperlink(StreamReader* r, uint32_t item, uint32_t bound, HyperlinkTexts* h, ProcState* ps) {
    uint64_t at = uint64_t{item} + kHyperlinkFirstEntry;
    for (HandleBuffer* part : {&h->text, &h->address, &h->sub_address}) {
        at = ReadHyperlinkPart(r, at, bound, part, ps);
        if (at > bound) return;
    }
}

void Apply(const VarRule& rule, uint32_t element, uint32_t item, ProcState* ps) {
    StreamReader* r = ps->doc.streams[kStorageAssignments][kStreamVar2Data].reader;
    const uint32_t bound = Var2DataSize(kRecordAssignment, ps);
    if (r == nullptr || item > bound || bound - item < kItemData) return;
    AssignmentRecord& a = ps->work.assignment;
    void* field = rule.field(a, element);
    if (rule.fill == VarFill::kWhenEmpty && !IsEmpty(rule.form, field)) return;

    ReaderSeek(r, item, kReaderSeekSet);
    const uint32_t size = ReadU32(r);
    const uint32_t data = item + kItemData;
    // An item that does not lie wholly inside the stream, or is shorter than its form, is not
    // applied.
    if (size > bound - data || size < FormSize(rule.form)) return;
    switch (rule.form) {
        case VarForm::kF64: ReadRaw(r, static_cast<ValueCell*>(field)->value, 8); break;
        case VarForm::kDay:
            ReadU16(r);
            *static_cast<uint16_t*>(field) = static_cast<uint16_t>(ReadU16(r));
            break;
        case VarForm::kDayTime: {
            auto* d = static_cast<DayTime*>(field);
            d->time = static_cast<uint16_t>(ReadU16(r));
            d->day = static_cast<uint16_t>(ReadU16(r));
            break;
        }
        case VarForm::kFlag:
        case VarForm::kWord: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(ReadU16(r)); break;
        case VarForm::kLong: *static_cast<uint32_t*>(field) = ReadU32(r); break;
        case VarForm::kDuration:
            *static_cast<uint32_t*>(field) = ReadU32(r);
            if (size >= 6) *static_cast<uint16_t*>(rule.second(a, element)) = static_cast<uint16_t>(ReadU16(r));
            break;
        case VarForm::kText:
            ReadCountedText(r, static_cast<HandleBuffer*>(field), item, 0, bound, ps);
            break;
        case VarForm::kHyperlink: ReadHyperlink(r, item, bound, static_cast<HyperlinkTexts*>(field), ps); break;
        case VarForm::kNoteRange:
            *static_cast<uint32_t*>(field) = data;
            *static_cast<uint32_t*>(rule.second(a, element)) = data + size;
            break;
        case VarForm::kOutlineCode:
            if (ReadU16(r) == kOutlineCodeTag) *static_cast<uint32_t*>(field) = ReadU32(r);
            break;
    }
}

struct Visit {
    VarTable table;
};

void ApplyEntry(const VarMetaItem& entry, void* context, ProcState* ps) {
    uint32_t element = 0;
    const VarRule* rule = FindVarRule(static_cast<const Visit*>(context)->table, entry.type, &element);
    if (rule != nullptr) Apply(*rule, element, entry.offset, ps);
}

// FileId 1224: the first entry of each low half of a unique ID, taken once per document.
const uint32_t* FirstEntries(StreamReader* r, uint32_t size, ProcState* ps) {
    AssignmentState& st = ps->work.assignments;
    if (st.first_entry_handle != 0) return st.first_entry;
    st.first_entry = static_cast<uint32_t*>(
        AllocLocked(ps, uint64_t{kLowIdCount} * sizeof(uint32_t), &st.first_entry_handle));
    for (uint64_t at = kOldFirstEntry; at + kOldEntrySize <= size; at += kOldEntrySize) {
        ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
        const uint32_t low_id = ReadU16(r);
        if (st.first_entry[low_id] == 0) st.first_entry[low_id] = static_cast<uint32_t>(at);
    }
    return st.first_entry;
}

// The entries whose first word is the low half of unique_id, from the first of them to the
// first entry of another ID after them: the run a walk of the whole directory from its start
// would find.
void ScanOldVarMeta(uint32_t unique_id, ProcState* ps) {
    StreamReader* r = ps->doc.streams[kStorageAssignments][kStreamVarMeta].reader;
    const uint32_t size = VarMetaSize(kRecordAssignment, ps);
    if (r == nullptr || size < kOldFirstEntry + kOldEntrySize) return;
    const uint32_t low_id = unique_id & 0xFFFF;
    const uint32_t first = FirstEntries(r, size, ps)[low_id];
    if (first == 0) return;
    Visit visit{OldVarItems()};
    for (uint64_t at = first; at + kOldEntrySize <= size; at += kOldEntrySize) {
        ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
        if (ReadU16(r) != low_id) return;
        VarMetaItem entry;
        entry.position = static_cast<uint32_t>(at);
        entry.type = ReadU16(r);
        entry.offset = ReadU32(r);
        ApplyEntry(entry, &visit, ps);
    }
}

}  // namespace

const VarRule* FindVarRule(VarTable table, uint32_t type, uint32_t* element) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const VarRule& rule = table.rules[i];
        if (type < rule.first || type > rule.last || (type - rule.first) % rule.step != 0) continue;
        *element = rule.base + (type - rule.first) / rule.step;
        return &rule;
    }
    return nullptr;
}

void ReadAssignmentVarData(ProcState* ps) {
    const IndexNode* node = ps->doc.indexes[kRecordAssignment].cursor;
    if (node == nullptr) return;
    const uint32_t unique_id = ps->work.assignment.assignment_uid;
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000) {
        ScanOldVarMeta(unique_id, ps);
        return;
    }
    // A record without directory entries has no variable data. Scanning for its unique ID from
    // the start of "VarMeta" instead, four bytes at a time, would take any word of another
    // record's entries that happens to equal it for the start of its entries, and would make a
    // large project quadratic.
    const uint32_t first = node->entry->first_var_meta;
    if (first == 0) return;
    Visit visit{CurrentVarItems()};
    ScanVarMeta(kRecordAssignment, unique_id, first, VarMetaStride::kWord, &ApplyEntry, &visit, ps);
}

}  // namespace mpp
