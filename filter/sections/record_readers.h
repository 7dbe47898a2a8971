// What the read loop asks of each section's records: the sections' descriptors, the document
// summary's and each record kind's (clearing the decoded record, finding and decoding the next
// record, writing its row, releasing its texts, keeping the walk position, the pause policy).
// The loop owns the order of the calls and the breaks; the kinds own everything inside a record
// and what a pause keeps of their walk.
//
// Walk positions lie in ResumeData (the task and resource cursors, the last task ID, resource
// ID and assignment key), so that a host that saves the state and puts it back resumes at the
// record after the last one it received.
#ifndef MPP_FILTER_SECTIONS_RECORD_READERS_H
#define MPP_FILTER_SECTIONS_RECORD_READERS_H

#include "filter/frame/proc_state.h"
#include "filter/storage/record_kind.h"

namespace mpp {

// The sections the read loop reads, in their order: the document summary, then the record kinds
// by RecordKind (the filter's: KindOps), then the document tables by DocumentTable (TableOps;
// null: none). Given to the loop, so that its pauses can be exercised over records scripted for
// a test.
struct ReadSections {
    const RecordKindOps* summary;
    const RecordKindOps& (*kind)(RecordKind kind);
    const RecordKindOps& (*table)(DocumentTable table) = nullptr;
};

const ReadSections& StreamSections();

// One read call over the given sections (VwStreamRead uses StreamSections()).
void ReadRecords(const ReadSections& sections, ProcState* ps);

}  // namespace mpp

#endif
