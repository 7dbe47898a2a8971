// The fields section: the aliases the file gives its custom fields.
#ifndef MPP_FILTER_PROPERTIES_FIELD_ALIASES_H
#define MPP_FILTER_PROPERTIES_FIELD_ALIASES_H

#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kFieldsTable;

// Writes the name of a kind's custom field by its ID, as the kind's columns name it ("Text3");
// false, writing nothing, when it is no custom field of the kind's that the table knows.
bool PutFieldName(RecordKind kind, uint32_t field_id, ProcState* ps);

}  // namespace mpp

#endif
