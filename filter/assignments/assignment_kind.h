// The assignment kind: its descriptor and its operations.
//
// Walk position: the read loop keeps the key of the assignment last delivered in
// ps->resume.head.last_assignment_key (FixedMeta layout: its unique ID).
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_KIND_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_KIND_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kAssignmentKind;

// Clears the assignment record and resets its days to "no date".
void ClearAssignmentRecord(ProcState* ps);
// The key of the assignment now decoded (FixedMeta: its unique ID, read after
// ps->resume.head.last_assignment_key), or 0xFFFFFFFF when none follows.
uint32_t ReadAssignment(ProcState* ps);
void EmitAssignmentRow(ProcState* ps);
// Frees the assignment record's texts.
void ReleaseAssignmentTexts(ProcState* ps);
// The rules of an assignment's FixFix item list.
ItemTable AssignmentItemTable();

}  // namespace mpp

#endif
