#include "filter/calendars/calendar_state.h"
#include "filter/calendars/calendar_table.h"

#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/chains.h"
#include "filter/storage/record_index.h"
#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"

namespace mpp {

namespace {

// FixFix layout, TBkndCal "FixFix   0": a header of 108 bytes, then one 36-byte record per
// calendar (a last record cut short is read as far as the stream goes).
//   offset  width  meaning
//   0       u32    the calendar's unique ID
//   4       u32    the unique ID of its base calendar (0xFFFFFFFF: it is a base calendar)
//   8       u32    the unique ID of the resource whose calendar it is (0xFFFFFFFF: none)
//   12      8      not used
//   20      u32    ChainRef of the calendar's name in "FixDeferFix   0"
//   24      8      not used
//   32      u32    ChainRef of the calendar's own working times and exceptions; none (0) where
//                  the calendar keeps Project's default week, or its base calendar's
// The first record of a unique ID gives its base calendar and its name.
constexpr uint32_t kFirstFixFixRecord = 108;
constexpr uint32_t kFixFixRecordSize = 36;
constexpr uint32_t kFixFixUniqueId = 0;
constexpr uint32_t kFixFixBase = 4;
constexpr uint32_t kFixFixResource = 8;
constexpr uint32_t kFixFixNameRef = 20;
constexpr uint32_t kFixFixWorkingTimesRef = 32;

// FixedMeta layout, calendar "FixedMeta": 10-byte slots, each u32 flags, u32 offset of the
// slot's record in "FixedData", u16 not used.
//   FileId 1224:             slots from offset 56 to the end of the stream; a slot whose flags
//                            have 0x100 is passed over.
//   FileId 1226, 1228, 1233: a 16-byte header of four u32, the third the slot count, then the
//                            slots. The first slots point at 16-byte records of another kind,
//                            whose words read as below never give a calendar's unique ID.
// The calendar record in "FixedData", its u32 words by format:
//   FileId 1224:       0 unique ID, 4 base calendar, 8 resource (where the record is 12 bytes)
//   FileId 1226, 1228: 0 unique ID, 4 base calendar (0xFFFFFFFF: it is a base calendar),
//                      8 resource
//   FileId 1233:       0 base calendar (0: it is a base calendar), 4 resource (0xFFFFFFFF:
//                      none), 8 unique ID
// The first record of a unique ID gives its base calendar (FileId 1226 and later: the first
// whose base is not 0); the last slot of a unique ID is the calendar's, the one that leads to
// its GUID.
constexpr uint32_t kSlotCountAt = 8;
constexpr uint32_t kSlotSize = 10;
constexpr uint32_t kSlotRecordAt = 4;

struct SlotForm {
    uint32_t first_slot;
    bool counted;          // the header states the slot count
    uint32_t passed_over;  // slot flags of a slot to pass over; 0: none
    uint32_t record_size;  // what must lie in "FixedData" for the record to be read
    uint32_t unique_id_at;
    uint32_t base_at;
    uint32_t resource_at;    // the resource's unique ID (0xFFFFFFFF: none)
    bool zero_base_unknown;  // a record whose base is 0 does not give its calendar's base
};

constexpr SlotForm kSlots1224 = {56, false, 0x100, 8, 0, 4, 8, false};
constexpr SlotForm kSlots = {16, true, 0, 12, 0, 4, 8, true};
constexpr SlotForm kSlots1233 = {16, true, 0, 12, 8, 0, 4, true};

// Calendar "VarMeta": six u32 words, the third the entry count, then from offset 24 one entry
// per item. A calendar's name is the item of the first name entry of its unique ID, in
// "Var2Data" a u32 length and the text.
//   FileId 1224:       8-byte entries: u16 unique ID, u16 type code (bit 0x100 without 0x200:
//                      the name; 0x300 is the calendar's working times, working_times.h),
//                      u32 offset of the item
//   FileId 1226 on:    12-byte entries: u32 unique ID, u32 offset of the item, u16 type (1: the
//                      name), u16 not used
constexpr uint32_t kVarMetaCountAt = 8;
constexpr uint32_t kFirstVarMetaEntry = 24;

struct NameForm {
    uint32_t entry_size;
    bool short_id;  // the unique ID is a u16
    uint32_t offset_at;
    uint32_t type_at;
    uint32_t name_mask;  // the entry names its calendar when type & name_mask == name_type
    uint32_t name_type;
};

constexpr NameForm kNames1224 = {8, true, 4, 2, 0x300, 0x100};
constexpr NameForm kNames = {12, false, 4, 8, 0xFFFF, 1};

// Calendar "Fixed2Meta": u32 slot count at offset 8, then from offset 16 that many slots of
// equal size; the u32 at slot offset 4 is the offset of the calendar's GUID in "Fixed2Data".
constexpr uint32_t kFixed2CountAt = 8;
constexpr uint32_t kFixed2FirstSlot = 16;
constexpr uint32_t kFixed2GuidAt = 4;

bool OldForm(const ProcState* ps) { return ps->doc.file_id == MPP_FILEID_PROJECT2000; }

const SlotForm& SlotFormOf(const ProcState* ps) {
    if (OldForm(ps)) return kSlots1224;
    return ps->doc.file_id == MPP_FILEID_PROJECT2013 ? kSlots1233 : kSlots;
}

const NameForm& NameFormOf(const ProcState* ps) { return OldForm(ps) ? kNames1224 : kNames; }

bool HasCalendarGuids(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2007 || file_id == MPP_FILEID_PROJECT2010 || file_id == MPP_FILEID_PROJECT2013;
}

StreamReader* Calendars(StreamId stream, const ProcState* ps) {
    return ps->doc.streams[kStorageCalendars][stream].reader;
}

CalendarTable& Table(ProcState* ps) { return StateOf<CalendarTable>(ps); }

uint32_t ReadU32At(StreamReader* r, uint64_t at) {
    ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
    return ReadU32(r);
}

// Where each source's entries lie and how many there are, measured before anything is read.
struct Extent {
    uint64_t first;
    uint64_t count;
};

// The entries of size bytes from first of a stream of the given size, no more than stated.
Extent EntriesIn(uint64_t size, uint64_t first, uint32_t entry_size, uint64_t stated) {
    const uint64_t room = size > first ? (size - first) / entry_size : 0;
    return {first, std::min(room, stated)};
}

// The table checks its own streams, so that it can be read before any section: a calendar storage
// without the streams is a document without calendars; a directory without the stream it is read
// with, or one cut short of its header, is damage, reported on what is there, and gives no entries.
bool PairOpen(StreamId directory, StreamId items, const ProcState* ps) {
    const bool has_directory = Calendars(directory, ps) != nullptr;
    const bool has_items = Calendars(items, ps) != nullptr;
    if (has_directory != has_items) ReportStorageDamage(ps->doc.storages[kStorageCalendars], MPP_DAMAGE_MISSING);
    return has_directory && has_items;
}

// A directory stream of the given size that must hold its header of header bytes.
bool HoldsHeader(StreamReader* r, uint32_t size, uint32_t header) {
    if (size >= header) return true;
    ReportDamage(r, MPP_DAMAGE_HEADER);
    return false;
}

Extent FixFixRecords(const ProcState* ps) {
    StreamReader* records = Calendars(kStreamFixFix, ps);
    const uint64_t size = records != nullptr ? ReaderSize(records) : 0;
    if (records != nullptr) HoldsHeader(records, static_cast<uint32_t>(size), kFirstFixFixRecord);
    const uint64_t count =
        size > kFirstFixFixRecord ? (size - kFirstFixFixRecord + kFixFixRecordSize - 1) / kFixFixRecordSize : 0;
    return {kFirstFixFixRecord, count};
}

Extent FixedMetaSlots(ProcState* ps) {
    if (!PairOpen(kStreamFixedMeta, kStreamFixedData, ps)) return {0, 0};
    StreamReader* meta = Calendars(kStreamFixedMeta, ps);
    const SlotForm& form = SlotFormOf(ps);
    const uint32_t size = ReaderSize(meta);
    const bool whole_header = HoldsHeader(meta, size, form.first_slot);
    uint64_t stated = UINT64_MAX;
    if (form.counted) {
        // The count is believed as far as the stream holds slots.
        stated = whole_header ? ReadU32At(meta, kSlotCountAt) : 0;
        if (stated == 0) Table(ps).no_slots = 1;
    }
    const Extent slots = EntriesIn(size, form.first_slot, kSlotSize, stated);
    if (form.counted && stated > slots.count) ReportDamage(meta, MPP_DAMAGE_HEADER);
    return slots;
}

Extent VarMetaEntries(const ProcState* ps) {
    if (!PairOpen(kStreamVarMeta, kStreamVar2Data, ps)) return {0, 0};
    StreamReader* meta = Calendars(kStreamVarMeta, ps);
    const uint32_t size = ReaderSize(meta);
    if (!HoldsHeader(meta, size, kFirstVarMetaEntry)) return {0, 0};
    // Entries past the stated count are left over from earlier saves.
    const uint32_t stated = ReadU32At(meta, kVarMetaCountAt);
    const Extent entries = EntriesIn(size, kFirstVarMetaEntry, NameFormOf(ps).entry_size, stated);
    if (stated > entries.count) ReportDamage(meta, MPP_DAMAGE_HEADER);
    return entries;
}

uint32_t GatherFixFix(const Extent& records, CalendarInfo* rows, ProcState* ps) {
    StreamReader* r = Calendars(kStreamFixFix, ps);
    for (uint32_t i = 0; i < records.count; ++i) {
        const uint64_t at = records.first + uint64_t{i} * kFixFixRecordSize;
        CalendarInfo& row = rows[i];
        row.unique_id = ReadU32At(r, at + kFixFixUniqueId);
        row.base_id = ReadU32At(r, at + kFixFixBase);
        row.resource_id = ReadU32At(r, at + kFixFixResource);
        row.slot = i;
        row.order = i;
        row.flags = kCalendarRecorded | kCalendarGivesBase | kCalendarGivesName;
        const uint32_t name_ref = ReadU32At(r, at + kFixFixNameRef);
        if (ChainRefPresentA(name_ref)) {
            row.name_at = ~name_ref;
            row.flags |= kCalendarNamed;
        }
        if (ChainRefPresentA(ReadU32At(r, at + kFixFixWorkingTimesRef))) Table(ps).own_working_times = 1;
    }
    return static_cast<uint32_t>(records.count);
}

uint32_t GatherSlots(const Extent& slots, CalendarInfo* rows, ProcState* ps) {
    if (slots.count == 0) return 0;
    StreamReader* meta = Calendars(kStreamFixedMeta, ps);
    StreamReader* data = Calendars(kStreamFixedData, ps);
    const SlotForm& form = SlotFormOf(ps);
    const uint64_t data_size = ReaderSize(data);
    uint32_t n = 0;
    for (uint32_t i = 0; i < slots.count; ++i) {
        const uint64_t slot = slots.first + uint64_t{i} * kSlotSize;
        const bool passed_over = form.passed_over != 0 && (ReadU32At(meta, slot) & form.passed_over) != 0;
        const uint64_t record = ReadU32At(meta, slot + kSlotRecordAt);
        if (record + form.record_size > data_size) {  // no record there
            ReportDamage(data, MPP_DAMAGE_ENTRY);
            continue;
        }
        CalendarInfo& row = rows[n++];
        row.unique_id = ReadU32At(data, record + form.unique_id_at);
        row.base_id = ReadU32At(data, record + form.base_at);
        row.resource_id = record + form.resource_at + 4 <= data_size ? ReadU32At(data, record + form.resource_at)
                                                                     : kNoCalendarResource;
        row.slot = i;
        row.order = i;
        row.flags = kCalendarRecorded;
        if (!form.zero_base_unknown || row.base_id != 0) row.flags |= kCalendarGivesBase;
        if (passed_over) row.flags = kCalendarListed;
    }
    return n;
}

uint32_t GatherNames(const Extent& entries, uint32_t first_order, CalendarInfo* rows, ProcState* ps) {
    StreamReader* meta = Calendars(kStreamVarMeta, ps);
    const NameForm& form = NameFormOf(ps);
    uint32_t n = 0;
    for (uint32_t i = 0; i < entries.count; ++i) {
        const uint64_t entry = entries.first + uint64_t{i} * form.entry_size;
        ReaderSeek(meta, static_cast<uint32_t>(entry + form.type_at), kReaderSeekSet);
        if ((ReadU16(meta) & form.name_mask) != form.name_type) continue;
        CalendarInfo& row = rows[n++];
        ReaderSeek(meta, static_cast<uint32_t>(entry), kReaderSeekSet);
        row.unique_id = form.short_id ? ReadU16(meta) : ReadU32(meta);
        row.name_at = ReadU32At(meta, entry + form.offset_at);
        row.order = first_order + i;
        row.resource_id = kNoCalendarResource;
        row.flags = kCalendarGivesName | kCalendarNamed;
    }
    return n;
}

// Folds the rows of each unique ID (sorted by ID, then by order) into one entry, in place.
uint32_t FoldById(CalendarInfo* rows, uint32_t n) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n;) {
        CalendarInfo entry{};
        entry.unique_id = rows[i].unique_id;
        entry.resource_id = kNoCalendarResource;
        uint8_t decided = 0;
        const CalendarInfo* listed = nullptr;
        for (; i < n && rows[i].unique_id == entry.unique_id; ++i) {
            const CalendarInfo& row = rows[i];
            if ((row.flags & kCalendarListed) != 0 && listed == nullptr) listed = &row;
            if ((row.flags & kCalendarRecorded) != 0) {
                entry.flags |= kCalendarRecorded;
                entry.slot = row.slot;
            }
            if ((row.flags & ~decided & kCalendarGivesBase) != 0) {
                entry.base_id = row.base_id;
                entry.resource_id = row.resource_id;
                decided |= kCalendarGivesBase;
            }
            if ((row.flags & ~decided & kCalendarGivesName) != 0) {
                decided |= kCalendarGivesName;
                if ((row.flags & kCalendarNamed) != 0) {
                    entry.flags |= kCalendarNamed;
                    entry.name_at = row.name_at;
                }
            }
        }
        entry.listed_base_id = entry.base_id;
        if (listed != nullptr) {
            entry.flags |= kCalendarListed;
            if ((decided & kCalendarGivesBase) == 0) {
                entry.listed_base_id = listed->base_id;
                entry.resource_id = listed->resource_id;
            }
        }
        rows[kept++] = entry;
    }
    return kept;
}

