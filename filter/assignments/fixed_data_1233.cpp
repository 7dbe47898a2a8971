// The assignment "FixedData" record of FileId 1233 (Project 2013 and later saves).

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum FieldForm;

// Offsets within the record after its first 12 bytes (read by every format); offsets not listed
// are not read. Baseline work, cost and dates come from the variable data in this format. Work
// and regular work are where the documents' field maps place them (the fields that the 110- and
// 142-byte records keep as work, actual plus remaining work, and as regular work).
//   offset  width  meaning
//   12      f64    units
//   20      f64    work
//   28      f64    actual work
//   36      f64    regular work
//   44      f64    remaining work
//   52      u16    start time, then u16 day
//   56      u16    finish time, then u16 day
//   60      u16    resume time; 62 u16 resume day
//   64      u32    assignment delay, tenths of a minute
//   68      f64    cost
//   76      f64    actual cost
//   84      f64    remaining cost
//   94      u8     cost rate table, 0-4
//   100     u32    leveling delay
//   104     u16    stop time; 106 u16 stop day
constexpr FixedField<A> kFields[] = {
    At<&A::units, kEight>(12),          At<&A::work, kEight>(20),           At<&A::actual_work, kEight>(28),
    At<&A::regular_work, kEight>(36),   At<&A::remaining_work, kEight>(44), At<&A::start, kTimeDay>(52),
    At<&A::finish, kTimeDay>(56),       At<&A::resume, kTimeDay>(60),       At<&A::assignment_delay, kU32>(64),
    At<&A::cost, kEight>(68),           At<&A::actual_cost, kEight>(76),    At<&A::remaining_cost, kEight>(84),
    At<&A::cost_rate_table, kByte>(94), At<&A::leveling_delay, kU32>(100),  At<&A::stop, kTimeDay>(104),
};
static_assert(AscendingOffsets(kFields));

}  // namespace

// The presence marks of the actual start and finish: the resume day, then the stop day.
const FixedDataFormat kFixedData1233 = {LayoutOf(kFields), true};

}  // namespace mpp
