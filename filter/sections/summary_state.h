// The document summary's one record as read: where its values come from. Kept in ProcState
// from the record's reading to its row, in the same read call.
#ifndef MPP_FILTER_SECTIONS_SUMMARY_STATE_H
#define MPP_FILTER_SECTIONS_SUMMARY_STATE_H

#include <cstdint>

#include "filter/frame/working_data.h"
#include "filter/values/project_formats.h"

namespace mpp {

struct SummaryState {
    // The project summary task's fixed record was decoded into the task record.
    uint8_t from_task;
    uint8_t reserved[3];
    // The project's dates as "Props" keeps them.
    ProjectDates dates;
};

template <>
struct WorkSlot<SummaryState> : WorkSlotAt<SummaryState, &WorkingData::summary> {};

}  // namespace mpp

#endif