// Resource and task rows each look their calendar up, so the sources are read once into a table
// sorted by unique ID instead of being walked for every row.
void BuildTable(ProcState* ps) {
    CalendarTable& table = Table(ps);
    table.built = 1;
    const bool fix_fix = ps->doc.fixed_meta_layout == 0;
    const Extent records = fix_fix ? FixFixRecords(ps) : FixedMetaSlots(ps);
    const Extent names = fix_fix ? Extent{0, 0} : VarMetaEntries(ps);
    if (StreamReader* var2_data = Calendars(kStreamVar2Data, ps)) table.var2_data_size = ReaderSize(var2_data);
    const uint64_t capacity = records.count + names.count;
    if (capacity == 0) return;
    auto* rows = static_cast<CalendarInfo*>(AllocLocked(ps, capacity * sizeof(CalendarInfo), &table.handle));
    uint32_t n = fix_fix ? GatherFixFix(records, rows, ps) : GatherSlots(records, rows, ps);
    table.records = n;
    n += GatherNames(names, static_cast<uint32_t>(records.count), rows + n, ps);
    std::sort(rows, rows + n, [](const CalendarInfo& a, const CalendarInfo& b) {
        return a.unique_id != b.unique_id ? a.unique_id < b.unique_id : a.order < b.order;
    });
    table.entries = rows;
    table.count = FoldById(rows, n);
}

