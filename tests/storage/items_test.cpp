// Item lists of the FixFix layout: the walk, each payload form through the three kinds' tables,
// short bytes, hyperlinks, and lists whose lengths do not add up.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "filter/assignments/assignment_record.h"
#include "filter/resources/resource_record.h"
#include "filter/storage/chains.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/storage_state.h"
#include "filter/tasks/task_record.h"
#include "host/services/memory.h"
#include "tests/filter/harness.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using mpp::testing::DeferStream;
using mpp::testing::Harness;
using mpp::testing::ItemList;
using mpp::testing::Utf16;

// Handle 0 means that no text was stored, which the tests keep apart from a stored text of no
// units.
std::optional<std::u16string> Text(const HandleBuffer& b) {
    if (b.handle == 0) return std::nullopt;
    return std::u16string(b.units, b.units + b.count);
}

// Comparing raw bytes makes checks on doubles exact to the bit and also covers fields that are
// plain byte arrays.
std::array<uint8_t, 8> Eight(const void* field) {
    std::array<uint8_t, 8> a;
    std::memcpy(a.data(), field, 8);
    return a;
}

// The item list from 36 on; text chains from 2000 on, one block each.
constexpr uint32_t kListAt = 36;
// Tests add 100 to this size to get an offset outside the stream, whose chain is refused.
constexpr uint32_t kStreamSize = 4000;
// Blocks lie 36 bytes apart, so text 5 starts at 2180. The item list has to end before 2000 or it
// would run into text 0.
uint32_t TextAt(int n) { return 2000 + 36 * static_cast<uint32_t>(n); }
// Items store a chain's offset complemented: 2000 becomes 0xFFFFF82F. For the small offsets used
// here the top byte is therefore 0xFF.
uint32_t Ref(uint32_t offset) { return ~offset; }

// Each block takes 32 bytes of the chain and the chain needs 4 more than its payload. A list of 28
// bytes fits the block at 36; one of 29 bytes needs 33 and adds the block at 72.
std::vector<uint32_t> ListBlocks(size_t bytes) {
    std::vector<uint32_t> blocks;
    for (size_t done = 0, at = kListAt; done == 0 || done < bytes + 4; done += 32, at += 36)
        blocks.push_back(static_cast<uint32_t>(at));
    return blocks;
}

// A test first puts its text chains into defer_, then calls Apply, which adds the list, opens the
// project and reads the items. The results stay in the record state of the kind until
// ReleaseTexts. A test that applies several lists closes the harness after each one.
class StorageItems : public ::testing::Test {
protected:
    StorageItems() : defer_(kStreamSize) {}

    // Writes list as the item list, opens a FixFix project with defer as kind's "FixDeferFix   0",
    // runs prepare on the fresh state and applies the list.
    void Apply(RecordKind kind, const ItemList& list, const std::function<void(ProcState*)>& prepare = {}) {
        // Has to come before Open: the record state may still own texts of the previous list, and
        // starting on a fresh state would lose their handles.
        ReleaseTexts();
        defer_.Chain(ListBlocks(list.bytes().size()), list.bytes());
        // The list sits in the deferred stream and its offset is passed in directly, so no record
        // is needed and one zero byte is enough for "FixFix   0".
        std::vector<Node> storages = {Storage(mpp::testing::KindStorage(kind),
                                              {Stream("FixFix   0", {0}), Stream("FixDeferFix   0", defer_.bytes())})};
        ASSERT_EQ(h_.Open(mpp::testing::ProjectFile(1223, storages), 1223), 0);
        if (prepare) prepare(h_.ps());
        ASSERT_TRUE(h_.Guard([&] { ReadVarItems(kind, kListAt, h_.ps()); }));
        const StorageState& st = mpp::StateOf<mpp::StorageState>(h_.ps());
        // The working buffers must be gone once the list is read. Only texts that moved into a
        // record may still own handles.
        EXPECT_EQ(st.item_list.handle, 0u);
        EXPECT_EQ(st.hyperlink.handle, 0u);
        EXPECT_EQ(st.text_scratch.handle, 0u);
    }
    // The texts the last list filled, which the row emitters would release.
    void ReleaseTexts() {
        // Goes through all three kinds, so callers need not remember which one the last list
        // filled.
        for (RecordKind kind : {kRecordTask, kRecordResource, kRecordAssignment}) KindOps(kind).release_texts(h_.ps());
    }
    // The texts are released before the close, and handles are counted last, so a text that was
    // replaced without being freed fails the test that caused it.
    void TearDown() override {
        ReleaseTexts();
        h_.Close();
        EXPECT_EQ(host::LiveHandleCount(), handles_before_);
    }
    // A one-block text chain at TextAt(n).
    uint32_t Chain(int n, const std::vector<uint8_t>& payload) {
        // Writes into defer_, so it must run before Apply, which passes the stream's bytes on. One
        // block leaves room for 28 bytes of payload, or 14 UTF-16 units.
        defer_.Chain({TextAt(n)}, payload);
        return TextAt(n);
    }

