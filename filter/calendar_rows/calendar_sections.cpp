/*
 * Writes the document's calendars as three tables: the calendars themselves, the seven days of
 * each one's working week, and its exceptions with their recurrence. Each table pairs a read step
 * with an emit step. The read step decodes the saved table_row, moves to the next row and leaves
 * its place in CalendarRowsState as entry and item; the emit step then writes the fields of that
 * place, so it must run after a read that found a row. Emitters write by position, so they must
 * end one field per column, in column order, empty ones included.
 */
#include "filter/calendar_rows/calendar_sections.h"

#include <iterator>

#include "filter/calendars/calendar_table.h"
#include "filter/frame/routines.h"
#include "filter/lookups/resource_summary.h"
#include "filter/values/schemas.h"
#include "filter/values/value_checks.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace {

// Field kinds of the columns: a text, flag or whole number (5), a date (1), hours (8).
constexpr FieldKind kPlain = 5, kDay = 1, kHours = 8;

// Host strings of the sections' and columns' names.
enum : uint32_t {
    kNameCalendars = 80500,
    kNameCalendarHours = 80501,
    kNameCalendarExceptions = 80502,
    // Names without a value count on from here, so one inserted in the middle shifts the host
    // string IDs of those after it.
    kNameUniqueId = 80510,
    kNameName,
    kNameBaseUniqueId,
    kNameBaseCalendar,
    kNameIsBase,
    kNameResourceUniqueId,
    kNameCalendarUniqueId,
    kNameDay,
    kNameDayName,
    kNameDayType,
    kNameWorking,
    kNameHours,
    kNameFrom1,  // From 1, To 1, ... From 5, To 5
    // The ten From and To names take 80522 to 80531, which puts Position at 80532 with five
    // working times; a different kMaxWorkingTimes would move this name and the ones below.
    kNamePosition = kNameFrom1 + 2 * kMaxWorkingTimes,
    kNameStart,
    kNameFinish,
    kNameRecurrence,
    kNameRecurrenceType,
    kNamePeriod,
    kNameDaysOfWeek,
    kNameMonthDay,
    kNameMonthPosition,
    kNameMonthItem,
    kNameMonth,
    kNameOccurrences,
    kNameByOccurrences,
    kNameGuid,
};

// Ten columns in the order EndDay writes them, From before To. The list is spelled out while
// EndDay loops to kMaxWorkingTimes, so the two must change together. It ends without a comma; the
// table that uses it adds one.
#define MPP_WORKING_TIME_COLUMNS                                                                  \
    {kNameFrom1, kPlain, ColumnType::kText}, {kNameFrom1 + 1, kPlain, ColumnType::kText},         \
        {kNameFrom1 + 2, kPlain, ColumnType::kText}, {kNameFrom1 + 3, kPlain, ColumnType::kText}, \
        {kNameFrom1 + 4, kPlain, ColumnType::kText}, {kNameFrom1 + 5, kPlain, ColumnType::kText}, \
        {kNameFrom1 + 6, kPlain, ColumnType::kText}, {kNameFrom1 + 7, kPlain, ColumnType::kText}, \
        {kNameFrom1 + 8, kPlain, ColumnType::kText}, {                                            \
        kNameFrom1 + 9, kPlain, ColumnType::kText                                                 \
    }

// EmitCalendarRow ends seven fields in this order.
constexpr TableColumn kCalendarColumns[] = {
    {kNameUniqueId, kPlain, ColumnType::kNumber},     {kNameName, kPlain, ColumnType::kText},
    {kNameBaseUniqueId, kPlain, ColumnType::kNumber}, {kNameBaseCalendar, kPlain, ColumnType::kText},
    {kNameIsBase, kPlain, ColumnType::kFlag},         {kNameResourceUniqueId, kPlain, ColumnType::kNumber},
    {kNameGuid, kPlain, ColumnType::kText},
};