CalendarTable& BuiltTable(ProcState* ps) {
    CalendarTable& table = Table(ps);
    if (!table.built) BuildTable(ps);
    return table;
}

}  // namespace

void ReadCalendars(ProcState* ps) { BuiltTable(ps); }

bool HasCalendarList(ProcState* ps) { return BuiltTable(ps).records != 0; }

bool KeepsDefaultWorkingWeek(ProcState* ps) { return HasCalendarList(ps) && Table(ps).own_working_times == 0; }

const CalendarInfo* FindCalendar(uint32_t unique_id, ProcState* ps) {
    const CalendarTable& table = BuiltTable(ps);
    const CalendarInfo* begin = table.entries;
    const CalendarInfo* end = begin + table.count;
    const CalendarInfo* at =
        std::lower_bound(begin, end, unique_id, [](const CalendarInfo& e, uint32_t id) { return e.unique_id < id; });
    return at != end && at->unique_id == unique_id ? at : nullptr;
}

void ReadCalendarName(uint32_t unique_id, HandleBuffer* target, ProcState* ps) {
    const CalendarInfo* calendar = FindCalendar(unique_id, ps);
    if (calendar == nullptr || (calendar->flags & kCalendarNamed) == 0) return;
    if (ps->doc.fixed_meta_layout == 0) {
        if (StreamReader* chains = Calendars(kStreamFixDeferFix, ps))
            ReadChainText(chains, target, calendar->name_at, ps);
    } else if (StreamReader* items = Calendars(kStreamVar2Data, ps)) {
        ReadCountedText(items, target, calendar->name_at, 0, Table(ps).var2_data_size, ps);
    }
}

