// The calendar sections, after the assignments: "Calendars" (one row per base or resource
// calendar), "Calendar Hours" (its working week, a row per day) and "Calendar Exceptions" (its
// exceptions, recurring ones with their recurrence). The rows of all three are joined by the
// calendar's unique ID, which the task and resource rows name as their calendar's.
#ifndef MPP_FILTER_CALENDAR_ROWS_CALENDAR_SECTIONS_H
#define MPP_FILTER_CALENDAR_ROWS_CALENDAR_SECTIONS_H

#include "filter/calendars/working_times.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/working_data.h"
#include "filter/storage/record_kind.h"

namespace mpp {

// The row being written, and the calendar block it comes from.
struct CalendarRowsState {
    WorkingTimes times;
    uint32_t entry;  // the calendar's place in the calendar table
    uint32_t item;   // the day (0 Sunday) or the exception's index
    uint8_t reserved[8];
};

template <>
struct WorkSlot<CalendarRowsState> : WorkSlotAt<CalendarRowsState, &WorkingData::calendar_rows> {};

extern const RecordKindOps kCalendarTable;
extern const RecordKindOps kCalendarHoursTable;
extern const RecordKindOps kCalendarExceptionsTable;

// Closing a document: frees the calendar block held for the rows.
void ReleaseCalendarRows(ProcState* ps);

}  // namespace mpp

#endif
