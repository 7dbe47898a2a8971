// The table columns section: the columns of each table the file's views show, with their fields.
#ifndef MPP_FILTER_PROPERTIES_TABLE_COLUMNS_H
#define MPP_FILTER_PROPERTIES_TABLE_COLUMNS_H

#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kTableColumnsTable;

}  // namespace mpp

#endif
