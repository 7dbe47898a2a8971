// The assignment item tables of an assignment's "VarMeta"/"Var2Data" variable data in the
// FixedMeta layout (assignment_var_items.cpp): which item type fills which field of the
// assignment record, and how. The engine that applies them is storage/var_data_items.h;
// assignment_var_data.cpp finds an assignment's entries.
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_VAR_ITEMS_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_VAR_ITEMS_H

#include "filter/assignments/assignment_record.h"
#include "filter/storage/var_data_items.h"

namespace mpp {

// The assignment tables of both directory forms.
extern const VarItemTables kAssignmentVarItems;

}  // namespace mpp

#endif
