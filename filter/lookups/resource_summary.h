// ResourceSummaryTable: what the assignment rows need of each resource, kept for the whole
// document. Every resource the readers decode is added once (the first record of a unique ID
// wins); the table and its text copies live until the document is closed.
#ifndef MPP_FILTER_LOOKUPS_RESOURCE_SUMMARY_H
#define MPP_FILTER_LOOKUPS_RESOURCE_SUMMARY_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/proc_state.h"
#include "filter/storage/record_fields.h"
#include "filter/lookups/lookups_state.h"

namespace mpp {

// One resource. The text copies are NUL-terminated UTF-16 in handles of their own: count is the
// copied length in units (the terminator not counted) and reserved the capacity (count + 1); a
// copy without a handle means the resource had no such text.
struct ResourceSummaryEntry {
    uint32_t id;
    uint32_t unique_id;
    uint16_t non_work;   // 0: work resource, otherwise material or cost
    uint8_t kind_flags;  // 0x10: cost resource (with non_work); the budget bit (0x20, 0x40 in FileId 1233)
    uint8_t reserved;
    HandleBuffer name;
    HandleBuffer group;
    HandleBuffer initials;
    HandleBuffer unit_label;
    ValueCell overtime_work;
    ValueCell actual_overtime_work;
    ValueCell remaining_overtime_work;
    ValueCell overtime_cost;
    ValueCell actual_overtime_cost;
    ValueCell remaining_overtime_cost;
    ValueCell peak;
};

// The entry of unique_id, or null when no resource with it was added (unique ID 0 never is).
// Constant time on average. The pointer stays valid until the next resource is added.
const ResourceSummaryEntry* FindResourceSummary(uint32_t unique_id, const ProcState* ps);

// Adds resource with copies of its texts (the resource record's, which stay its own), unless an
// entry has its unique ID already or the unique ID is 0. Memory exhaustion goes to the host's
// fatal-error routine.
void KeepResource(const ResourceSummaryEntry& resource, ProcState* ps);

// Frees the entries' text copies, the table and its lookup; the table is empty afterwards. Safe
// after a fatal error cut an addition short.
void ReleaseResourceSummary(ProcState* ps);

}  // namespace mpp

#endif
