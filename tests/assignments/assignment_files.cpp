/*
 * Builds the bytes of small assignment storages and runs the filter's reader over them. Records
 * become fixed streams, while variable items are appended first, because the offsets they return
 * go into the meta entries that point at them. The resulting nodes are wrapped in a project file,
 * opened and indexed, and only then can assignments be read one after another through the
 * harness's shared state. The year lookup stands apart and works on file names alone.
 */
#include "filter/tasks/side_tables.h"
#include "tests/assignments/assignment_files.h"

#include <gtest/gtest.h>

#include <regex>

#include "filter/sections/record_readers.h"
#include "filter/assignments/assignment_kind.h"
#include "filter/storage/record_index.h"
#include "tests/storage/storage_support.h"

namespace mpp::testing {

using namespace fixtures;

std::vector<Node> FixedDataStreams(const std::vector<std::vector<uint8_t>>& records,
                                   const std::vector<std::vector<uint16_t>>& slot_bits) {
    constexpr size_t kHeader = 16, kSlot = 34;
    Bytes meta;
    meta.pad_to(8).u32(static_cast<uint32_t>(records.size())).pad_to(kHeader);  // header: the slot count
    Bytes data;
    for (const std::vector<uint8_t>& record : records) {
        // The offset is taken before the record is appended, so it is the record's start: records
        // of 20 and 30 bytes get offsets 0 and 20.
        meta.u32(1)                                   // slot flags
            .u32(static_cast<uint32_t>(data.size()))  // record offset in "FixedData"
            .zeros(kSlot - 8);
        data.raw(record);
    }
    std::vector<uint8_t> slots = meta;
    // Lists beyond the last record are ignored, and records without a list keep their plain slot.
    // Bit 10 of record 1 lands in byte 16 + 34 + 1 = 51 with mask 4. The bits are or-ed in, so the
    // slot flags already written stay set. A bit must be below 272 to stay in its slot.
    for (size_t i = 0; i < slot_bits.size() && i < records.size(); ++i)
        for (uint16_t bit : slot_bits[i])
            slots.at(kHeader + i * kSlot + bit / 8) |= static_cast<uint8_t>(1u << bit % 8);
    return {Stream("FixedMeta", slots), Stream("FixedData", data)};
}

// Returns the offset of the size field, not of the data. With the 4 lead bytes, a first item of 6
// bytes is at 4 and the next at 14. A stated size changes only the number written; the data is
// appended whole.
uint32_t Var2Data::Item(const std::vector<uint8_t>& data, int64_t stated_size) {
    const auto at = static_cast<uint32_t>(bytes_.size());
    const auto size = static_cast<uint32_t>(stated_size < 0 ? static_cast<int64_t>(data.size()) : stated_size);
    bytes_ = Bytes(bytes_).u32(size).raw(data);
    return at;
}

uint32_t Var2Data::Text(std::u16string_view text) { return Item(Bytes().utf16(text)); }

std::vector<uint8_t> HyperlinkData(std::u16string_view text, std::u16string_view address,
                                   std::u16string_view sub_address) {
    Bytes b;
    b.zeros(12);  // total size (filled in below) and two words not read
    uint32_t kind = 0;
    // The kind counts 0, 1, 2 in this order, so the order must stay. The length includes the 0
    // unit: "ab" gives 6, and an empty part still gets an entry, of length 2.
    for (std::u16string_view part : {text, address, sub_address}) {
        b.u32(static_cast<uint32_t>(2 * (part.size() + 1)))  // text length in bytes
            .u32(kind++)                                     // entry kind
            .u32(12)                                         // header size
            .utf16(part);
    }
    // The total is known only now and includes the lead itself.
    return b.put_u32_at(0, static_cast<uint32_t>(b.size()));
}

std::vector<uint8_t> OldVarMetaBytes(const std::vector<OldVarMetaEntry>& entries) {
    Bytes b;
    b.zeros(24).put_u32_at(8, static_cast<uint32_t>(entries.size()));  // the entry count
    for (const OldVarMetaEntry& e : entries) b.u16(e.low_id).u16(e.type).u32(e.offset);
    return b;
}

void OpenAssignments(Harness& h, uint16_t file_id, std::vector<Node> streams, const std::vector<uint8_t>& props) {
    std::vector<Node> storages = {Storage("TBkndAssn", std::move(streams))};
    if (!props.empty()) storages.push_back(Stream("Props", props));
    ASSERT_EQ(h.Open(ProjectFile(file_id, std::move(storages)), file_id), 0);
    // The fixed index comes first, then the variable data for the same record kind.
    ASSERT_TRUE(h.Guard([&] {
        BuildFixedMetaIndex(kRecordAssignment, h.ps());
        AttachVarMeta(kRecordAssignment, h.ps());
    }));
}

std::string SavingYear(const std::string& name) {
    std::smatch m;
    return std::regex_search(name, m, std::regex(R"(-project(\d+)-)")) ? m[1].str() : "";
}

uint32_t ReadNext(Harness& h) {
    uint32_t key = 0;
    EXPECT_TRUE(h.Guard([&] {
        ClearAssignmentRecord(h.ps());
        key = ReadAssignment(h.ps());
        // ReadAssignment is called anew each time, so the key has to be kept here between calls.
        // Only the fixed-meta layout keeps it.
        if (h.ps()->doc.fixed_meta_layout) h.ps()->resume.head.last_assignment_key = key;
    }));
    return key;
}

}  // namespace mpp::testing
