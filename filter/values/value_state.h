// Working state of the value writers, kept in ProcState.
#ifndef MPP_FILTER_VALUES_VALUE_STATE_H
#define MPP_FILTER_VALUES_VALUE_STATE_H

#include <cstdint>

namespace mpp {

// A GUID as six parts: u32, u16, u16, u16, u32, u16 (the last three read big-endian from the
// stored bytes). All zero when nothing filled it.
struct GuidSlot {
    uint32_t part1;
    uint16_t part2;
    uint16_t part3;
    uint16_t part4;
    uint16_t part6;
    uint32_t part5;
};

enum : uint16_t { kGuidTask = 0, kGuidResource = 1, kGuidCalendar = 3 };

struct ValueState {
    GuidSlot guids[4];  // by slot number; slot 2 is never filled
    uint8_t task_estimated;  // the current task's duration is estimated: work reads " hrs?"
    uint8_t reserved[7];
};

// Fills a slot from the 16 bytes of a GUID as stored in the file.
void SetGuid(GuidSlot* slot, const uint8_t (&bytes)[16]);

}  // namespace mpp

#endif
