// The task row's calendar column: the name of the task's calendar, from the calendar
// "VarMeta"/"Var2Data" of TBkndCal.
//
// Calendar "VarMeta":
//   offset       width  meaning
//   0            8      not used
//   8            u32    N, the number of entries
//   12           12     not used
//   24 + 12 * i  12     entry i:
//     +0         u32      the calendar's unique ID
//     +4         u32      offset of the item in "Var2Data" (a u32 length, then the text)
//     +8         u16      item type; 1: the calendar's name
//     +10        u16      not used
//
// The first type-1 entry of each unique ID is collected once per document into a table sorted
// by unique ID, so a task costs a binary search instead of a walk over every calendar's
// entries.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/task_row.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace {

constexpr uint32_t kVarMetaCount = 8;
constexpr uint32_t kVarMetaFirstEntry = 24;
constexpr uint32_t kVarMetaEntrySize = 12;
constexpr uint32_t kCalendarNameType = 1;

constexpr uint32_t kNoCalendar = 0;
constexpr uint32_t kNoCalendarToo = 0xFFFFFFFFu;

void BuildCalendarNames(ProcState* ps) {
    CalendarNames& names = ps->work.links.calendars;
    names.built = 1;
    StreamReader* meta = ps->doc.streams[kStorageCalendars][kStreamVarMeta].reader;
    StreamReader* data = ps->doc.streams[kStorageCalendars][kStreamVar2Data].reader;
    if (meta == nullptr || data == nullptr) return;
    names.var2data_size = ReaderSize(data);
    const uint32_t meta_size = ReaderSize(meta);
    ReaderSeek(meta, kVarMetaCount, kReaderSeekSet);
    const uint32_t stated = ReadU32(meta);
    // The count comes from the file: only entries that lie wholly in the stream are read.
    const uint32_t room =
        meta_size < kVarMetaFirstEntry ? 0 : (meta_size - kVarMetaFirstEntry) / kVarMetaEntrySize;
    const uint32_t count = std::min(stated, room);
    if (count == 0) return;

    names.refs = static_cast<CalendarNameRef*>(
        AllocLocked(ps, uint64_t{count} * sizeof(CalendarNameRef), &names.handle));
    uint32_t n = 0;
    ReaderSeek(meta, kVarMetaFirstEntry, kReaderSeekSet);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t unique_id = ReadU32(meta);
        const uint32_t offset = ReadU32(meta);
        const uint32_t type = ReadU16(meta);
        ReadU16(meta);
        if (type == kCalendarNameType) names.refs[n++] = CalendarNameRef{unique_id, offset, i};
    }
    CalendarNameRef* refs = names.refs;
    std::sort(refs, refs + n, [](const CalendarNameRef& a, const CalendarNameRef& b) {
        return a.unique_id != b.unique_id ? a.unique_id < b.unique_id : a.position < b.position;
    });
    CalendarNameRef* end = std::unique(
        refs, refs + n, [](const CalendarNameRef& a, const CalendarNameRef& b) { return a.unique_id == b.unique_id; });
    names.count = static_cast<uint32_t>(end - refs);
}

const CalendarNameRef* FindCalendarName(uint32_t unique_id, const CalendarNames& names) {
    const CalendarNameRef* begin = names.refs;
    const CalendarNameRef* end = begin + names.count;
    const CalendarNameRef* at =
        std::lower_bound(begin, end, unique_id, [](const CalendarNameRef& r, uint32_t id) { return r.unique_id < id; });
    return at != end && at->unique_id == unique_id ? at : nullptr;
}

}  // namespace

void WriteCalendarName(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    const uint32_t calendar = ps->work.task.calendar_unique_id;
    if (calendar == kNoCalendar || calendar == kNoCalendarToo) {
        PutText("None", ps);
        return;
    }
    // A task that names a calendar in a file without the calendars' records is damaged.
    if (ps->doc.streams[kStorageCalendars][kStreamFixedData].reader == nullptr ||
        ps->doc.streams[kStorageCalendars][kStreamFixedMeta].reader == nullptr)
        out::Fatal(ps, MPP_FATAL_DATA);
    CalendarNames& names = ps->work.links.calendars;
    if (!names.built) BuildCalendarNames(ps);
    const CalendarNameRef* ref = names.count == 0 ? nullptr : FindCalendarName(calendar, names);
    if (ref != nullptr)
        ReadCountedText(ps->doc.streams[kStorageCalendars][kStreamVar2Data].reader, &names.name, ref->offset, 0,
                        names.var2data_size, ps);
    if (names.name.handle == 0) {
        PutText("None", ps);
        return;
    }
    PutHandleText(&names.name, ps);
    FreeHandleBuffer(&names.name);
}

}  // namespace mpp
