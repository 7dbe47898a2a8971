// Working state of the value writers, kept in ProcState.
#ifndef MPP_FILTER_VALUES_VALUE_STATE_H
#define MPP_FILTER_VALUES_VALUE_STATE_H

#include <cstdint>

#include "filter/frame/working_data.h"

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

// The project's settings that money and durations are shown with, read once per document from
// "Props" on first use (defaults where the file holds none).
struct ProjectFormats {
    uint8_t loaded;
    uint8_t currency_position;  // 0 "£1", 1 "1£", 2 "£ 1", 3 "1 £"
    uint8_t currency_digits;    // decimals shown
    uint8_t currency_length;    // UTF-16 units of the symbol
    uint16_t currency_symbol[8];
    uint16_t default_duration_format;  // the format of a duration stored without one
    uint16_t days_per_month;
    uint32_t minutes_per_day;
    uint32_t minutes_per_week;
};

struct ValueState {
    GuidSlot guids[4];    // by slot number; slot 2 is never filled
    uint8_t value_forms;  // MPP_VALUE_FORM_* the host asked for (option 113), read at open
    uint8_t impossible;   // the row's values that cannot be, a bit per MPP_DAMAGE_* (value_checks.h)
    uint8_t reserved[6];
    ProjectFormats formats;
};

// Fills a slot from the 16 bytes of a GUID as stored in the file.
void SetGuid(GuidSlot* slot, const uint8_t (&bytes)[16]);

template <>
struct WorkSlot<ValueState> : WorkSlotAt<ValueState, &WorkingData::values> {};

}  // namespace mpp

#endif
