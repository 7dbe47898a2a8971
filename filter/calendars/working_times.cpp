#include "filter/calendars/working_times.h"

#include <cstring>

#include "filter/calendars/calendar_table.h"
#include "filter/frame/memory.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/chains.h"
#include "filter/storage/record_index.h"
#include "filter/values/value_checks.h"
#include "mpp/filter.h"

namespace mpp {

namespace {

enum : uint8_t { kFormNone, kForm98, kForm2000, kForm2007 };

// Where each format keeps its parts (working_times.h describes the block).
struct BlockForm {
    uint32_t count_at;  // the exception count, a u16 (the two bytes after it are not used)
    uint32_t days_at;   // the seven days
    uint32_t day_size;
    uint32_t times;             // working times a day has room for
    uint32_t lengths_at;        // in the day: the working times' lengths
    uint32_t exceptions_at;     // the first exception
    uint32_t exception_size;    // fixed exceptions; 0: each of its own length
    uint32_t day_in_exception;  // where the day lies in an exception
};

constexpr BlockForm kBlock98 = {0, 4, 40, 3, 16, 284, 44, 4};
constexpr BlockForm kBlock2000 = {0, 4, 60, 5, 20, 424, 64, 4};
constexpr BlockForm kBlock2007 = {420, 0, 60, 5, 20, 424, 0, 12};

// A day's words.
constexpr uint32_t kDayDefaultFlag = 0, kDayCount = 2, kDayTotal = 4, kDayStarts = 8;
constexpr uint32_t kDefaultMark = 1;

// FileId 1226 and later, one exception:
//   offset  width  meaning
//   0       u16    first day
//   2       u16    last day
//   4       u32    occurrences
//   8       u32    1: the range was entered as a count of occurrences, 0: by its last day
//   12      60     the day (its working times; none: a day off)
//   72      u32    recurrence (kRecur*)
//   76      u8     weekly: the weekdays, a bit each from Sunday (1) to Saturday (64); monthly by
//                  position: the position (0 first ... 4 last); monthly by day: the day of the
//                  month; yearly: the month (0 January)
//   77      u8     monthly by position: the weekday item (0 day, 1 weekday, 2 weekend day, 3
//                  Sunday ... 9 Saturday); yearly by position: the position; yearly by day: the
//                  day of the month
//   78      u16    the period (every so many days, weeks or months); yearly by position: the
//                  weekday item
//   80      8      not read
//   88      u32    the name's size in bytes (its terminating NUL included; 0: no name)
//   92             the name, UTF-16, padded to 4 bytes
constexpr uint32_t kExceptionFirst = 0, kExceptionLast = 2, kExceptionOccurrences = 4, kExceptionByCount = 8;
constexpr uint32_t kExceptionRecurrence = 72, kExceptionByte4 = 76, kExceptionByte5 = 77, kExceptionWord6 = 78;
constexpr uint32_t kExceptionNameSize = 88, kExceptionName = 92;

// The calendar "VarMeta" entry of a calendar's block: its type, by format (the entry forms are
// calendar_table.cpp's); FileId 1224 compares the high byte of the code only, as its names do.
constexpr uint32_t kBlockType1224 = 0x300, kBlockTypeMask1224 = 0xFF00, kBlockType = 8;
constexpr uint32_t kVarMetaCountAt = 8, kFirstVarMetaEntry = 24;

// FixFix layout: the calendar record's ChainRef of its item list (calendar_table.cpp), and the
// item that holds the ChainRef of the block.
constexpr uint32_t kFirstFixFixRecord = 108, kFixFixRecordSize = 36, kFixFixWorkingTimesRef = 32;
constexpr uint32_t kItemHeader = 8, kFixFixBlockItem = 8;

uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

const BlockForm& FormOf(uint8_t form) {
    return form == kForm98 ? kBlock98 : form == kForm2000 ? kBlock2000 : kBlock2007;
}

const uint8_t* Bytes(const WorkingTimes& t) { return reinterpret_cast<const uint8_t*>(t.bytes.units); }

StreamReader* Calendars(StreamId stream, const ProcState* ps) { return RecordStream(kStorageCalendars, stream, ps); }

uint32_t ReadU32At(StreamReader* r, uint32_t at) {
    ReaderSeek(r, at, kReaderSeekSet);
    return ReadU32(r);
}

// FixFix layout: the item list of the calendar's record, then the block its item points to.
void LoadFixFixBlock(const CalendarInfo& calendar, WorkingTimes* t, ProcState* ps) {
    StreamReader* records = Calendars(kStreamFixFix, ps);
    StreamReader* chains = Calendars(kStreamFixDeferFix, ps);
    if (records == nullptr || chains == nullptr) return;
    const uint64_t at = kFirstFixFixRecord + uint64_t{calendar.slot} * kFixFixRecordSize + kFixFixWorkingTimesRef;
    if (at + 4 > ReaderSize(records)) return;
    const uint32_t ref = ReadU32At(records, static_cast<uint32_t>(at));
    if (!ChainRefPresentA(ref)) return;
    HandleBuffer items{};
    ReadChainBytes(chains, &items, ~ref, ps);
    const auto* list = reinterpret_cast<const uint8_t*>(items.units);
    uint32_t block_ref = 0;
    for (uint32_t p = 0; list != nullptr && p + kItemHeader <= items.count;) {
        const uint32_t n = U32(list + p);
        if (n > items.count - p - kItemHeader) break;
        if (U32(list + p + 4) == kFixFixBlockItem && n >= 4) {
            block_ref = U32(list + p + kItemHeader);
            break;
        }
        p += kItemHeader + n;
    }
    FreeHandleBuffer(&items);
    if (ChainRefPresentA(block_ref)) ReadChainBytes(chains, &t->bytes, ~block_ref, ps);
}

// FixedMeta layout: the first "VarMeta" entry of the calendar's block, its item in "Var2Data".
void LoadVarDataBlock(uint32_t unique_id, WorkingTimes* t, ProcState* ps) {
    StreamReader* meta = Calendars(kStreamVarMeta, ps);
    StreamReader* items = Calendars(kStreamVar2Data, ps);
    if (meta == nullptr || items == nullptr) return;
    const bool old = ps->doc.file_id == MPP_FILEID_PROJECT2000;
    const uint32_t entry_size = old ? 8 : 12;
    const uint32_t size = ReaderSize(meta);
    if (size < kFirstVarMetaEntry) return;
    const uint64_t stated = ReadU32At(meta, kVarMetaCountAt);
    const uint64_t room = (size - kFirstVarMetaEntry) / entry_size;
    const uint64_t count = stated < room ? stated : room;
    for (uint64_t i = 0; i < count; ++i) {
        const auto entry = static_cast<uint32_t>(kFirstVarMetaEntry + i * entry_size);
        ReaderSeek(meta, entry, kReaderSeekSet);
        uint32_t id = 0, type = 0, offset = 0;
        if (old) {
            id = ReadU16(meta);
            type = ReadU16(meta);
            offset = ReadU32(meta);
        } else {
            id = ReadU32(meta);
            offset = ReadU32(meta);
            type = ReadU16(meta);
        }
        const bool block = old ? (type & kBlockTypeMask1224) == kBlockType1224 : type == kBlockType;
        if (id != unique_id || !block) continue;
        const uint32_t items_size = ReaderSize(items);
        if (uint64_t{offset} + 4 > items_size) break;
        const uint32_t length = ReadU32At(items, offset);
        if (uint64_t{offset} + 4 + length > items_size) {
            ReportDamage(items, MPP_DAMAGE_ITEM_BOUNDS);
            break;
        }
        if (length == 0) break;
        auto* bytes = static_cast<uint8_t*>(AllocLocked(ps, length, &t->bytes.handle));
        t->bytes.units = reinterpret_cast<uint16_t*>(bytes);
        t->bytes.count = length;
        ReaderSeek(items, offset + 4, kReaderSeekSet);
        for (uint32_t k = 0; k < length; ++k) bytes[k] = static_cast<uint8_t>(ReadByte(items));
        break;
    }
}

WorkingDay ReadDay(const uint8_t* p, const BlockForm& form) {
    WorkingDay day{};
    const uint32_t flag = U16(p + kDayDefaultFlag);
    if (flag == kDefaultMark) {
        day.state = DayState::kDefault;
        return day;
    }
    const uint32_t count = U16(p + kDayCount);
    if (flag != 0 || count > form.times) {
        day.state = DayState::kDamaged;
        return day;
    }
    day.state = DayState::kOwn;
    day.count = static_cast<uint8_t>(count);
    uint32_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        day.start[i] = static_cast<uint16_t>(U16(p + kDayStarts + size_t{2} * i));
        day.length[i] = U32(p + form.lengths_at + size_t{4} * i);
        // A working time within the day, after the one before it.
        const bool inside = day.start[i] < kTenthsInDay && day.length[i] > 0 &&
                            day.length[i] <= kTenthsInDay - day.start[i] &&
                            (i == 0 || day.start[i] >= day.start[i - 1] + day.length[i - 1]);
        if (!inside) {
            day.state = DayState::kDamaged;
            return day;
        }
        total += day.length[i];
    }
    if (total != U32(p + kDayTotal)) day.state = DayState::kDamaged;
    return day;
}

// The byte length of the exception at p (FileId 1226 and later), 0 when it runs past end.
uint32_t VariableExceptionSize(const uint8_t* p, uint32_t room) {
    if (room < kExceptionName) return 0;
    const uint32_t name = U32(p + kExceptionNameSize);
    const uint64_t size = kExceptionName + (uint64_t{name} + 3) / 4 * 4;
    return size <= room ? static_cast<uint32_t>(size) : 0;
}

// Counts the whole exceptions of the block; true when the block holds what its counts say.
bool MeasureExceptions(WorkingTimes* t) {
    const BlockForm& form = FormOf(t->form);
    const uint8_t* b = Bytes(*t);
    const uint32_t size = t->bytes.count;
    const uint32_t week_end = form.days_at + kWeekDays * form.day_size;
    if (size < form.exceptions_at || size < week_end) return false;
    const uint32_t stated = U16(b + form.count_at);
    t->exceptions_at = form.exceptions_at;
    if (form.exception_size != 0) {
        const uint32_t room = (size - form.exceptions_at) / form.exception_size;
        t->exception_count = stated < room ? stated : room;
        return stated <= room && size == form.exceptions_at + stated * form.exception_size;
    }
    uint32_t at = form.exceptions_at;
    uint32_t n = 0;
    for (; n < stated; ++n) {
        const uint32_t length = VariableExceptionSize(b + at, size - at);
        if (length == 0) break;
        at += length;
    }
    t->exception_count = n;
    // The work weeks' count follows the exceptions.
    return n == stated && size - at >= 4;
}

}  // namespace

