/*
 * Gathers the release of a document's tables into one call, handing the same ProcState to each
 * table's own routine in turn.
 */
#include "filter/tables/document_tables.h"

#include "filter/tables/assigned_work.h"
#include "filter/tables/outline_codes.h"
#include "filter/tables/resource_summary.h"
#include "filter/tables/task_table.h"

namespace mpp {

void ReleaseDocumentTables(ProcState* ps) {
    ReleaseTaskTable(ps);
    ReleaseResourceSummary(ps);
    ReleaseAssignedWork(ps);
    ReleaseOutlineCodeValues(ps);
}

}  // namespace mpp
