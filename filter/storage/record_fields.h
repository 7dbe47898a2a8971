// The field types that the decoded task, resource and assignment records share, and that the
// storage readers fill: dates, 8-byte amounts, 12-byte value cells and the hyperlink texts.
#ifndef MPP_FILTER_STORAGE_RECORD_FIELDS_H
#define MPP_FILTER_STORAGE_RECORD_FIELDS_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

// A date with its time of day: day number from 31 December 1983 (0xFFFF: no date) and tenths of
// a minute since midnight.
struct DayTime {
    uint16_t day;
    uint16_t time;
};
static_assert(sizeof(DayTime) == 4);

inline constexpr uint16_t kNoDay = 0xFFFF;

// An 8-byte number whose address goes to the host as it is: an IEEE double in the FixedMeta
// layout; in the FixFix layout a u32 in the low four bytes with the upper four 0 (work and
// cost), or the 8 bytes of an item as they came (custom numbers and costs).
struct Amount8 {
    alignas(8) uint8_t bytes[8];
};
static_assert(sizeof(Amount8) == 8);

// A value cell: the 8-byte value area (as Amount8) and four bytes that stay zero. Cells are 12
// bytes so that arrays of them keep the host's layout; the value is therefore only 4-aligned.
struct ValueCell {
    uint8_t value[8];
    uint32_t zero;
};
static_assert(sizeof(ValueCell) == 12 && alignof(ValueCell) == 4);

// The three texts of a hyperlink; each record kind has one set.
struct HyperlinkTexts {
    HandleBuffer text;         // entry kind 0
    HandleBuffer address;      // entry kind 1
    HandleBuffer sub_address;  // entry kind 2
};

}  // namespace mpp

#endif
