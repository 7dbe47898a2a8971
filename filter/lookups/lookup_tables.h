// The lookup tables: what the rows of one record kind take from the records of another, and the
// document-wide lists they look values up in, kept once per document so that no kind reaches into
// another. Beside the calendar table (filter/calendars/) they are:
//   task_table.h        the tasks by unique ID, for the assignment rows (filled as tasks are read)
//   resource_summary.h  the resources by unique ID, for the assignment rows (filled as resources
//                       are read)
//   assigned_work.h     what each resource takes from its assignments, gathered by the assignment
//                       kind before the first section
//   outline_codes.h     the outline-code values, read before the first section
//   document_title.h    the project's title, as the property sets carried it
// The section driver builds the ones read before the first section (its one-time step); closing
// the document releases them all.
#ifndef MPP_FILTER_LOOKUPS_LOOKUP_TABLES_H
#define MPP_FILTER_LOOKUPS_LOOKUP_TABLES_H

#include "filter/frame/proc_state.h"

namespace mpp {

// Frees every lookup table; each is empty afterwards.
void ReleaseLookupTables(ProcState* ps);

}  // namespace mpp

#endif