void ReadBaseCalendarName(uint32_t unique_id, HandleBuffer* target, ProcState* ps) {
    const CalendarInfo* calendar = FindCalendar(unique_id, ps);
    if (calendar != nullptr && NamesCalendar(calendar->base_id)) ReadCalendarName(calendar->base_id, target, ps);
}

uint32_t FindBaseCalendarNamed(const uint16_t* name, uint32_t length, ProcState* ps) {
    if (length == 0) return kNoCalendarId;
    CalendarTable& table = BuiltTable(ps);
    for (uint32_t i = 0; i < table.count; ++i) {
        const CalendarInfo& c = table.entries[i];
        if ((c.flags & kCalendarNamed) == 0 || (c.flags & (kCalendarRecorded | kCalendarListed)) == 0 ||
            NamesCalendar(c.listed_base_id) || !NamesCalendar(c.unique_id))
            continue;
        HandleBuffer& own = table.name;
        ReadCalendarName(c.unique_id, &own, ps);
        bool same = false;
        if (own.handle != 0) {
            // The text up to its end or its first zero unit, as the name columns write it.
            const auto* units = static_cast<const uint16_t*>(SYSNativeLock(own.handle));
            uint32_t n = 0;
            while (units != nullptr && n < own.count && units[n] != 0) ++n;
            same = n == length && std::equal(name, name + length, units);
            SYSNativeUnlock(own.handle);
        }
        FreeHandleBuffer(&own);
        if (same) return c.unique_id;
    }
    return kNoCalendarId;
}

