// The assignment records of the FixFix layout: 204- and 238-byte records, empty slots, the end
// of the records, the fields of a record and its item list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/sections/sections.h"
#include "tests/assignments/assignment_files.h"
#include "tests/corpus/mspdi.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using namespace mpp::testing;

constexpr uint32_t kDeferSize = 400;

// A record of size bytes with its key, a task unique ID of 10 × key, and the words at 200 and
// (238-byte records) 234.
std::vector<uint8_t> Record(uint32_t size, uint32_t key, uint32_t word200, uint32_t word234 = 0) {
    Bytes b;
    b.u32(key).zeros(12).u32(10 * key).zeros(200 - 20).u32(word200);
    if (size == 238) b.zeros(30).u32(word234);
    return b;
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> out;
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<Node> FixFixStreams(const std::vector<uint8_t>& records, const std::vector<uint8_t>& defer) {
    return {Stream("FixFix   0", records), Stream("FixDeferFix   0", defer)};
}

std::vector<uint32_t> Keys(Harness& h, std::vector<uint32_t>* tasks = nullptr) {
    std::vector<uint32_t> keys;
    for (uint32_t key; (key = ReadNext(h)) != kNoRecord && keys.size() < 20;) {
        keys.push_back(key);
        if (tasks != nullptr) tasks->push_back(mpp::StateOf<mpp::AssignmentRecord>(h.ps()).task_uid);
    }
    return keys;
}

TEST(AssignmentFixFix, RecordSizesAndEmptySlots) {
    const std::vector<uint8_t> records = Concat({
        Record(238, 1, 1, ~40u),        // word 200 is no chain reference: 238 bytes long
        Record(204, 2, ~76u),           // and the next starts as a 204-byte record again
        Record(204, 3, 0),              // an empty slot
        Record(238, 4, 0, ~112u),       // word 200 of 0 in a 238-byte record with its list at 234
        Record(238, 5, 1, 0),           // an empty 238-byte slot
        Record(204, 6, 0xFFFFFFFF),     // a record without an item list
        Record(204, 0xFFFFFFFF, ~40u),  // the end of the records
        Record(204, 8, ~40u),
    });
    Harness h;
    OpenAssignments(h, MPP_FILEID_PROJECT98, FixFixStreams(records, std::vector<uint8_t>(kDeferSize, 0)));
    std::vector<uint32_t> tasks;
    EXPECT_EQ(Keys(h, &tasks), (std::vector<uint32_t>{1, 2, 4, 6}));
    EXPECT_EQ(tasks, (std::vector<uint32_t>{10, 20, 40, 60}));
    // The end stays the end.
    EXPECT_EQ(ReadNext(h), kNoRecord);
}

TEST(AssignmentFixFix, SlotsOfZeroWordsToTheEndOfTheStream) {
    Harness h;
    const std::vector<uint8_t> records = Concat({Record(204, 1, ~40u), Record(204, 2, 0), Record(204, 3, 0)});
    OpenAssignments(h, MPP_FILEID_PROJECT2002, FixFixStreams(records, std::vector<uint8_t>(kDeferSize, 0)));
    EXPECT_EQ(Keys(h), (std::vector<uint32_t>{1}));
}

TEST(AssignmentFixFix, NoRecordsWithoutTheDeferredStream) {
    Harness h;
    OpenAssignments(h, MPP_FILEID_PROJECT98, {Stream("FixFix   0", Record(204, 1, ~40u))});
    EXPECT_EQ(ReadNext(h), kNoRecord);
}

// One 238-byte record with every field the layout reads, and an item list with custom text 1.
TEST(AssignmentFixFix, TheFieldsOfARecordAndItsItemList) {
    DeferStream defer(kDeferSize);
    defer.Chain({36}, Utf16(u"Custom"));                                 // the text
    defer.Chain({108}, ItemList().U32(79, ~36u).U32(149, 900).bytes());  // custom text 1, duration 1
    Bytes r;
    r.u32(7)              // key
        .u32(0x80000)     // flag word 0
        .u32(0x2001)      // flag word 1
        .u32(0x3)         // flag word 2
        .u32(12)          // task
        .u32(0xFFFF0001)  // resource: none
        .u16(4800)        // start time
        .u16(11692)       // start day
        .u16(10200)       // finish time
        .u16(11703)       // finish day
        .zeros(4)
        .u32(1200)  // delay 1
        .u16(7)     // delay unit
        .u32(2400)  // delay 2
        .zeros(16)
        .at(62)
        .u16(2)      // cost rate table
        .u16(4801)   // baseline start time
        .u16(11600)  // baseline start day
        .u16(10201)  // baseline finish time
        .u16(11610)  // baseline finish day
        .zeros(8)
        .at(80)
        .u32(10000);  // units
    // The 48-bit amounts: 84 work, 90 C, 96 actual, 102 E, 108 B, 114 A, 120 D, 126 baseline work,
    // 132 cost, 138 cost A, 144 cost B, 150 cost C, 156 cost E, 162 baseline cost; a high part
    // that the layout drops.
    for (uint32_t v : {4800u, 3u, 1200u, 5u, 2u, 1u, 4u, 4000u, 500u, 6u, 7u, 8u, 9u, 450u}) r.u32(v).u16(1);
    r.pad_to(200).u32(1).pad_to(234).u32(~108u);
    Harness h;
    OpenAssignments(h, MPP_FILEID_PROJECT98, FixFixStreams(r, defer.bytes()));
    ASSERT_EQ(ReadNext(h), 7u);
    const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
    EXPECT_EQ(a.flags_word[0], 0x80000u);
    EXPECT_EQ(a.flags_word[1], 0x2001u);
    EXPECT_EQ(a.flags_word[2], 3u);
    EXPECT_EQ(a.task_uid, 12u);
    // Read whole: as a u16 the marker of no resource would be resource 1.
    EXPECT_EQ(a.resource_uid, 0xFFFF0001u);
    EXPECT_EQ(a.start.time, 4800);
    EXPECT_EQ(a.start.day, 11692);
    EXPECT_EQ(a.start_day2, 11692);
    EXPECT_EQ(a.finish.time, 10200);
    EXPECT_EQ(a.finish.day, 11703);
    EXPECT_EQ(a.finish_day2, 11703);
    EXPECT_EQ(a.assignment_delay, 1200u);
    EXPECT_EQ(a.delay_unit, 7);
    EXPECT_EQ(a.leveling_delay, 2400u);
    EXPECT_EQ(a.cost_rate_table, 2);
    EXPECT_EQ(a.baseline_start.time, 4801);
    EXPECT_EQ(a.baseline_start.day, 11600);
    EXPECT_EQ(a.baseline_finish.time, 10201);
    EXPECT_EQ(a.baseline_finish.day, 11610);
    EXPECT_EQ(cells::U32(a.units), 10000u);
    EXPECT_EQ(cells::U32(a.work), 4800u);
    EXPECT_EQ(cells::U32(a.actual_work), 1200u);
    EXPECT_EQ(cells::U32(a.baseline_work), 4000u);
    EXPECT_EQ(cells::U32(a.remaining_work), 1u);
    EXPECT_EQ(cells::U32(a.regular_work), 2u);
    EXPECT_EQ(cells::U32(a.overtime_work), 3u);
    EXPECT_EQ(cells::U32(a.remaining_overtime_work), 4u);
    EXPECT_EQ(cells::U32(a.actual_overtime_work), 5u);
    EXPECT_EQ(cells::U32(a.actual_cost), 6u);
    EXPECT_EQ(cells::U32(a.remaining_cost), 7u);
    EXPECT_EQ(cells::U32(a.overtime_cost), 8u);
    EXPECT_EQ(cells::U32(a.actual_overtime_cost), 0u);  // no source in this layout
    EXPECT_EQ(cells::U32(a.remaining_overtime_cost), 9u);
    EXPECT_EQ(cells::U32(a.cost), 500u);
    EXPECT_EQ(cells::U32(a.baseline_cost), 450u);
    EXPECT_EQ(a.percent_work_complete, 2500);
    EXPECT_EQ(cells::U32(a.work_variance), 0u);  // no resource, so no work variance
    EXPECT_EQ(cells::U32(a.cost_variance), 50u);
    // The item list named at offset 234.
    ASSERT_NE(a.custom_text[0].handle, 0u);
    EXPECT_EQ(a.custom_text[0].units[0], u'C');
    EXPECT_EQ(a.custom_duration[0], 900u);
    EXPECT_EQ(ReadNext(h), kNoRecord);
}

// Custom flags, as the reader puts them into the record: a 204-byte record from its flag words,
// a 238-byte record from its field bitmap, whose flag words hold memory of the saving program.
TEST(AssignmentFixFix, CustomFlags) {
    // The field bitmap of every 238-byte record of the corpus: the flags' 20 bits clear.
    constexpr uint64_t kNoFlags = 0xFFFFFFC00F801FFFull;
    struct Case {
        const char* what;
        uint32_t size;
        uint32_t word1, word2;
        uint64_t bitmap;
        uint32_t flags;  // bit i: flag i + 1
    };
    const Case cases[] = {
        {"flag 1 is bit 13 of word 1", 204, 1u << 13, 0, 0, 1u << 0},
        {"flag 9 is bit 21", 204, 1u << 21, 0, 0, 1u << 8},
        {"flag 10 is bit 12", 204, 1u << 12, 0, 0, 1u << 9},
        {"flag 11 is bit 0 of word 2", 204, 0, 1, 0, 1u << 10},
        {"flag 20 is bit 9 of word 2", 204, 0, 1u << 9, 0, 1u << 19},
        {"the other bits of the words are no flags", 204, 0x00000C00 | 1u << 22, ~0x3FFu, 0, 0},
        {"a 238-byte record: flag 1 is bit 14 of the bitmap", 238, 0, 0, kNoFlags | 1u << 14, 1u << 0},
        {"flag 9 bit 22", 238, 0, 0, kNoFlags | 1u << 22, 1u << 8},
        {"flag 10 bit 13", 238, 0, 0, kNoFlags | 1u << 13, 1u << 9},
        {"flag 11 bit 28", 238, 0, 0, kNoFlags | 1u << 28, 1u << 10},
        {"flag 20 bit 37", 238, 0, 0, kNoFlags | 1ull << 37, 1u << 19},
        {"the flag words of a 238-byte record are no flags", 238, 0x00693E48, 0x0008D8A2, kNoFlags, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes r(Record(c.size, 3, c.size == 204 ? 0xFFFFFFFFu : 1u, 0xFFFFFFFFu));
        r.put_u32_at(8, c.word1).put_u32_at(12, c.word2);
        if (c.size == 238) r.put_u64_at(206, c.bitmap);
        Harness h;
        OpenAssignments(h, MPP_FILEID_PROJECT98, FixFixStreams(r, std::vector<uint8_t>(kDeferSize, 0)));
        ASSERT_EQ(ReadNext(h), 3u);
        const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
        uint32_t flags = 0;
        for (uint32_t i = 0; i < 20; ++i) flags |= (a.custom_flag[i] & 1u) << i;
        EXPECT_EQ(flags, c.flags);
    }
}

}  // namespace

namespace {

// The Project 98-format saves of the generated projects: their assignment section is passed
// over (no resource records), so their records are read here directly and compared with the
// XML export: every assignment, of the right task, without a resource.
TEST(AssignmentFixFixCorpus, EveryRecordOfTheProject98FormatSaves) {
    namespace fs = std::filesystem;
    const fs::path generated = fs::path(MPP_CORPUS_DIR) / "generated";
    if (!fs::exists(generated)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(generated)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".mpp" || name.find("-mpp8") == std::string::npos) continue;
        const std::string xml = PairedMspdi(e.path().string());
        if (xml.empty()) continue;
        std::optional<MspdiProject> project = ReadMspdi(xml);
        ASSERT_TRUE(project) << xml;
        std::multiset<std::string> theirs, ours;
        for (const MspdiRecord& x : project->assignments) theirs.insert(x.Get("TaskUID") + "/" + x.Get("ResourceUID"));

        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Harness h;
        ASSERT_EQ(h.Open(bytes, MPP_FILEID_PROJECT98), 0) << name;
        while (ReadNext(h) != kNoRecord && ours.size() <= theirs.size()) {
            const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
            const int32_t resource = static_cast<int32_t>(a.resource_uid);  // the XML writes -65535
            ours.insert(std::to_string(a.task_uid) + "/" + std::to_string(resource));
        }
        // The XML of a later year may come from a later revision of the project (task-durations'
        // Project 98 save has 90 of its 110 assignments): there every record must be one of its.
        if (SavingYear(name) == SavingYear(fs::path(xml).filename().string()))
            EXPECT_EQ(ours, theirs) << name;
        else
            EXPECT_TRUE(std::includes(theirs.begin(), theirs.end(), ours.begin(), ours.end())) << name;
        EXPECT_FALSE(ours.empty()) << name;
        ++files;
    }
    EXPECT_GE(files, 10u);
}

}  // namespace
