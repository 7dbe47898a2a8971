// The lookup values section: the values of the custom fields' and outline codes' lookup tables.
#ifndef MPP_FILTER_PROPERTIES_LOOKUP_VALUES_H
#define MPP_FILTER_PROPERTIES_LOOKUP_VALUES_H

#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kLookupValuesTable;

}  // namespace mpp

#endif
