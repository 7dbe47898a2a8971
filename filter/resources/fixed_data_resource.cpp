// The resource record of TBkndRsc "FixedData" in FileId 1224, 1226 and 1228, as a table of fields
// in each of its two forms. The record starts with its unique ID and its ID (read with the
// index); the reader arrives at offset 8. Every f64 is copied unchanged into its value cell.
//
// Bytes 13 and 15 are not used. The u32 at 8: in FileId 1224, its low byte tells a cost resource
// (below); otherwise not used.
//
// Files of these formats saved by Project 2013 and later hold 172-byte records: the two baselines
// are not in them (as in that version's own format), every later field moving up by 8 bytes each
// time (overtime work at 68, remaining work at 84, regular work at 92, peak at 116, the last
// field at 164). Reading them by the full table would show the work as the cost per use and
// take the next record's IDs for the overtime costs. Which form a document has is told by the
// spacing of its records: the closest two lie 172 bytes apart in the short form (records of
// deleted resources only widen the gaps), and the last record ends the stream.
//
// FileId 1224 has no second fixed part, and so no kind flags. A cost resource saved in that
// format by Project 2007 or later is a non-work resource whose byte 8 lacks bit 0x08, which
// every material resource of the format has; it is given the cost-resource kind flag here.
#include <algorithm>
#include <iterator>

#include "filter/frame/memory.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/resources/resource_state.h"
#include "filter/storage/fixed_layout.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

using R = ResourceRecord;
using enum FieldForm;

constexpr uint32_t kFullRecordSize = 188;
constexpr uint32_t kReaderAt = 8;  // the IDs before it are read with the index
constexpr uint32_t kKindByte = 8;

constexpr uint8_t kMaterialMark = 0x08;
constexpr uint8_t kCostResource = 0x10;

// The fields both forms hold at the same offsets, up to the actual work.
constexpr FixedField<R> kLeading[] = {
    At<&R::accrual_code, kByte>(12),   At<&R::non_work, kByte>(14), At<&R::calendar_id, kU32>(16),
    At<&R::date1, kTimeDay>(20),       At<&R::date2, kTimeDay>(24), At<&R::standard_rate, kEight>(28),
    At<&R::overtime_rate, kEight>(36), At<&R::units, kEight>(44),   At<&R::work, kEight>(52),
    At<&R::actual_work, kEight>(60),
};
static_assert(AscendingOffsets(kLeading));

// The 188-byte form, with the baselines.
constexpr FixedField<R> kFull[] = {
    At<&R::baseline_work, kEight>(68),
    At<&R::overtime_work, kEight>(76),
    At<&R::cost_per_use, kEight>(84),
    At<&R::remaining_work, kEight>(92),
    At<&R::regular_work, kEight>(100),
    At<&R::actual_overtime_work, kEight>(108),
    At<&R::remaining_overtime_work, kEight>(116),
    At<&R::peak, kEight>(124),
    At<&R::actual_cost, kEight>(132),
    At<&R::cost, kEight>(140),
    At<&R::baseline_cost, kEight>(148),
    At<&R::remaining_cost, kEight>(156),
    At<&R::overtime_cost, kEight>(164),
    At<&R::actual_overtime_cost, kEight>(172),
    At<&R::remaining_overtime_cost, kEight>(180),
};
static_assert(AscendingOffsets(kFull) && kFull[std::size(kFull) - 1].offset + 8 == kFullRecordSize);

// The 172-byte form, without them.
constexpr FixedField<R> kShort[] = {
    At<&R::overtime_work, kEight>(68),
    At<&R::cost_per_use, kEight>(76),
    At<&R::remaining_work, kEight>(84),
    At<&R::regular_work, kEight>(92),
    At<&R::actual_overtime_work, kEight>(100),
    At<&R::remaining_overtime_work, kEight>(108),
    At<&R::peak, kEight>(116),
    At<&R::actual_cost, kEight>(124),
    At<&R::cost, kEight>(132),
    At<&R::remaining_cost, kEight>(140),
    At<&R::overtime_cost, kEight>(148),
    At<&R::actual_overtime_cost, kEight>(156),
    At<&R::remaining_overtime_cost, kEight>(164),
};
static_assert(AscendingOffsets(kShort));

// The smallest distance from one record to the next (or to the end of the stream).
bool ShortRecords(ProcState* ps) {
    RecordForm& form = StateOf<ResourceState>(ps).record_form;
    if (form.known) return form.short_form != 0;
    form.known = 1;
    uint32_t count = 0;
    for (IndexNode* n = FirstIndexNode(kRecordResource, ps); n != nullptr; n = NextIndexNode(n)) ++count;
    StreamReader* data = ps->doc.streams[kStorageResources][kStreamFixedData].reader;
    if (count == 0 || data == nullptr) return false;
    auto* offsets =
        static_cast<uint32_t*>(AllocLocked(ps, uint64_t{count + 1} * sizeof(uint32_t), &form.offsets_handle));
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
    FreeHandle(&StateOf<ResourceState>(ps).record_form.offsets_handle);
    StateOf<ResourceState>(ps).record_form = RecordForm{};
}

void DecodeFixedDataResource(StreamReader* r, ProcState* ps) {
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    const FixedLayout<R> form = ShortRecords(ps) ? LayoutOf(kShort) : LayoutOf(kFull);
    uint8_t bytes[kFullRecordSize];
    ReadRecordTail(r, kReaderAt, LayoutSpan(form), bytes);
    DecodeFixedFields(bytes, LayoutOf(kLeading), &rec);
    DecodeFixedFields(bytes, form, &rec);
    rec.percent_work_complete = PercentOf(CellDouble(rec.actual_work), CellDouble(rec.work));
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000 && rec.non_work != 0 && (bytes[kKindByte] & kMaterialMark) == 0)
        rec.kind_flags = kCostResource;
}

}  // namespace mpp
