// The texts of the project's outline-code values, from TBkndOutlCode.
//
// TBkndOutlCode "VarMeta":
//   offset   width  meaning
//   8        u32    K, the number of entries
//   24       K entries, in the form of the document's "VarMeta" directories:
//     FileId 1226, 1228, 1233, 12 bytes: u32 value ID, u32 offset O of the item in "Var2Data",
//                                        u16 type (22: the value's text), u16 not used
//     FileId 1224, 8 bytes:              u16 value ID, u16 type code (0x0100: the value's text),
//                                        u32 offset O
//
// TBkndOutlCode "Var2Data" at O: u32 length, then the UTF-16 text.
#include <algorithm>

#include "filter/lookups/outline_codes.h"

#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

constexpr uint32_t kVarMetaCount = 8;
constexpr uint32_t kVarMetaFirstEntry = 24;

// An entry of the directory's form.
struct EntryForm {
    uint32_t size;
    bool short_ids;  // u16 value ID, u16 type, u32 offset; else u32 ID, u32 offset, u16 type
    uint32_t value_text_type;
};
constexpr EntryForm kCurrentEntries = {12, false, 22};
constexpr EntryForm kOldEntries = {8, true, 0x0100};

// The entry form of the document; null for the FixFix layout, which has no outline codes.
const EntryForm* EntryFormOf(uint16_t file_id) {
    switch (file_id) {
        case MPP_FILEID_PROJECT2000: return &kOldEntries;
        case MPP_FILEID_PROJECT2007:
        case MPP_FILEID_PROJECT2010:
        case MPP_FILEID_PROJECT2013: return &kCurrentEntries;
        default: return nullptr;
    }
}

}  // namespace

void LoadOutlineCodeValues(ProcState* ps) {
    const EntryForm* form = EntryFormOf(ps->doc.file_id);
    if (form == nullptr) return;
    OutlineCodeValues& values = StateOf<LookupTables>(ps).outline_codes;
    if (values.scanned) return;
    values.scanned = 1;
    StreamReader* meta = ps->doc.streams[kStorageOutlineCodes][kStreamVarMeta].reader;
    StreamReader* data = ps->doc.streams[kStorageOutlineCodes][kStreamVar2Data].reader;
    if (meta == nullptr || data == nullptr) return;
    const uint32_t data_size = ReaderSize(data);
    const uint32_t meta_size = ReaderSize(meta);
    if (meta_size < kVarMetaFirstEntry) return;
    ReaderSeek(meta, kVarMetaCount, kReaderSeekSet);
    const uint32_t count = std::min(ReadU32(meta), (meta_size - kVarMetaFirstEntry) / form->size);

    for (uint32_t i = 0; i < count; ++i) {
        ReaderSeek(meta, kVarMetaFirstEntry + i * form->size, kReaderSeekSet);
        uint32_t value_id = 0, offset = 0, type = 0;
        if (form->short_ids) {
            value_id = ReadU16(meta);
            type = ReadU16(meta);
            offset = ReadU32(meta);
        } else {
            value_id = ReadU32(meta);
            offset = ReadU32(meta);
            type = ReadU16(meta);
        }
        if (type != form->value_text_type) continue;
        if (values.handle == 0) {
            values.entries = static_cast<OutlineCodeValue*>(
                AllocLocked(ps, uint64_t{count} * sizeof(OutlineCodeValue), &values.handle));
            values.capacity = count;
        }
        // Counted before its text is read, so that closing frees a text a fatal error cut short.
        OutlineCodeValue& entry = values.entries[values.count++];
        entry.value_id = value_id;
        entry.position = i;
        ReadCountedText(data, &entry.text, offset, 0, data_size, ps);
    }
    std::sort(values.entries, values.entries + values.count, [](const OutlineCodeValue& a, const OutlineCodeValue& b) {
        return a.value_id != b.value_id ? a.value_id < b.value_id : a.position < b.position;
    });
}

const HandleBuffer* FindOutlineCodeValue(uint32_t value_id, const ProcState* ps) {
    const OutlineCodeValues& values = StateOf<LookupTables>(ps).outline_codes;
    const OutlineCodeValue* begin = values.entries;
    const OutlineCodeValue* end = begin + values.count;
    const OutlineCodeValue* at =
        std::lower_bound(begin, end, value_id, [](const OutlineCodeValue& e, uint32_t id) { return e.value_id < id; });
    return at != end && at->value_id == value_id ? &at->text : nullptr;
}

void ReleaseOutlineCodeValues(ProcState* ps) {
    OutlineCodeValues& values = StateOf<LookupTables>(ps).outline_codes;
    for (uint32_t i = 0; i < values.count; ++i) FreeHandleBuffer(&values.entries[i].text);
    FreeHandle(&values.handle);
    values = OutlineCodeValues{};
}

}  // namespace mpp
