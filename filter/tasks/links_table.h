// Building the LinkTable: what the two link readers share. A reader sizes the table from what its
// stream can hold, adds the links in stream order and then finishes the table, which orders it
// for the columns' lookups.
#ifndef MPP_FILTER_TASKS_LINKS_TABLE_H
#define MPP_FILTER_TASKS_LINKS_TABLE_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// Creates the table with room for capacity links (a table that exists, even when no link
// follows). capacity must already be bounded by the stream's size. Does nothing when a table
// exists.
void BeginLinkTable(uint32_t capacity, ProcState* ps);
// Adds one link: an end in the successor's predecessor list and one in the predecessor's
// successor list. A link beyond the room made is dropped (the readers never get there), and so
// is a link of a task to itself.
void AddLink(uint32_t predecessor, uint32_t successor, uint16_t type, uint16_t lag_unit, int32_t lag, ProcState* ps);
// Orders both lists by task and stored order; only the first of several links between the same
// two tasks stays in each list.
void FinishLinkTable(ProcState* ps);

}  // namespace mpp

#endif
