// An assignment's variable data in the FixedMeta layout: its "VarMeta" entries, each naming an
// item of "Var2Data", applied to the assignment record by its item tables.
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_data_items.h"

namespace mpp {

namespace {

// FileId 1224 files that Project 2010 saved from a 2010-format project number every assignment
// code 0x500 higher: the item every assignment carries (0x8A00, and 0x0700, in the other saves)
// comes as 0x8F00 (and 0x0C00), the codes 0x0B00 and 0x0C00 of mpp9baseline-from12.mpp as 0x1000
// and 0x1100 in mpp9baseline-from14.mpp, the same project; read as they stand they were custom
// texts 2 and 3.
constexpr uint16_t kOldCommonCode = 0x8A00;
constexpr uint16_t kProject2010Shift = 0x500;

}  // namespace

void ReadAssignmentVarData(ProcState* ps) {
    const IndexNode* node = ps->doc.indexes[kRecordAssignment].cursor;
    if (node == nullptr) return;
    // A record without directory entries has no variable data. Scanning for its unique ID from
    // the start of "VarMeta" instead would take any word of another record's entries that
    // happens to equal it for the start of its entries, and would make a large project
    // quadratic.
    VarDataQuirks quirks;
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000)
        quirks.old_code_offset = OldCodeShift(kRecordAssignment, kOldCommonCode, kProject2010Shift, ps);
    ReadVarData(kRecordAssignment, StateOf<AssignmentRecord>(ps).assignment_uid, node->entry->first_var_meta, quirks,
                ps);
}

}  // namespace mpp
