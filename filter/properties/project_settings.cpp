// The project section: one row of the project's own settings, as Project Information and the
// Options show them. All but the saving application's version come from the root storage's
// "Props" (values/project_formats.h); the version from the file's own "Props" beside it
// ("Props9", "Props12", "Props14"; Project 98's holds none), a list of blocks from offset 16,
// each a 12-byte header (u32 the length L after it, u32 the block's ID, u32 not used) and L bytes:
//   0x35400010  the version of the application that saved the file, UTF-16 up to a zero unit,
//               its four numbers separated by commas ("14,0,7011,1000")
#include "filter/properties/project_settings.h"

#include <iterator>

#include "filter/calendars/calendar_table.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/values/project_formats.h"
#include "filter/values/value_writers.h"
#include "mpp/host.h"

namespace mpp {

namespace {

constexpr uint32_t kNameProjectSection = 80390;
constexpr uint32_t kFirstBlock = 16;
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kApplicationVersion = 0x35400010;
constexpr uint32_t kVersionRoom = 32;

// Field kinds (schemas.h): a day, a 32-bit integer, characters.
constexpr FieldKind kDateKind = 1, kIntegerKind = 6, kTextKind = 5;

constexpr TableColumn kProjectColumns[] = {
    {79538, kDateKind, ColumnType::kDate},       // Start
    {79539, kDateKind, ColumnType::kDate},       // Finish
    {80400, kTextKind, ColumnType::kText},       // Schedule From
    {80401, kDateKind, ColumnType::kDate},       // Status Date
    {80402, kDateKind, ColumnType::kDate},       // Current Date
    {80403, kTextKind, ColumnType::kText},       // Calendar
    {80415, kIntegerKind, ColumnType::kNumber},  // Calendar Unique ID
    {80404, kTextKind, ColumnType::kText},       // Currency Symbol
    {80405, kTextKind, ColumnType::kText},       // Currency Symbol Position
    {80406, kIntegerKind, ColumnType::kNumber},  // Currency Digits
    {80407, kIntegerKind, ColumnType::kNumber},  // Minutes per Day
    {80408, kIntegerKind, ColumnType::kNumber},  // Minutes per Week
    {80409, kIntegerKind, ColumnType::kNumber},  // Days per Month
    {80410, kTextKind, ColumnType::kText},       // Week Starts On
    {80411, kTextKind, ColumnType::kText},       // Default Start Time
    {80412, kTextKind, ColumnType::kText},       // Default Finish Time
    {80413, kDateKind, ColumnType::kDate},       // Last Saved
    {80414, kTextKind, ColumnType::kText},       // Application Version
};

constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kSymbolPositions[] = {"Before", "After", "Before with a space", "After with a space"};

void PutInteger(uint32_t value, ProcState* ps) {
    const auto n = static_cast<int32_t>(value);
    out::Value(ps, &n);
}

void PutUnits(const uint16_t* units, uint32_t count, ProcState* ps) {
    out::FieldBegin(ps);
    for (uint32_t i = 0; i < count; ++i) out::Char(ps, units[i]);
}

void PutWord(const char* word, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(word, ps);
}

// A time of day in tenths of a minute as HH:MM; empty where the file keeps none.
void PutTimeOfDay(uint16_t tenths, ProcState* ps) {
    out::FieldBegin(ps);
    if (tenths == kNoSetting) return;
    const uint32_t minutes = tenths / 10u;
    const char text[] = {static_cast<char>('0' + minutes / 600),     static_cast<char>('0' + minutes / 60 % 10), ':',
                         static_cast<char>('0' + minutes % 60 / 10), static_cast<char>('0' + minutes % 10),      '\0'};
    PutText(text, ps);
}

// The saving application's version from the file's own "Props", with dots for its commas
// ("14.0.7011.1000"); empty where the stream holds none.
void PutApplicationVersion(StreamReader* r, ProcState* ps) {
    out::FieldBegin(ps);
    if (r == nullptr) return;
    const uint32_t size = ReaderSize(r);
    for (uint32_t at = kFirstBlock; at + kHeaderSize <= size;) {
        ReaderSeek(r, at, kReaderSeekSet);
        const uint32_t length = ReadU32(r);
        const uint32_t id = ReadU32(r);
        ReadU32(r);
        if (length > size - at - kHeaderSize) return;
        if (id == kApplicationVersion) {
            for (uint32_t i = 0; i < length / 2 && i < kVersionRoom; ++i) {
                const uint32_t unit = ReadU16(r);
                if (unit == 0) break;
                out::Char(ps, unit == ',' ? '.' : unit);
            }
            return;
        }
        at += kHeaderSize + length;
    }
}

// The section's one row, until it has been delivered.
uint32_t ReadProjectRow(ProcState* ps) {
    uint32_t& row = ps->resume.head.table_row;
    if (row != 0) return kNoRecord;
    row = 1;
    return 0;
}

void EmitProjectRow(ProcState* ps) {
    const ProjectSettings s = ReadProjectSettings(ps->doc.props.reader);
    const ProjectFormats& f = Formats(ps);
    PutDateTime(s.dates.start, ps);
    out::EndField(ps);
    PutDateTime(s.dates.finish, ps);
    out::EndField(ps);
    if (s.dates.schedule_known)
        PutWord(s.dates.from_finish ? "Finish" : "Start", ps);
    else
        out::FieldBegin(ps);
    out::EndField(ps);
    for (const DayTime& d : {s.status, s.current}) {
        PutDateTime(d, ps);
        out::EndField(ps);
    }
    PutUnits(s.calendar, s.calendar_length, ps);
    out::EndField(ps);
    if (const uint32_t id = FindBaseCalendarNamed(s.calendar, s.calendar_length, ps); NamesCalendar(id))
        PutInteger(id, ps);
    else
        PutMissing("", ps);
    out::EndField(ps);
    PutUnits(f.currency_symbol, f.currency_length, ps);
    out::EndField(ps);
    PutWord(kSymbolPositions[f.currency_position < std::size(kSymbolPositions) ? f.currency_position : 0], ps);
    out::EndField(ps);
    for (uint32_t n :
         {uint32_t{f.currency_digits}, f.minutes_per_day, f.minutes_per_week, uint32_t{f.days_per_month}}) {
        PutInteger(n, ps);
        out::EndField(ps);
    }
    if (s.week_start < std::size(kWeekdays))
        PutWord(kWeekdays[s.week_start], ps);
    else
        out::FieldBegin(ps);
    out::EndField(ps);
    PutTimeOfDay(s.default_start, ps);
    out::EndField(ps);
    PutTimeOfDay(s.default_finish, ps);
    out::EndField(ps);
    PutDateTime(s.saved, ps);
    out::EndField(ps);
    PutApplicationVersion(ps->doc.application_props.reader, ps);
    out::EndField(ps);
}

bool HasSettings(ProcState*) { return true; }
}  // namespace

// The project's settings are read with its summary task, whose record the task streams hold.
const RecordKindOps kProjectTable = DocumentTableKind(kStorageTasks, kNameProjectSection, PausePolicy::kOneRecord,
                                                      &HasSettings, &ReadProjectRow, &EmitProjectRow, kProjectColumns,
                                                      std::size(kProjectColumns));

}  // namespace mpp