    TaskRecord& task() { return mpp::StateOf<mpp::TaskRecord>(h_.ps()); }
    ResourceRecord& resource() { return mpp::StateOf<mpp::ResourceRecord>(h_.ps()); }
    AssignmentRecord& assignment() { return mpp::StateOf<mpp::AssignmentRecord>(h_.ps()); }

    DeferStream defer_;
    Harness h_;
    // Declared after h_ and therefore initialised after it: handles the harness takes on
    // construction are part of this count. TearDown runs while h_ still exists, so both counts
    // include them.
    const uint64_t handles_before_ = host::LiveHandleCount();
};

// The walk has to stop exactly at the end of the list, with no further header to read after the
// only item.
TEST_F(StorageItems, ASingleItemFillingTheListIsWalkedOnce) {
    Apply(kRecordTask, ItemList().U32(147, 6000));
    EXPECT_EQ(task().custom_duration[0], 6000u);
}

// Covers the first or last element of the numbered fields, since an error in a type range shows at
// its ends: text 1 is type 106 and text 30 is type 203, which must land in elements 0 and 29.
TEST_F(StorageItems, TaskItemsFillTheirFields) {
    ItemList list;
    // The chains are written while the list is being put together, and so before Apply below.
    list.U32(99, Ref(Chain(0, Utf16(u"sub.mpp"))))
        .U32(104, Ref(Chain(1, Utf16(u"1.2"))))
        .U32(106, Ref(Chain(2, Utf16(u"text 1"))))
        .U32(203, Ref(Chain(3, Utf16(u"text 30"))))
        .U32(247, Ref(Chain(4, Utf16(u"a note"))))
        .Item(116, Bytes().u16(4800).u16(100))         // custom start 1 (time, day)
        .Item(135, Bytes().u16(10200).u16(200))        // custom finish 10
        .U16At2(183, 300)                              // custom date 10, at midnight
        .U32(165, 9000)                                // custom duration 10, amount
        .Item(166, Bytes().u16(7).u16(0xEEEE))         // custom duration 10, unit at offset 0
        .Item(137, Bytes().f64(1.5))                   // custom number 1
        .Item(213, Bytes().f64(-2.0))                  // custom number 20
        .U32(172, Ref(Chain(5, Utf16(u"123456789"))))  // item count: 9 units / 4
        .Item(246, {5, 6});                            // custom cost 10
    // Duration 10 arrives as two items, amount and unit. The 0xEEEE behind the unit must not reach
    // the field, which stays 7. The item count comes from the length of a text, 9 units / 4 = 2,
    // rounded down.
    Apply(kRecordTask, list);
    EXPECT_EQ(Text(task().subproject_file), u"sub.mpp");
    EXPECT_EQ(Text(task().wbs), u"1.2");
    EXPECT_EQ(Text(task().custom_text[0]), u"text 1");
    EXPECT_EQ(Text(task().custom_text[29]), u"text 30");
    EXPECT_EQ(Text(task().notes_text), u"a note");
    EXPECT_EQ(task().custom_start[0].day, 100);
    EXPECT_EQ(task().custom_start[0].time, 4800);
    EXPECT_EQ(task().custom_finish[9].day, 200);
    EXPECT_EQ(task().custom_finish[9].time, 10200);
    EXPECT_EQ(task().custom_date[9].day, 300);
    EXPECT_EQ(task().custom_date[9].time, 0);
    EXPECT_EQ(task().custom_duration[9], 9000u);
    EXPECT_EQ(task().custom_duration_unit[9], 7);
    EXPECT_EQ(Eight(&task().custom_number[0]), Eight(Bytes().f64(1.5).data().data()));
    EXPECT_EQ(Eight(&task().custom_number[19]), Eight(Bytes().f64(-2.0).data().data()));
    EXPECT_EQ(task().item_count, 2u);
    // A payload of two bytes fills the front of the field and the other six become zero.
    EXPECT_EQ(Eight(&task().custom_cost[9]), (std::array<uint8_t, 8>{5, 6, 0, 0, 0, 0, 0, 0}));
}

