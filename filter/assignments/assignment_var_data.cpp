// An assignment's variable data in the FixedMeta layout: its "VarMeta" entries, each naming an
// item of "Var2Data", applied to the assignment record by its item tables.
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_data_items.h"

namespace mpp {

void ReadAssignmentVarData(ProcState* ps) {
    const IndexNode* node = ps->doc.indexes[kRecordAssignment].cursor;
    if (node == nullptr) return;
    // A record without directory entries has no variable data. Scanning for its unique ID from
    // the start of "VarMeta" instead would take any word of another record's entries that
    // happens to equal it for the start of its entries, and would make a large project
    // quadratic.
    ReadVarData(kRecordAssignment, StateOf<AssignmentRecord>(ps).assignment_uid, node->entry->first_var_meta, {}, ps);
}

}  // namespace mpp