bool PutCalendarName(uint32_t unique_id, ProcState* ps) {
    HandleBuffer& name = Table(ps).name;
    ReadCalendarName(unique_id, &name, ps);
    if (name.handle == 0) return false;
    PutHandleText(&name, ps);
    FreeHandleBuffer(&name);
    return true;
}

void RequireCalendarRecords(ProcState* ps) {
    if (Calendars(kStreamFixedMeta, ps) == nullptr || Calendars(kStreamFixedData, ps) == nullptr)
        out::Fatal(ps, MPP_FATAL_DATA);
}

void RequireCalendarSlots(ProcState* ps) {
    RequireCalendarRecords(ps);
    if (BuiltTable(ps).no_slots) out::Fatal(ps, MPP_FATAL_DATA);
}

uint32_t FindCalendarIndex(uint32_t unique_id, ProcState* ps) {
    if (!HasCalendarGuids(ps->doc.file_id)) return 0;
    RequireCalendarRecords(ps);
    const CalendarInfo* calendar = FindCalendar(unique_id, ps);
    return calendar != nullptr && (calendar->flags & kCalendarRecorded) != 0 ? calendar->slot : 0;
}

void ReadCalendarGuid(uint32_t slot, ProcState* ps) {
    if (!HasCalendarGuids(ps->doc.file_id)) return;
    StreamReader* meta = Calendars(kStreamFixed2Meta, ps);
    StreamReader* data = Calendars(kStreamFixed2Data, ps);
    if (meta == nullptr || data == nullptr) return;
    CalendarTable& table = Table(ps);
    if (table.fixed2_meta_size == 0) table.fixed2_meta_size = ReaderSize(meta);
    const uint32_t size = table.fixed2_meta_size;
    if (size < kFixed2FirstSlot) return;
    const uint32_t count = ReadU32At(meta, kFixed2CountAt);
    if (count == 0) return;
    const uint64_t at = kFixed2FirstSlot + uint64_t{slot} * ((size - kFixed2FirstSlot) / count) + kFixed2GuidAt;
    if (at + 4 > size) return;
    const uint32_t guid_at = ReadU32At(meta, at);
    if (table.fixed2_data_size == 0) table.fixed2_data_size = ReaderSize(data);
    ReadGuidAt(data, guid_at, table.fixed2_data_size, &StateOf<ValueState>(ps).guids[kGuidCalendar]);
}

void ReadGuidOfCalendar(uint32_t unique_id, ProcState* ps) {
    const uint32_t slot = FindCalendarIndex(unique_id, ps);
    if (slot != 0) ReadCalendarGuid(slot, ps);
}

void ReleaseCalendars(ProcState* ps) {
    CalendarTable& table = Table(ps);
    FreeHandle(&table.handle);
    FreeHandleBuffer(&table.name);
    table = CalendarTable{};
}

}  // namespace mpp
