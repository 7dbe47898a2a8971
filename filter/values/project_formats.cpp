// The project's formats, from "Props".
//
// "Props" is a list of blocks, each a 12-byte header and L bytes:
//   +0   u32  L, the length of the block after its header
//   +4   u32  property ID
//   +8   u32  not used
// The project's settings are a run of consecutive blocks, the same in both layouts, although
// what stands before the run differs: the run is found by its currency symbol's block and read
// from there, block after block, to the end of the stream or the first header that does not
// fit in it.
//   0x02400010  the currency symbol, UTF-16 up to a zero unit
//   0x02400011  u16 the symbol's position: 0 before, 1 after, 2 before and 3 after with a space
//   0x02400012  u16 the decimals of money
//   0x02400015  u16 the duration format of the project (7: days)
//   0x0240001D  u32 minutes per working day
//   0x0240001E  u32 minutes per working week
//   0x0240138F  u16 working days per month (not in Project 98 files)
//
// Just before the run, in both layouts and in every version, stand the project's dates, as
// Microsoft Project's Project Information shows them (the XML export's StartDate and
// FinishDate), each a u16 time of day in tenths of a minute and a u16 day:
//   0x02400002  the project's start
//   0x02400003  its finish
//   0x02400004  u16 1: the project is scheduled from its start, 0: from its finish
// The other settings of the run, with the export's element beside each:
//   0x02400006  the current date (CurrentDate), a date block
//   0x02400007  the last save (LastSaved), a date block
//   0x0240000E  the project calendar's name, UTF-16 up to a zero unit
//   0x0240001C  u16 the default start time, tenths of a minute (DefaultStartTime)
//   0x02400021  u16 the default finish time (DefaultFinishTime)
//   0x02400025  u16 the first day of the week, 0 Sunday to 6 Saturday (WeekStartDay)
//   0x02400045  the status date, a date block (0xFFFFFFFF while none is set)
// The date it is scheduled from is a setting of the user's, which the schedule need not meet (a
// task constrained before a project's start starts the project summary task earlier); the other
// is the schedule's own, the project summary task's.
#include "filter/values/project_formats.h"

#include <iterator>

#include "filter/io/stream_reader.h"
#include "filter/values/value_checks.h"
#include "filter/values/value_state.h"

