// Finding and decoding assignment records. Until the assignment readers land, none is found.
#include <cstring>

#include "filter/sections/record_readers.h"
#include "filter/sections/sections.h"

namespace mpp {

void ClearAssignmentRecord(ProcState* ps) {
    std::memset(static_cast<void*>(&ps->work.assignment), 0, sizeof ps->work.assignment);
}

uint32_t ReadAssignment(ProcState*) { return kNoRecord; }

}  // namespace mpp
