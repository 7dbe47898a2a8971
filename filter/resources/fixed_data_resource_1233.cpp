// The resource record of TBkndRsc "FixedData" in FileId 1233, as a table of fields. The record
// starts with its ID and its unique ID (read with the index); the reader arrives at offset 8.
// Every f64 is copied unchanged into its value cell. Baseline work and cost are not in this
// record: they come from the resource's variable data.
//
// Bytes 81, 166 to 169 and 171 are not used.
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/storage/fixed_layout.h"

namespace mpp {

namespace {

using R = ResourceRecord;
using enum FieldForm;

constexpr uint32_t kReaderAt = 8;  // the IDs before it are read with the index

constexpr FixedField<R> kFields[] = {
    At<&R::units, kEight>(8),
    At<&R::standard_rate, kEight>(16),
    At<&R::overtime_rate, kEight>(24),
    At<&R::actual_cost, kEight>(32),
    At<&R::cost, kEight>(40),
    At<&R::work, kEight>(48),
    At<&R::actual_work, kEight>(56),
    At<&R::overtime_work, kEight>(64),
    At<&R::cost_per_use, kEight>(72),
    At<&R::accrual_code, kByte>(80),
    At<&R::remaining_cost, kEight>(82),
    At<&R::remaining_work, kEight>(90),
    At<&R::peak, kEight>(98),
    At<&R::regular_work, kEight>(106),
    At<&R::actual_overtime_work, kEight>(114),
    At<&R::remaining_overtime_work, kEight>(122),
    At<&R::overtime_cost, kEight>(130),
    At<&R::actual_overtime_cost, kEight>(138),
    At<&R::remaining_overtime_cost, kEight>(146),
    At<&R::calendar_id, kU32>(154),
    At<&R::date1, kTimeDay>(158),
    At<&R::date2, kTimeDay>(162),
    At<&R::non_work, kByte>(170),
};
static_assert(AscendingOffsets(kFields));

}  // namespace

void DecodeFixedDataResource1233(StreamReader* r, ProcState* ps) {
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    uint8_t bytes[kLargestFixedRecord];
    ReadRecordTail(r, kReaderAt, LayoutSpan(LayoutOf(kFields)), bytes);
    DecodeFixedFields(bytes, LayoutOf(kFields), &rec);
    rec.percent_work_complete = PercentOf(CellDouble(rec.actual_work), CellDouble(rec.work));
}

}  // namespace mpp
