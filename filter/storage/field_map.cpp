// Reading a record kind's field map from "Props" (see field_map.h).
#include "filter/storage/field_map.h"

#include <cstring>

#include "filter/frame/memory.h"
#include "filter/storage/fixed_layout.h"
#include "filter/storage/storage_state.h"

namespace mpp {

namespace {

constexpr uint32_t kFirstBlock = 16;
constexpr uint32_t kBlockHeaderSize = 12;

constexpr uint32_t kNotInRecord = 0xFFFF;
constexpr uint32_t kVarItemMark = 0x02;  // upper byte of the entry's u16 at +6

}  // namespace

bool FindPropsBlock(StreamReader* r, uint32_t property, uint32_t* at, uint32_t* length) {
    const uint32_t size = ReaderSize(r);
    uint32_t pos = kFirstBlock;
    // Testing pos first keeps size - pos from wrapping; a whole header must remain, so size - data
    // cannot wrap either.
    while (pos <= size && size - pos >= kBlockHeaderSize) {
        ReaderSeek(r, pos, kReaderSeekSet);
        const uint32_t block_length = ReadU32(r);
        const uint32_t id = ReadU32(r);
        const uint32_t data = pos + kBlockHeaderSize;
        if (block_length > size - data) return false;  // a header that does not fit ends the blocks
        if (id == property) {
            *at = data;
            *length = block_length;
            return true;
        }
        // The length was checked against the bytes left, so pos stays within size, and it grows by
        // at least the header, which ends the loop even on empty blocks.
        pos = data + block_length;
    }
    return false;
}

bool ReadFieldMap(StreamReader* r, FieldMapPlace place, FieldMap* out) {
    std::memset(out, 0, sizeof *out);
    uint32_t at = 0, length = 0;
    if (r == nullptr || !FindPropsBlock(r, place.property, &at, &length)) return false;
    ReaderSeek(r, at, kReaderSeekSet);
    // Bytes after the last whole entry are ignored: a length of 60 gives 2 entries and leaves 4.
    for (uint32_t n = length / kFieldMapEntrySize; n > 0; --n) {
        ReadU32(r);
        const uint32_t offset = ReadU16(r);
        const uint32_t var = ReadU16(r);
        ReadU32(r);
        const uint32_t field = ReadU32(r);
        ReadU32(r);
        const uint32_t width = ReadU32(r) >> 16;
        ReadU32(r);
        // Tested only after all 28 bytes are read, so that a skipped entry leaves the reader at
        // the next one.
        if (field >> 16 != place.field_kind) continue;
        // The furthest end wins, whatever the entry order: offset 100 with width 4 raises a size
        // of 90 to 104.
        if (offset != kNotInRecord && offset + width <= kLargestFixedRecord && offset + width > out->record_size)
            out->record_size = offset + width;
        // With var 0x0212 and field 0x0B400034, code_types[0x12] becomes 0x0034; a later entry
        // with the same code replaces it.
        if (var >> 8 == kVarItemMark) out->code_types[var & 0xFF] = static_cast<uint16_t>(field);
    }
    return true;
}

uint32_t MappedRecordSize(RecordKind kind, ProcState* ps) {
    // The result can be ignored because a failed read leaves the map zeroed, which gives size 0.
    FieldMap map;
    ReadFieldMap(ps->doc.props.reader, kFieldMapPlaces[kind], &map);
    return map.record_size;
}

const uint16_t* MappedCodeTypes(RecordKind kind, ProcState* ps) {
    MappedCodes& kept = StateOf<StorageState>(ps).mapped_codes[kind];
    if (kept.read) return kept.code_types;
    // Set before the read, so that a document without the map is searched only once.
    kept.read = 1;
    FieldMap map;
    if (!ReadFieldMap(ps->doc.props.reader, kFieldMapPlaces[kind], &map)) return nullptr;
    kept.code_types = static_cast<uint16_t*>(AllocLocked(ps, sizeof map.code_types, &kept.handle));
    std::memcpy(kept.code_types, map.code_types, sizeof map.code_types);
    return kept.code_types;
}

}  // namespace mpp
