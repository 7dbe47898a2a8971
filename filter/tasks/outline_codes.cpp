// The texts of the project's outline-code values (FileId 1226, 1228, 1233), from TBkndOutlCode,
// loaded once per document and looked up by value ID for the task rows.
//
// TBkndOutlCode "VarMeta":
//   offset       width  meaning
//   8            u32    K, the number of entries
//   24 + 12 * i  12     entry i: u32 value ID, u32 offset O of the item in "Var2Data", u16 type
//                       (22: the value's text), u16 not used
//
// TBkndOutlCode "Var2Data" at O: u32 length, then the UTF-16 text.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/side_streams.h"
#include "filter/tasks/side_tables.h"
#include "filter/tasks/task_var_data.h"

namespace mpp {

namespace {

constexpr uint32_t kVarMetaCount = 8;
constexpr uint32_t kVarMetaFirstEntry = 24;
constexpr uint32_t kEntrySize = 12;
constexpr uint32_t kValueTextType = 22;

bool HasOutlineCodes(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2007 || file_id == MPP_FILEID_PROJECT2010 || file_id == MPP_FILEID_PROJECT2013;
}

}  // namespace

void LoadOutlineCodeValues(ProcState* ps) {
    if (!HasOutlineCodes(ps->doc.file_id)) return;
    OutlineCodeValues& values = StateOf<TaskSideTables>(ps).outline_codes;
    // The streams do not change while the document is open: one reading that found no value
    // text answers for every later task.
    if (values.handle != 0 || values.scanned) return;
    values.scanned = 1;
    StreamReader* meta = ps->doc.streams[kStorageOutlineCodes][kStreamVarMeta].reader;
    StreamReader* data = ps->doc.streams[kStorageOutlineCodes][kStreamVar2Data].reader;
    if (meta == nullptr || data == nullptr) return;
    const uint32_t data_size = CachedStreamSize(&StateOf<TaskSideTables>(ps).outline_var2_data_size, data);
    const uint32_t meta_size = ReaderSize(meta);
    if (meta_size < kVarMetaFirstEntry) return;
    ReaderSeek(meta, kVarMetaCount, kReaderSeekSet);
    const uint32_t count = std::min(ReadU32(meta), (meta_size - kVarMetaFirstEntry) / kEntrySize);

    for (uint32_t i = 0; i < count; ++i) {
        ReaderSeek(meta, kVarMetaFirstEntry + i * kEntrySize, kReaderSeekSet);
        const uint32_t value_id = ReadU32(meta);
        const uint32_t offset = ReadU32(meta);
        if (ReadU16(meta) != kValueTextType) continue;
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
    const OutlineCodeValues& values = StateOf<TaskSideTables>(ps).outline_codes;
    const OutlineCodeValue* begin = values.entries;
    const OutlineCodeValue* end = begin + values.count;
    const OutlineCodeValue* at =
        std::lower_bound(begin, end, value_id, [](const OutlineCodeValue& e, uint32_t id) { return e.value_id < id; });
    return at != end && at->value_id == value_id ? &at->text : nullptr;
}

}  // namespace mpp
