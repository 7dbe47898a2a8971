// The assignment kind's descriptor.
#include "filter/assignments/assignment_kind.h"

#include "filter/assignments/assignment_record.h"
#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"

namespace mpp {

namespace {

void* DecodedAssignment(ProcState* ps) { return &ps->work.assignment; }

RecordNotes AssignmentNotes(ProcState* ps) {
    AssignmentRecord& a = ps->work.assignment;
    return {&a.notes_begin, &a.notes_end, &a.notes_text};
}

}  // namespace

void ReleaseAssignmentTexts(ProcState* ps) {
    AssignmentRecord& a = ps->work.assignment;
    ReleaseTexts({&a.notes_text});
    ReleaseTexts(&a.hyperlink);
    ReleaseTexts(a.custom_text);
}

const RecordKindOps kAssignmentKind = {
    kRecordAssignment,  &ClearAssignmentRecord, &ReadAssignment,       &EmitAssignmentRow, &ReleaseAssignmentTexts,
    &DecodedAssignment, &AssignmentNotes,       &AssignmentItemTable,
};

}  // namespace mpp
