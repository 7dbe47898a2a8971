#include "filter/sections/links_step.h"

namespace mpp {

// The link readers are not part of the filter yet; until they are, a document has no link
// tables and the link columns stay empty. They go here: the indexed links when the FixedMeta
// layout's TBkndCons "FixedData" is open, otherwise the FixFix links when TBkndCons
// "FixFix   0" is.
void BuildTaskLinks(ProcState*) {}

}  // namespace mpp
