// Until the task variable-data readers land, a task has only its fixed record.
#include "filter/tasks/task_var_data.h"

namespace mpp {

void ReadTaskVarData(uint32_t, ProcState*) {}
void ReadTaskFixed2(uint32_t, ProcState*) {}
uint32_t FindCalendarIndex(uint32_t, ProcState*) { return 0; }
void ReadCalendarGuid(uint32_t, ProcState*) {}
void LoadOutlineCodeValues(ProcState*) {}
const HandleBuffer* FindOutlineCodeValue(uint32_t, const ProcState*) { return nullptr; }
void FindSubprojectFile(ProcState*) {}
void ReleaseTaskSideTables(ProcState*) {}

}  // namespace mpp