// Sixteen columns: EmitDayRow writes the first four, EndDay the other twelve.
constexpr TableColumn kHoursColumns[] = {
    {kNameCalendarUniqueId, kPlain, ColumnType::kNumber},
    {kNameDay, kPlain, ColumnType::kNumber},
    {kNameDayName, kPlain, ColumnType::kText},
    {kNameDayType, kPlain, ColumnType::kText},
    {kNameWorking, kPlain, ColumnType::kFlag},
    {kNameHours, kHours, ColumnType::kDuration},
    MPP_WORKING_TIME_COLUMNS,
};

// Twenty-seven columns: three that identify the exception, two dates, the twelve of EndDay and ten
// for the recurrence. The runs of empty fields in EmitExceptionRow are counted from these groups.
constexpr TableColumn kExceptionColumns[] = {
    {kNameCalendarUniqueId, kPlain, ColumnType::kNumber},
    {kNamePosition, kPlain, ColumnType::kNumber},
    {kNameName, kPlain, ColumnType::kText},
    {kNameStart, kDay, ColumnType::kDate},
    {kNameFinish, kDay, ColumnType::kDate},
    {kNameWorking, kPlain, ColumnType::kFlag},
    {kNameHours, kHours, ColumnType::kDuration},
    MPP_WORKING_TIME_COLUMNS,
    {kNameRecurrence, kPlain, ColumnType::kText},
    {kNameRecurrenceType, kPlain, ColumnType::kNumber},
    {kNamePeriod, kPlain, ColumnType::kNumber},
    {kNameDaysOfWeek, kPlain, ColumnType::kText},
    {kNameMonthDay, kPlain, ColumnType::kNumber},
    {kNameMonthPosition, kPlain, ColumnType::kText},
    {kNameMonthItem, kPlain, ColumnType::kText},
    {kNameMonth, kPlain, ColumnType::kText},
    {kNameOccurrences, kPlain, ColumnType::kNumber},
    {kNameByOccurrences, kPlain, ColumnType::kFlag},
};

#undef MPP_WORKING_TIME_COLUMNS

// Indexed by the day number, 0 for Sunday, which is also the bit number in a weekly recurrence's
// mask.
constexpr const char* kDayNames[kWeekDays] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// The code is the index, from 0: code 4 is "Last".
constexpr const char* kPositions[] = {"First", "Second", "Third", "Fourth", "Last"};
constexpr const char* kItems[] = {"Day",     "Weekday",   "Weekend day", "Sunday", "Monday",
                                  "Tuesday", "Wednesday", "Thursday",    "Friday", "Saturday"};
// By recurrence kind (kRecur*, 1 to 7).
constexpr const char* kRecurrences[] = {"Daily", "Yearly", "Yearly", "Monthly", "Monthly", "Weekly", "Daily"};
// Bits 0 to 6, Sunday to Saturday.
constexpr uint32_t kWeekdayBits = 0x7F;

CalendarRowsState& Rows(ProcState* ps) { return StateOf<CalendarRowsState>(ps); }

// ---- Which calendars have rows ------------------------------------------------------------

// A calendar that a record of the calendars holds (in FileId 1224 also one the lookups pass
// over, calendar_table.cpp), of a resource the document holds where it is a resource's; not the
// calendar of resource 0, the project's own unnamed resource, which Microsoft Project keeps out
// of its list. Unique IDs are positive 32-bit numbers: the records of another kind that the
// first "FixedMeta" slots point at (calendar_table.cpp) read as IDs from 0xFFFF0000 on. A name
// without a calendar record, or a resource calendar of no resource, is damage (Sound).
constexpr uint32_t kLastUniqueId = 0x7FFFFFFF;

bool Recorded(const CalendarInfo& c) {
    return (c.flags & (kCalendarRecorded | kCalendarListed)) != 0 && NamesCalendar(c.unique_id) &&
           c.unique_id <= kLastUniqueId && c.resource_id != 0;
}

