// The base calendar's name of a FixedMeta resource: the resource names its calendar, the
// calendar record in TBkndCal "FixedData" names the calendar it is based on, and that
// calendar's name is a text of the calendar "Var2Data" found through its "VarMeta".
//
// FileId 1226, 1228, 1233:
//   "FixedMeta": 16-byte header of four u32 (the third the slot count), then 10-byte slots:
//     0 u32 not used, 4 u32 offset of the record in "FixedData", 8 u16 not used
//   record: its unique ID and its base calendar's, as filter/storage/calendar_records.h lays them
//     out per format
//   name: the "VarMeta" entry (12-byte form from offset 24) of the base calendar's unique ID with
//     type 1
// FileId 1224:
//   "FixedMeta": 10-byte slots from offset 56: 0 u32 flags (a slot with 0x100 is passed over),
//     4 u32 offset of the record in "FixedData"
//   record: 0 u32 the calendar's key, 4 u32 its base calendar's key
//   name: the "VarMeta" entry (8-byte form from offset 24) whose u16 unique ID is the base
//     calendar's and whose type code has bit 0x100
//
// Resources usually each have a calendar of their own, so looking every resource's calendar up
// by walking the calendar slots would make a large project quadratic: the keys and names are
// gathered once per document into tables sorted by key.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/resources/resource_readers.h"
#include "filter/storage/calendar_records.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

constexpr uint32_t kSlotCountAt = 8;
constexpr uint32_t kFirstSlot = 16;
constexpr uint32_t kSlotSize = 10;
constexpr uint32_t kRecordOffsetAt = 4;
constexpr uint32_t kOldBaseKeyAt = 4;  // FileId 1224: in the record, after the key

constexpr uint32_t kOldFirstSlot = 56;
constexpr uint32_t kOldSkippedSlot = 0x100;

constexpr uint32_t kFirstNameEntry = 24;
constexpr uint32_t kNameEntrySize = 12;
constexpr uint32_t kNameType = 1;
constexpr uint32_t kOldNameEntrySize = 8;
constexpr uint32_t kOldNameBit = 0x100;

StreamReader* Calendars(StreamId stream, const ProcState* ps) {
    return ps->doc.streams[kStorageCalendars][stream].reader;
}

bool OldForm(const ProcState* ps) { return ps->doc.file_id == MPP_FILEID_PROJECT2000; }

template <typename T>
void SortKeepingFirst(T* items, uint32_t* count, uint32_t T::*key) {
    std::sort(items, items + *count, [key](const T& a, const T& b) {
        return a.*key != b.*key ? a.*key < b.*key : a.order < b.order;
    });
    uint32_t kept = 0;
    for (uint32_t i = 0; i < *count; ++i)
        if (kept == 0 || items[kept - 1].*key != items[i].*key) items[kept++] = items[i];
    *count = kept;
}

// Each calendar key with its base key: the first record of the key whose base key is not 0
// (FileId 1224: the first record of the key).
void GatherBases(ProcState* ps) {
    BaseCalendarLookup& lookup = ps->work.resources.calendars;
    StreamReader* meta = Calendars(kStreamFixedMeta, ps);
    StreamReader* data = Calendars(kStreamFixedData, ps);
    const uint64_t meta_size = ReaderSize(meta);
    const uint64_t data_size = ReaderSize(data);
    const bool old_form = OldForm(ps);
    uint64_t first = old_form ? kOldFirstSlot : kFirstSlot;
    uint64_t slots = meta_size > first ? (meta_size - first) / kSlotSize : 0;
    if (!old_form) {
        ReaderSeek(meta, kSlotCountAt, kReaderSeekSet);
        const uint32_t count = ReadU32(meta);
        if (count == 0) out::Fatal(ps, MPP_FATAL_DATA);
        slots = std::min<uint64_t>(slots, count);  // the count is believed as far as the stream holds slots
    }
    if (slots == 0) return;
    lookup.bases = static_cast<CalendarBase*>(AllocLocked(ps, slots * sizeof(CalendarBase), &lookup.bases_handle));
    uint32_t n = 0;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t slot = static_cast<uint32_t>(first + uint64_t{i} * kSlotSize);
        ReaderSeek(meta, slot, kReaderSeekSet);
        const uint32_t flags = ReadU32(meta);
        if (old_form && (flags & kOldSkippedSlot) != 0) continue;
        ReaderSeek(meta, slot + kRecordOffsetAt, kReaderSeekSet);
        const uint32_t record = ReadU32(meta);
        const uint32_t size = old_form ? kOldBaseKeyAt + 4 : kCalendarRecordSize;
        if (uint64_t{record} + size > data_size) continue;  // no record there
        uint32_t key, base;
        if (old_form) {
            ReaderSeek(data, record, kReaderSeekSet);
            key = ReadU32(data);
            base = ReadU32(data);
        } else {
            const CalendarRecordForm& form = CalendarRecordOf(ps->doc.file_id);
            ReaderSeek(data, record + form.unique_id_at, kReaderSeekSet);
            key = ReadU32(data);
            ReaderSeek(data, record + form.base_at, kReaderSeekSet);
            base = ReadU32(data);
            if (base == 0) continue;
        }
        lookup.bases[n++] = {key, base, i};
    }
    SortKeepingFirst(lookup.bases, &n, &CalendarBase::key);
    lookup.base_count = n;
}

