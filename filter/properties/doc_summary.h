// The DocumentSummaryInformation stream: its document summary section (category, manager,
// company, …) and its user-defined properties, named by the section's dictionary.
#ifndef MPP_FILTER_PROPERTIES_DOC_SUMMARY_H
#define MPP_FILTER_PROPERTIES_DOC_SUMMARY_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

struct StreamReader;

// Reads the stream's sections in list order (r may be null: no stream, nothing to do). A
// user-defined property is delivered only when the dictionary names it, with the code 500 plus
// its place in the section and its name in a name group. *charset follows the sections' code
// pages and never holds the UTF-8 marker afterwards. 0; 1 when the stream is not a property set,
// its section list does not fit in it or cannot be allocated, or a user-defined section is
// damaged (the sections after it are not read).
int32_t ReadDocSummaryInfo(StreamReader* r, uint32_t* charset, uint16_t* layout_flags, ProcState* ps);

}  // namespace mpp

#endif