// Type numbers belong to their kind: 166 is a custom date here but the unit of a duration for
// tasks. Custom starts and finishes of resources keep the day alone, while custom dates keep time
// and day.
TEST_F(StorageItems, ResourceItemsFillTheirFields) {
    ItemList list;
    list.U32(62, Ref(Chain(0, Utf16(u"three"))))
        .U32(93, Ref(Chain(1, Utf16(u"custom 30"))))
        .U16At2(94, 11)                                    // custom start 1
        .U16At2(113, 12)                                   // custom finish 10
        .Item(166, Bytes().u16(10200).u16(13))             // custom date 10 (time, day)
        .U32(134, 600)                                     // custom duration 1
        .U32(153, 5)                                       // custom duration 10, unit
        .U32(155, Ref(Chain(2, Utf16(u"0123456789abc"))))  // entry count: 13 units / 6
        .Item(114, Bytes().f64(4.25));                     // custom number 1
    Apply(kRecordResource, list);
    EXPECT_EQ(Text(resource().code), u"three");
    EXPECT_EQ(Text(resource().custom_text[29]), u"custom 30");
    EXPECT_EQ(resource().custom_start[0], 11);
    EXPECT_EQ(resource().custom_finish[9], 12);
    EXPECT_EQ(resource().custom_date[9].day, 13);
    EXPECT_EQ(resource().custom_date[9].time, 10200);
    EXPECT_EQ(resource().custom_duration[0], 600u);
    EXPECT_EQ(resource().custom_duration_unit[9], 5);
    // 13 units / 6 rounds down to 2; tasks divide by 4 instead.
    EXPECT_EQ(resource().item_count, 2u);
    EXPECT_EQ(Eight(resource().custom_number[0].value), Eight(Bytes().f64(4.25).data().data()));
    // The member behind the eight value bytes must be zero as well.
    EXPECT_EQ(resource().custom_number[0].zero, 0u);
}

