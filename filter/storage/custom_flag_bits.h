// Custom flags 1-20 kept one bit each in a record's bytes: in the "FixedMeta" slot of a resource
// or an assignment, and in the FixFix assignment record. Every layout seen keeps them in the
// order of their field numbers, flag 10 first: flag 10 at bit T, flags 1-9 at bits T + 1 to
// T + 9, and flags 11-20 at bits E to E + 9 (right after flag 9 in some layouts, elsewhere
// apart). A bit is counted from the first byte, bit 0 the low bit of that byte.
//
// The bits of a "FixedMeta" slot from its ninth byte on mark which of the record's fields hold a
// value, in an order of the saving program's own: a layout's places are known only for the order
// they were found in. Where a later build of a version orders the fields differently, the layout
// names a mark, a bit that every slot written in the known order sets; a slot without it keeps
// its flags where they cannot be told, and is read with none.
#ifndef MPP_FILTER_STORAGE_CUSTOM_FLAG_BITS_H
#define MPP_FILTER_STORAGE_CUSTOM_FLAG_BITS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"

namespace mpp {

inline constexpr uint32_t kCustomFlagCount = 20;

inline constexpr uint16_t kNoLayoutMark = 0xFFFF;

// The bit of each flag, flag i + 1 at bit[i], and the layout's mark (kNoLayoutMark: none).
struct CustomFlagBits {
    uint16_t bit[kCustomFlagCount];
    uint16_t mark;
};

// The bits of a layout that keeps flag 10 at tenth, flags 1-9 right after it and flags 11-20 from
// eleventh on.
constexpr CustomFlagBits TenthFirstFlagBits(uint16_t tenth, uint16_t eleventh, uint16_t mark = kNoLayoutMark) {
    CustomFlagBits b{};
    for (uint16_t i = 0; i < 9; ++i) b.bit[i] = static_cast<uint16_t>(tenth + 1 + i);
    b.bit[9] = tenth;
    for (uint16_t i = 0; i < 10; ++i) b.bit[10 + i] = static_cast<uint16_t>(eleventh + i);
    b.mark = mark;
    return b;
}

// The highest bit a layout reads, its mark included, for the check that its bytes hold it.
constexpr uint16_t LastFlagBit(const CustomFlagBits& b) {
    uint16_t last = b.mark != kNoLayoutMark ? b.mark : 0;
    for (uint16_t bit : b.bit) last = bit > last ? bit : last;
    return last;
}

// The flags in bytes (which hold at least LastFlagBit / 8 + 1 bytes): bit i of the result is flag
// i + 1; none where the layout's mark is clear.
uint32_t CustomFlagsOf(const uint8_t* bytes, const CustomFlagBits& bits);

// The flags of the record of entry, kept in its kind's "FixedMeta" slot; 0 when the slot is not
// wholly inside the stream. Only the slots of resources and assignments keep them so.
uint32_t ReadSlotCustomFlags(RecordKind kind, const IndexEntry& entry, const CustomFlagBits& bits, ProcState* ps);

}  // namespace mpp

#endif
