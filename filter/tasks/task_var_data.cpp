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
// Entries past the K of the header are left over from deleted tasks (Microsoft Project does not
// clear them): they are never applied, in either form. storage/var_meta.cpp walks the entries,
// storage/var_data_items.cpp applies their items.
#include "filter/tasks/side_tables.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_data.h"

#include "filter/frame/memory.h"
#include "filter/storage/field_map.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/task_var_items.h"

namespace mpp {

namespace {

constexpr uint32_t kVarMetaFirstEntry = 24;

// The project summary task's first entry is not yet known / it has none.
constexpr uint32_t kNotSearched = 0;
constexpr uint32_t kNoEntries = 0xFFFFFFFFu;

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
    const uint32_t first = FirstEntryOf(unique_id, ps);
    if (first == 0) return;
    const uint32_t first_seen = ReadVarData(kRecordTask, unique_id, first, {}, ps);
    if (unique_id == 0 && StateOf<TaskSideTables>(ps).summary_first_var_meta == kNotSearched)
        StateOf<TaskSideTables>(ps).summary_first_var_meta = first_seen != 0 ? first_seen : kNoEntries;
}

// Without a field map: FileId 1224 files that Project 2010 saved from a 2010-format project
// number every task code 0x0F00 higher (names 0x1A00, contacts 0x1B00, text 1 0x1D00, the costs
// 0x9500-0x9E00; mpp9task-from14.mpp against mpp9task-from12.mpp). Such a directory has no name
// code 0x0B00.
constexpr uint16_t kOldNameCode = 0x0B00;
constexpr uint16_t kProject2010Shift = 0x0F00;
constexpr uint16_t kNameType = 14;

// The document's task field map, read from "Props" the first time it is asked for: the item type
// of each code (null without a map), and what the document adds to the code of the baselines'
// item, which the map does not name: as much as to the name's code.
const TaskFieldMap& TaskFieldMapOf(ProcState* ps) {
    TaskFieldMap& map = StateOf<TaskSideTables>(ps).field_map;
    if (map.read) return map;
    map.read = 1;
    map.code_types = MappedCodeTypes(kRecordTask, ps);
    if (map.code_types == nullptr) return map;
    for (uint32_t code = kOldNameCode >> 8; code < kVarCodeCount; ++code)
        if (map.code_types[code] == kNameType) map.baselines_offset = static_cast<uint16_t>((code << 8) - kOldNameCode);
    return map;
}

// The codes of the 8-byte form name the fields that the document's field map gives them. Most
// saves name their tasks with 0x0B00 and give custom start 2 0x1A00; the saves whose task records
// are the 206-byte ones number the same fields 15 codes higher (names 0x1A00, contacts 0x1B00,
// custom text 1 0x1D00, ...) and give the codes below new fields (the baselines). A document
// without a map is read by the shift rule above.
void ReadOldForm(uint32_t unique_id, ProcState* ps) {
    VarDataQuirks quirks;
    const TaskFieldMap& map = TaskFieldMapOf(ps);
    quirks.code_types = map.code_types;
    quirks.field_map_offset = map.baselines_offset;
    if (quirks.code_types == nullptr)
        quirks.old_code_offset = OldCodeShift(kRecordTask, kOldNameCode, kProject2010Shift, ps);
    ReadVarData(kRecordTask, unique_id, 0, quirks, ps);
}

}  // namespace

void ReleaseTaskSideTables(ProcState* ps) {
    TaskSideTables& t = StateOf<TaskSideTables>(ps);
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
