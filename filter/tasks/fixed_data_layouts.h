// The three "FixedData" task record layouts, one file each (fixed_data_264.cpp,
// fixed_data_206.cpp, fixed_data_202.cpp), and what they share: the bounded blocks, the zero
// rule for durations and the limit on the constraint type. fixed_data_task.cpp chooses among
// them.
#ifndef MPP_FILTER_TASKS_FIXED_DATA_LAYOUTS_H
#define MPP_FILTER_TASKS_FIXED_DATA_LAYOUTS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/tasks/fixed_record_bytes.h"

namespace mpp::fixed_data {

// A task's "FixedData" record as read, and the limits on its bounded blocks.
struct FixedDataRecord {
    task_bytes::RecordBytes bytes;
    uint32_t bound;     // the "FixedData" bound: no bounded block at or past it
    uint32_t measured;  // the measured record size: no bounded block at or past it in the record

    // A bounded block at offset is read only when it starts below the bound and within the
    // measured size; the first block that is not ends the decoding.
    bool Bounded(uint32_t offset) const { return bytes.start + offset < bound && offset < measured; }
};

// The zero rule: a duration stored as 0xFFFF0000 is none.
inline uint32_t Duration(const FixedDataRecord& r, uint32_t at) {
    const uint32_t v = task_bytes::U32(r.bytes, at);
    return v == 0xFFFF0000u ? 0 : v;
}

// Constraint types above 7 are read as 7.
inline uint16_t ConstraintType(const FixedDataRecord& r, uint32_t at) {
    const uint16_t v = task_bytes::U16(r.bytes, at);
    return v > 7 ? 7 : v;
}

// The duration's unit code. Its bit 0x20 marks the duration estimated ("1 day?"), in the
// records of every version: flags3 0x2000 of the task's slot says the same in saves up to
// Project 2010 but not in the 2007-format saves of later versions, and the 202-byte records'
// slots have no such flag.
inline constexpr uint16_t kEstimatedDuration = 0x20;
void DecodeDurationFormat(const FixedDataRecord& r, uint32_t at, ProcState* ps);

// The outline level, advancing the outline number only for a task with a name (so that a task
// without one neither advances nor changes it).
void DecodeOutlineLevel(const FixedDataRecord& r, uint32_t at, ProcState* ps);

// The fields that the 264- and 206-byte records hold at the same offsets, 10 to 41: early finish
// day (10), late start day (14), stop (16, time and day), free slack (24), start and finish
// slack (28, 32), outline level (40). The resume (time and day) is at 20 as well; the records
// keep it again further on, where the decoders read it.
void DecodeLeadingFields(const FixedDataRecord& r, ProcState* ps);

// The amount's double minus another's.
Amount8 Difference(const Amount8& a, const Amount8& b);

void Decode264(const FixedDataRecord& r, ProcState* ps);
void Decode206(const FixedDataRecord& r, ProcState* ps);
void Decode202(const FixedDataRecord& r, ProcState* ps);

}  // namespace mpp::fixed_data

#endif
