// The assignment kind's descriptor.
#include "filter/assignments/assignment_kind.h"

#include "filter/assignments/assignment_columns.h"

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_var_items.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"

namespace mpp {

namespace {

// "FixedMeta" slots from 16 (right after the header), of 34 bytes, indexed by unique ID; a slot with flag 0x2
// holds no record; the extra word is the next slot's first word.
constexpr FixedMetaShape kAssignmentSlots = {16, 34, 0x2, 34, false, 0, true, nullptr};

// The section is passed over when its "FixedMeta" has no slot that passes the flag test; an index
// built in an earlier call is judged by whether it holds a record.
bool StartAssignmentSection(ProcState* ps) {
    if (!ps->doc.fixed_meta_layout) return true;
    const bool built_before = ps->doc.indexes[kRecordAssignment].built != 0;
    const bool any = BuildIndexOnce(kRecordAssignment, kStorageAssignments, ps);
    return built_before ? FirstIndexNode(kRecordAssignment, ps) != nullptr : any;
}

// FixedMeta layout: what the resource rows take from the assignments, in the formats whose
// resource rows ask for it (the resources of FileId 1224 keep their own work and have no peak).
void BuildAssignmentTables(ProcState* ps) {
    if (!ps->doc.fixed_meta_layout || ps->doc.file_id == MPP_FILEID_PROJECT2000) return;
    if (HasRecordStreams(kStorageResources, ps)) GatherAssignedWork(ps);
}

// The FixedMeta walk resumes after the key read last (also when none followed).
uint32_t ReadFollowingAssignment(ProcState* ps) {
    const uint32_t key = ReadAssignment(ps);
    if (ps->doc.fixed_meta_layout) ps->resume.head.last_assignment_key = key;
    return key;
}

}  // namespace

void ReleaseAssignmentTexts(ProcState* ps) {
    AssignmentRecord& a = StateOf<AssignmentRecord>(ps);
    ReleaseTexts({&a.notes_text});
    ReleaseTexts(&a.hyperlink);
    ReleaseTexts(a.custom_text);
}

const RecordKindOps kAssignmentKind = {
    .storage = kStorageAssignments,
    .section_name = 79760,  // "Assignments"
    .pause = PausePolicy::kOnePerCall,
    .fixed_meta_shape = &kAssignmentSlots,
    .ends_document = true,
    .build_lookups = &BuildAssignmentTables,
    .start_section = &StartAssignmentSection,
    .announced = nullptr,
    .begin_read = nullptr,
    .delivered = nullptr,
    .stays_open_after_pause = nullptr,
    .clear = &ClearAssignmentRecord,
    .read_next = &ReadFollowingAssignment,
    .emit_row = &EmitAssignmentRow,
    .release_texts = &ReleaseAssignmentTexts,
    .decoded = &DecodedRecord<AssignmentRecord>,
    .notes = &NotesOfRecord<AssignmentRecord>,
    .fixfix_items = &AssignmentItemTable,
    .var_items = &kAssignmentVarItems,
    .columns = &kAssignmentColumns,
};

}  // namespace mpp
