// Finding and decoding the next resource: in the FixFix layout by its ID among the records of
// TBkndRsc "FixFix   0"; in the FixedMeta layout along the resource index, with an empty row for
// every ID the index lacks. Every decoded resource joins the ResourceSummaryTable.
#include <cmath>
#include <cstring>

#include "filter/calendars/calendar_table.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/resources/resource_state.h"
#include "filter/resources/resource_kind.h"
#include "filter/storage/custom_flag_bits.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/record_index.h"
#include "filter/lookups/assigned_work.h"
#include "filter/lookups/resource_summary.h"
#include "filter/values/value_state.h"

namespace mpp {

namespace {

// Index entry flags of a FixedMeta resource slot.
// The resource's Can Level flag: bit 0x1000 of flags2 in FileId 1224, 1226 and 1228, bit 0x10
// of flags3 in FileId 1233 (whose flags2 has bit 0x1000 set for every resource).
constexpr uint32_t kSlotFlagBit = 0x1000;
constexpr uint32_t kSlotFlagBit1233 = 0x10;
constexpr uint32_t kFlags3Bit = 0x4000;  // flags3: flags2 word bit 0x80000
constexpr uint32_t kFlags2WordBit = 0x80000;

// The resource "FixedMeta" slot keeps the custom flags 1-20 (storage/custom_flag_bits.h), flag 10
// at bit 229 of the slot and flags 11-20 from bit 239 (the u32 at slot offset 28) in FileId 1224,
// 1226 and 1228; flag 10 at bit 158 and flags 11-20 from bit 199 (bytes 19 to 26) in FileId 1233.
constexpr CustomFlagBits kSlotFlagBits = TenthFirstFlagBits(229, 239);
constexpr CustomFlagBits kSlotFlagBits1233 = TenthFirstFlagBits(158, 199);

constexpr uint32_t kFixedDataFieldsAt = 8;  // after the two IDs the index read

void ReadCustomFlags(const IndexEntry& entry, ProcState* ps) {
    const CustomFlagBits& bits = ps->doc.file_id == MPP_FILEID_PROJECT2013 ? kSlotFlagBits1233 : kSlotFlagBits;
    StateOf<ResourceRecord>(ps).custom_flags = ReadSlotCustomFlags(kRecordResource, entry, bits, ps);
}

uint32_t ReadNextFixFix(ProcState* ps) {
    if (RecordStream(kStorageResources, kStreamFixFix, ps) == nullptr) return kNoRecord;
    const uint32_t position = FindFixFixResource(ps->resume.head.last_resource_id + 1, ps);
    if (position == 0 || !ReadFixFixResource(position, ps)) return kNoRecord;
    AddResourceSummary(ps);
    return StateOf<ResourceRecord>(ps).id;
}

uint32_t ReadNextFixedMeta(ProcState* ps) {
    const uint32_t expected = LocateFixedMetaResource(ps->resume.head.last_resource_id + 1, ps);
    if (expected == 0) return kNoRecord;
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    if (rec.gap) return expected;
    rec.id = expected;
    const IndexEntry& entry = *ps->resume.head.resource_cursor->entry;
    // The index holds only records that lie in "FixedData", so the stream is there.
    StreamReader* data = RecordStream(kStorageResources, kStreamFixedData, ps);
    if (data == nullptr) return kNoRecord;
    if (ps->doc.file_id == MPP_FILEID_PROJECT2013) {
        DecodeFixedDataResource1233(data, ps);
        ApplyAssignedWork(ps);
    } else {
        DecodeFixedDataResource(data, ps);
    }
    // The resource rows of FileId 1224 have no Peak column.
    if (ps->doc.file_id != MPP_FILEID_PROJECT2000) ApplyAssignedPeak(ps);
    FindBaseCalendarName(ps);
    // The baselines of records that do not hold them come from the variable data.
    ReadResourceVarData(entry, ps);
    SetCellDouble(&rec.work_variance, CellDouble(rec.work) - CellDouble(rec.baseline_work));
    SetCellDouble(&rec.cost_variance, CellDouble(rec.cost) - CellDouble(rec.baseline_cost));
    ReadCustomFlags(entry, ps);
    if (ps->doc.file_id != MPP_FILEID_PROJECT2000) {
        ReadResourceFixed2(entry.item_number, ps);
        // The calendar GUID column shows the resource's calendar's own GUID. Most files give a
        // resource's calendar the resource's GUID, which stays when the calendar is not found;
        // others give it one of its own.
        if (rec.calendar_id != kNoCalendarId) ReadGuidOfCalendar(rec.calendar_id, ps);
    }
    AddResourceSummary(ps);
    return expected;
}

}  // namespace

void AddResourceSummary(ProcState* ps) {
    const ResourceRecord& r = StateOf<ResourceRecord>(ps);
    KeepResource({.id = r.id,
                  .unique_id = r.unique_id,
                  .non_work = r.non_work,
                  .kind_flags = r.kind_flags,
                  .reserved = 0,
                  .name = r.name,
                  .group = r.group,
                  .initials = r.initials,
                  .unit_label = r.unit_label,
                  .overtime_work = r.overtime_work,
                  .actual_overtime_work = r.actual_overtime_work,
                  .remaining_overtime_work = r.remaining_overtime_work,
                  .overtime_cost = r.overtime_cost,
                  .actual_overtime_cost = r.actual_overtime_cost,
                  .remaining_overtime_cost = r.remaining_overtime_cost,
                  .peak = r.peak},
                 ps);
}

void ApplyAssignedWork(ProcState* ps) {
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    const AssignedWork* found = FindAssignedWork(rec.unique_id, ps);
    if (found == nullptr) return;
    SetCellDouble(&rec.work, found->work);
    SetCellDouble(&rec.actual_work, found->actual_work);
    SetCellDouble(&rec.remaining_work, found->work - found->actual_work);
    SetCellDouble(&rec.regular_work, found->work - CellDouble(rec.overtime_work));
    rec.percent_work_complete = PercentOf(found->actual_work, found->work);
}

void ApplyAssignedPeak(ProcState* ps) {
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    if (rec.non_work != 0 || CellDouble(rec.peak) != 0) return;
    if (const AssignedWork* found = FindAssignedWork(rec.unique_id, ps)) SetCellDouble(&rec.peak, found->peak);
}

void FindBaseCalendarName(ProcState* ps) {
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    if (rec.calendar_id == kNoCalendarId) return;
    RequireCalendarSlots(ps);
    ReadBaseCalendarName(rec.calendar_id, &rec.base_calendar_name, ps);
}

void ResetResourceRecord(ProcState* ps) {
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    rec.date1.day = kNoDay;
    rec.date2.day = kNoDay;
    for (uint32_t i = 0; i < 10; ++i) {
        rec.custom_date[i].day = kNoDay;
        rec.custom_finish[i] = kNoDay;
        rec.custom_start[i] = kNoDay;
    }
    // The GUID slots the row writes; each write clears its slot, but a gap row writes neither.
    StateOf<ValueState>(ps).guids[kGuidResource] = GuidSlot{};
    StateOf<ValueState>(ps).guids[kGuidCalendar] = GuidSlot{};
}

uint32_t ReadNextResource(ProcState* ps) {
    return ps->doc.fixed_meta_layout ? ReadNextFixedMeta(ps) : ReadNextFixFix(ps);
}

// Index entries whose ID lies below the expected one (an index whose head has ID 0, or a
// counter put back from saved data) are passed over: they would otherwise be met as a gap
// again and again.
uint32_t LocateFixedMetaResource(uint32_t id, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    IndexNode* saved = head.resource_cursor;
    IndexNode* candidate = saved != nullptr ? NextIndexNode(saved) : FirstIndexNode(kRecordResource, ps);
    while (candidate != nullptr && candidate->key < id) {
        saved = candidate;
        candidate = NextIndexNode(candidate);
    }
    head.resource_cursor = saved;
    if (candidate == nullptr) return 0;
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    if (candidate->key != id) id = NextWalkId(kRecordResource, id, candidate->key, ps);
    if (candidate->key != id) {
        rec.gap = 1;
        return id;
    }
    const IndexEntry& entry = *candidate->entry;
    if (StreamReader* data = RecordStream(kStorageResources, kStreamFixedData, ps))
        ReaderSeek(data, entry.record_offset + kFixedDataFieldsAt, kReaderSeekSet);
    rec.unique_id = entry.unique_id;
    rec.can_level = (ps->doc.file_id == MPP_FILEID_PROJECT2013 ? (entry.flags3 & kSlotFlagBit1233) != 0
                                                               : (entry.flags2 & kSlotFlagBit) != 0)
                        ? 1
                        : 0;
    if ((entry.flags3 & kFlags3Bit) != 0) rec.flags2_word = kFlags2WordBit;
    head.resource_cursor = candidate;
    return id;
}

uint32_t PercentOf(double a, double b) {
    if (b == 0) return 0;
    const double percent = std::trunc(a / b * 100.0);
    if (std::isnan(percent)) return 0;
    if (percent >= 2147483647.0) return 0x7FFFFFFFu;
    if (percent <= -2147483648.0) return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(percent));
}

uint32_t ResourceStreamSize(StreamId stream, ProcState* ps) {
    ResourceStreamSizes& sizes = StateOf<ResourceState>(ps).sizes;
    uint32_t* cached = stream == kStreamFixedMeta    ? &sizes.fixed_meta
                       : stream == kStreamFixed2Meta ? &sizes.fixed2_meta
                                                     : &sizes.fixed2_data;
    StreamReader* r = RecordStream(kStorageResources, stream, ps);
    if (r == nullptr) return 0;
    if (*cached == 0) *cached = ReaderSize(r);
    return *cached;
}

void ReleaseResourceTables(ProcState* ps) {
    ReleaseFixFixPositions(ps);
    ReleaseRecordForm(ps);
    StateOf<ResourceState>(ps).sizes = ResourceStreamSizes{};
}

}  // namespace mpp
