// A calendar's working week and its exceptions, as the calendar's own variable data keeps them:
// one block of bytes per calendar that has working times of its own (a calendar without one
// works its base calendar's week, or, for a base calendar, Project's default week).
//
// The block, by format (all integers little-endian; times of day and lengths in tenths of a
// minute, days counted as the task dates count them):
//   Project 98 (FixFix layout): u16 exception count, 2 bytes not used, the seven days (Sunday
//     first) of 40 bytes, then the exceptions of 44 bytes: u16 first day, u16 last day, the day.
//   FileId 1224: u16 exception count, 2 bytes not used, the seven days of 60 bytes, the
//     exceptions of 64 bytes: u16 first day, u16 last day, the day.
//   FileId 1226 and later: the seven days of 60 bytes, u16 exception count, 2 bytes not used, the
//     exceptions, each of its own length (working_times.cpp), then a u32 count of work weeks.
// A day: u16 1 when the day is the default one (its base calendar's, and the rest of the day is
// not used), 0 when it has working times of its own; u16 count of working times; u32 their total
// length; the u16 start of each working time (3 in Project 98, 5 later, padded to 4 bytes); the
// u32 length of each; then the running totals, which are not read.
#ifndef MPP_FILTER_CALENDARS_WORKING_TIMES_H
#define MPP_FILTER_CALENDARS_WORKING_TIMES_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/proc_state.h"

namespace mpp {

inline constexpr uint32_t kMaxWorkingTimes = 5;
inline constexpr uint32_t kWeekDays = 7;
inline constexpr uint32_t kTenthsInDay = 14400;

enum class DayState : uint8_t {
    kDefault,  // the base calendar's day (a base calendar's: Project's default day)
    kOwn,      // the working times below; none: a day off
    kDamaged,  // the bytes hold no day that Microsoft Project could have saved
};

struct WorkingDay {
    DayState state;
    uint8_t count;  // working times
    uint8_t reserved[2];
    uint16_t start[kMaxWorkingTimes];  // from midnight
    uint16_t reserved2;
    uint32_t length[kMaxWorkingTimes];
    uint32_t Total() const;
};

// Project's default day: Monday to Friday 08:00-12:00 and 13:00-17:00, Saturday and Sunday off
// (day 0 is Sunday).
WorkingDay DefaultDay(uint32_t week_day);

// The recurrence of an exception (the formats before 2007 keep a range of days, every day of it:
// kRecurDaily), as Microsoft Project numbers its
// kinds: 1 every day of the range, 2 yearly on a day of a month, 3 yearly on a weekday's position
// in a month, 4 monthly on a day, 5 monthly on a weekday's position, 6 weekly on weekdays, 7
// every so many days.
enum : uint32_t {
    kRecurDaily = 1,
    kRecurYearlyByDay = 2,
    kRecurYearlyByPosition = 3,
    kRecurMonthlyByDay = 4,
    kRecurMonthlyByPosition = 5,
    kRecurWeekly = 6,
    kRecurEveryNDays = 7,
};

struct CalendarException {
    uint16_t first_day;
    uint16_t last_day;
    uint8_t damaged;         // the range or the day is impossible: nothing of it is shown
    uint8_t by_occurrences;  // the range was entered as a count of occurrences
    uint8_t reserved[2];
    uint32_t occurrences;
    uint32_t type;  // kRecur*
    // The recurrence's words (kRecurrence* in working_times.cpp say which mean what).
    uint8_t byte4;
    uint8_t byte5;
    uint16_t word6;
    uint32_t name_at;     // in the block: the name's UTF-16 units
    uint32_t name_units;  // 0: no name
    WorkingDay day;
};

// The block of one calendar, loaded once for its rows.
struct WorkingTimes {
    HandleBuffer bytes;  // count: bytes
    uint32_t unique_id;
    uint32_t exception_count;  // whole exceptions the block holds (fewer than stated when damaged)
    uint32_t exceptions_at;
    uint8_t loaded;   // bytes hold the block of unique_id (possibly none: handle 0)
    uint8_t form;     // kForm* in working_times.cpp
    uint8_t damaged;  // the block is cut short or its counts contradict its size
    uint8_t reserved[5];
};

// Loads the block of the calendar with the unique ID into times, unless it holds it already;
// a calendar without one leaves the bytes empty. A block whose size contradicts its counts is
// reported as damage of the calendars' variable data once, and only its whole parts are read.
void LoadWorkingTimes(uint32_t unique_id, WorkingTimes* times, ProcState* ps);

// The day of the week (0 Sunday ... 6 Saturday) as the block keeps it; kDefault without a block,
// kDamaged where the block was too short for its week.
WorkingDay WeekDay(const WorkingTimes& times, uint32_t week_day);

// The exception at index (below times.exception_count), its name's place in the block included.
CalendarException ExceptionAt(const WorkingTimes& times, uint32_t index);

// The name of an exception, as units of the block (count units; none when it has no name).
const uint16_t* ExceptionName(const WorkingTimes& times, const CalendarException& e);

void ReleaseWorkingTimes(WorkingTimes* times);

}  // namespace mpp

#endif
