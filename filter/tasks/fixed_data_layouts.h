// The three "FixedData" task record layouts as tables (fixed_data_264.cpp, fixed_data_206.cpp,
// fixed_data_202.cpp), decoded by one routine (fixed_data_task.cpp, which also chooses among
// them): the fields every record holds, then bounded blocks, each read only while it lies
// within the bounds, and the few values the decoder works out from the fields.
#ifndef MPP_FILTER_TASKS_FIXED_DATA_LAYOUTS_H
#define MPP_FILTER_TASKS_FIXED_DATA_LAYOUTS_H

#include <cstdint>

#include "filter/storage/fixed_layout.h"
#include "filter/tasks/task_record.h"

namespace mpp::fixed_data {

using TaskFields = FixedLayout<TaskRecord>;

// A block of the record read only when it starts below the "FixedData" bound and within the
// measured record size; the first block that does not ends the decoding.
struct BoundedBlock {
    uint16_t offset;
    TaskFields fields;
};

struct TaskLayout {
    uint32_t size;
    TaskFields leading;  // the fields the 264- and 206-byte records share (none in the 202)
    TaskFields fields;
    const BoundedBlock* blocks;
    uint32_t block_count;
    // The cost variance is taken once this many blocks are read (0: always).
    uint32_t cost_variance_after;
    // Extra dates A and B of day 0 are none: Project 2007 writes 0xFFFF for no date, Project 2010
    // and later saving in the 2007 format write day 0 for the same project.
    bool extra_day_zero_is_none;
    // The scheduled duration, start and finish (the columns after the manual schedule's) are the
    // record's duration, start and finish days.
    bool scheduled;
};

// The fields that the 264- and 206-byte records hold at the same offsets, 10 to 41: early finish
// day (10), late start day (14), stop (16, time and day), free slack (24), start and finish
// slack (28, 32), outline level (40). The resume (time and day) is at 20 as well; the records
// keep it again further on, where their tables read it.
extern const TaskFields kLeadingFields;

extern const TaskLayout kLayout264;
extern const TaskLayout kLayout206;
extern const TaskLayout kLayout202;

// The duration's unit code. Its bit 0x20 marks the duration estimated ("1 day?"), in the
// records of every version: flags3 0x2000 of the task's slot says the same in saves up to
// Project 2010 but not in the 2007-format saves of later versions, and the 202-byte records'
// slots have no such flag.
inline constexpr uint16_t kEstimatedDuration = 0x20;


}  // namespace mpp::fixed_data

#endif
