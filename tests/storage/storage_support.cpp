/*
 * Builds the byte streams that storage tests feed to the filter, and reads an index back for
 * comparison. Byte-level builders lay out block chains, item lists, metadata slots and field maps.
 * FixedMetaStreams wraps its bytes as nodes, which a test puts under the name from KindStorage and
 * hands to ProjectFile for the finished compound file. Counts, lengths and offsets given by the
 * caller are written as stated, even where they disagree with the data, so that damaged files can
 * be made too. IndexKeys goes the other way and walks the index held in a ProcState.
 */
#include "tests/storage/storage_support.h"

#include <stdexcept>

#include "filter/storage/record_kind.h"
#include "tests/fixtures/property_sets.h"

namespace mpp::testing {

using namespace fixtures;

// The root storage's name depends on the file ID: 1228 and 1233 share "   114", and an ID not
// listed here gets "   1" without an error.
std::vector<uint8_t> ProjectFile(uint16_t file_id, std::vector<Node> storages) {
    std::string root = "   1";
    if (file_id == 1224) root = "   19";
    if (file_id == 1226) root = "   112";
    if (file_id == 1228 || file_id == 1233) root = "   114";
    return WriteCompound(Root({SummaryInformationStream({}), Storage(root, std::move(storages))}));
}

// The kind itself is the array index, so the names have to stay in the order of the enum's values.
std::string KindStorage(RecordKind kind) {
    const char* names[] = {"TBkndTask", "TBkndRsc", "TBkndAssn"};
    return names[kind];
}

// A block is 36 bytes: a 4-byte link, low byte first, then 32 data bytes. The length word takes up
// the first 4 data bytes, so a 40-byte payload makes 44 bytes and needs two blocks, filled with 32
// and 12. A given length changes that word alone, not how much payload is written.
DeferStream& DeferStream::Chain(const std::vector<uint32_t>& blocks, const std::vector<uint8_t>& payload,
                                uint32_t last_link, int64_t length) {
    Bytes data;
    data.u32(length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(length)).raw(payload);
    const std::vector<uint8_t>& d = data.data();
    for (size_t b = 0; b < blocks.size(); ++b) {
        const uint32_t at = blocks[b];
        // Blocks before the failing one have already been written when this throws.
        if (at + 36 > bytes_.size()) throw std::out_of_range("DeferStream: block past the stream");
        const uint32_t link = b + 1 < blocks.size() ? blocks[b + 1] : last_link;
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(link >> (8 * i));
        // Where the data ends inside a block, the rest of the block keeps its earlier bytes, zeros
        // in a new stream.
        for (size_t i = 0; i < 32 && b * 32 + i < d.size(); ++i) bytes_[at + 4 + i] = d[b * 32 + i];
    }
    return *this;
}

std::vector<uint8_t> Utf16(std::u16string_view text) { return Bytes().utf16(text, false); }

// The size word counts the payload without the 8 bytes of size and type, and an empty payload
// still gives an item.
ItemList& ItemList::Item(uint32_t type, const std::vector<uint8_t>& payload) {
    bytes_ = Bytes(bytes_).u32(static_cast<uint32_t>(payload.size())).u32(type).raw(payload);
    return *this;
}
ItemList& ItemList::U16At2(uint32_t type, uint16_t v) { return Item(type, Bytes().u16(0).u16(v)); }
ItemList& ItemList::U32(uint32_t type, uint32_t v) { return Item(type, Bytes().u32(v)); }
ItemList& ItemList::Header(uint32_t type, uint32_t stated_length) {
    bytes_ = Bytes(bytes_).u32(stated_length).u32(type);
    return *this;
}
ItemList& ItemList::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<Node> FixedMetaStreams(RecordKind kind, const std::vector<SlotRecord>& slots, uint32_t counted_records) {
    const FixedMetaShape& shape = *KindOps(kind).fixed_meta_shape;
    // The header's third word counts the slots from 16 on, those before the kind's first one too.
    const auto records = counted_records == kEverySlot ? static_cast<uint32_t>(slots.size()) : counted_records;
    // With a first slot two slot sizes past 16 and three records, the count is 2 + 3 = 5.
    const uint32_t counted = (shape.first_slot - 16) / shape.slot_size + records;
    Bytes meta;
    meta.pad_to(8).u32(counted).pad_to(shape.first_slot);
    Bytes data;
    for (size_t i = 0; i < slots.size(); ++i) {
        const SlotRecord& s = slots[i];
        const uint32_t offset = s.record_offset == 0xFFFFFFFF ? static_cast<uint32_t>(16 * i) : s.record_offset;
        // The fields take 4 + 4 + 4 + 2 + 4 = 18 bytes, which puts word14 at offset 14. The zeros
        // fill the slot up, so slot_size must be at least 18.
        meta.at(shape.first_slot + i * shape.slot_size)
            .u32(s.flags)   // slot flags
            .u32(offset)    // record offset in "FixedData"
            .u32(s.flags2)  // flags word 2
            .u16(s.flags3)  // flags word 3
            .u32(s.word14)  // word 14
            .zeros(shape.slot_size - 18);
        // The slot stays in "FixedMeta" and points at a record that does not exist.
        if (offset >= kOutsideFixedData) continue;
        // Offsets may come in any order: a record at 32 in empty data grows it to 48 bytes, with
        // zeros in the gap. Slots that share an offset share the record, and the later one's words
        // stay.
        if (data.size() < offset + 16) data.zeros(offset + 16 - data.size());
        data.put_u32_at(offset, s.first_word).put_u32_at(offset + 4, s.second_word);
    }
    return {Stream("FixedMeta", meta), Stream("FixedData", data)};
}

// The count is written as given and need not match the number of entries.
std::vector<uint8_t> VarMetaBytes(uint32_t count, const std::vector<VarMetaEntry>& entries) {
    Bytes b;
    b.u32(0).u32(0).u32(count).u32(0).u32(0).u32(0);  // header; the third word is the count
    for (const VarMetaEntry& e : entries) b.u32(e.unique_id).u32(e.offset).u16(e.type).u16(0);
    return b;
}

std::vector<uint8_t> FieldMapProps(uint32_t property, const std::vector<FieldMapEntry>& fields) {
    Bytes b;
    b.u32(0).u32(0).u32(0).u32(0);
    b.u32(4).u32(0x02400001).u32(4).u32(0);  // a block of another property: a u32 of 0
    b.u32(static_cast<uint32_t>(28 * fields.size())).u32(property).u32(0);
    for (const FieldMapEntry& f : fields) {
        // A code of 5 becomes 0x0205, and a negative one becomes 0. Codes have to fit in one byte,
        // or they would run into the 0x0200 bit and those above it.
        const uint16_t var = f.code < 0 ? 0 : static_cast<uint16_t>(0x0200 | f.code);
        b.u32(0).u16(f.offset).u16(var).u32(f.offset == 0xFFFF ? 4 : 0x0A).u32(f.field_id).u32(0);
        // The width goes into the upper half of its word: 8 is written as 0x00080000. With the
        // last word this completes the 28 bytes counted in the block's size.
        b.u32(static_cast<uint32_t>(f.width) << 16).u32(0);
    }
    return b;
}

std::vector<uint32_t> IndexKeys(RecordKind kind, const ProcState* ps) {
    std::vector<uint32_t> keys;
    const IndexNode* previous = nullptr;
    for (const IndexNode* n = FirstIndexNode(kind, ps); n != nullptr; n = n->next) {
        // The head must have a null previous link. The check also ends the walk on a list that
        // loops, since a node reached a second time comes from a different neighbour than the
        // first time.
        if (n->previous != previous) throw std::logic_error("IndexKeys: broken previous link");
        keys.push_back(n->key);
        previous = n;
    }
    return keys;
}

}  // namespace mpp::testing