// The resource is looked up only for a calendar that has both a resource and a base. A base
// calendar passes whatever resource ID it carries, and EmitCalendarRow leaves that ID out of its
// row.
bool OfHeldResource(const CalendarInfo& c, const ProcState* ps) {
    return c.resource_id == kNoCalendarResource || !NamesCalendar(c.listed_base_id) ||
           FindResourceSummary(c.resource_id, ps) != nullptr;
}

bool Listed(const CalendarInfo& c, const ProcState* ps) { return Recorded(c) && OfHeldResource(c, ps); }

// Reports the damage of an entry that is no calendar of the document, as the calendar list
// passes it by.
void ReportUnsound(const CalendarInfo& c, ProcState* ps) {
    constexpr uint32_t kOtherKindIds = 0xFFFF;  // the high half of the other kind's "IDs"
    StreamReader* records = RecordStream(kStorageCalendars, kStreamFixedData, ps);
    // An ID such as 0x80000005 is reported here as a bad record ID. One such as 0xFFFF0005 is
    // expected from the other kind's records and goes on to the tests below, where it is reported
    // only if a name was found for it.
    if ((c.flags & (kCalendarRecorded | kCalendarListed)) != 0 && c.unique_id > kLastUniqueId &&
        (c.unique_id >> 16) != kOtherKindIds && NamesCalendar(c.unique_id))
        ReportDamage(records, MPP_DAMAGE_RECORD_ID);
    else if (!Recorded(c) && (c.flags & kCalendarNamed) != 0 && NamesCalendar(c.unique_id))
        ReportDamage(RecordStream(kStorageCalendars, kStreamVarMeta, ps), MPP_DAMAGE_ENTRY);
    else if (Recorded(c) && !OfHeldResource(c, ps))
        ReportDamage(records, MPP_DAMAGE_OWNER);
}

// Calls ReadCalendars ahead of handing out the table, so the functions here can ask for it in
// whatever order they run.
const CalendarTable& Table(ProcState* ps) {
    ReadCalendars(ps);
    return StateOf<CalendarTable>(ps);
}

// The first listed calendar at or after entry, or the table's count.
uint32_t NextListed(uint32_t entry, ProcState* ps) {
    const CalendarTable& table = Table(ps);
    while (entry < table.count && !Listed(table.entries[entry], ps)) ++entry;
    // The caller's entry may already lie past the end, so it is brought back to count, and callers
    // need only compare the result with count.
    return entry < table.count ? entry : table.count;
}

const CalendarInfo& Entry(ProcState* ps) { return Table(ps).entries[Rows(ps).entry]; }

// A calendar that names no base is itself a base calendar; one that names a base inherits from it.
bool IsBase(const CalendarInfo& c) { return !NamesCalendar(c.listed_base_id); }

// The three tables share this test. It asks only for a listed calendar, so the exceptions table
// can start and then turn out to have no rows.
bool StartCalendarSection(ProcState* ps) {
    if (!ps->doc.fixed_meta_layout && RecordStream(kStorageCalendars, kStreamFixFix, ps) == nullptr) return false;
    return NextListed(0, ps) < Table(ps).count;
}


// Resets the place only; the loaded working times stay until ReleaseCalendarRows.
void ClearRow(ProcState* ps) {
    Rows(ps).entry = 0;
    Rows(ps).item = 0;
}


// ---- Field writers ------------------------------------------------------------------------

void EndNumber(uint32_t value, ProcState* ps) {
    out::Value(ps, &value);
    out::EndField(ps);
}

// Keeps the later fields of the row under their own columns.
void EndEmpty(ProcState* ps) {
    out::FieldBegin(ps);
    out::EndField(ps);
}

void EndText(const char* text, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(text, ps);
    out::EndField(ps);
}

void EndFlag(bool yes, ProcState* ps) {
    PutYesNo(yes, ps);
    out::EndField(ps);
}

