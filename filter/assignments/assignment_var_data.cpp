// An assignment's variable data in the FixedMeta layout: its "VarMeta" entries, each naming an
// item of "Var2Data", applied to the assignment record by the item tables.
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_var_items.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

// The table of the directory's form.
struct Visit {
    VarItemTable table;
};

void ApplyEntry(const VarMetaItem& entry, void* context, ProcState* ps) {
    ApplyVarItemOfTable(static_cast<const Visit*>(context)->table, entry.type, entry.offset, kRecordAssignment,
                        &StateOf<AssignmentRecord>(ps), ps);
}

}  // namespace

void ReadAssignmentVarData(ProcState* ps) {
    const IndexNode* node = ps->doc.indexes[kRecordAssignment].cursor;
    if (node == nullptr) return;
    // A record without directory entries has no variable data. Scanning for its unique ID from
    // the start of "VarMeta" instead would take any word of another record's entries that
    // happens to equal it for the start of its entries, and would make a large project
    // quadratic.
    const bool old_form = ps->doc.file_id == MPP_FILEID_PROJECT2000;
    Visit visit{old_form ? kAssignmentVarItems.old : kAssignmentVarItems.current};
    ScanVarMeta(kRecordAssignment, StateOf<AssignmentRecord>(ps).assignment_uid, node->entry->first_var_meta, &ApplyEntry,
                &visit, ps);
}

}  // namespace mpp
