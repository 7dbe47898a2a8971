// The document's calendars, read once from TBkndCal into one table by unique ID: each calendar's
// name, the calendar it is based on and its slot (through which its GUID is found). The task
// rows, the resource rows and the FixFix task reader all look calendars up here.
//
// The section driver reads the table in its one-time step, before the document properties and
// the first section, in both layouts; a lookup called before that (outside the driver) reads it
// then. It checks its own streams, so that reading it first is safe on a damaged file: a calendar
// storage without its streams gives no calendars, a directory that has lost its partner stream or
// is cut short of its header or counts more entries than it holds, or a slot that points past
// "FixedData", is damage reported on the storage or stream. It is released when the document is
// closed. Memory exhaustion goes to the host's fatal-error routine.
#ifndef MPP_FILTER_CALENDARS_CALENDAR_TABLE_H
#define MPP_FILTER_CALENDARS_CALENDAR_TABLE_H

#include <cstdint>

#include "filter/calendars/calendar_state.h"
#include "filter/frame/proc_state.h"

namespace mpp {

// Unique IDs that name no calendar: a task or resource without one of its own.
inline constexpr uint32_t kNoCalendarId = 0;
inline constexpr uint32_t kUnsetCalendarId = 0xFFFFFFFFu;

constexpr bool NamesCalendar(uint32_t unique_id) { return unique_id != kNoCalendarId && unique_id != kUnsetCalendarId; }

// Reads the table unless it has been read.
void ReadCalendars(ProcState* ps);

// FixFix layout: true when the calendar list holds at least one calendar.
bool HasCalendarList(ProcState* ps);

// FixFix layout: true when the document has a calendar list and none of its calendars keeps
// working times of its own: every calendar works Project's default week, Monday to Friday
// 8:00-12:00 and 13:00-17:00, without exceptions.
bool KeepsDefaultWorkingWeek(ProcState* ps);

// The table's entry of a unique ID, or null.
const CalendarInfo* FindCalendar(uint32_t unique_id, ProcState* ps);

// Reads the name of the calendar with the unique ID into target (which must be empty); target
// stays empty when the calendar or its name is not found.
void ReadCalendarName(uint32_t unique_id, HandleBuffer* target, ProcState* ps);

// Reads the name of the base calendar of the calendar with the unique ID into target (which
// must be empty); target stays empty when the calendar, its base or the base's name is not found.
void ReadBaseCalendarName(uint32_t unique_id, HandleBuffer* target, ProcState* ps);

// The unique ID of the base calendar named name (length UTF-16 units): the project's calendar,
// which "Props" keeps by its name; kNoCalendarId when no base calendar of the table has it.
uint32_t FindBaseCalendarNamed(const uint16_t* name, uint32_t length, ProcState* ps);

// Writes the name of the calendar with the unique ID as text; false, with nothing written, when
// it has none.
bool PutCalendarName(uint32_t unique_id, ProcState* ps);

// FixedMeta layout: stops the document as damaged when the calendars' records ("FixedMeta" and
// "FixedData") are missing, the check of every row that names a calendar.
void RequireCalendarRecords(ProcState* ps);

// FixedMeta layout: stops the document as damaged also when the calendar "FixedMeta" states no
// slots, the check of the resources' base calendars.
void RequireCalendarSlots(ProcState* ps);

// FileId 1226, 1228, 1233: the calendar "FixedMeta" slot of the calendar with the unique ID
// (the last slot whose record carries it), 0 when there is none; other FileIds: 0. A lookup in
// a file without the calendars' records is damaged data.
uint32_t FindCalendarIndex(uint32_t unique_id, ProcState* ps);

// FileId 1226, 1228, 1233: reads the GUID of the calendar in the slot from the calendar
// "Fixed2Meta"/"Fixed2Data" into the calendar's GUID slot; nothing when the streams do not hold it.
void ReadCalendarGuid(uint32_t slot, ProcState* ps);

// FileId 1226, 1228, 1233: the GUID of the calendar with the unique ID into the calendar's GUID
// slot, as the task and resource readers find it; the slot stays as it was when no calendar
// slot carries the ID (slot 0 is never a calendar's: the records of another kind come first).
void ReadGuidOfCalendar(uint32_t unique_id, ProcState* ps);

// Frees the entries and the name being written; the table is unread afterwards.
void ReleaseCalendars(ProcState* ps);

}  // namespace mpp

#endif
