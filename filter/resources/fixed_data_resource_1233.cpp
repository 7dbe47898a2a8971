// The resource record of TBkndRsc "FixedData" in FileId 1233. The record starts with its ID and
// its unique ID (read with the index); the reader arrives at offset 8. Every f64 is copied
// unchanged into its value cell. Baseline work and cost are not in this record: they come from
// the resource's variable data.
//
//   offset  width  field
//   8       f64    units             16  f64  rate 4             24  f64  rate 5
//   32      f64    actual cost       40  f64  cost               48  f64  work
//   56      f64    actual work       64  f64  overtime work      72  f64  amount 6
//   80      byte   accrual code
//   81      byte   not used
//   82      f64    remaining cost    90  f64  remaining work     98  f64  per day
//   106     f64    regular work      114 f64  actual overtime    122 f64  remaining overtime work
//   130     f64    overtime cost     138 f64  actual overtime cost
//   146     f64    remaining overtime cost
//   154     u32    unique ID of the resource's calendar
//   158..164 u16 ×4 time of date 1, date 1, time of date 2, date 2
//   166     u32    not used
//   170     byte   non-work (0: work resource)
//   171     byte   not used
#include <initializer_list>

#include "filter/resources/resource_readers.h"

namespace mpp {

void DecodeFixedDataResource1233(StreamReader* r, ProcState* ps) {
    ResourceRecord& rec = ps->work.resource;
    for (ValueCell* cell : {&rec.units, &rec.standard_rate, &rec.overtime_rate, &rec.actual_cost, &rec.cost, &rec.work,
                            &rec.actual_work, &rec.overtime_work, &rec.cost_per_use})
        ReadRaw(r, cell->value, 8);
    rec.accrual_code = static_cast<uint8_t>(ReadByte(r));
    ReadByte(r);
    for (ValueCell* cell : {&rec.remaining_cost, &rec.remaining_work, &rec.per_day, &rec.regular_work,
                            &rec.actual_overtime_work, &rec.remaining_overtime_work, &rec.overtime_cost,
                            &rec.actual_overtime_cost, &rec.remaining_overtime_cost})
        ReadRaw(r, cell->value, 8);
    rec.calendar_id = ReadU32(r);
    rec.date1.time = static_cast<uint16_t>(ReadU16(r));
    rec.date1.day = static_cast<uint16_t>(ReadU16(r));
    rec.date2.time = static_cast<uint16_t>(ReadU16(r));
    rec.date2.day = static_cast<uint16_t>(ReadU16(r));
    ReadU32(r);
    rec.non_work = static_cast<uint8_t>(ReadByte(r));
    rec.percent_work_complete = PercentOf(CellDouble(rec.actual_work), CellDouble(rec.work));
}

}  // namespace mpp
