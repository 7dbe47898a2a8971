// An assignment's variable data in the FixedMeta layout: its "VarMeta" entries, each naming an
// item of "Var2Data", applied to the assignment record by its item tables.
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/storage/field_map.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_data_items.h"

namespace mpp {

namespace {

// FileId 1224: the codes of the 8-byte form name the fields that the document's field map
// ("Props", storage/field_map.h) gives them, read by the item types of the 12-byte form. Most
// saves give custom text 1 the code 0x0F00, the hyperlink 0x7F00 and the notes 0x0600, and keep
// the baselines in the fixed record; the saves of Project 2010 whose records are the 110-byte
// ones number those codes 0x500 higher (0x1400, 0x8400, 0x0B00) and give the baseline start,
// finish, work and cost the codes 0x0100 to 0x0400 (the record has no room for them): the
// baselines of mpp9baseline-from14.mpp, which the 142-byte records of mpp9baseline.mpp and
// mpp9baseline-from12.mpp, the same project, keep in the record. A document without a map is read
// by the shift rule: files that Project 2010 saved from a 2010-format project number every
// assignment code 0x500 higher, the item every assignment carries (0x8A00, and 0x0700, in the
// other saves) coming as 0x8F00 (and 0x0C00).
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
        quirks.code_types = MappedCodeTypes(kRecordAssignment, ps);
        if (quirks.code_types == nullptr)
            quirks.old_code_offset = OldCodeShift(kRecordAssignment, kOldCommonCode, kProject2010Shift, ps);
    }
    ReadVarData(kRecordAssignment, StateOf<AssignmentRecord>(ps).assignment_uid, node->entry->first_var_meta, quirks,
                ps);
}

}  // namespace mpp
