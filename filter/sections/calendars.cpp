#include "filter/sections/calendars.h"

#include <algorithm>
#include <cstring>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/chains.h"
#include "mpp/host.h"

namespace mpp {

namespace {

// TBkndCal "FixFix   0": a header of 108 bytes, then one 36-byte record per calendar.
//   offset  width  meaning
//   0       u32    the calendar's key
//   4       u32    the key of its base calendar
//   8       12     not used
//   20      u32    ChainRef of the calendar's name in "FixDeferFix   0"
//   24      8      not used
//   32      u32    ChainRef of the calendar's own working times and exceptions; none (0) where
//                  the calendar keeps Project's default week, or its base calendar's
constexpr uint32_t kFirstCalendarRecord = 108;
constexpr uint32_t kCalendarRecordSize = 36;
constexpr uint32_t kCalendarNameRef = 20;
constexpr uint32_t kCalendarWorkingTimesRef = 32;

constexpr uint32_t kInitialCapacity = 10;
constexpr uint32_t kGrowth = 10;

CalendarEntry* AppendCalendar(ProcState* ps) {
    CalendarList& list = ps->work.sections.calendars;
    if (list.handle == 0) {
        list.entries = static_cast<CalendarEntry*>(
            AllocLocked(ps, uint64_t{kInitialCapacity} * sizeof(CalendarEntry), &list.handle));
        list.capacity = kInitialCapacity;
    } else if (list.count == list.capacity) {
        // The host resizes only an unlocked handle; on failure the old block stays in the list,
        // so closing the document still frees it and the names it holds.
        SYSNativeUnlock(list.handle);
        list.entries = nullptr;
        MppHandle grown = SYSNativeReAlloc(list.handle, uint64_t{list.capacity + kGrowth} * sizeof(CalendarEntry));
        if (grown == 0) out::Fatal(ps, MPP_FATAL_MEMORY);
        list.handle = grown;
        list.entries = static_cast<CalendarEntry*>(SYSNativeLock(list.handle));
        if (list.entries == nullptr) out::Fatal(ps, MPP_FATAL_MEMORY);
        std::memset(static_cast<void*>(list.entries + list.capacity), 0, kGrowth * sizeof(CalendarEntry));
        list.capacity += kGrowth;
    }
    return &list.entries[list.count++];
}

// Resource rows look a calendar up twice each (the resource's, then its base calendar), so a
// linear search would make a large project quadratic.
void BuildLookupOrder(ProcState* ps) {
    CalendarList& list = ps->work.sections.calendars;
    if (list.count == 0) return;
    list.order = static_cast<uint32_t*>(AllocLocked(ps, uint64_t{list.count} * sizeof(uint32_t), &list.order_handle));
    for (uint32_t i = 0; i < list.count; ++i) list.order[i] = i;
    const CalendarEntry* entries = list.entries;
    std::sort(list.order, list.order + list.count, [entries](uint32_t a, uint32_t b) {
        return entries[a].key != entries[b].key ? entries[a].key < entries[b].key : a < b;
    });
}

}  // namespace

void ReadCalendars(ProcState* ps) {
    StreamReader* records = ps->doc.streams[kStorageCalendars][kStreamFixFix].reader;
    StreamReader* names = ps->doc.streams[kStorageCalendars][kStreamFixDeferFix].reader;
    if (records == nullptr || ps->work.sections.calendars.handle != 0) return;
    uint32_t size = ReaderSize(records);
    // Positions are counted here rather than taken from the reader, so that a stream that stops
    // delivering bytes before its stated size cannot hold the walk in place.
    for (uint64_t at = kFirstCalendarRecord; at < size; at += kCalendarRecordSize) {
        ReaderSeek(records, static_cast<uint32_t>(at), kReaderSeekSet);
        uint32_t key = ReadU32(records);
        uint32_t base_key = ReadU32(records);
        ReaderSeek(records, static_cast<uint32_t>(at + kCalendarNameRef), kReaderSeekSet);
        uint32_t name_ref = ReadU32(records);
        ReaderSeek(records, static_cast<uint32_t>(at + kCalendarWorkingTimesRef), kReaderSeekSet);
        if (ChainRefPresentA(ReadU32(records))) ps->work.sections.calendars.own_working_times = 1;

        CalendarEntry* entry = AppendCalendar(ps);
        entry->key = key;
        entry->base_key = base_key;
        if (names != nullptr && ChainRefPresentA(name_ref)) ReadChainText(names, &entry->name, ~name_ref, ps);
    }
    BuildLookupOrder(ps);
}

bool HasCalendarList(const ProcState* ps) { return ps->work.sections.calendars.handle != 0; }

bool KeepsDefaultWorkingWeek(const ProcState* ps) {
    return HasCalendarList(ps) && ps->work.sections.calendars.own_working_times == 0;
}

const CalendarEntry* FindCalendar(uint32_t key, const ProcState* ps) {
    const CalendarList& list = ps->work.sections.calendars;
    if (list.order == nullptr) return nullptr;
    const CalendarEntry* entries = list.entries;
    const uint32_t* begin = list.order;
    const uint32_t* end = begin + list.count;
    const uint32_t* at =
        std::lower_bound(begin, end, key, [entries](uint32_t i, uint32_t k) { return entries[i].key < k; });
    return at != end && entries[*at].key == key ? &entries[*at] : nullptr;
}

void ReleaseCalendars(ProcState* ps) {
    CalendarList& list = ps->work.sections.calendars;
    if (list.handle != 0) {
        // After a failed resize the entries are unlocked: lock them once more to free the names.
        CalendarEntry* entries = list.entries != nullptr ? list.entries : static_cast<CalendarEntry*>(SYSNativeLock(list.handle));
        if (entries != nullptr)
            for (uint32_t i = 0; i < list.count; ++i) FreeHandleBuffer(&entries[i].name);
        FreeHandle(&list.handle);
    }
    FreeHandle(&list.order_handle);
    list = CalendarList{};
}

}  // namespace mpp
