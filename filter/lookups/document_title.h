// The project's title, as the document's SummaryInformation carried it: the property readers
// (filter/properties/document_properties.cpp) keep where its value lies when they read the
// property sets, before the first section, and write it again on request. The task rows name a
// project summary task that keeps no name of its own by it.
#ifndef MPP_FILTER_LOOKUPS_DOCUMENT_TITLE_H
#define MPP_FILTER_LOOKUPS_DOCUMENT_TITLE_H

#include "filter/frame/proc_state.h"

namespace mpp {

// Writes the SummaryInformation title again, as the properties carried it, into the field being
// written; false (nothing written) when the document has no title.
bool PutDocumentTitle(ProcState* ps);

}  // namespace mpp

#endif
