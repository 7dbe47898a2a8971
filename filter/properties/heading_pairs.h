// The document summary's field labels and values, from the DocumentSummaryInformation heading
// pairs and document parts.
#ifndef MPP_FILTER_PROPERTIES_HEADING_PAIRS_H
#define MPP_FILTER_PROPERTIES_HEADING_PAIRS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

struct StreamReader;

// Fills the seven field slots of the document summary from the vector whose first element is at
// position: its labels for kPidHeadingPairs (pairs of a string and an integer), its values for
// kPidDocumentParts (strings). Each text keeps its first 20 bytes, without a NUL when longer;
// slots past the vector's element count are left alone. A string running past the end of the
// stream is damaged data (does not return). The stream position is unchanged.
void ReadHeadingPairs(StreamReader* r, uint32_t id, uint32_t position, ProcState* ps);

}  // namespace mpp

#endif