uint32_t WorkingDay::Total() const {
    uint32_t total = 0;
    for (uint32_t i = 0; i < count; ++i) total += length[i];
    return total;
}

WorkingDay DefaultDay(uint32_t week_day) {
    WorkingDay day{};
    day.state = DayState::kOwn;
    if (week_day == 0 || week_day == 6) return day;
    constexpr uint16_t kMorning = 4800, kAfternoon = 7800;
    constexpr uint32_t kFourHours = 2400;
    day.count = 2;
    day.start[0] = kMorning;
    day.start[1] = kAfternoon;
    day.length[0] = day.length[1] = kFourHours;
    return day;
}

void LoadWorkingTimes(uint32_t unique_id, WorkingTimes* t, ProcState* ps) {
    if (t->loaded && t->unique_id == unique_id) return;
    ReleaseWorkingTimes(t);
    t->loaded = 1;
    t->unique_id = unique_id;
    const CalendarInfo* calendar = FindCalendar(unique_id, ps);
    if (calendar == nullptr) return;
    if (ps->doc.fixed_meta_layout == 0) {
        if ((calendar->flags & kCalendarRecorded) != 0) LoadFixFixBlock(*calendar, t, ps);
        t->form = kForm98;
    } else {
        LoadVarDataBlock(unique_id, t, ps);
        t->form = ps->doc.file_id == MPP_FILEID_PROJECT2000 ? kForm2000 : kForm2007;
    }
    if (t->bytes.handle == 0) {
        t->form = kFormNone;
        return;
    }
    if (!MeasureExceptions(t)) {
        t->damaged = 1;
        StreamReader* where = Calendars(ps->doc.fixed_meta_layout ? kStreamVar2Data : kStreamFixDeferFix, ps);
        ReportDamage(where, MPP_DAMAGE_ITEM_BOUNDS);
        if (t->bytes.count < FormOf(t->form).days_at + kWeekDays * FormOf(t->form).day_size) {
            FreeHandleBuffer(&t->bytes);
            t->form = kFormNone;
        }
    }
}

