// Stand-ins that find no records, so that every section is announced and ends at once; the
// kinds' own readers and row emitters replace these.
#include "filter/sections/record_readers.h"

#include <cstring>

#include "filter/sections/sections.h"

namespace mpp {

void ClearTaskRecord(ProcState* ps) { std::memset(static_cast<void*>(&ps->work.task), 0, sizeof ps->work.task); }

void BeginTaskSection(ProcState* ps) {
    if (ps->doc.fixed_meta_layout) ps->resume.head.task_iteration_started = 1;
}

uint32_t ReadNextTask(bool, ProcState*) { return kNoRecord; }
uint32_t NextFixFixTask(uint32_t, ProcState*) { return 0; }
void EmitTaskRow(ProcState*) {}

void ResetResourceRecord(ProcState* ps) {
    std::memset(static_cast<void*>(&ps->work.resource), 0, sizeof ps->work.resource);
}

uint32_t ReadNextResource(ProcState*) { return kNoRecord; }
void ReleaseResourceTexts(ProcState*) {}
void EmitResourceRow(ProcState*) {}
uint32_t LocateFixedMetaResource(uint32_t, ProcState*) { return 0; }
uint32_t FindFixFixResource(uint32_t, ProcState*) { return 0; }

void ClearAssignmentRecord(ProcState* ps) {
    std::memset(static_cast<void*>(&ps->work.assignment), 0, sizeof ps->work.assignment);
}

uint32_t ReadAssignment(ProcState*) { return kNoRecord; }
void EmitAssignmentRow(ProcState*) {}

}  // namespace mpp
