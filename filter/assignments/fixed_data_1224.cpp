// The assignment "FixedData" record of FileId 1224 and 1226 (Project 2000 to 2007 saves).

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum FieldForm;

// Offsets within the record after its first 12 bytes (read by every format); offsets not listed
// are not read (the times of day among them, and the overtime work and costs, which the row
// takes from the resource):
//   offset  width  meaning
//   14      u16    start day
//   18      u16    finish day
//   20      u16    resume time; 22 u16 resume day
//   24      u32    assignment delay, tenths of a minute
//   30      u32    leveling delay
//   34      u8     cost rate table, 0-4
//   38      u16    baseline start day
//   42      u16    baseline finish day
//   44      u16    stop time; 46 u16 stop day
//   54      f64    units
//   62      f64    work
//   70      f64    actual work
//   78      f64    regular work
//   86      f64    remaining work
//   94      f64    baseline work
//   102     f64    cost
//   110     f64    actual cost
//   118     f64    remaining cost
//   126     f64    baseline cost
constexpr FixedField<A> kFields[] = {
    At<&A::start, kTimeDay>(12),
    At<&A::finish, kTimeDay>(16),
    At<&A::resume, kTimeDay>(20),
    At<&A::assignment_delay, kU32>(24),
    At<&A::leveling_delay, kU32>(30),
    At<&A::cost_rate_table, kByte>(34),
    At<&A::baseline_start, kTimeDay>(36),
    At<&A::baseline_finish, kTimeDay>(40),
    At<&A::stop, kTimeDay>(44),
    At<&A::units, kEight>(54),
    At<&A::work, kEight>(62),
    At<&A::actual_work, kEight>(70),
    At<&A::regular_work, kEight>(78),
    At<&A::remaining_work, kEight>(86),
    At<&A::baseline_work, kEight>(94),
    At<&A::cost, kEight>(102),
    At<&A::actual_cost, kEight>(110),
    At<&A::remaining_cost, kEight>(118),
    At<&A::baseline_cost, kEight>(126),
};
static_assert(AscendingOffsets(kFields));

}  // namespace

// The presence marks of the actual start and finish: the stop day, then the resume day.
const FixedDataFormat kFixedData1224 = {LayoutOf(kFields), false};

}  // namespace mpp