// A code from a list of names; one outside it is damage, written empty.
template <size_t n>
void EndName(uint32_t code, const char* const (&names)[n], ProcState* ps) {
    if (PossibleCode(code, n, ps))
        EndText(names[code], ps);
    else
        EndEmpty(ps);
}

// A time of day (tenths of a minute from midnight) as HH:MM; 24:00 ends a day's last minute.
void PutTimeOfDay(uint32_t tenths, ProcState* ps) {
    // 4800 tenths are 480 minutes, written 08:00; tenths short of a full minute are dropped.
    // Nothing wraps at midnight, so 14400 gives 24:00.
    const uint32_t minutes = tenths / 10;
    const uint32_t hours = minutes / 60, rest = minutes % 60;
    const char text[] = {static_cast<char>('0' + hours / 10), static_cast<char>('0' + hours % 10), ':',
                         static_cast<char>('0' + rest / 10),  static_cast<char>('0' + rest % 10),  '\0'};
    PutText(text, ps);
}

// Working, Hours and the five working times of a day; a damaged day writes them empty (the
// damage is noted where the day was read).
void EndDay(const WorkingDay& day, ProcState* ps) {
    // This also takes the days still marked as default, whose hours are those of the base
    // calendar. Two fields and five pairs make twelve empty ones.
    if (day.state != DayState::kOwn) {
        for (uint32_t i = 0; i < 2 + 2 * kMaxWorkingTimes; ++i) EndEmpty(ps);
        return;
    }
    // A day of its own without working times is a nonworking day: it gets No, a total, and ten
    // empty times.
    EndFlag(day.count != 0, ps);
    constexpr uint16_t kHoursFormat = 5;
    PutShownDuration(day.Total(), kHoursFormat, ps);
    out::EndField(ps);
    for (uint32_t i = 0; i < kMaxWorkingTimes; ++i) {
        if (i >= day.count) {
            EndEmpty(ps);
            EndEmpty(ps);
            continue;
        }
        out::FieldBegin(ps);
        PutTimeOfDay(day.start[i], ps);
        out::EndField(ps);
        out::FieldBegin(ps);
        // A day keeps start and length, so the end is their sum: 4800 and 2400 give 7200, written
        // 12:00.
        PutTimeOfDay(day.start[i] + day.length[i], ps);
        out::EndField(ps);
    }
}

void NoteDamage(ProcState* ps) {
    ReportDamage(RecordStream(kStorageCalendars, ps->doc.fixed_meta_layout ? kStreamVar2Data : kStreamFixDeferFix, ps),
                 MPP_DAMAGE_ITEM_BOUNDS);
}

// ---- Calendars ----------------------------------------------------------------------------

uint32_t ReadNextCalendar(ProcState* ps) {
    uint32_t& row = ps->resume.head.table_row;
    const uint32_t entry = NextListed(row, ps);
    // Runs before the end test, so that unsound entries after the last listed calendar are
    // reported too. Only this table reports them; the other two pass over the same entries
    // silently.
    for (uint32_t passed = row; passed < entry; ++passed) ReportUnsound(Table(ps).entries[passed], ps);
    if (entry >= Table(ps).count) return kNoRecord;
    Rows(ps).entry = entry;
    // The saved row is the next entry to look at, so entries already passed and reported are not
    // met again.
    row = entry + 1;
    return entry;
}

// The calendar's name; a resource calendar without one of its own has its resource's.
void EndCalendarName(const CalendarInfo& c, ProcState* ps) {
    out::FieldBegin(ps);
    if (!PutCalendarName(c.unique_id, ps) && c.resource_id != kNoCalendarResource) {
        if (const ResourceSummaryEntry* resource = FindResourceSummary(c.resource_id, ps))
            PutHandleText(&resource->name, ps);
    }
    out::EndField(ps);
}