namespace mpp {

namespace {

constexpr uint32_t kFirstBlock = 16;
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kCurrencySymbol = 0x02400010;
constexpr uint32_t kCurrencyPosition = 0x02400011;
constexpr uint32_t kCurrencyDigits = 0x02400012;
constexpr uint32_t kDurationFormat = 0x02400015;
constexpr uint32_t kMinutesPerDay = 0x0240001D;
constexpr uint32_t kMinutesPerWeek = 0x0240001E;
constexpr uint32_t kDaysPerMonth = 0x0240138F;
constexpr uint32_t kLongestSymbolBlock = 64;
constexpr uint32_t kProjectStart = 0x02400002;
constexpr uint32_t kProjectFinish = 0x02400003;
constexpr uint32_t kScheduleFrom = 0x02400004;
constexpr uint32_t kCurrentDate = 0x02400006;
constexpr uint32_t kSavedDate = 0x02400007;
constexpr uint32_t kCalendarName = 0x0240000E;
constexpr uint32_t kDefaultStart = 0x0240001C;
constexpr uint32_t kDefaultFinish = 0x02400021;
constexpr uint32_t kWeekStart = 0x02400025;
constexpr uint32_t kStatusDate = 0x02400045;
constexpr uint16_t kSaturday = 6;
constexpr uint32_t kDateBlock = 4;
constexpr uint16_t kFromStart = 1, kFromFinish = 0;
constexpr uint16_t kTenthsPerDay = 14400;

constexpr uint16_t kDays = 7;

ProjectFormats Defaults() {
    ProjectFormats f{};
    f.loaded = 1;
    f.currency_digits = 2;
    f.default_duration_format = kDays;
    f.days_per_month = 20;
    f.minutes_per_day = 480;
    f.minutes_per_week = 2400;
    return f;
}

// The offset of the header of the block with the ID wanted whose even length lies in [shortest,
// longest], or 0: the first place where such a length is followed by the ID. The stream is read
// forward once, a 16-bit unit at a time.
uint32_t FindBlock(StreamReader* r, uint32_t size, uint32_t wanted, uint32_t shortest, uint32_t longest) {
    if (size < kFirstBlock + kHeaderSize) return 0;
    ReaderSeek(r, kFirstBlock, kReaderSeekSet);
    uint32_t u[4] = {ReadU16(r), ReadU16(r), ReadU16(r), 0};
    for (uint32_t at = kFirstBlock; at + kHeaderSize <= size; at += 2) {
        u[3] = ReadU16(r);
        const uint32_t length = u[0] | u[1] << 16;
        const uint32_t id = u[2] | u[3] << 16;
        if (id == wanted && length >= shortest && length <= longest && length % 2 == 0) return at;
        u[0] = u[1];
        u[1] = u[2];
        u[2] = u[3];
    }
    return 0;
}

// A date block's value; no date where the day is none or the date is none Microsoft Project
// keeps (day 0, a day past its last, a time past the day's end): these dates are no record's,
// and where they are not dates the document summary takes its texts.
DayTime DateOf(uint32_t word) {
    const DayTime d{static_cast<uint16_t>(word >> 16), static_cast<uint16_t>(word & 0xFFFF)};
    if (d.day == kNoDay || d.day == 0 || d.day > kLastDay || d.time >= kTenthsPerDay) return DayTime{kNoDay, 0};
    return d;
}

}  // namespace

void ReadProjectFormats(StreamReader* r, ProjectFormats* formats) {
    *formats = Defaults();
    if (r == nullptr) return;
    const uint32_t size = ReaderSize(r);
    uint32_t at = FindBlock(r, size, kCurrencySymbol, 2, kLongestSymbolBlock);
    if (at == 0) return;
    while (at + kHeaderSize <= size) {
        ReaderSeek(r, at, kReaderSeekSet);
        const uint32_t length = ReadU32(r);
        const uint32_t id = ReadU32(r);
        ReadU32(r);
        if (length > size - at - kHeaderSize) break;
        const uint32_t small = length >= 2 ? ReadU16(r) : 0;
        const uint32_t word = length >= 4 ? small | ReadU16(r) << 16 : small;
        switch (id) {
            case kCurrencySymbol: {
                ReaderSeek(r, at + kHeaderSize, kReaderSeekSet);
                uint8_t n = 0;
                for (uint32_t i = 0; i < length / 2 && n < std::size(formats->currency_symbol); ++i) {
                    const uint16_t unit = static_cast<uint16_t>(ReadU16(r));
                    if (unit == 0) break;
                    formats->currency_symbol[n++] = unit;
                }
                formats->currency_length = n;
                break;
            }
            case kCurrencyPosition:
                if (small <= 3) formats->currency_position = static_cast<uint8_t>(small);
                break;
            case kCurrencyDigits:
                if (small <= 9) formats->currency_digits = static_cast<uint8_t>(small);
                break;
            case kDurationFormat:
                if (small != 0) formats->default_duration_format = static_cast<uint16_t>(small);
                break;
            case kMinutesPerDay:
                if (word != 0 && length >= 4) formats->minutes_per_day = word;
                break;
            case kMinutesPerWeek:
                if (word != 0 && length >= 4) formats->minutes_per_week = word;
                break;
            case kDaysPerMonth:
                if (small != 0) formats->days_per_month = static_cast<uint16_t>(small);
                break;
            default: break;
        }
        at += kHeaderSize + length;
    }
}

ProjectSettings ReadProjectSettings(StreamReader* r) {
    ProjectSettings settings{};
    settings.dates = ProjectDates{{kNoDay, 0}, {kNoDay, 0}, 0, 0};
    settings.current = settings.status = settings.saved = DayTime{kNoDay, 0};
    settings.week_start = settings.default_start = settings.default_finish = kNoSetting;
    if (r == nullptr) return settings;
    const uint32_t size = ReaderSize(r);
    uint32_t at = FindBlock(r, size, kProjectStart, kDateBlock, kDateBlock);
    if (at == 0) return settings;
    ProjectDates& dates = settings.dates;
    // The run's blocks from the start's on.
    while (at + kHeaderSize <= size) {
        ReaderSeek(r, at, kReaderSeekSet);
        const uint32_t length = ReadU32(r);
        const uint32_t id = ReadU32(r);
        ReadU32(r);
        if (length > size - at - kHeaderSize) break;
        const uint32_t word = length == kDateBlock ? ReadU32(r) : length == 2 ? ReadU16(r) : 0;
        if (length == kDateBlock) {
            const DayTime date = DateOf(word);
            if (id == kProjectStart) dates.start = date;
            if (id == kProjectFinish) dates.finish = date;
            if (id == kCurrentDate) settings.current = date;
            if (id == kSavedDate) settings.saved = date;
            if (id == kStatusDate) settings.status = date;
        } else if (length == 2) {
            if (id == kScheduleFrom && (word == kFromStart || word == kFromFinish)) {
                dates.schedule_known = 1;
                dates.from_finish = word == kFromFinish;
            }
            if (id == kWeekStart && word <= kSaturday) settings.week_start = static_cast<uint16_t>(word);
            if (id == kDefaultStart && word < kTenthsPerDay) settings.default_start = static_cast<uint16_t>(word);
            if (id == kDefaultFinish && word <= kTenthsPerDay) settings.default_finish = static_cast<uint16_t>(word);
        }
        if (id == kCalendarName) {
            ReaderSeek(r, at + kHeaderSize, kReaderSeekSet);
            uint16_t n = 0;
            for (uint32_t i = 0; i < length / 2 && n < kCalendarNameRoom; ++i) {
                const auto unit = static_cast<uint16_t>(ReadU16(r));
                if (unit == 0) break;
                settings.calendar[n++] = unit;
            }
            settings.calendar_length = n;
        }
        at += kHeaderSize + length;
    }
    return settings;
}

ProjectDates ReadProjectDates(StreamReader* r) { return ReadProjectSettings(r).dates; }

const ProjectFormats& Formats(ProcState* ps) {
    ProjectFormats& f = StateOf<ValueState>(ps).formats;
    if (!f.loaded) ReadProjectFormats(ps->doc.props.reader, &f);
    return f;
}

}  // namespace mpp
