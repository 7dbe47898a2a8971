// The fixed part of a task record, in its four layouts: the FixFix record of "FixFix   0" (316
// or 366 bytes) and the three "FixedData" records (264, 206 and 202 bytes), each a table of
// fields in its own file, decoded into the task record by the fixed-layout engine.
#ifndef MPP_FILTER_TASKS_TASK_FIXED_H
#define MPP_FILTER_TASKS_TASK_FIXED_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// What the FixFix record says beyond its own fields: the chain references of the task's name
// and of its variable-data item list.
struct FixFixTaskRefs {
    uint32_t name;
    uint32_t items;
};

// Decodes the FixFix record of record_size bytes (316 or 366) at the task "FixFix   0" reader's
// position into the task record, custom flags and outline number included, and computes the
// derived values, the total slack among them where the record does not keep it and the
// document's calendars work the default week. The reader is left anywhere.
FixFixTaskRefs DecodeFixFixTask(uint32_t record_size, ProcState* ps);

// The "FixedData" record layout (264, 206 or 202) that decodes a task record of FileId file_id
// whose measured record size is measured; 0: the record has no fields to decode.
uint32_t FixedDataLayout(uint16_t file_id, uint32_t measured);

// With the task "FixedData" reader at offset 10 of a task's record, decodes the record into the
// task record by the layout that FixedDataLayout chooses for the measured record size and the
// "FixedData" bound (StateOf<TaskState>(ps)), after the task's variable data has been read. The reader
// is left anywhere.
void DecodeFixedDataTask(ProcState* ps);

}  // namespace mpp

#endif
