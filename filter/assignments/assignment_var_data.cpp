// An assignment's variable data in the FixedMeta layout: its "VarMeta" entries, each naming an
// item of "Var2Data", applied to the assignment record by the item tables.
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_state.h"
#include "filter/assignments/assignment_var_items.h"
#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

// "VarMeta" of FileId 1224, 8-byte entries from offset 24:
//   offset 0  u16  low 16 bits of the unique ID
//   offset 2  u16  item type code
//   offset 4  u32  offset of the item in "Var2Data"
constexpr uint32_t kOldFirstEntry = 24;
constexpr uint32_t kOldEntrySize = 8;

// The table of the directory's form.
struct Visit {
    VarItemTable table;
};

void ApplyEntry(const VarMetaItem& entry, void* context, ProcState* ps) {
    ApplyVarItemOfTable(static_cast<const Visit*>(context)->table, entry.type, entry.offset, kRecordAssignment,
                        &StateOf<AssignmentRecord>(ps), ps);
}

// FileId 1224: the first entry of each low half of a unique ID, taken once per document.
const uint32_t* FirstEntries(StreamReader* r, uint32_t size, ProcState* ps) {
    AssignmentState& st = StateOf<AssignmentState>(ps);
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
    Visit visit{kAssignmentVarItems.old};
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

void ReadAssignmentVarData(ProcState* ps) {
    const IndexNode* node = ps->doc.indexes[kRecordAssignment].cursor;
    if (node == nullptr) return;
    const uint32_t unique_id = StateOf<AssignmentRecord>(ps).assignment_uid;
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
    Visit visit{kAssignmentVarItems.current};
    ScanVarMeta(kRecordAssignment, unique_id, first, VarMetaStride::kWord, &ApplyEntry, &visit, ps);
}

}  // namespace mpp
