// The 110-byte assignment "FixedData" record of FileId 1228 (Project 2010 saves), and of the saves
// of FileId 1224 and 1226 whose field maps give their records 110 bytes.

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum FieldForm;

// Offsets within the record after its first 12 bytes (read by every format); offsets not listed
// are not read. Baseline work, cost and dates come from the variable data in this format. The
// amounts are where the documents' field maps place them (the same fields as the 142-byte
// records of the other FileIds), and where the saves of one project in both records agree: work
// is actual plus remaining work, the cost of an assignment without progress is all remaining.
//   offset  width  meaning
//   12      u16    start time, then u16 day
//   16      u16    finish time, then u16 day
//   20      u16    resume time; 22 u16 resume day
//   24      u32    assignment delay, tenths of a minute
//   30      u32    leveling delay
//   34      u8     cost rate table, 0-4
//   36      u16    stop time; 38 u16 stop day
//   46      f64    units
//   54      f64    work
//   62      f64    actual work
//   70      f64    regular work
//   78      f64    remaining work
//   86      f64    cost
//   94      f64    actual cost
//   102     f64    remaining cost
constexpr FixedField<A> kFields[] = {
    At<&A::start, kTimeDay>(12),        At<&A::finish, kTimeDay>(16),     At<&A::resume, kTimeDay>(20),
    At<&A::assignment_delay, kU32>(24), At<&A::leveling_delay, kU32>(30), At<&A::cost_rate_table, kByte>(34),
    At<&A::stop, kTimeDay>(36),         At<&A::units, kEight>(46),        At<&A::work, kEight>(54),
    At<&A::actual_work, kEight>(62),    At<&A::regular_work, kEight>(70), At<&A::remaining_work, kEight>(78),
    At<&A::cost, kEight>(86),           At<&A::actual_cost, kEight>(94),  At<&A::remaining_cost, kEight>(102),
};
static_assert(AscendingOffsets(kFields));

}  // namespace

// The presence marks of the actual start and finish: the resume day, then the stop day.
const FixedDataFormat kFixedData1228 = {LayoutOf(kFields), true};

}  // namespace mpp
