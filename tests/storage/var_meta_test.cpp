// The "VarMeta" directories: each record's first entry, the scans of both forms, cached sizes and
// counted texts of "Var2Data".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"
#include "filter/storage/storage_state.h"
#include "tests/filter/harness.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using mpp::testing::FixedMetaStreams;
using mpp::testing::Harness;
using mpp::testing::ProjectFile;
using mpp::testing::VarMetaBytes;
using mpp::testing::VarMetaEntry;

// The first entry of each record, at 24 + 12 * i.
uint32_t EntryAt(uint32_t i) { return 24 + 12 * i; }

class StorageVarMeta : public ::testing::Test {
protected:
    // A task storage with records of unique IDs 7, 8 and 9 (IDs 1-3) and the given "VarMeta" and
    // "Var2Data".
    void Open(uint16_t file_id, const std::vector<uint8_t>& var_meta, const std::vector<uint8_t>& var2_data = {0}) {
        auto streams = FixedMetaStreams(kRecordTask, {{1, 7, 1}, {1, 8, 2}, {1, 9, 3}});
        streams.push_back(Stream("VarMeta", var_meta));
        streams.push_back(Stream("Var2Data", var2_data));
        ASSERT_EQ(h_.Open(ProjectFile(file_id, {Storage("TBkndTask", streams)}), file_id), 0);
        ASSERT_TRUE(h_.Guard([&] {
            BuildFixedMetaIndex(kRecordTask, h_.ps());
            AttachVarMeta(kRecordTask, h_.ps());
        }));
    }
    uint32_t FirstVarMeta(uint32_t unique_id) {
        for (IndexNode* n = FirstIndexNode(kRecordTask, h_.ps()); n != nullptr; n = n->next)
            if (n->entry->unique_id == unique_id) return n->entry->first_var_meta;
        return 0xDEAD;
    }
    // The (position, offset, type) of each visited entry.
    std::vector<std::vector<uint32_t>> Scan(uint32_t unique_id, uint32_t first) {
        std::vector<std::vector<uint32_t>> seen;
        EXPECT_TRUE(h_.Guard([&] { ScanVarMeta(kRecordTask, unique_id, first, Collect, &seen, h_.ps()); }));
        return seen;
    }
    static void Collect(const VarMetaItem& item, void* context, ProcState*) {
        static_cast<std::vector<std::vector<uint32_t>>*>(context)->push_back({item.position, item.offset, item.type});
    }
    Harness h_;
};

using Seen = std::vector<std::vector<uint32_t>>;

// Later runs do not replace the first position: 7 stays at 24 although it returns at 60, and 8
// stays at 48 although it returns at 84.
TEST_F(StorageVarMeta, EachRecordGetsItsFirstEntry) {
    // A run for 7, then 8, then 7 again; 5 belongs to no record; 9 has none.
    Open(1228, VarMetaBytes(6, {{7, 100, 1}, {7, 200, 2}, {8, 300, 3}, {7, 400, 4}, {5, 0, 0}, {8, 500, 5}}));
    EXPECT_EQ(FirstVarMeta(7), EntryAt(0));
    EXPECT_EQ(FirstVarMeta(8), EntryAt(2));
    EXPECT_EQ(FirstVarMeta(9), 0u);
}

// With this count, 12 bytes per entry would go far beyond 32 bits, so the end of the stream has to
// be the limit. The entries are in descending order of unique ID, and both are still found.
TEST_F(StorageVarMeta, AnEntryCountLargerThanTheStreamStopsAtItsEnd) {
    Open(1228, VarMetaBytes(0xFFFFFFFF, {{9, 0, 0}, {8, 0, 0}}));
    EXPECT_EQ(FirstVarMeta(9), EntryAt(0));
    EXPECT_EQ(FirstVarMeta(8), EntryAt(1));
    EXPECT_EQ(FirstVarMeta(7), 0u);
}

// The second entry is present in the stream but lies beyond the stated count of 1.
TEST_F(StorageVarMeta, TheEntryCountLimitsTheAttachment) {
    Open(1226, VarMetaBytes(1, {{9, 0, 0}, {8, 0, 0}}));
    EXPECT_EQ(FirstVarMeta(9), EntryAt(0));
    EXPECT_EQ(FirstVarMeta(8), 0u);
}

TEST_F(StorageVarMeta, FileId1224AttachesNothingButTakesTheSize) {
    auto var_meta = VarMetaBytes(1, {{7, 0, 0}});
    Open(1224, var_meta);
    EXPECT_EQ(FirstVarMeta(7), 0u);
    EXPECT_EQ(mpp::StateOf<mpp::StorageState>(h_.ps()).var_meta_size[kRecordTask], var_meta.size());
}

TEST_F(StorageVarMeta, ARunInterruptedByAnotherUniqueIdEndsTheScan) {
    Open(1228, VarMetaBytes(5, {{7, 100, 1}, {7, 200, 2}, {8, 300, 3}, {7, 400, 4}}));
    EXPECT_EQ(Scan(7, FirstVarMeta(7)), (Seen{{EntryAt(0), 100, 1}, {EntryAt(1), 200, 2}}));
    EXPECT_EQ(Scan(8, FirstVarMeta(8)), (Seen{{EntryAt(2), 300, 3}}));
    // From the first entry on (the project summary task's search), other IDs are passed over.
    EXPECT_EQ(Scan(8, EntryAt(0)), (Seen{{EntryAt(2), 300, 3}}));
    EXPECT_EQ(Scan(6, EntryAt(0)), Seen{});
    // A record whose first entry is 0 has none; the header is never read as entries.
    EXPECT_EQ(Scan(7, 0), Seen{});
    EXPECT_EQ(Scan(0, 8), Seen{});
}

