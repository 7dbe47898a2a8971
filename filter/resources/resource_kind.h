// The resource kind: its descriptor and the operations the read loop asks of resources beyond
// it.
//
// Walk position: the index node of the resource last delivered is kept in
// ps->resume.head.resource_cursor (null before the first resource), beside the last resource ID.
#ifndef MPP_FILTER_RESOURCES_RESOURCE_KIND_H
#define MPP_FILTER_RESOURCES_RESOURCE_KIND_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_kind.h"

namespace mpp {

extern const RecordKindOps kResourceKind;

// Clears the resource record (its texts are already released) and resets its dates.
void ResetResourceRecord(ProcState* ps);
// The ID of the resource now decoded (last resource ID + 1), or 0xFFFFFFFF at the end.
uint32_t ReadNextResource(ProcState* ps);
// Releases every text the resource record holds; called after each row.
void ReleaseResourceTexts(ProcState* ps);
void EmitResourceRow(ProcState* ps);
// The rules of a resource's FixFix item list.
ItemTable ResourceItemTable();
// FixedMeta layout: id when the walk has a record or a gap for it (moving the walk onto a
// record), the record's own ID when it lies beyond the IDs the streams can hold (moving the
// walk onto it), 0 at the end of the index.
// After a row the host paused on: true when another resource follows, so that the section stays
// open for the next call. The FixedMeta look-ahead (locate_fixed_meta) moves the walk onto the
// next record when it finds one (not when it finds a gap in the IDs), and the walk goes back to
// where it stood. Going back to the found node's predecessor instead would, after a gap row
// (delivered without moving the walk), step back too far, or end the section while resources
// remain. The FixFix layout (find_fixfix) looks at the next record's first word.
bool ResourcesStayOpenAfterPause(uint32_t (*locate_fixed_meta)(uint32_t id, ProcState*),
                                 uint32_t (*find_fixfix)(uint32_t id, ProcState*), ProcState* ps);
uint32_t LocateFixedMetaResource(uint32_t id, ProcState* ps);
// FixFix layout: the position in "FixFix   0" of the record for id, or 0 when there is none.
uint32_t FindFixFixResource(uint32_t id, ProcState* ps);

}  // namespace mpp

#endif
