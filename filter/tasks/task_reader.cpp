// Finding and decoding task records. Until the task readers land, no task is found.
#include <cstring>

#include "filter/sections/record_readers.h"
#include "filter/sections/sections.h"

namespace mpp {

void ClearTaskRecord(ProcState* ps) { std::memset(static_cast<void*>(&ps->work.task), 0, sizeof ps->work.task); }

void BeginTaskSection(ProcState* ps) {
    if (ps->doc.fixed_meta_layout) ps->resume.head.task_iteration_started = 1;
}

uint32_t ReadNextTask(bool, ProcState*) { return kNoRecord; }
uint32_t NextFixFixTask(uint32_t, ProcState*) { return 0; }

}  // namespace mpp
