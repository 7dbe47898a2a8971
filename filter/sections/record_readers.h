// What the read loop asks of each section's records: the kind's descriptor (clearing the decoded
// record, finding and decoding the next record, writing its row, releasing its texts) and the
// few walk operations of tasks and resources beyond it. The loop owns the order of the calls,
// the breaks and what a pause keeps; the kinds own everything inside a record.
//
// Walk positions lie in ResumeData (the task and resource cursors, the last task ID, resource
// ID and assignment key), so that a host that saves the state and puts it back resumes at the
// record after the last one it received.
#ifndef MPP_FILTER_SECTIONS_RECORD_READERS_H
#define MPP_FILTER_SECTIONS_RECORD_READERS_H

#include <cstdint>

#include "filter/assignments/assignment_kind.h"
#include "filter/frame/proc_state.h"
#include "filter/resources/resource_kind.h"
#include "filter/storage/record_kind.h"
#include "filter/tasks/task_kind.h"

namespace mpp {

// The read loop reaches the kinds through this table (kRecordReaders holds the kinds' own
// descriptors and walk operations), so that the loop's pauses can be exercised over records
// scripted for a test.
struct RecordReaders {
    const RecordKindOps* summary;
    const RecordKindOps* task;
    const RecordKindOps* resource;
    const RecordKindOps* assignment;
    void (*begin_task_section)(ProcState*);
    uint32_t (*next_fixfix_task)(uint32_t after_id, ProcState*);
    uint32_t (*locate_fixed_meta_resource)(uint32_t id, ProcState*);
    uint32_t (*find_fixfix_resource)(uint32_t id, ProcState*);
};

extern const RecordReaders kRecordReaders;

// One read call over the given readers (VwStreamRead uses kRecordReaders).
void ReadRecords(const RecordReaders& readers, ProcState* ps);

}  // namespace mpp

#endif
