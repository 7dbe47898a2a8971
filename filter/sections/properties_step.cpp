#include "filter/sections/properties_step.h"

namespace mpp {

// Everything this step does goes through the property-set reader, which is not part of the
// filter yet: until it is, the character set stays 0 and the summary slots stay empty, so the
// document summary section has seven fields without names or values. The reader brings, in
// this order: DocumentSummaryInformation's heading pairs and document parts into the slots,
// SummaryInformation's sections of the summary format ID, then the document summary itself.
void ReadDocumentProperties(ProcState*) {}

}  // namespace mpp
