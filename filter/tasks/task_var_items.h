// The task item tables of a task's "VarMeta"/"Var2Data" variable data in the FixedMeta layout
// (task_var_items.cpp): which item type fills which field of the task record, and how. The
// engine that applies them is storage/var_data_items.h; task_var_data.cpp finds a task's entries.
#ifndef MPP_FILTER_TASKS_TASK_VAR_ITEMS_H
#define MPP_FILTER_TASKS_TASK_VAR_ITEMS_H

#include "filter/storage/var_data_items.h"
#include "filter/tasks/task_record.h"

namespace mpp {

// The task tables of both directory forms.
extern const VarItemTables kTaskVarItems;

}  // namespace mpp

#endif
