/*
 * Empties the document's lookup state through each table's own release function; the task table's
 * also frees the summary task's name.
 */
#include "filter/lookups/lookup_tables.h"

#include "filter/lookups/assigned_work.h"
#include "filter/lookups/outline_codes.h"
#include "filter/lookups/resource_summary.h"
#include "filter/lookups/task_table.h"

namespace mpp {

void ReleaseLookupTables(ProcState* ps) {
    ReleaseTaskTable(ps);
    ReleaseResourceSummary(ps);
    ReleaseAssignedWork(ps);
    ReleaseOutlineCodeValues(ps);
}

}  // namespace mpp
