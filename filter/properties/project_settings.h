// The project section: the project's own settings, one row.
#ifndef MPP_FILTER_PROPERTIES_PROJECT_SETTINGS_H
#define MPP_FILTER_PROPERTIES_PROJECT_SETTINGS_H

#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kProjectTable;

}  // namespace mpp

#endif
