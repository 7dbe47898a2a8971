// The resource record of TBkndRsc "FixedData" in FileId 1224, 1226 and 1228. The record starts
// with its unique ID and its ID (read with the index); the reader arrives at offset 8. Every f64
// is copied unchanged into its value cell.
//
//   offset  width  field
//   8       u32    FileId 1224: its low byte tells a cost resource (below); otherwise not used
//   12      byte   accrual code
//   13      byte   not used
//   14      byte   non-work (0: work resource)
//   15      byte   not used
//   16      u32    unique ID of the resource's calendar
//   20..26  u16 ×4 time of date 1, date 1, time of date 2, date 2
//   28      f64    rate 4            36  f64  rate 5             44  f64  units
//   52      f64    work              60  f64  actual work        68  f64  baseline work
//   76      f64    overtime work     84  f64  amount 6           92  f64  remaining work
//   100     f64    regular work      108 f64  actual overtime    116 f64  remaining overtime work
//   124     f64    per day
//   132     f64    actual cost       140 f64  cost               148 f64  baseline cost
//   156     f64    remaining cost    164 f64  overtime cost      172 f64  actual overtime cost
//   180     f64    remaining overtime cost
//
// Files of these formats saved by Project 2013 and later hold 172-byte records: the two baselines
// are not in them (as in that version's own format), every later field moving up by 8 bytes each
// time (overtime work at 68, remaining work at 84, regular work at 92, per day at 116, the last
// field at 164). Reading them by the table above would show the work as the cost per use and
// take the next record's IDs for the overtime costs. Which form a document has is told by the
// spacing of its records: the closest two lie 172 bytes apart in the short form (records of
// deleted resources only widen the gaps), and the last record ends the stream.
//
// FileId 1224 has no second fixed part, and so no kind flags. A cost resource saved in that
// format by Project 2007 or later is a non-work resource whose byte 8 lacks bit 0x08, which
// every material resource of the format has; it is given the cost-resource kind flag here.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/resources/resource_readers.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

constexpr uint32_t kFullRecordSize = 188;

constexpr uint8_t kMaterialMark = 0x08;
constexpr uint8_t kCostResource = 0x10;

void ReadCell(StreamReader* r, ValueCell* cell) { ReadRaw(r, cell->value, 8); }

// The smallest distance from one record to the next (or to the end of the stream).
bool ShortRecords(ProcState* ps) {
    RecordForm& form = ps->work.resources.record_form;
    if (form.known) return form.short_form != 0;
    form.known = 1;
    uint32_t count = 0;
    for (IndexNode* n = FirstIndexNode(kRecordResource, ps); n != nullptr; n = NextIndexNode(n)) ++count;
    StreamReader* data = ps->doc.streams[kStorageResources][kStreamFixedData].reader;
    if (count == 0 || data == nullptr) return false;
    auto* offsets = static_cast<uint32_t*>(AllocLocked(ps, uint64_t{count + 1} * sizeof(uint32_t), &form.offsets_handle));
    uint32_t n = 0;
    for (IndexNode* node = FirstIndexNode(kRecordResource, ps); node != nullptr; node = NextIndexNode(node))
        offsets[n++] = node->entry->record_offset;
    const uint32_t at = ReaderTell(data);
    offsets[n++] = ReaderSize(data);
    ReaderSeek(data, at, kReaderSeekSet);
    std::sort(offsets, offsets + n);
    uint32_t closest = kFullRecordSize;
    for (uint32_t i = 1; i < n; ++i)
        if (offsets[i] != offsets[i - 1]) closest = std::min(closest, offsets[i] - offsets[i - 1]);
    FreeHandle(&form.offsets_handle);
    form.short_form = closest < kFullRecordSize ? 1 : 0;
    return form.short_form != 0;
}

}  // namespace

void ReleaseRecordForm(ProcState* ps) {
    FreeHandle(&ps->work.resources.record_form.offsets_handle);
    ps->work.resources.record_form = RecordForm{};
}

void DecodeFixedDataResource(StreamReader* r, ProcState* ps) {
    ResourceRecord& rec = ps->work.resource;
    const bool baselines = !ShortRecords(ps);
    const uint8_t kind_word = static_cast<uint8_t>(ReadU32(r));
    rec.accrual_code = static_cast<uint8_t>(ReadByte(r));
    ReadByte(r);
    rec.non_work = static_cast<uint8_t>(ReadByte(r));
    ReadByte(r);
    rec.calendar_id = ReadU32(r);
    rec.date1.time = static_cast<uint16_t>(ReadU16(r));
    rec.date1.day = static_cast<uint16_t>(ReadU16(r));
    rec.date2.time = static_cast<uint16_t>(ReadU16(r));
    rec.date2.day = static_cast<uint16_t>(ReadU16(r));
    ReadCell(r, &rec.standard_rate);
    ReadCell(r, &rec.overtime_rate);
    ReadCell(r, &rec.units);
    ReadCell(r, &rec.work);
    ReadCell(r, &rec.actual_work);
    rec.percent_work_complete = PercentOf(CellDouble(rec.actual_work), CellDouble(rec.work));
    if (baselines) ReadCell(r, &rec.baseline_work);
    ReadCell(r, &rec.overtime_work);
    ReadCell(r, &rec.cost_per_use);
    ReadCell(r, &rec.remaining_work);
    ReadCell(r, &rec.regular_work);
    ReadCell(r, &rec.actual_overtime_work);
    ReadCell(r, &rec.remaining_overtime_work);
    ReadCell(r, &rec.per_day);
    ReadCell(r, &rec.actual_cost);
    ReadCell(r, &rec.cost);
    if (baselines) ReadCell(r, &rec.baseline_cost);
    ReadCell(r, &rec.remaining_cost);
    ReadCell(r, &rec.overtime_cost);
    ReadCell(r, &rec.actual_overtime_cost);
    ReadCell(r, &rec.remaining_overtime_cost);
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000 && rec.non_work != 0 && (kind_word & kMaterialMark) == 0)
        rec.kind_flags = kCostResource;
}

}  // namespace mpp
