#include "filter/storage/fixed2_slots.h"

#include <algorithm>

#include "filter/storage/storage_internal.h"

namespace mpp {

namespace {

constexpr uint32_t kEntryOffsetAt = 4;
// The sizes tried: from the first that holds the entry offset to one well beyond the largest
// seen (96).
constexpr uint32_t kSmallestSlot = kEntryOffsetAt + 4;
constexpr uint32_t kLargestSlot = 512;
// The bytes that the third slot's entry offset can lie in.
constexpr uint32_t kSearched = kFixed2Header + 2 * kLargestSlot + kEntryOffsetAt + 4;

}  // namespace

uint32_t Fixed2SlotSize(StreamReader* meta, uint32_t meta_size, uint32_t count, uint32_t data_size) {
    if (meta_size < kFixed2Header || count == 0) return 0;
    uint8_t head[kSearched];
    const uint32_t held = std::min(meta_size, kSearched);
    ReaderSeek(meta, 0, kReaderSeekSet);
    for (uint32_t i = 0; i < held; ++i) head[i] = static_cast<uint8_t>(ReadByte(meta));
    const auto entry_of = [&](uint32_t slot_size, uint32_t slot) {
        return storage::LoadU32(head + kFixed2Header + static_cast<size_t>(slot) * slot_size + kEntryOffsetAt);
    };
    // The first slot points at the first entry.
    if (held >= kFixed2Header + kEntryOffsetAt + 4 && storage::LoadU32(head + kFixed2Header + kEntryOffsetAt) == 0) {
        for (uint32_t s = kSmallestSlot; kFixed2Header + 2 * s + kEntryOffsetAt + 4 <= held; ++s) {
            const uint64_t second = entry_of(s, 1);
            if (second != 0 && entry_of(s, 2) == 2 * second && 2 * second < data_size) return s;
        }
    }
    return (meta_size - kFixed2Header) / count;
}

}  // namespace mpp