WorkingDay WeekDay(const WorkingTimes& t, uint32_t week_day) {
    WorkingDay day{};
    // A block too short for its week has no day to give: not its base calendar's either.
    if (t.damaged && t.form == kFormNone) day.state = DayState::kDamaged;
    if (t.form == kFormNone || week_day >= kWeekDays) return day;
    const BlockForm& form = FormOf(t.form);
    return ReadDay(Bytes(t) + form.days_at + size_t{week_day} * form.day_size, form);
}

CalendarException ExceptionAt(const WorkingTimes& t, uint32_t index) {
    CalendarException e{};
    if (t.form == kFormNone || index >= t.exception_count) {
        e.damaged = 1;
        return e;
    }
    const BlockForm& form = FormOf(t.form);
    const uint8_t* b = Bytes(t);
    uint32_t at = t.exceptions_at;
    if (form.exception_size != 0) {
        at += index * form.exception_size;
    } else {
        for (uint32_t i = 0; i < index; ++i) at += VariableExceptionSize(b + at, t.bytes.count - at);
    }
    const uint8_t* p = b + at;
    e.first_day = static_cast<uint16_t>(U16(p + kExceptionFirst));
    e.last_day = static_cast<uint16_t>(U16(p + kExceptionLast));
    e.day = ReadDay(p + form.day_in_exception, form);
    // The formats before 2007 keep a range of days only: every day of it, as the later formats
    // keep such a range (a daily recurrence by its last day).
    e.type = kRecurDaily;
    if (e.first_day <= e.last_day) e.occurrences = uint32_t{e.last_day} - e.first_day + 1u;
    if (form.exception_size == 0) {
        e.occurrences = U32(p + kExceptionOccurrences);
        e.by_occurrences = U32(p + kExceptionByCount) != 0 ? 1 : 0;
        e.type = U32(p + kExceptionRecurrence);
        e.byte4 = p[kExceptionByte4];
        e.byte5 = p[kExceptionByte5];
        e.word6 = static_cast<uint16_t>(U16(p + kExceptionWord6));
        const uint32_t name_size = U32(p + kExceptionNameSize);
        e.name_at = (at + kExceptionName) / 2;
        e.name_units = name_size / 2;
        // The name's terminating NUL is not part of it.
        while (e.name_units > 0 && t.bytes.units[e.name_at + e.name_units - 1] == 0) --e.name_units;
    }
    const bool range = e.first_day != 0 && e.first_day <= e.last_day && e.last_day <= kLastDay;
    if (!range || e.day.state != DayState::kOwn) e.damaged = 1;
    return e;
}

const uint16_t* ExceptionName(const WorkingTimes& t, const CalendarException& e) {
    return e.name_units == 0 ? nullptr : t.bytes.units + e.name_at;
}

void ReleaseWorkingTimes(WorkingTimes* t) {
    FreeHandleBuffer(&t->bytes);
    *t = WorkingTimes{};
}

}  // namespace mpp
