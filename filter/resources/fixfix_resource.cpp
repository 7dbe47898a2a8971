// The FixFix layout's resource records: TBkndRsc "FixFix   0" holds 196-byte records from
// offset 784, their long texts and item lists lie in "FixDeferFix   0". All integers are
// little-endian; a u48 is a u32 low part and a u16 high part, kept as its low 32 bits.
//
//   offset  width  field
//   0       u32    unique ID; 0xFFFFFFFF ends the record list
//   4       u32    ID
//   8       u32    flags2 word
//   12      u32    flags word (custom flags, resource slot flag)
//   16      4      not used
//   20      u16    accrual code (low byte)
//   22      u16    option code (low byte)
//   24      u32    unique ID of the resource's calendar
//   28, 30  u16 ×2 time and day of date 1
//   32, 34  u16 ×2 time and day of date 2
//   36      8      rate 4, as stored (standard rate)
//   44      8      rate 5, as stored (overtime rate)
//   52      u32    units
//   56      u48    work             62  u48  actual work        68  u48  baseline work
//   74      u48    overtime work    80  u48  amount 6           86  u48  remaining work
//   92      u48    regular work     98  u48  actual overtime    104 u48  remaining overtime work
//   110     u32    per day
//   114     u48    actual cost      120 u48  cost               126 u48  baseline cost
//   132     u48    remaining cost   138 u48  overtime cost      144 u48  actual overtime cost
//   150     u48    remaining overtime cost
//   156     u32    chain reference of the name (present by rule B)
//   160     u32    chain reference of text 1 (rule B)
//   164     28     not used
//   192     u32    chain reference of the item list (rule A); a record with 0 here is read only
//                  when no other record has its ID
#include <algorithm>
#include <initializer_list>

#include "filter/frame/memory.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_summary.h"
#include "filter/resources/resource_kind.h"
#include "filter/sections/sections.h"
#include "filter/storage/chains.h"

