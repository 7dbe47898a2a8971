/*
 * Hands the driver's property step straight to ReadDocumentPropertySets, adding no checks.
 */
#include "filter/sections/properties_step.h"

#include "filter/properties/document_properties.h"

namespace mpp {

void ReadDocumentProperties(ProcState* ps) { ReadDocumentPropertySets(ps); }

}  // namespace mpp
