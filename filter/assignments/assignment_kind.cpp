// The assignment kind's descriptor.
#include "filter/assignments/assignment_kind.h"

#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_var_items.h"
#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"

namespace mpp {

void ReleaseAssignmentTexts(ProcState* ps) {
    AssignmentRecord& a = StateOf<AssignmentRecord>(ps);
    ReleaseTexts({&a.notes_text});
    ReleaseTexts(&a.hyperlink);
    ReleaseTexts(a.custom_text);
}

const RecordKindOps kAssignmentKind = {
    .clear = &ClearAssignmentRecord,
    .read_next = &ReadAssignment,
    .emit_row = &EmitAssignmentRow,
    .release_texts = &ReleaseAssignmentTexts,
    .decoded = &DecodedRecord<AssignmentRecord>,
    .notes = &NotesOfRecord<AssignmentRecord>,
    .fixfix_items = &AssignmentItemTable,
    .var_items = &kAssignmentVarItems,
    .column_type = &AssignmentColumnType,
};

}  // namespace mpp