void EmitCalendarRow(ProcState* ps) {
    const CalendarInfo& c = Entry(ps);
    EndNumber(c.unique_id, ps);
    EndCalendarName(c, ps);
    if (IsBase(c)) {
        EndEmpty(ps);
        EndEmpty(ps);
    } else {
        EndNumber(c.listed_base_id, ps);
        out::FieldBegin(ps);
        PutCalendarName(c.listed_base_id, ps);
        out::EndField(ps);
    }
    EndFlag(IsBase(c), ps);
    if (c.resource_id != kNoCalendarResource && !IsBase(c))
        EndNumber(c.resource_id, ps);
    else
        EndEmpty(ps);
    // The GUID, in the formats that keep one (2007 and later), as the task rows name it.
    out::FieldBegin(ps);
    if (const uint32_t slot = FindCalendarIndex(c.unique_id, ps); slot != 0) {
        // The slot is shared state, so it is emptied first; otherwise the GUID of an earlier row
        // could be written for a calendar that has none.
        StateOf<ValueState>(ps).guids[kGuidCalendar] = GuidSlot{};
        ReadCalendarGuid(slot, ps);
        PutGuid(kGuidCalendar, ps);
    }
    out::EndField(ps);
}

// ---- Working week -------------------------------------------------------------------------

// Rows numbered 8 to a calendar (entry * 8 + day).
constexpr uint32_t kRowsPerCalendar = 8;

uint32_t ReadNextDay(ProcState* ps) {
    uint32_t& row = ps->resume.head.table_row;
    uint32_t entry = row / kRowsPerCalendar, day = row % kRowsPerCalendar;
    // The saved row is one past the last day given out. After Wednesday (day 3) of entry 2 it is 2
    // * 8 + 3 + 1 = 20, which decodes to entry 2, day 4. After Saturday it is 23, whose day 7 does
    // not exist, so the next entry starts at Sunday.
    if (day >= kWeekDays) {
        ++entry;
        day = 0;
    }
    const uint32_t listed = NextListed(entry, ps);
    if (listed >= Table(ps).count) return kNoRecord;
    // The day belonged to an entry that is being skipped, so the calendar found instead starts at
    // Sunday.
    if (listed != entry) day = 0;
    Rows(ps).entry = listed;
    Rows(ps).item = day;
    row = listed * kRowsPerCalendar + day + 1;
    return row;
}

void EmitDayRow(ProcState* ps) {
    CalendarRowsState& r = Rows(ps);
    const CalendarInfo& c = Entry(ps);
    LoadWorkingTimes(c.unique_id, &r.times, ps);
    WorkingDay day = WeekDay(r.times, r.item);
    const bool base = IsBase(c);
    // A base calendar has nothing to inherit from, so its default days take the hours of
    // DefaultDay. Other calendars keep the word "Default" and empty hours.
    if (day.state == DayState::kDefault && base) day = DefaultDay(r.item);
    EndNumber(c.unique_id, ps);
    EndNumber(r.item + 1, ps);
    EndText(kDayNames[r.item], ps);
    switch (day.state) {
        case DayState::kDefault: EndText("Default", ps); break;
        case DayState::kOwn: EndText(day.count != 0 ? "Working" : "Nonworking", ps); break;
        // The day type is left empty as well, and EndDay fills the remaining twelve columns with
        // empty fields.
        case DayState::kDamaged:
            NoteDamage(ps);
            EndEmpty(ps);
            break;
    }
    EndDay(day, ps);
}

// ---- Exceptions ---------------------------------------------------------------------------

// Rows numbered 65536 to a calendar (entry * 65536 + exception).
constexpr uint32_t kExceptionShift = 16;
constexpr uint32_t kExceptionMask = (1u << kExceptionShift) - 1;