namespace mpp {

namespace {

constexpr uint32_t kFirstRecord = 784;
constexpr uint32_t kRecordSize = 196;
constexpr uint32_t kItemListAt = 192;
constexpr uint32_t kEndOfList = 0xFFFFFFFFu;

constexpr double kHundredthsPerWhole = 10000.0;

StreamReader* Records(const ProcState* ps) { return RecordStream(kStorageResources, kStreamFixFix, ps); }

uint32_t Read48AsU32(StreamReader* r) {
    const uint32_t low = ReadU32(r);
    ReadU16(r);  // the high part does not fit the cell
    return low;
}

void ReadCell48(StreamReader* r, ValueCell* cell) { SetCellU32(cell, Read48AsU32(r)); }

// actual × 10000 ÷ work in single precision, truncated: hundredths of a percent.
uint32_t HundredthsOf(uint32_t actual, uint32_t work) {
    if (work == 0) return 0;
    const float percent =
        static_cast<float>(actual) * static_cast<float>(kHundredthsPerWhole) / static_cast<float>(work);
    return percent >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(percent);
}

// The record each ID is read from, once per document: among the records with an ID the first
// whose item list reference is not 0, else the last of them. A record must lie wholly inside
// the stream; the list ends at the first unique ID of 0xFFFFFFFF.
void BuildPositions(ProcState* ps) {
    FixFixPositions& table = ps->work.resources.fixfix;
    table.built = 1;
    StreamReader* r = Records(ps);
    if (r == nullptr) return;
    const uint32_t size = ReaderSize(r);
    if (size < kFirstRecord + kRecordSize) return;
    const uint32_t most = (size - kFirstRecord) / kRecordSize;
    auto* records =
        static_cast<FixFixPosition*>(AllocLocked(ps, uint64_t{most} * sizeof(FixFixPosition), &table.handle));
    uint32_t n = 0;
    for (uint32_t i = 0; i < most; ++i) {
        const uint32_t at = kFirstRecord + i * kRecordSize;
        ReaderSeek(r, at, kReaderSeekSet);
        if (ReadU32(r) == kEndOfList) break;
        const uint32_t id = ReadU32(r);
        ReaderSeek(r, at + kItemListAt, kReaderSeekSet);
        records[n++] = {id, at, ReadU32(r)};
    }
    std::sort(records, records + n, [](const FixFixPosition& a, const FixFixPosition& b) {
        return a.id != b.id ? a.id < b.id : a.position < b.position;
    });
    // One record per ID, compacted in place (count never passes the group being read).
    uint32_t count = 0;
    for (uint32_t i = 0; i < n;) {
        uint32_t end = i;
        while (end < n && records[end].id == records[i].id) ++end;
        uint32_t chosen = end - 1;
        for (uint32_t k = i; k < end; ++k)
            if (records[k].item_list != 0) {
                chosen = k;
                break;
            }
        records[count++] = records[chosen];
        i = end;
    }
    table.positions = records;
    table.count = count;
}

}  // namespace

uint32_t FindFixFixResource(uint32_t id, ProcState* ps) {
    FixFixPositions& table = ps->work.resources.fixfix;
    if (!table.built) BuildPositions(ps);
    const FixFixPosition* begin = table.positions;
    const FixFixPosition* end = begin + table.count;
    if (begin == nullptr) return 0;
    const FixFixPosition* at =
        std::lower_bound(begin, end, id, [](const FixFixPosition& p, uint32_t key) { return p.id < key; });
    return at != end && at->id == id ? at->position : 0;
}

bool ReadFixFixResource(uint32_t position, ProcState* ps) {
    StreamReader* r = Records(ps);
    ResourceRecord& rec = ps->work.resource;
    ReaderSeek(r, position, kReaderSeekSet);
    rec.unique_id = ReadU32(r);
    if (rec.unique_id == kEndOfList) return false;
    rec.id = ReadU32(r);
    rec.flags2_word = ReadU32(r);
    rec.flags_word = ReadU32(r);
    ReadU32(r);  // offsets 16 and 18, not used
    rec.accrual_code = static_cast<uint8_t>(ReadU16(r));
    rec.option_code = static_cast<uint8_t>(ReadU16(r));
    rec.calendar_id = ReadU32(r);
    rec.date1.time = static_cast<uint16_t>(ReadU16(r));
    rec.date1.day = static_cast<uint16_t>(ReadU16(r));
    rec.date2.time = static_cast<uint16_t>(ReadU16(r));
    rec.date2.day = static_cast<uint16_t>(ReadU16(r));
    ReadRaw(r, rec.standard_rate.value, 8);
    ReadRaw(r, rec.overtime_rate.value, 8);
    SetCellU32(&rec.units, ReadU32(r));
    for (ValueCell* cell : {&rec.work, &rec.actual_work, &rec.baseline_work, &rec.overtime_work, &rec.cost_per_use,
                            &rec.remaining_work, &rec.regular_work, &rec.actual_overtime_work,
                            &rec.remaining_overtime_work})
        ReadCell48(r, cell);
    SetCellU32(&rec.per_day, ReadU32(r));
    for (ValueCell* cell : {&rec.actual_cost, &rec.cost, &rec.baseline_cost, &rec.remaining_cost, &rec.overtime_cost,
                            &rec.actual_overtime_cost, &rec.remaining_overtime_cost})
        ReadCell48(r, cell);
    const uint32_t name_ref = ReadU32(r);
    const uint32_t text1_ref = ReadU32(r);
    ReaderSeek(r, position + kItemListAt, kReaderSeekSet);
    const uint32_t item_list = ReadU32(r);

    rec.percent_work_complete = HundredthsOf(CellU32(rec.actual_work), CellU32(rec.work));
    if (StreamReader* chains = FixDeferFixReader(kRecordResource, ps)) {
        if (ChainRefPresentB(name_ref)) ReadChainText(chains, &rec.name, ~name_ref, ps);
        if (ChainRefPresentB(text1_ref)) ReadChainText(chains, &rec.text1, ~text1_ref, ps);
        if (ChainRefPresentA(item_list)) ReadVarItems(kRecordResource, ~item_list, ps);
    }
    return true;
}

void ReleaseFixFixPositions(ProcState* ps) {
    FixFixPositions& table = ps->work.resources.fixfix;
    FreeHandle(&table.handle);
    table = FixFixPositions{};
}

}  // namespace mpp
