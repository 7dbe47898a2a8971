// The section driver's first one-time step: the document's property sets.
#ifndef MPP_FILTER_SECTIONS_PROPERTIES_STEP_H
#define MPP_FILTER_SECTIONS_PROPERTIES_STEP_H

#include "filter/frame/proc_state.h"

namespace mpp {

// Reads DocumentSummaryInformation and SummaryInformation: the document character set, the
// document summary slots' labels and values, and the properties passed to the host. Called once
// per open document, before any section is announced.
void ReadDocumentProperties(ProcState* ps);

}  // namespace mpp

#endif
