// A FixedMeta resource's variable data: the items of its TBkndRsc "VarMeta" entries in
// "Var2Data". Each entry gives an item type and the offset O of the item, which is a u32 size S
// followed by S bytes; texts are the S bytes as UTF-16, values lie at O + 4.
//
// Two directory forms: FileId 1226, 1228 and 1233 list 12-byte entries with a u16 item type;
// FileId 1224 lists 8-byte entries with a u16 type code whose high byte selects the field. Both
// tables are data; one applier below reads an item by its rule's form.
#include <array>
#include <type_traits>

#include "filter/resources/resource_readers.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_items.h"

namespace mpp {

namespace {

// How an item is read.
enum class VarForm : uint8_t {
    kText,           // the counted text at O (its size word gives the length)
    kEight,          // the 8 bytes at O + 4, as stored, into a value cell
    kLong,           // u32 at O + 4
    kWord,           // u16 at O + 4 (a u16 not used follows)
    kDayAfterWord,   // u16 not used at O + 4, u16 day at O + 6
    kTimeAndDay,     // u16 time at O + 4, u16 day at O + 6
    kSizeOver12,     // the size word S divided by 12
    kNotes,          // the notes range [O + 4, O + 4 + S)
    kOutlineValue,   // u16 tag at O + 4; for a value of the code's list the u32 after it
    kHyperlink,      // the three hyperlink texts, entry after entry from O + 16
};

// Bytes of the item's data (from O + 4) that a value form reads; an item with fewer is passed
// over, as a damaged or foreign item would be.
constexpr uint32_t DataRead(VarForm form) {
    switch (form) {
        case VarForm::kEight: return 8;
        case VarForm::kLong:
        case VarForm::kDayAfterWord:
        case VarForm::kTimeAndDay: return 4;
        case VarForm::kWord: return 2;
        case VarForm::kOutlineValue: return 2;
        default: return 0;
    }
}

struct VarRule {
    uint16_t first;  // first type of the series
    uint16_t last;
    uint8_t step;
    VarForm form;
    uint8_t base;    // element of the field that the first type fills
    void* (*field)(ResourceRecord& record, uint32_t element);
};

template <VarForm form, typename E>
constexpr bool Suits() {
    switch (form) {
        case VarForm::kText: return std::is_same_v<E, HandleBuffer>;
        case VarForm::kEight: return std::is_same_v<E, ValueCell>;
        case VarForm::kLong:
        case VarForm::kSizeOver12:
        case VarForm::kOutlineValue: return std::is_same_v<E, uint32_t>;
        case VarForm::kWord:
        case VarForm::kDayAfterWord: return std::is_same_v<E, uint16_t>;
        case VarForm::kTimeAndDay: return std::is_same_v<E, DayTime>;
        case VarForm::kNotes: return std::is_same_v<E, uint32_t>;
        case VarForm::kHyperlink: return std::is_same_v<E, HyperlinkTexts>;
    }
    return false;
}

template <auto member>
void* ElementOf(ResourceRecord& record, uint32_t element) {
    auto& field = record.*member;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
        return &field[element];
    } else {
        (void)element;
        return &field;
    }
}

// Types first, first + step, ..., last fill member from element base on; checked at compile time
// against the field's type and length.
template <auto member, VarForm form>
consteval VarRule Series(uint16_t first, uint16_t last, uint8_t step = 1, uint8_t base = 0) {
    using Field = typename item_rules::MemberOf<decltype(member)>::Field;
    using Element = typename item_rules::Elements<Field>::Type;
    static_assert(Suits<form, Element>(), "the field's type does not suit the form");
    if (step == 0 || last < first || (last - first) % step != 0 ||
        uint32_t{base} + (last - first) / step >= item_rules::Elements<Field>::kCount)
        item_rules::SeriesDoesNotFitItsField();
    return VarRule{first, last, step, form, base, &ElementOf<member>};
}

template <auto member, VarForm form>
consteval VarRule One(uint16_t type) {
    return Series<member, form>(type, type);
}

using enum VarForm;
using R = ResourceRecord;

// FileId 1226, 1228, 1233. Custom costs (123-125, 166-172) hold 8 bytes beside the custom
// numbers and are read like them. Custom number 20 has no item type.
constexpr VarRule kNewFormRules[] = {
    One<&R::name, kText>(1),
    One<&R::text1, kText>(2),
    One<&R::text2, kText>(3),
    One<&R::text3, kText>(10),
    One<&R::text4, kText>(35),
    One<&R::unit_label, kText>(299),
    One<&R::text5, kText>(311),
    One<&R::text6, kText>(801),
    One<&R::text7, kText>(252),
    Series<&R::custom_text, kText>(8, 9),
    Series<&R::custom_text, kText>(30, 32, 1, 2),
    Series<&R::custom_text, kText>(97, 101, 1, 5),
    Series<&R::custom_text, kText>(225, 244, 1, 10),
    One<&R::baseline_work, kEight>(15),
    One<&R::baseline_cost, kEight>(17),
    One<&R::notes_begin, kNotes>(20),
    One<&R::entry_count, kSizeOver12>(87),
    Series<&R::custom_number, kEight>(112, 116),
    Series<&R::custom_number, kEight>(205, 218, 1, 5),
    Series<&R::custom_duration, kLong>(117, 119),
    Series<&R::custom_duration, kLong>(183, 189, 1, 3),
    Series<&R::custom_duration_unit, kWord>(120, 122),
    Series<&R::custom_duration_unit, kWord>(245, 251, 1, 3),
    Series<&R::custom_date, kTimeAndDay>(173, 182),
    Series<&R::custom_finish, kDayAfterWord>(107, 111),
    Series<&R::custom_finish, kDayAfterWord>(190, 194, 1, 5),
    Series<&R::custom_start, kDayAfterWord>(102, 106),
    Series<&R::custom_start, kDayAfterWord>(220, 224, 1, 5),
    Series<&R::custom_cost, kEight>(123, 125),
    Series<&R::custom_cost, kEight>(166, 172, 1, 3),
    Series<&R::baseline_n_cost, kEight>(343, 433, 10),
    Series<&R::baseline_n_work, kEight>(342, 432, 10),
    Series<&R::baseline_n_budget_cost, kEight>(761, 797, 4),
    Series<&R::baseline_n_budget_work, kEight>(760, 796, 4),
    One<&R::budget, kEight>(754),  // budget value 1
    Series<&R::budget, kEight>(753, 753, 1, 1),
    Series<&R::budget, kEight>(757, 757, 1, 2),
    Series<&R::budget, kEight>(756, 756, 1, 3),
    Series<&R::outline_value, kOutlineValue>(279, 297, 2),
    One<&R::hyperlink, kHyperlink>(136),
};

// FileId 1224, by the high byte of the type code. Custom costs (0x7D-0x86) are read like the
// custom numbers.
constexpr VarRule kOldFormRules[] = {
    One<&R::name, kText>(0x01),
    One<&R::text1, kText>(0x03),
    One<&R::text2, kText>(0x04),
    One<&R::text3, kText>(0x05),
    One<&R::text4, kText>(0x06),
    Series<&R::custom_text, kText>(0x0A, 0x27),
    Series<&R::custom_start, kDayAfterWord>(0x28, 0x31),
    Series<&R::custom_finish, kDayAfterWord>(0x32, 0x3B),
    Series<&R::custom_number, kEight>(0x3C, 0x4F),
    Series<&R::custom_duration, kLong>(0x50, 0x59),
    One<&R::entry_count, kSizeOver12>(0x65),
    Series<&R::custom_date, kTimeAndDay>(0x67, 0x70),
    One<&R::hyperlink, kHyperlink>(0x7B),
    One<&R::notes_begin, kNotes>(0x7C),
    Series<&R::custom_cost, kEight>(0x7D, 0x86),
};

// A table's rules indexed by type (0: none, otherwise rule + 1), so that an item finds its rule
// at once; a type claimed twice fails to compile.
template <size_t types, size_t n>
consteval std::array<uint8_t, types> IndexByType(const VarRule (&rules)[n]) {
    static_assert(n < 255);
    std::array<uint8_t, types> index{};
    for (size_t i = 0; i < n; ++i)
        for (uint32_t t = rules[i].first; t <= rules[i].last; t += rules[i].step) {
            if (t >= types || index[t] != 0) item_rules::SeriesDoesNotFitItsField();
            index[t] = static_cast<uint8_t>(i + 1);
        }
    return index;
}

constexpr auto kNewFormIndex = IndexByType<802>(kNewFormRules);
constexpr auto kOldFormIndex = IndexByType<256>(kOldFormRules);

struct Table {
    const VarRule* rules;
    const uint8_t* index;
    uint32_t types;
    uint32_t type_shift;  // FileId 1224: the high byte of the code
    uint32_t code_offset; // FileId 1224: what the document adds to every code
};

constexpr Table kNewForm = {kNewFormRules, kNewFormIndex.data(), kNewFormIndex.size(), 0, 0};
constexpr Table kOldForm = {kOldFormRules, kOldFormIndex.data(), kOldFormIndex.size(), 8, 0};

// FileId 1224 files saved by Project 2013 number every code 0x200 higher: their names come as
// 0x0300, initials as 0x0500, and the item every resource carries (0x8F00 in the other saves)
// as 0x9100. Such a directory has no code 0x0100 and no 0x8F00, but 0x9100. Looked at once per
// document, over the whole directory.
constexpr uint32_t kOldNameCode = 0x0100;
constexpr uint32_t kOldCommonCode = 0x8F00;
constexpr uint32_t kProject2013Offset = 0x200;
constexpr uint32_t kOldFirstEntry = 24;
constexpr uint32_t kOldEntrySize = 8;

uint32_t OldCodeOffset(ProcState* ps) {
    OldFormCodes& codes = ps->work.resources.old_codes;
    if (codes.known) return codes.shift;
    codes.known = 1;
    StreamReader* r = ps->doc.streams[kStorageResources][kStreamVarMeta].reader;
    if (r == nullptr) return 0;
    const uint64_t size = VarMetaSize(kRecordResource, ps);
    bool name = false, common = false, shifted_common = false;
    for (uint64_t at = kOldFirstEntry; at + kOldEntrySize <= size; at += kOldEntrySize) {
        ReaderSeek(r, static_cast<uint32_t>(at + 2), kReaderSeekSet);
        const uint32_t code = ReadU16(r);
        name = name || code == kOldNameCode;
        common = common || code == kOldCommonCode;
        shifted_common = shifted_common || code == kOldCommonCode + kProject2013Offset;
    }
    codes.shift = !name && !common && shifted_common ? kProject2013Offset : 0;
    return codes.shift;
}

// Outline-code values taken from the code's list: Project 2010 tags them 0x0701, Project 2013
// and later 0x0401.
constexpr uint32_t kOutlineValueTags[] = {0x0701, 0x0401};
constexpr uint32_t kHyperlinkFirstEntry = 16;  // from O: the size word, 12 bytes of header
constexpr uint32_t kHyperlinkEntryHeader = 12;

// The three texts of a hyperlink item, by position: display text, address, sub-address. Each
// entry is a 12-byte header (u32 text length in bytes first) and its text; an entry that would
// pass the item's end ends the walk.
void ReadHyperlink(StreamReader* r, HyperlinkTexts* h, uint64_t offset, uint64_t end, uint32_t bound, ProcState* ps) {
    HandleBuffer* texts[] = {&h->text, &h->address, &h->sub_address};
    uint64_t at = offset + kHyperlinkFirstEntry;
    for (HandleBuffer* text : texts) {
        if (at + kHyperlinkEntryHeader > end) return;
        ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
        const uint32_t length = ReadU32(r);
        const uint64_t text_at = at + kHyperlinkEntryHeader;
        if (length > end - text_at) return;
        if (length != 0) ReadCountedText(r, text, static_cast<uint32_t>(text_at), length, bound, ps);
        at = text_at + length;
    }
}

void ApplyItem(const VarMetaItem& item, void* context, ProcState* ps) {
    const Table& table = *static_cast<const Table*>(context);
    if (item.type < table.code_offset) return;
    const uint32_t type = (item.type - table.code_offset) >> table.type_shift;
    if (type >= table.types || table.index[type] == 0) return;
    const VarRule& rule = table.rules[table.index[type] - 1];
    StreamReader* r = ps->doc.streams[kStorageResources][kStreamVar2Data].reader;
    const uint32_t bound = Var2DataSize(kRecordResource, ps);
    const uint64_t offset = item.offset;
    if (r == nullptr || offset + 4 > bound) return;
    ReaderSeek(r, item.offset, kReaderSeekSet);
    const uint32_t size = ReadU32(r);
    const uint64_t data_end = offset + 4 + size;
    if (size < DataRead(rule.form) || offset + 4 + DataRead(rule.form) > bound) return;
    ResourceRecord& record = ps->work.resource;
    void* field = rule.field(record, rule.base + (type - rule.first) / rule.step);
    switch (rule.form) {
        case kText: ReadCountedText(r, static_cast<HandleBuffer*>(field), item.offset, 0, bound, ps); break;
        case kEight: ReadRaw(r, static_cast<ValueCell*>(field)->value, 8); break;
        case kLong: *static_cast<uint32_t*>(field) = ReadU32(r); break;
        case kWord: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(ReadU16(r)); break;
        case kDayAfterWord:
            ReadU16(r);
            *static_cast<uint16_t*>(field) = static_cast<uint16_t>(ReadU16(r));
            break;
        case kTimeAndDay: {
            auto* date = static_cast<DayTime*>(field);
            date->time = static_cast<uint16_t>(ReadU16(r));
            date->day = static_cast<uint16_t>(ReadU16(r));
            break;
        }
        case kSizeOver12: *static_cast<uint32_t*>(field) = size / 12; break;
        case kNotes:
            // A note must lie inside the stream to be handed over.
            if (size != 0 && data_end <= bound) {
                record.notes_begin = item.offset + 4;
                record.notes_end = static_cast<uint32_t>(data_end);
            }
            break;
        case kOutlineValue: {
            const uint32_t tag = ReadU16(r);
            if ((tag == kOutlineValueTags[0] || tag == kOutlineValueTags[1]) && size >= 6 && offset + 10 <= bound)
                *static_cast<uint32_t*>(field) = ReadU32(r);
            break;
        }
        case kHyperlink:
            ReadHyperlink(r, static_cast<HyperlinkTexts*>(field), offset, data_end < bound ? data_end : bound, bound,
                          ps);
            break;
    }
}

}  // namespace

// New form: a resource whose first entry is 0 has none among the entries the directory's header
// counts; entries past that count are left over from deleted records (Microsoft Project does not
// clear them) and are not applied.
void ReadResourceVarData(const IndexEntry& entry, ProcState* ps) {
    if (entry.unique_id == 0) return;
    if (ps->doc.streams[kStorageResources][kStreamVarMeta].reader == nullptr ||
        ps->doc.streams[kStorageResources][kStreamVar2Data].reader == nullptr)
        return;
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000) {
        Table table = kOldForm;
        table.code_offset = OldCodeOffset(ps);
        ScanVarMetaOld(kRecordResource, entry.unique_id, false, &ApplyItem, &table, ps);
    } else if (entry.first_var_meta != 0) {
        ScanVarMeta(kRecordResource, entry.unique_id, entry.first_var_meta, VarMetaStride::kEntry, &ApplyItem,
                    const_cast<Table*>(&kNewForm), ps);
    }
}

}  // namespace mpp
