// Finding and decoding the next assignment: the choice of reader by layout and format, the
// record's clearing and its derived values.
#include <cmath>
#include <cstring>
#include <iterator>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_kind.h"
#include "filter/storage/record_kind.h"

namespace mpp {

namespace {

template <size_t n>
void SetNoDays(uint16_t (&days)[n]) {
    for (uint16_t& d : days) d = kNoDay;
}
template <size_t n>
void SetNoDays(DayTime (&days)[n]) {
    for (DayTime& d : days) d.day = kNoDay;
}

// A share of work done, truncated toward zero; 0 for no work. A share that is not a number or
// does not fit a 32-bit integer (a damaged record) is 0 as well, where converting it would be
// undefined.
template <typename Real>
int32_t Truncated(Real share) {
    if (!(std::fabs(share) < Real(2147483647))) return 0;
    return static_cast<int32_t>(share);
}

}  // namespace

namespace cells {

void SetU32(ValueCell* cell, uint32_t v) {
    std::memset(cell->value, 0, sizeof cell->value);
    std::memcpy(cell->value, &v, sizeof v);
}

uint32_t U32(const ValueCell& cell) {
    uint32_t v;
    std::memcpy(&v, cell.value, sizeof v);
    return v;
}

void SetDouble(ValueCell* cell, double v) { std::memcpy(cell->value, &v, sizeof v); }

double Double(const ValueCell& cell) {
    double v;
    std::memcpy(&v, cell.value, sizeof v);
    return v;
}

}  // namespace cells

void SetCustomFlags(uint32_t flags, AssignmentRecord* a) {
    for (uint32_t i = 0; i < std::size(a->custom_flag); ++i)
        if ((flags >> i & 1) != 0) a->custom_flag[i] = 1;
}

// The work variance compares a resource's work with its baseline: an assignment without a
// resource has none (Microsoft Project shows 0 whatever work the record keeps).
void DeriveFixFixValues(AssignmentRecord* a) {
    const uint32_t work = cells::U32(a->work);
    // Hundredths of a percent, in single precision as the layout's amounts were kept.
    a->percent_work_complete =
        work == 0 ? 0 : Truncated(static_cast<float>(cells::U32(a->actual_work)) * 10000.0f / static_cast<float>(work));
    cells::SetU32(&a->work_variance, HasNoResource(*a) ? 0 : work - cells::U32(a->baseline_work));
    cells::SetU32(&a->cost_variance, cells::U32(a->cost) - cells::U32(a->baseline_cost));
}

void DeriveFixedMetaValues(AssignmentRecord* a) {
    const double work = cells::Double(a->work);
    a->percent_work_complete = work == 0.0 ? 0 : Truncated(cells::Double(a->actual_work) / work * 100.0);
    cells::SetDouble(&a->work_variance, HasNoResource(*a) ? 0.0 : work - cells::Double(a->baseline_work));
    cells::SetDouble(&a->cost_variance, cells::Double(a->cost) - cells::Double(a->baseline_cost));
}

void ClearAssignmentRecord(ProcState* ps) {
    // The row releases the texts it wrote; a record that was read but never written (a fatal
    // error between the two) still holds its own.
    ReleaseAssignmentTexts(ps);
    AssignmentRecord& a = StateOf<AssignmentRecord>(ps);
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    a.start.day = kNoDay;
    a.finish.day = kNoDay;
    a.start_day2 = kNoDay;
    a.stop.day = kNoDay;
    a.resume.day = kNoDay;
    a.baseline_start.day = kNoDay;
    a.baseline_finish.day = kNoDay;
    SetNoDays(a.custom_date);
    SetNoDays(a.custom_finish);
    SetNoDays(a.custom_start);
    SetNoDays(a.baseline_n_start_day);
    SetNoDays(a.baseline_n_finish_day);
}

// The "FixedData" records of FileId 1224, 1226 and 1228 are 142 bytes long (the 1224 table) or
// 110 (the 1228 table) as the version that saved them wrote them: the saves of FileId 1224 and
// 1226 whose task records are 206 bytes have the 110-byte ones. The document's field map tells
// which; without one the FileId does.
const FixedDataFormat& FixedDataFormatOf(const ProcState* ps) {
    constexpr uint32_t kLongRecords = 142, kShortRecords = 110;
    const uint16_t file_id = ps->doc.file_id;
    if (file_id == MPP_FILEID_PROJECT2013) return kFixedData1233;
    switch (ps->doc.indexes[kRecordAssignment].record_size) {
        case kLongRecords: return kFixedData1224;
        case kShortRecords: return kFixedData1228;
        default: return file_id == MPP_FILEID_PROJECT2010 ? kFixedData1228 : kFixedData1224;
    }
}

uint32_t ReadAssignment(ProcState* ps) {
    if (!ps->doc.fixed_meta_layout) return ReadFixFixAssignment(ps);
    return ReadFixedDataAssignment(FixedDataFormatOf(ps), ps);
}

}  // namespace mpp
