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
#include "filter/tasks/side_tables.h"
#include "filter/tasks/task_record.h"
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

// Old form: the code of the task name in the files Microsoft Project writes.
constexpr uint16_t kOldNameCode = 0x0B00;

// The project summary task's first entry is not yet known / it has none.
constexpr uint32_t kNotSearched = 0;
constexpr uint32_t kNoEntries = 0xFFFFFFFFu;

StreamReader* TaskStream(StreamId id, ProcState* ps) { return ps->doc.streams[kStorageTasks][id].reader; }

void ApplyItem(const VarItemRule& rule, uint32_t type, uint32_t offset, ProcState* ps) {
    ApplyVarItem(rule, type, offset, kRecordTask, &StateOf<TaskRecord>(ps), ps);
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
    ApplyVarItemOfTable(kTaskVarItems.current, item.type, item.offset, kRecordTask, &StateOf<TaskRecord>(ps), ps);
}

// Where the scan for unique_id starts, 0 when the task has no entries. The header words are
// never read as entries: a header whose fourth word is 0 would read as an entry of the project
// summary task whose type is the low half of the "Var2Data" size.
uint32_t FirstEntryOf(uint32_t unique_id, ProcState* ps) {
    if (unique_id == 0) {
        const uint32_t known = StateOf<TaskSideTables>(ps).summary_first_var_meta;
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
    if (unique_id == 0 && StateOf<TaskSideTables>(ps).summary_first_var_meta == kNotSearched)
        StateOf<TaskSideTables>(ps).summary_first_var_meta = scan.first_seen != 0 ? scan.first_seen : kNoEntries;
}

// ---- Old form ----------------------------------------------------------------------------------

// Reads the counted entries once per document, sorted by the low half of the unique ID, so that
// a task finds its own without reading the whole directory.
void BuildOldDirectory(ProcState* ps) {
    OldVarMeta& dir = StateOf<TaskSideTables>(ps).old_var_meta;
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
    OldVarMeta& dir = StateOf<TaskSideTables>(ps).old_var_meta;
    if (!dir.built) BuildOldDirectory(ps);
    const auto low_id = static_cast<uint16_t>(unique_id & 0xFFFF);
    const OldVarMetaEntry* begin = dir.entries;
    const OldVarMetaEntry* end = begin + dir.count;
    const OldVarMetaEntry* at = std::lower_bound(
        begin, end, low_id, [](const OldVarMetaEntry& e, uint16_t id) { return e.low_id < id; });
    for (; at != end && at->low_id == low_id; ++at) {
        const VarItemRule* rule = dir.names_at_1a00 && at->type == kTaskOldNameRule.first
                                      ? &kTaskOldNameRule
                                      : FindVarItemRule(kTaskVarItems.old, at->type);
        if (rule != nullptr) ApplyItem(*rule, at->type, at->offset, ps);
    }
}

}  // namespace

void ReleaseTaskSideTables(ProcState* ps) {
    TaskSideTables& t = StateOf<TaskSideTables>(ps);
    for (uint32_t i = 0; i < t.outline_codes.count; ++i) FreeHandleBuffer(&t.outline_codes.entries[i].text);
    FreeHandle(&t.outline_codes.handle);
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
