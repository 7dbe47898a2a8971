// Writing a resource row. Until the resource row emitter lands there are no rows to write.
#include "filter/sections/record_readers.h"

namespace mpp {

void EmitResourceRow(ProcState*) {}

}  // namespace mpp
