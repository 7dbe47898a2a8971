// Working state of the section driver, kept in ProcState.
#ifndef MPP_FILTER_SECTIONS_SECTION_STATE_H
#define MPP_FILTER_SECTIONS_SECTION_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

// One calendar of the FixFix layout, as the resource rows name a resource's base calendar.
struct CalendarEntry {
    uint32_t key;
    uint32_t base_key;  // the calendar this one is based on
    HandleBuffer name;  // empty when the calendar has no name
};
static_assert(sizeof(CalendarEntry) == 32);

// The document's calendars (FixFix layout), read once by the section driver and released when
// the document is closed. The entries stay in file order (lookups answer the first entry with a
// key); `order` lists their positions by ascending key so that a lookup bisects.
struct CalendarList {
    MppHandle handle;        // the entries; 0: no list
    CalendarEntry* entries;  // locked while the document is open
    uint32_t count;
    uint32_t capacity;
    MppHandle order_handle;  // 0 until the list is complete
    uint32_t* order;         // locked while the document is open
    uint32_t own_working_times;  // 1: some calendar keeps working times of its own
};

struct SectionState {
    CalendarList calendars;
};

}  // namespace mpp

#endif