// The "Var2Data" offset of each calendar's name: the first name entry of its unique ID.
void GatherNames(ProcState* ps) {
    BaseCalendarLookup& lookup = ps->work.resources.calendars;
    StreamReader* var_meta = Calendars(kStreamVarMeta, ps);
    StreamReader* var2_data = Calendars(kStreamVar2Data, ps);
    if (var_meta == nullptr || var2_data == nullptr) return;
    lookup.var2_data_size = ReaderSize(var2_data);
    const uint64_t size = ReaderSize(var_meta);
    const bool old_form = OldForm(ps);
    const uint32_t entry_size = old_form ? kOldNameEntrySize : kNameEntrySize;
    const uint64_t entries = size > kFirstNameEntry ? (size - kFirstNameEntry) / entry_size : 0;
    if (entries == 0) return;
    lookup.names =
        static_cast<CalendarNameAt*>(AllocLocked(ps, entries * sizeof(CalendarNameAt), &lookup.names_handle));
    uint32_t n = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        ReaderSeek(var_meta, static_cast<uint32_t>(kFirstNameEntry + uint64_t{i} * entry_size), kReaderSeekSet);
        uint32_t unique_id, type, offset;
        if (old_form) {
            unique_id = ReadU16(var_meta);
            type = ReadU16(var_meta);
            offset = ReadU32(var_meta);
            if ((type & kOldNameBit) == 0) continue;
        } else {
            unique_id = ReadU32(var_meta);
            offset = ReadU32(var_meta);
            type = ReadU16(var_meta);
            if (type != kNameType) continue;
        }
        lookup.names[n++] = {unique_id, offset, i};
    }
    SortKeepingFirst(lookup.names, &n, &CalendarNameAt::unique_id);
    lookup.name_count = n;
}

template <typename T>
const T* Find(const T* items, uint32_t count, uint32_t T::*key, uint32_t value) {
    if (items == nullptr) return nullptr;
    const T* end = items + count;
    const T* at = std::lower_bound(items, end, value, [key](const T& item, uint32_t v) { return item.*key < v; });
    return at != end && (*at).*key == value ? at : nullptr;
}

}  // namespace

// A resource that names no calendar (0) has no base calendar, whatever the calendar streams hold;
// one naming a calendar in a file without the calendar "FixedMeta" and "FixedData" is damaged
// data.
void FindBaseCalendarName(ProcState* ps) {
    ResourceRecord& rec = ps->work.resource;
    if (rec.calendar_id == 0) return;
    if (Calendars(kStreamFixedMeta, ps) == nullptr || Calendars(kStreamFixedData, ps) == nullptr)
        out::Fatal(ps, MPP_FATAL_DATA);
    BaseCalendarLookup& lookup = ps->work.resources.calendars;
    if (!lookup.built) {
        lookup.built = 1;
        GatherBases(ps);
        GatherNames(ps);
    }
    const CalendarBase* base = Find(lookup.bases, lookup.base_count, &CalendarBase::key, rec.calendar_id);
    if (base == nullptr || base->base_key == 0) return;
    const CalendarNameAt* name = Find(lookup.names, lookup.name_count, &CalendarNameAt::unique_id, base->base_key);
    if (name == nullptr) return;
    ReadCountedText(Calendars(kStreamVar2Data, ps), &rec.base_calendar_name, name->offset, 0, lookup.var2_data_size,
                    ps);
}

void ReleaseBaseCalendarLookup(ProcState* ps) {
    BaseCalendarLookup& lookup = ps->work.resources.calendars;
    FreeHandle(&lookup.bases_handle);
    FreeHandle(&lookup.names_handle);
    lookup = BaseCalendarLookup{};
}

}  // namespace mpp
