// The document's property sets, read once per open document before the document summary
// section is announced.
#ifndef MPP_FILTER_PROPERTIES_DOCUMENT_PROPERTIES_H
#define MPP_FILTER_PROPERTIES_DOCUMENT_PROPERTIES_H

#include "filter/frame/proc_state.h"

namespace mpp {

// Reads both property sets of the open document: the document summary's field labels and
// values from the DocumentSummaryInformation heading pairs and document parts, then every
// SummaryInformation section of the summary-information format, then DocumentSummaryInformation
// (its document summary and user-defined sections). Every known property goes to the host as a
// tagged group; the number layouts are sent once. Leaves the document character set in
// ps->doc.charset and the texts in ps->doc.summary, and sets ps->doc.properties_read. Absent or
// damaged property sets contribute what can be read of them; a heading-pair text or a string
// value that cannot be what it claims is damaged data (does not return).
void ReadDocumentPropertySets(ProcState* ps);

// Frees every table the property readers hold (left only by an interrupted read). Called when
// the document is closed; safe to call at any time.
void ReleasePropertyTables(ProcState* ps);

}  // namespace mpp

#endif
