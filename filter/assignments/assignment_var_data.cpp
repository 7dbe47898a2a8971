// An assignment's variable data in the FixedMeta layout: its "VarMeta" entries, each naming an
// item of "Var2Data", applied to the assignment record by its item tables.
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/storage/field_map.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_data_items.h"

namespace mpp {

namespace {

// FileId 1224: the codes of the 8-byte form name the fields that the document's field map gives
// them, read by item type as in the 12-byte form. Most saves give custom text 1 the code 0x0F00 and
// the hyperlink 0x7F00; the saves that Project 2010 made from a 2010-format project, whose
// 110-byte records keep no baselines, number the same fields 5 codes higher and give the codes
// 0x0100 to 0x0500 the baseline start, finish, work and cost and field 267 (mpp9baseline-from14.mpp
// against mpp9baseline-from12.mpp, the same project: the first assignment's baseline from
// 2006-08-24 8:00 to 2006-08-28 17:00, 24 hours). Without a map, the document is read by codes:
// such a save is told by the item every assignment carries, 0x8A00 (and 0x0700) in the other
// saves and 0x8F00 (and 0x0C00) in these, and its codes are read 0x500 lower.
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
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000) {
        quirks.code_types = DocumentCodeTypes(kRecordAssignment, ps);
        if (quirks.code_types == nullptr)
            quirks.old_code_offset = OldCodeShift(kRecordAssignment, kOldCommonCode, kProject2010Shift, ps);
    }
    ReadVarData(kRecordAssignment, StateOf<AssignmentRecord>(ps).assignment_uid, node->entry->first_var_meta, quirks,
                ps);
}

}  // namespace mpp
