// A task calendar's slot and GUID (FileId 1226, 1228, 1233), from TBkndCal.
//
// Calendar "FixedMeta":
//   offset       width  meaning
//   8            u32    K, the number of slots
//   16 + 10 * i  10     slot i: u32 not used, u32 offset of the calendar's record in
//                       "FixedData", u16 not used
//
// Calendar record in "FixedData": filter/storage/calendar_records.h.
//
// Calendar "Fixed2Meta": u32 K at offset 8, then from offset 16 K slots of equal size; the u32
// at slot offset 4 is the offset of the calendar's GUID in "Fixed2Data".
//
// The slots are read once per document into a table sorted by unique ID, so that a task costs a
// binary search, however many calendars the project has.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/storage/calendar_records.h"
#include "filter/tasks/side_streams.h"
#include "filter/tasks/task_var_data.h"

namespace mpp {

namespace {

constexpr uint32_t kMetaCount = 8;
constexpr uint32_t kMetaHeaderSize = 16;
constexpr uint32_t kMetaSlotSize = 10;
constexpr uint32_t kMetaSlotRecord = 4;
constexpr uint32_t kFixed2SlotData = 4;

bool HasCalendarGuids(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2007 || file_id == MPP_FILEID_PROJECT2010 ||
           file_id == MPP_FILEID_PROJECT2013;
}

StreamReader* CalendarStream(StreamId id, ProcState* ps) { return ps->doc.streams[kStorageCalendars][id].reader; }

void BuildCalendarSlots(StreamReader* meta, StreamReader* data, ProcState* ps) {
    CalendarSlots& table = ps->work.task_tables.calendars;
    table.built = 1;
    const uint32_t meta_size = ReaderSize(meta);
    const uint32_t data_size = ReaderSize(data);
    if (meta_size < kMetaHeaderSize) return;
    ReaderSeek(meta, kMetaCount, kReaderSeekSet);
    const uint32_t count = std::min(ReadU32(meta), (meta_size - kMetaHeaderSize) / kMetaSlotSize);
    if (count == 0) return;
    const uint32_t id_at = CalendarRecordOf(ps->doc.file_id).unique_id_at;

    table.pairs = static_cast<CalendarSlot*>(AllocLocked(ps, uint64_t{count} * sizeof(CalendarSlot), &table.handle));
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ReaderSeek(meta, kMetaHeaderSize + i * kMetaSlotSize + kMetaSlotRecord, kReaderSeekSet);
        const uint64_t at = uint64_t{ReadU32(meta)} + id_at;
        if (at + 4 > data_size) continue;
        ReaderSeek(data, static_cast<uint32_t>(at), kReaderSeekSet);
        table.pairs[n++] = CalendarSlot{ReadU32(data), i};
    }
    // The last slot that carries an ID is the calendar's.
    std::sort(table.pairs, table.pairs + n, [](const CalendarSlot& a, const CalendarSlot& b) {
        return a.unique_id != b.unique_id ? a.unique_id < b.unique_id : a.slot > b.slot;
    });
    CalendarSlot* end = std::unique(table.pairs, table.pairs + n, [](const CalendarSlot& a, const CalendarSlot& b) {
        return a.unique_id == b.unique_id;
    });
    table.count = static_cast<uint32_t>(end - table.pairs);
}

}  // namespace

uint32_t FindCalendarIndex(uint32_t calendar_unique_id, ProcState* ps) {
    if (!HasCalendarGuids(ps->doc.file_id)) return 0;
    StreamReader* meta = CalendarStream(kStreamFixedMeta, ps);
    StreamReader* data = CalendarStream(kStreamFixedData, ps);
    // A task that names a calendar in a file without the calendars' records is damaged.
    if (meta == nullptr || data == nullptr) out::Fatal(ps, MPP_FATAL_DATA);
    CalendarSlots& table = ps->work.task_tables.calendars;
    if (!table.built) BuildCalendarSlots(meta, data, ps);
    const CalendarSlot* begin = table.pairs;
    const CalendarSlot* end = begin + table.count;
    const CalendarSlot* at = std::lower_bound(begin, end, calendar_unique_id,
                                              [](const CalendarSlot& p, uint32_t id) { return p.unique_id < id; });
    return at != end && at->unique_id == calendar_unique_id ? at->slot : 0;
}

void ReadCalendarGuid(uint32_t slot, ProcState* ps) {
    if (!HasCalendarGuids(ps->doc.file_id)) return;
    StreamReader* meta = CalendarStream(kStreamFixed2Meta, ps);
    StreamReader* data = CalendarStream(kStreamFixed2Data, ps);
    if (meta == nullptr || data == nullptr) return;
    TaskSideTables& t = ps->work.task_tables;
    const uint32_t size = CachedStreamSize(&t.calendar_fixed2_meta_size, meta);
    if (size < kMetaHeaderSize) return;
    ReaderSeek(meta, kMetaCount, kReaderSeekSet);
    const uint32_t count = ReadU32(meta);
    if (count == 0) return;
    const uint64_t at = kMetaHeaderSize + uint64_t{slot} * ((size - kMetaHeaderSize) / count) + kFixed2SlotData;
    if (at + 4 > size) return;
    ReaderSeek(meta, static_cast<uint32_t>(at), kReaderSeekSet);
    const uint32_t guid_offset = ReadU32(meta);
    ReadGuidAt(data, guid_offset, CachedStreamSize(&t.calendar_fixed2_data_size, data),
               &ps->work.values.guids[kGuidCalendar]);
}

}  // namespace mpp
