// The document's calendar table, kept in ProcState: one entry per calendar unique ID, read once
// from TBkndCal and shared by the task rows, the resource rows and the section driver.
#ifndef MPP_FILTER_CALENDARS_CALENDAR_STATE_H
#define MPP_FILTER_CALENDARS_CALENDAR_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"

namespace mpp {

// What the calendar streams say about one calendar unique ID.
struct CalendarInfo {
    uint32_t unique_id;
    uint32_t base_id;      // the calendar this one is based on; 0: none
    uint32_t slot;         // of the last "FixedMeta" slot (FixFix: record) carrying the ID; 0: none
    uint32_t name_at;      // where the name lies: a "Var2Data" offset, or a "FixDeferFix   0" chain
    uint32_t order;        // while the table is built: the source's position, so that the first wins
    uint32_t resource_id;  // the resource whose calendar it is; kNoCalendarResource: none
    // The base calendar of the calendar list (its sections): base_id, or where no record gives
    // one, that of a record in a slot the lookups pass over (kCalendarListed).
    uint32_t listed_base_id;
    uint8_t flags;  // kCalendar… bits
    uint8_t reserved[3];
};
static_assert(sizeof(CalendarInfo) == 32);

inline constexpr uint32_t kNoCalendarResource = 0xFFFFFFFFu;

enum : uint8_t {
    kCalendarRecorded = 1,  // a calendar record carries the ID: slot is valid
    kCalendarNamed = 2,     // name_at holds the calendar's name
    // While the table is built, what one source entry decides for its ID (the first such entry
    // of an ID wins):
    kCalendarGivesBase = 4,
    kCalendarGivesName = 8,
    // A record of the calendar lies in a slot the lookups pass over (FileId 1224): the calendar
    // is still one of the document's list, and that record gives its listed base and resource
    // where no other record gives a base.
    kCalendarListed = 16,
};

struct CalendarTable {
    MppHandle handle;       // the entries; 0 when there are none
    CalendarInfo* entries;  // sorted by unique ID, locked while the document is open
    uint32_t count;
    uint32_t records;           // calendar records read (FixFix: the calendar list's length)
    uint32_t var2_data_size;    // of the calendar "Var2Data", 0 when absent
    uint32_t fixed2_meta_size;  // taken once; 0: not yet taken
    uint32_t fixed2_data_size;
    uint8_t built;
    uint8_t no_slots;           // the calendar "FixedMeta" states a slot count of 0
    uint8_t own_working_times;  // FixFix: some calendar keeps working times of its own
    uint8_t reserved[5];
    HandleBuffer name;  // the name being written; empty between rows
};

template <>
struct WorkSlot<CalendarTable> : WorkSlotAt<CalendarTable, &WorkingData::calendars> {};

}  // namespace mpp

#endif