uint32_t ReadNextException(ProcState* ps) {
    CalendarRowsState& r = Rows(ps);
    uint32_t& row = ps->resume.head.table_row;
    // Packed like the day rows, with a wider lower part: after exception 4 of entry 3 the saved
    // row is 3 * 65536 + 4 + 1 = 196613, which decodes to entry 3, index 5.
    uint32_t entry = row >> kExceptionShift, index = row & kExceptionMask;
    // Loops because a listed calendar may have no exceptions, or none left; its working times must
    // be loaded before the count is known.
    for (;;) {
        const uint32_t listed = NextListed(entry, ps);
        if (listed >= Table(ps).count) return kNoRecord;
        if (listed != entry) index = 0;
        LoadWorkingTimes(Table(ps).entries[listed].unique_id, &r.times, ps);
        // The second bound keeps index + 1 within the lower 16 bits. The last index allowed is
        // 65534; one more would carry into the entry number and skip to the next calendar.
        if (index < r.times.exception_count && index < kExceptionMask) {
            r.entry = listed;
            r.item = index;
            row = (listed << kExceptionShift) + index + 1;
            return row;
        }
        entry = listed + 1;
        index = 0;
    }
}

// The weekdays of a weekly recurrence, Sunday first: "Monday, Friday".
void EndWeekdays(uint32_t bits, ProcState* ps) {
    out::FieldBegin(ps);
    bool first = true;
    for (uint32_t d = 0; d < kWeekDays; ++d) {
        // Bits 34 (2 + 32) set days 1 and 5, giving "Monday, Friday".
        if ((bits >> d & 1u) == 0) continue;
        if (!first) PutText(", ", ps);
        PutText(kDayNames[d], ps);
        first = false;
    }
    out::EndField(ps);
}

// Period, Days of Week, Month Day, Month Position, Month Item and Month, as the recurrence's kind
// uses its words; the others are empty.
void EndRecurrenceFields(const CalendarException& e, ProcState* ps) {
    // The same three values mean different things by kind, so each must be read only under the
    // kinds that give it that meaning.
    const uint32_t b4 = e.byte4, b5 = e.byte5, w6 = e.word6;
    const bool period = e.type == kRecurWeekly || e.type == kRecurMonthlyByDay || e.type == kRecurMonthlyByPosition ||
                        e.type == kRecurEveryNDays;
    // A count of days is split over two bytes, low byte first: 44 and 1 make 44 + 256 = 300. The
    // other kinds with a period keep it in word6.
    const uint32_t period_value = e.type == kRecurEveryNDays ? b4 | b5 << 8 : w6;
    if (period)
        EndNumber(period_value, ps);
    else
        EndEmpty(ps);
    if (e.type == kRecurWeekly) {
        if ((b4 & ~kWeekdayBits) != 0 || b4 == 0) {
            NoteDamage(ps);  // no weekday, or one past Saturday
            EndEmpty(ps);
        } else {
            EndWeekdays(b4, ps);
        }
    } else {
        EndEmpty(ps);
    }
    constexpr uint32_t kDaysInMonth = 31;
    const bool month_day = e.type == kRecurMonthlyByDay || e.type == kRecurYearlyByDay;
    // A yearly recurrence keeps its month in byte4, which moves the day of the month to byte5.
    const uint32_t day_of_month = e.type == kRecurMonthlyByDay ? b4 : b5;
    // Subtracting 1 turns days 1 to 31 into codes 0 to 30, while a day of 0 wraps to a huge number
    // and fails. month_day is tested first, so the other kinds are not checked for a day they do
    // not hold.
    if (month_day && PossibleCode(day_of_month - 1, kDaysInMonth, ps))
        EndNumber(day_of_month, ps);
    else
        EndEmpty(ps);
    if (e.type == kRecurMonthlyByPosition) {
        EndName(b4, kPositions, ps);
        EndName(b5, kItems, ps);
    } else if (e.type == kRecurYearlyByPosition) {
        // With the month in byte4, position and item each sit one place later than in the monthly
        // kind: 10, 3 and 7 read as November, Fourth, Thursday.
        EndName(b5, kPositions, ps);
        EndName(w6, kItems, ps);
    } else {
        EndEmpty(ps);
        EndEmpty(ps);
    }
    if (e.type == kRecurYearlyByDay || e.type == kRecurYearlyByPosition)
        EndName(b4, kMonthNames, ps);
    else
        EndEmpty(ps);
}

