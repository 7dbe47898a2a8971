// The calendar list of the FixFix layout: the calendars of TBkndCal "FixFix   0" with their
// names from "FixDeferFix   0", for the resource rows' base calendar.
#ifndef MPP_FILTER_SECTIONS_CALENDARS_H
#define MPP_FILTER_SECTIONS_CALENDARS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// Reads every calendar record into the list (the list must be empty). Does nothing when the
// calendar stream is absent. Memory exhaustion goes to the host's fatal-error routine.
void ReadCalendars(ProcState* ps);

// True when the document has a calendar list: ReadCalendars found at least one record.
bool HasCalendarList(const ProcState* ps);

// True when the document has a calendar list and none of its calendars keeps working times of
// its own: every calendar works Project's default week, Monday to Friday 8:00-12:00 and
// 13:00-17:00, without exceptions.
bool KeepsDefaultWorkingWeek(const ProcState* ps);

// The first entry (in file order) whose key is key, or null.
const CalendarEntry* FindCalendar(uint32_t key, const ProcState* ps);

// Frees every name, the entries and the lookup order; the list is empty afterwards.
void ReleaseCalendars(ProcState* ps);

}  // namespace mpp

#endif