// Entries past the header's count are left over from deleted records: a run that goes on past
// the count ends there, and a record whose entries all lie past it has none.
TEST_F(StorageVarMeta, EntriesPastTheCountBelongToNoRecord) {
    Open(1228, VarMetaBytes(2, {{7, 100, 1}, {7, 200, 2}, {7, 300, 3}, {8, 400, 4}}));
    EXPECT_EQ(Scan(7, EntryAt(0)), (Seen{{EntryAt(0), 100, 1}, {EntryAt(1), 200, 2}}));
    EXPECT_EQ(Scan(8, EntryAt(0)), Seen{});
}

TEST_F(StorageVarMeta, AnEntryCutShortAtTheEndIsNotRead) {
    Bytes var_meta(VarMetaBytes(2, {{7, 100, 1}}));
    var_meta.u32(7).u32(200);  // 8 of its 12 bytes
    Open(1228, var_meta);
    EXPECT_EQ(Scan(7, EntryAt(0)), (Seen{{EntryAt(0), 100, 1}}));
}

TEST_F(StorageVarMeta, TheOldFormReadsTheFirstRunOfTheLowHalfOfTheUniqueId) {
    // 8-byte entries from 24: u16 low half of the unique ID, u16 type code, u32 offset; four
    // counted, the fifth left over.
    Bytes var_meta;
    var_meta.zeros(24)
        .u16(7)
        .u16(0x0B00)
        .u32(100)
        .u16(7)
        .u16(0x0A00)
        .u32(150)
        .u16(8)
        .u16(0x0C00)
        .u32(200)
        .u16(7)
        .u16(0x7F00)
        .u32(300)
        .u16(9)
        .u16(0x0B00)
        .u32(400)
        .put_u32_at(8, 4);
    Open(1224, var_meta);
    const Seen seven = {{24, 100, 0x0B00}, {32, 150, 0x0A00}};
    struct Case {
        uint32_t unique_id;
        Seen seen;
    };
    const Case cases[] = {{7, seven}, {0x10007, seven}, {8, {{40, 200, 0x0C00}}}, {9, {}}, {6, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unique_id);
        EXPECT_EQ(Scan(c.unique_id, 0), c.seen);
    }
}

// A length of 0 means that the text has its own length word at the offset, with the units after
// it; another length is in bytes and the units start at the offset itself. The text must end
// within the bound: with bound 9, the length word and 6 bytes end at 10 and are refused. An odd
// length of 5 gives 5 / 2 = 2 units.
TEST(StorageCountedText, Cases) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t offset, length, bound;
        bool read;
        std::u16string text;
    };
    // The 0 unit counts as part of the text, so "A", 0, "B" is read as two units. This is why the
    // expected string is built with an explicit length.
    const std::vector<uint8_t> a0b = Bytes().u32(6).u16('A').u16(0).u16('B');
    const std::vector<uint8_t> abc = Bytes().u32(6).utf16(u"abc", false);
    const Case cases[] = {
        {"a stored length stops after the first 0 unit", a0b, 0, 0, 10, true, std::u16string(u"A\0", 2)},
        {"a given length reads from the offset", abc, 4, 4, 10, true, u"ab"},
        {"an odd length reads whole units", abc, 4, 5, 10, true, u"ab"},
        {"bound 0", abc, 0, 0, 0, false, u""},
        {"an offset past the bound", abc, 11, 2, 10, false, u""},
        {"a text running past the bound", abc, 0, 0, 9, false, u""},
        {"a given length running past the bound", abc, 4, 8, 10, false, u""},
        {"a stored length of 0", Bytes().u32(0).u32(0), 0, 0, 8, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_EQ(h.Open(ProjectFile(1228, {Storage("TBkndTask", {Stream("Var2Data", c.stream)})}), 1228), 0);
        StreamReader* r = h.ps()->doc.streams[kStorageTasks][kStreamVar2Data].reader;
        // The target is given a text before the case runs, so a refused read can be seen to keep
        // both its handle and its count.
        HandleBuffer text{};
        // A refused text leaves the target as it was.
        ASSERT_TRUE(h.Guard([&] { ReadCountedText(r, &text, 0, 2, 10, h.ps()); }));
        const uint32_t earlier = text.count;
        ASSERT_TRUE(h.Guard([&] { ReadCountedText(r, &text, c.offset, c.length, c.bound, h.ps()); }));
        ASSERT_NE(text.handle, 0u);
        if (c.read)
            EXPECT_EQ(std::u16string(text.units, text.units + text.count), c.text);
        else
            EXPECT_EQ(text.count, earlier);
        // This buffer is a local of the test and not part of the opened state, so it has to be
        // freed here for each case.
        FreeHandleBuffer(&text);
    }
}

}  // namespace