void EmitExceptionRow(ProcState* ps) {
    CalendarRowsState& r = Rows(ps);
    const CalendarInfo& c = Entry(ps);
    // Loads by the calendar's own ID, as EmitDayRow does, so the row does not depend on which
    // times were left in the state.
    LoadWorkingTimes(c.unique_id, &r.times, ps);
    const CalendarException e = ExceptionAt(r.times, r.item);
    EndNumber(c.unique_id, ps);
    EndNumber(r.item + 1, ps);
    out::FieldBegin(ps);
    // The name is written unit by unit to the length the exception gives, without relying on a
    // terminator; with no name the field stays empty.
    if (const uint16_t* name = ExceptionName(r.times, e))
        for (uint32_t i = 0; i < e.name_units; ++i) out::Char(ps, name[i]);
    out::EndField(ps);
    constexpr uint32_t kRecurrenceColumns = 10;
    if (e.damaged) {
        NoteDamage(ps);
        // The ID, position and name are already written. The 4 stands for start, finish, working
        // and hours; with ten times and ten recurrence columns that makes 24 fields, completing
        // the 27.
        for (uint32_t i = 0; i < 4 + 2 * kMaxWorkingTimes + kRecurrenceColumns; ++i) EndEmpty(ps);
        return;
    }
    PutDate(e.first_day, ps);
    out::EndField(ps);
    PutDate(e.last_day, ps);
    out::EndField(ps);
    EndDay(e.day, ps);
    constexpr uint32_t kRecurrenceKinds = 7;
    // A type of 0 wraps in the subtraction and fails like one above 7. The dates and hours are
    // kept, and only the recurrence columns are left empty.
    if (!PossibleCode(e.type - 1, kRecurrenceKinds, ps)) {
        for (uint32_t i = 0; i < kRecurrenceColumns; ++i) EndEmpty(ps);
        return;
    }
    EndText(kRecurrences[e.type - 1], ps);
    EndNumber(e.type, ps);
    EndRecurrenceFields(e, ps);
    EndNumber(e.occurrences, ps);
    EndFlag(e.by_occurrences != 0, ps);
}

template <size_t n>
constexpr uint32_t CountOf(const TableColumn (&)[n]) {
    return static_cast<uint32_t>(n);
}

// The tables share their storage, start test, pause policy and reset, and differ only in name,
// read and emit steps, and columns.
constexpr RecordKindOps TableKind(uint32_t name, uint32_t (*read_next)(ProcState*), void (*emit_row)(ProcState*),
                                  const TableColumn* columns, uint32_t count) {
    return DocumentTableKind(kStorageCalendars, name, PausePolicy::kOnePerCall, &StartCalendarSection, read_next,
                             emit_row, columns, count, &ClearRow);
}

}  // namespace

const RecordKindOps kCalendarTable =
    TableKind(kNameCalendars, &ReadNextCalendar, &EmitCalendarRow, kCalendarColumns, CountOf(kCalendarColumns));
const RecordKindOps kCalendarHoursTable =
    TableKind(kNameCalendarHours, &ReadNextDay, &EmitDayRow, kHoursColumns, CountOf(kHoursColumns));
const RecordKindOps kCalendarExceptionsTable = TableKind(kNameCalendarExceptions, &ReadNextException, &EmitExceptionRow,
                                                         kExceptionColumns, CountOf(kExceptionColumns));

// The working times are reused from row to row and not released by ClearRow, so this is where they
// are given up.
void ReleaseCalendarRows(ProcState* ps) { ReleaseWorkingTimes(&Rows(ps).times); }

}  // namespace mpp
