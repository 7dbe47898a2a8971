/*
 * Marks the listed dates of the task record as missing by writing kNoDay through four tables of
 * member pointers, split by field shape, and has to run before decoding because it would wipe out
 * days already decoded.
 */
#include "filter/tasks/task_dates.h"

#include <iterator>

#include "filter/tasks/task_record.h"

namespace mpp {

namespace {

using T = TaskRecord;

// The dates that carry a time of day.
constexpr DayTime T::*kDateTimes[] = {
    &T::start,          &T::finish,          &T::early_start,     &T::early_finish,
    &T::late_start,     &T::late_finish,     &T::actual_start,    &T::actual_finish,
    &T::baseline_start, &T::baseline_finish, &T::constraint_date, &T::stop,
    &T::resume,         &T::created,         &T::scheduled_start, &T::scheduled_finish,
};

// The dates held as a day alone.
constexpr uint16_t T::*kDays[] = {
    &T::deadline,
    &T::extra_date_a,
    &T::extra_date_b,
    &T::baseline_deliverable_start,
    &T::baseline_deliverable_finish,
    &T::baseline_estimated_start,
    &T::baseline_estimated_finish,
};

// The series of ten date-times.
constexpr DayTime (T::*kDateTimeSeries[])[10] = {
    &T::custom_start, &T::custom_finish, &T::custom_date, &T::baseline_n_start, &T::baseline_n_finish,
};

// The series of ten days.
constexpr uint16_t (T::*kDaySeries[])[10] = {
    &T::baseline_n_deliverable_start,
    &T::baseline_n_deliverable_finish,
    &T::baseline_n_estimated_start,
    &T::baseline_n_estimated_finish,
};

// 16 date-times and 7 plain days make 23. The assertions count table entries only, so a date field
// added to TaskRecord must also be listed above, or it keeps its previous day.
static_assert(std::size(kDateTimes) + std::size(kDays) == 23);
static_assert(std::size(kDateTimeSeries) + std::size(kDaySeries) == 9);

}  // namespace

void ResetTaskDates(ProcState* ps) {
    TaskRecord& task = StateOf<TaskRecord>(ps);
    for (DayTime T::*date : kDateTimes) (task.*date).day = kNoDay;
    for (uint16_t T::*day : kDays) task.*day = kNoDay;
    // The inner loops bind each element by reference, so the writes reach the record instead of a
    // copy.
    for (DayTime(T::*series)[10] : kDateTimeSeries)
        for (DayTime& date : task.*series) date.day = kNoDay;
    for (uint16_t(T::*series)[10] : kDaySeries)
        for (uint16_t& day : task.*series) day = kNoDay;
}

}  // namespace mpp
