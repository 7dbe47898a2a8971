// Writing an assignment row. Until the assignment row emitter lands there are no rows to write.
#include "filter/sections/record_readers.h"

namespace mpp {

void EmitAssignmentRow(ProcState*) {}

}  // namespace mpp
