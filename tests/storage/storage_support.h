// Project files for the storage tests: a FixFix or FixedMeta project around the streams a test
// lays out, "FixDeferFix   0" streams placed block by block, item lists and FixedMeta slots.
#ifndef MPP_TESTS_STORAGE_STORAGE_SUPPORT_H
#define MPP_TESTS_STORAGE_STORAGE_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "filter/storage/record_index.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"

namespace mpp::testing {

// A compound file with an empty SummaryInformation and the root storage of file_id holding
// storages.
std::vector<uint8_t> ProjectFile(uint16_t file_id, std::vector<fixtures::Node> storages);

// The sub-storage name of a record kind ("TBkndTask", "TBkndRsc", "TBkndAssn").
std::string KindStorage(RecordKind kind);

// A "FixDeferFix   0" stream of a fixed size, zero-filled, with chains written into it.
class DeferStream {
public:
    explicit DeferStream(size_t size) : bytes_(size, 0) {}

    // Writes a chain over the blocks at the given offsets: the u32 length (payload.size() unless
    // length is given) and the payload, 32 data bytes per block, each block linked to the next and
    // the last to last_link. Data beyond the blocks is dropped.
    DeferStream& Chain(const std::vector<uint32_t>& blocks, const std::vector<uint8_t>& payload, uint32_t last_link = 0,
                       int64_t length = -1);

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// UTF-16LE bytes of text, without a terminator.
std::vector<uint8_t> Utf16(std::u16string_view text);

// An item list: items of (type, payload), packed.
class ItemList {
public:
    ItemList& Item(uint32_t type, const std::vector<uint8_t>& payload);
    ItemList& U16At2(uint32_t type, uint16_t v);  // a High-word item: 4 bytes, v at offset 2
    ItemList& U32(uint32_t type, uint32_t v);     // a 4-byte item: Long, Low word, chain references
    // An item header whose length is stated but whose payload is not there.
    ItemList& Header(uint32_t type, uint32_t stated_length);
    // Bytes after the last item that do not make a header.
    ItemList& Raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// One "FixedMeta" slot and the two leading words of the "FixedData" record it points to.
struct SlotRecord {
    uint32_t flags;
    uint32_t first_word;
    uint32_t second_word;
    uint32_t flags2 = 0;
    uint16_t flags3 = 0;
    uint32_t word14 = 0;
    uint32_t record_offset = 0xFFFFFFFF;  // default: 16 bytes per slot in slot order
};

// Record offsets from here on are left outside "FixedData".
inline constexpr uint32_t kOutsideFixedData = 0x10000;

// "FixedMeta" and "FixedData" of kind, one slot per record from the kind's first slot on. The
// header counts the slots up to the last one, or the first counted_records of them when given
// (the slots after them are left over from an earlier save).
inline constexpr uint32_t kEverySlot = 0xFFFFFFFF;
std::vector<fixtures::Node> FixedMetaStreams(RecordKind kind, const std::vector<SlotRecord>& slots,
                                             uint32_t counted_records = kEverySlot);

// A new-form "VarMeta": the six header words (count as the third) and the 12-byte entries of
// (unique ID, offset, type).
struct VarMetaEntry {
    uint32_t unique_id;
    uint32_t offset;
    uint16_t type;
};
std::vector<uint8_t> VarMetaBytes(uint32_t count, const std::vector<VarMetaEntry>& entries);

// One field of a field map (filter/storage/field_map.h): where the kind's records keep it.
struct FieldMapEntry {
    uint32_t field_id;         // the kind in the upper half (tasks 0x0B40), the field's number below
    uint16_t offset = 0xFFFF;  // in the fixed record; 0xFFFF: not there
    uint16_t width = 0;        // bytes in the fixed record
    int32_t code = -1;         // the 8-byte "VarMeta" form's code (its upper byte), -1: none
};
// A root "Props" stream: 16 bytes of header, a block the field maps do not name, then the map of
// property (tasks 0x03000014) with its 28-byte entries.
std::vector<uint8_t> FieldMapProps(uint32_t property, const std::vector<FieldMapEntry>& fields);

// The keys of kind's index, head to tail, checking the previous links on the way.
std::vector<uint32_t> IndexKeys(RecordKind kind, const ProcState* ps);

}  // namespace mpp::testing

#endif
