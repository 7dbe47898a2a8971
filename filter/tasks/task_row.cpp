// Writing a task row. Until the task row emitter lands there are no task rows to write.
#include "filter/sections/record_readers.h"

namespace mpp {

void EmitTaskRow(ProcState*) {}

}  // namespace mpp
