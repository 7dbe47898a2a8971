/*
 * Turns a layout's table of bit places into one word of custom flags, from bytes the caller holds
 * or from a record's "FixedMeta" slot. The slot path checks the item number, slot size, highest
 * bit and stream size before it reads, then uses the same decoder.
 */
#include "filter/storage/custom_flag_bits.h"

#include "filter/io/stream_reader.h"
#include "filter/storage/record_kind.h"

namespace mpp {

namespace {

// The largest slot of the kinds whose slots keep custom flags (resources, 37 bytes).
constexpr uint32_t kLargestSlot = 37;

// Bit 77, for example, is bit 5 of byte 9.
bool BitSet(const uint8_t* bytes, uint16_t bit) { return (bytes[bit / 8] >> (bit % 8) & 1) != 0; }

}  // namespace

uint32_t CustomFlagsOf(const uint8_t* bytes, const CustomFlagBits& bits) {
    if (bits.mark != kNoLayoutMark && !BitSet(bytes, bits.mark)) return 0;
    uint32_t flags = 0;
    for (uint32_t i = 0; i < kCustomFlagCount; ++i)
        if (BitSet(bytes, bits.bit[i])) flags |= 1u << i;
    return flags;
}

uint32_t ReadSlotCustomFlags(RecordKind kind, const IndexEntry& entry, const CustomFlagBits& bits, ProcState* ps) {
    const FixedMetaShape& shape = *KindOps(kind).fixed_meta_shape;
    StreamReader* meta = ps->doc.streams[StorageOfKind(kind)][kStreamFixedMeta].reader;
    // The item number counts the slot's position in whole slots, the header's too.
    const uint32_t first_item = shape.first_slot / shape.slot_size;
    // An item number below first_item would wrap the subtraction that follows. The slot must also
    // fit the local buffer and reach the layout's last bit: bit 295 lies in byte 36 and needs 37
    // bytes.
    if (meta == nullptr || entry.item_number < first_item || shape.slot_size > kLargestSlot ||
        LastFlagBit(bits) / 8 >= shape.slot_size)
        return 0;
    const uint64_t at = shape.first_slot + uint64_t{entry.item_number - first_item} * shape.slot_size;
    if (at + shape.slot_size > FixedMetaSize(kind, ps)) return 0;
    ReaderSeek(meta, static_cast<uint32_t>(at), kReaderSeekSet);
    uint8_t slot[kLargestSlot];
    for (uint32_t i = 0; i < shape.slot_size; ++i) slot[i] = static_cast<uint8_t>(ReadByte(meta));
    return CustomFlagsOf(slot, bits);
}

}  // namespace mpp
