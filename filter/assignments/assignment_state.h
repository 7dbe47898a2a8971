// Per-document working state of the assignment readers, kept in ProcState. It lies outside the
// resume data: everything here is rebuilt from the document when it is missing.
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_STATE_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"

namespace mpp {

// FileId 1224 keeps its "VarMeta" entries under the low 16 bits of the unique ID and the reader
// wants the first run of entries of an assignment. Finding it by walking the directory from its
// start for every assignment would make a large project quadratic, so the position of each low
// half's first entry is taken once, in one pass (a table of 65,536 positions).
inline constexpr uint32_t kLowIdCount = 0x10000;

struct AssignmentState {
    MppHandle first_entry_handle;  // the table of first positions, 0 until it is built
    uint32_t* first_entry;         // by low 16 bits: the entry's position in "VarMeta", 0: none
};

template <>
struct WorkSlot<AssignmentState> : WorkSlotAt<AssignmentState, &WorkingData::assignments> {};

}  // namespace mpp

#endif
