// VwStreamSection: announces the next section of the document. Sections are added here as their
// readers land; until then a document has nothing to announce.
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"

MPP_EXPORT int32_t VwStreamSection(uint32_t, ProcState*) { return 0; }
