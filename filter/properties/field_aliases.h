// The fields section: the aliases the file gives its custom fields.
#ifndef MPP_FILTER_PROPERTIES_FIELD_ALIASES_H
#define MPP_FILTER_PROPERTIES_FIELD_ALIASES_H

#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kFieldsTable;

}  // namespace mpp

#endif
