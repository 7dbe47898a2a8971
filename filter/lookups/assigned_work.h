// What each resource's assignments give its row (FixedMeta layout): their work and actual work
// summed, and the peak of their units. The assignment kind gathers the table from its records
// once per document, before the first section (filter/assignments/assigned_work.cpp); the
// resource rows look their resource up in it.
#ifndef MPP_FILTER_LOOKUPS_ASSIGNED_WORK_H
#define MPP_FILTER_LOOKUPS_ASSIGNED_WORK_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/lookups/lookups_state.h"

namespace mpp {

// One resource's assignments, by ascending resource unique ID in the table; the peak in
// hundredths of a percent, as the resource record keeps it.
struct AssignedWork {
    uint32_t resource_uid;
    uint32_t reserved;
    double work;
    double actual_work;
    double peak;
};

// The entry of the resource with this unique ID, or null when it has no assignments (or the
// table was not gathered).
const AssignedWork* FindAssignedWork(uint32_t resource_uid, const ProcState* ps);

// Frees the table.
void ReleaseAssignedWork(ProcState* ps);

}  // namespace mpp

#endif