// Three outcomes: 0x00001234 is turned down for its top byte, 0xFFFFFF00 is followed to offset
// 255, and 0xFFFFFFFF yields no text although its top byte fits. A readable chain is placed at
// offset 0 so that following the last one would be noticed. That chain ends right before the list
// at 36.
TEST_F(StorageItems, ResourceType61ReadsOnlyAReferenceWithTopByte0xFF) {
    // 0xFFFFFF00 complements to 0xFF: a chain at offset 255; 0xFFFFFFFF would be one at 0.
    defer_.Chain({255}, Utf16(u"text two")).Chain({0}, Utf16(u"at zero"));
    struct Case {
        uint32_t reference;
        std::optional<std::u16string> text;
    };
    const Case cases[] = {{0x00001234, std::nullopt}, {0xFFFFFFFF, std::nullopt}, {0xFFFFFF00, u"text two"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        Apply(kRecordResource, ItemList().U32(61, c.reference));
        EXPECT_EQ(Text(resource().group), c.text);
        h_.Close();
    }
}

// The three custom date sets differ in what they keep: starts and finishes hold a day and a time,
// the plain dates only a day, so custom_date[9] is compared as a number.
TEST_F(StorageItems, AssignmentItemsFillTheirFields) {
    ItemList list;
    list.U32(79, Ref(Chain(0, Utf16(u"a1"))))
        .Item(109, Bytes().u16(780).u16(21))  // custom date set 3 (starts), 1: time, day
        .U16At2(128, 22)                      // custom date set 2 (finishes), 10
        .U16At2(181, 23)                      // custom date set 1 (dates), 10
        .U32(158, 1200)                       // custom duration 10
        .U32(159, 3)                          // custom duration unit 1
        .Item(148, Bytes().f64(8.0))          // custom number 20
        .Item(185, {0x10, 0x20, 0x30});       // custom cost 1
    Apply(kRecordAssignment, list);
    EXPECT_EQ(Text(assignment().custom_text[0]), u"a1");
    EXPECT_EQ(assignment().custom_start[0].day, 21);
    EXPECT_EQ(assignment().custom_start[0].time, 780);
    EXPECT_EQ(assignment().custom_finish[9].day, 22);
    EXPECT_EQ(assignment().custom_date[9], 23);
    EXPECT_EQ(assignment().custom_duration[9], 1200u);
    EXPECT_EQ(assignment().custom_duration_unit[0], 3);
    EXPECT_EQ(Eight(assignment().custom_number[19].value), Eight(Bytes().f64(8.0).data().data()));
    EXPECT_EQ(Eight(assignment().custom_cost[0].value), (std::array<uint8_t, 8>{0x10, 0x20, 0x30, 0, 0, 0, 0, 0}));
}

// Bytes 24 to 27 are UTF-16 units 12 and 13, the lower unit first: 3 and 2 give 0x00020003. With
// 26 bytes unit 13 is missing and counts as 0, which leaves 3.
TEST_F(StorageItems, WorkContourIsTheWordAtBytes24To27OfItsText) {
    struct Case {
        const char* name;
        std::vector<uint8_t> text;  // empty: a refused chain
        uint32_t expected;
    };
    const Case cases[] = {
        {"units 12 and 13", Bytes().zeros(24).u32(0x00020003), 0x00020003},
        {"units past the end of the text count as 0", Bytes().zeros(24).u16(3), 3},
        {"no text leaves the field as it was", {}, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text stands for a reference to offset 4100, outside the stream. The 77 set
        // beforehand then shows that a refused chain does not touch the field.
        const uint32_t at = c.text.empty() ? kStreamSize + 100 : Chain(0, c.text);
        Apply(kRecordAssignment, ItemList().U32(71, Ref(at)),
              [](ProcState* ps) { mpp::StateOf<mpp::AssignmentRecord>(ps).work_contour = 77; });
        EXPECT_EQ(assignment().work_contour, c.expected);
        h_.Close();
    }
}

// Type 237 is custom cost 1. The field starts as 0xEE bytes, so one that is neither copied nor
// cleared is visible. A first byte of 0 clears the whole field whatever follows it.
TEST_F(StorageItems, ShortBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        std::array<uint8_t, 8> expected;
    };
    const Case cases[] = {
        {"three bytes, the rest zero", {1, 2, 3}, {1, 2, 3, 0, 0, 0, 0, 0}},
        {"a leading 0 clears all eight", {0, 1, 2, 3, 4, 5, 6, 7}, {}},
        {"only eight of more are used", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {9, 8, 7, 6, 5, 4, 3, 2}},
        {"no bytes clear the field", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(kRecordTask, ItemList().Item(237, c.payload),
              [](ProcState* ps) { std::memset(&mpp::StateOf<mpp::TaskRecord>(ps).custom_cost[0], 0xEE, 8); });
        EXPECT_EQ(Eight(&task().custom_cost[0]), c.expected);
        h_.Close();
    }
}

// A hyperlink structure: T, 8 unused bytes, then (n, kind, unused, text) entries.
struct HyperlinkEntry {
    // Counts bytes, not units: "go" has n = 4. Cases set it apart from the real length of the text
    // on purpose.
    uint32_t n;
    uint32_t kind;
    std::u16string text;
};
// Writes the entries first and fills in T afterwards, when the size is known: one entry "go" gives
// 12 + 12 + 4 = 28. A stated_size of 0 or more replaces the true size.
std::vector<uint8_t> Hyperlink(const std::vector<HyperlinkEntry>& entries, int64_t stated_size = -1) {
    Bytes b;
    b.u32(0).zeros(8);
    for (const HyperlinkEntry& e : entries) b.u32(e.n).u32(e.kind).u32(0).raw(Utf16(e.text));
    b.put_u32_at(0, stated_size < 0 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(stated_size));
    return b;
}

// The split goes from header to header until T or the real bytes run out. An entry of kind 7 has n
// = 2 but no text, so only its 12 header bytes may be skipped; skipping n as well would misplace
// the address after it. An n of 5 copies 5 / 2 = 2 units, "ab". An entry too long for the
// structure also drops those behind it, while earlier texts stay.
TEST_F(StorageItems, Hyperlinks) {
    using Texts = std::array<std::optional<std::u16string>, 3>;  // text, address, sub-address
    struct Case {
        const char* name;
        std::vector<uint8_t> structure;
        Texts expected;
    };
    const Case cases[] = {
        {"T = 12 stores nothing", Hyperlink({{2, 0, u"x"}}, 12), {}},
        {"only an address", Hyperlink({{10, 1, u"a.htm"}}), {std::nullopt, u"a.htm", std::nullopt}},
        {"all three; other kinds and empty entries consume their headers",
         Hyperlink({{0, 0, u""}, {4, 0, u"go"}, {2, 7, u""}, {10, 1, u"a.htm"}, {2, 2, u"b"}}),
         {u"go", u"a.htm", u"b"}},
        {"an odd n copies n / 2 units", Hyperlink({{5, 0, u"abc"}}), {u"ab", std::nullopt, std::nullopt}},
        {"an entry past the structure's bytes ends the split",
         Hyperlink({{4, 0, u"go"}, {1000, 1, u"cut"}, {2, 2, u"b"}}),
         {u"go", std::nullopt, std::nullopt}},
        {"a T past the bytes stops at their end",
         Hyperlink({{4, 0, u"go"}}, 5000),
         {u"go", std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four blocks hold 124 bytes, enough for the longest case of 88. Each case writes over the
        // chain of the one before.
        defer_.Chain({2000, 2036, 2072, 2108}, c.structure);
        Apply(kRecordTask, ItemList().U32(236, Ref(2000)));
        const HyperlinkTexts& h = task().hyperlink;
        EXPECT_EQ(Text(h.text), c.expected[0]);
        EXPECT_EQ(Text(h.address), c.expected[1]);
        EXPECT_EQ(Text(h.sub_address), c.expected[2]);
        h_.Close();
    }
}

// All four lists must still deliver durations 1 and 2, types 147 and 149, and leave duration 3,
// type 151, at 0. Unknown or short items are stepped over by their stated length, so 149 behind
// them is found. Where a header or its payload is incomplete, the walk ends with what it has read.
TEST_F(StorageItems, ListsWhoseLengthsDoNotAddUp) {
    struct Case {
        const char* name;
        ItemList list;
    };
    const Case cases[] = {
        {"an unknown type in the middle", ItemList().U32(147, 5).Item(100, {1, 2, 3, 4, 5, 6, 7}).U32(149, 8)},
        {"a payload too short for its form is passed over", ItemList().U32(147, 5).Item(151, {1, 2}).U32(149, 8)},
        {"a header whose payload runs past the list ends the walk",
         ItemList().U32(147, 5).U32(149, 8).Header(151, 100)},
        {"a header cut short ends the walk", ItemList().U32(147, 5).U32(149, 8).Raw({4, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(kRecordTask, c.list);
        EXPECT_EQ(task().custom_duration[0], 5u);
        EXPECT_EQ(task().custom_duration[1], 8u);
        EXPECT_EQ(task().custom_duration[2], 0u);
        h_.Close();
    }
}

// The old text is given up even if the new chain is refused, so contact ends without one. Work
// contour behaves differently and keeps its value in that case. The handle count in TearDown
// notices if "first" or "contact" was not freed.
TEST_F(StorageItems, ATextItemReplacesTheTextBeforeIt) {
    Apply(kRecordTask, ItemList()
                           .U32(104, Ref(Chain(0, Utf16(u"first"))))
                           .U32(104, Ref(Chain(1, Utf16(u"second"))))
                           .U32(105, Ref(Chain(2, Utf16(u"contact"))))
                           .U32(105, Ref(kStreamSize + 100)));  // refused: leaves no text
    EXPECT_EQ(Text(task().wbs), u"second");
    EXPECT_EQ(Text(task().contact), std::nullopt);
}

}  // namespace
