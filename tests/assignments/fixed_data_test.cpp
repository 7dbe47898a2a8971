// The assignment records of the FixedMeta layout: the walk of the assignment index and the
// "FixedData" formats of each version, with their derived values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/sections/sections.h"
#include "tests/assignments/assignment_files.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using namespace mpp::testing;

double Double(const ValueCell& cell) { return cells::Double(cell); }

// A record of size bytes holding only its unique ID and task: enough for the walk.
std::vector<uint8_t> KeyRecord(uint32_t unique_id, uint32_t size = 142) {
    Bytes b;
    b.u32(unique_id).u32(1).zeros(size - 8);
    return b;
}

class AssignmentWalk : public ::testing::Test {
protected:
    void Open(const std::vector<uint32_t>& keys) {
        std::vector<std::vector<uint8_t>> records;
        for (uint32_t k : keys) records.push_back(KeyRecord(k));
        OpenAssignments(h_, MPP_FILEID_PROJECT2010, FixedDataStreams(records));
    }
    uint32_t After(uint32_t last_key) {
        uint32_t next = 0;
        EXPECT_TRUE(h_.Guard([&] { next = NextAssignmentEntry(last_key, h_.ps()); }));
        return next;
    }
    Harness h_;
};

TEST_F(AssignmentWalk, FindsTheSmallestKeyAboveTheLastOne) {
    Open({9, 3, 5});
    struct Case {
        uint32_t last;
        uint32_t next;
    };
    // Asked in an order that moves the cursor both ways, as a host restoring older resume data
    // would.
    for (const Case& c : {Case{0, 3}, Case{5, 9}, Case{9, 0}, Case{3, 5}, Case{4, 5}, Case{2, 3}, Case{8, 9},
                          Case{0xFFFFFFFE, 0}, Case{0, 3}}) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(After(c.last), c.next);
    }
}

TEST_F(AssignmentWalk, SparseUniqueIdsAreFoundDirectly) {
    Open({3, 4000000000u});
    EXPECT_EQ(After(3), 4000000000u);
    EXPECT_EQ(After(4000000000u), 0u);
}

TEST_F(AssignmentWalk, AUniqueIdOfAllOnesIsNoRecordAndHidesNoOther) {
    Open({1, 2, 0xFFFFFFFF});
    EXPECT_EQ(After(1), 2u);
    EXPECT_EQ(After(2), 0u);
}

TEST_F(AssignmentWalk, TheReadLoopsKeysDeliverEveryRecordOnce) {
    Open({7, 2, 12});
    std::vector<uint32_t> keys;
    for (uint32_t key; (key = ReadNext(h_)) != kNoRecord && keys.size() < 10;) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{2, 7, 12}));
}

// Where each format keeps its fields (as the documents' field maps place them; the stop's and
// resume's day, their time standing before it); -1: not in this format. The actual start's
// presence is marked by the stop day in FileId 1224 and 1226, by the resume day in 1228 and 1233
// (the actual finish's by the other).
struct Format {
    uint16_t file_id;
    int task, resource, start, finish, stop, resume, assignment_delay, leveling_delay, cost_rate, baseline_start,
        baseline_finish, units, work, actual, amount_a, amount_b, baseline_work, cost, cost_a, cost_b, baseline_cost;
    uint32_t size;
    bool resume_marks_start;
};

constexpr Format kFormats[] = {
    {1224, 4, 8, 14, 18, 46, 22, 24, 30, 34, 38, 42, 54, 62, 70, 86, 78, 94, 102, 110, 118, 126, 142, false},
    {1226, 4, 8, 14, 18, 46, 22, 24, 30, 34, 38, 42, 54, 62, 70, 86, 78, 94, 102, 110, 118, 126, 142, false},
    {1228, 4, 8, 14, 18, 38, 22, 24, 30, 34, -1, -1, 46, 54, 62, 78, 70, -1, 86, 94, 102, -1, 110, true},
    {1233, 4, 8, 54, 58, 106, 62, 64, 100, 94, -1, -1, 12, 20, 28, 44, 36, -1, 68, 76, 84, -1, 110, true},
};

// A record of the format with distinct values in every field it has.
std::vector<uint8_t> FormatRecord(const Format& f, uint32_t unique_id, uint32_t resource) {
    Bytes b;
    b.u32(unique_id).zeros(f.size - 4);
    // A field of the format, when it has it: u16 days, u32 IDs and delays, doubles.
    auto put = [&](int at, auto v) {
        if (at < 0) return;
        const auto offset = static_cast<size_t>(at);
        if constexpr (std::is_same_v<decltype(v), uint16_t>) {
            b.put_u16_at(offset, v);
        } else if constexpr (std::is_same_v<decltype(v), uint32_t>) {
            b.put_u32_at(offset, v);
        } else {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            b.put_u64_at(offset, bits);
        }
    };
    auto u16 = [&](int at, uint16_t v) { put(at, v); };
    auto u32 = [&](int at, uint32_t v) { put(at, v); };
    auto f64 = [&](int at, double v) { put(at, v); };
    u32(f.task, 21);
    u32(f.resource, resource);
    u16(f.start, 11692);
    u16(f.finish, 11703);
    u16(f.stop, 11693);
    u16(f.stop - 2, 7800);  // 13:00
    u16(f.resume, 11704);
    u16(f.resume - 2, 4800);  // 08:00
    u32(f.assignment_delay, 4800);
    u32(f.leveling_delay, 9600);
    if (f.cost_rate >= 0) b.put_u16_at(static_cast<size_t>(f.cost_rate), 3);  // one byte; the next stays 0
    u16(f.baseline_start, 11000);
    u16(f.baseline_finish, 11010);
    f64(f.units, 10000.0);
    f64(f.work, 4800000.0);
    f64(f.actual, 1200000.0);
    f64(f.amount_a, 3600000.0);
    f64(f.amount_b, 4700000.0);
    f64(f.baseline_work, 4000000.0);
    f64(f.cost, 500.0);
    f64(f.cost_a, 125.0);
    f64(f.cost_b, 375.0);
    f64(f.baseline_cost, 450.0);
    return b;
}

void ExpectEveryFieldFromItsOffset(const Format& f) {
    Harness h;
    // The second record's resource has a unique ID above 16 bits, the third has none.
    OpenAssignments(
        h, f.file_id,
        FixedDataStreams({FormatRecord(f, 4, 2), FormatRecord(f, 5, 0x12345), FormatRecord(f, 6, 0xFFFF0001)}));
    ASSERT_EQ(ReadNext(h), 4u);
    const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
    EXPECT_EQ(a.assignment_uid, 4u);
    EXPECT_EQ(a.task_uid, 21u);
    EXPECT_EQ(a.resource_uid, 2u);
    EXPECT_EQ(a.start.day, 11692);
    EXPECT_EQ(a.finish.day, 11703);
    EXPECT_EQ(a.stop.day, 11693);
    EXPECT_EQ(a.stop.time, 7800);
    EXPECT_EQ(a.resume.day, 11704);
    EXPECT_EQ(a.resume.time, 4800);
    EXPECT_EQ(a.start_day2, f.resume_marks_start ? 11704 : 11693);
    EXPECT_EQ(a.finish_day2, f.resume_marks_start ? 11693 : 11704);
    EXPECT_EQ(a.assignment_delay, 4800u);
    EXPECT_EQ(a.leveling_delay, 9600u);
    EXPECT_EQ(a.delay_unit, 21);  // the project's format: the record keeps none
    EXPECT_EQ(a.cost_rate_table, 3);
    EXPECT_EQ(a.baseline_start.day, f.baseline_start >= 0 ? 11000 : kNoDay);
    EXPECT_EQ(a.baseline_finish.day, f.baseline_finish >= 0 ? 11010 : kNoDay);
    EXPECT_EQ(Double(a.units), 10000.0);
    EXPECT_EQ(Double(a.work), 4800000.0);
    EXPECT_EQ(Double(a.actual_work), 1200000.0);
    EXPECT_EQ(Double(a.remaining_work), 3600000.0);
    EXPECT_EQ(Double(a.regular_work), 4700000.0);
    EXPECT_EQ(Double(a.baseline_work), f.baseline_work >= 0 ? 4000000.0 : 0.0);
    EXPECT_EQ(Double(a.cost), 500.0);
    EXPECT_EQ(Double(a.actual_cost), 125.0);
    EXPECT_EQ(Double(a.remaining_cost), f.cost_b >= 0 ? 375.0 : 0.0);
    EXPECT_EQ(Double(a.baseline_cost), f.baseline_cost >= 0 ? 450.0 : 0.0);
    // Derived: 1,200,000 of 4,800,000 done; the variances against the baselines read.
    EXPECT_EQ(a.percent_work_complete, 25);
    EXPECT_EQ(Double(a.work_variance), 4800000.0 - (f.baseline_work >= 0 ? 4000000.0 : 0.0));
    EXPECT_EQ(Double(a.cost_variance), 500.0 - (f.baseline_cost >= 0 ? 450.0 : 0.0));
    for (const double v : {Double(a.overtime_work), Double(a.overtime_cost), Double(a.remaining_overtime_cost)})
        EXPECT_EQ(v, 0.0);

    // The resource's unique ID is read whole in every format, so that the marker of an
    // assignment without a resource stays one.
    ASSERT_EQ(ReadNext(h), 5u);
    EXPECT_EQ(a.resource_uid, 0x12345u);
    ASSERT_EQ(ReadNext(h), 6u);
    EXPECT_EQ(a.resource_uid, 0xFFFF0001u);
    EXPECT_EQ(ReadNext(h), kNoRecord);
}

TEST(AssignmentFormats, EveryFieldComesFromItsOffset) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.file_id);
        ExpectEveryFieldFromItsOffset(f);
    }
}

// Custom flags are bits of the assignment's "FixedMeta" slot, at places of their own per version;
// a Project 2007 or 2010 save also writes them as variable data, which can only add a flag.
TEST(AssignmentCustomFlags, AreBitsOfTheSlot) {
    struct Case {
        const char* what;
        uint16_t file_id;
        std::vector<uint16_t> bits;
        std::vector<uint16_t> var_flags;  // item types 16394-16413 holding 1, and 16395 holding 0
        uint32_t flags;                   // bit i: flag i + 1
    };
    const Case cases[] = {
        {"2000: flag 1", MPP_FILEID_PROJECT2000, {231}, {}, 1u << 0},
        {"2000: flag 10 before flag 1", MPP_FILEID_PROJECT2000, {230}, {}, 1u << 9},
        {"2000: flags 11 and 20", MPP_FILEID_PROJECT2000, {240, 249}, {}, 1u << 10 | 1u << 19},
        {"2007: flag 9", MPP_FILEID_PROJECT2007, {239}, {}, 1u << 8},
        {"2010: flag 1", MPP_FILEID_PROJECT2010, {226}, {}, 1u << 0},
        {"2010: flag 10", MPP_FILEID_PROJECT2010, {225}, {}, 1u << 9},
        {"2010: flag 20", MPP_FILEID_PROJECT2010, {244}, {}, 1u << 19},
        {"2010: the 2000 format's flag 1 is another bit", MPP_FILEID_PROJECT2010, {231}, {}, 1u << 5},
        {"2013: flag 1", MPP_FILEID_PROJECT2013, {113, 161}, {}, 1u << 0},
        {"2013: flag 10", MPP_FILEID_PROJECT2013, {113, 160}, {}, 1u << 9},
        {"2013: flags 11 and 20 apart from 1-10", MPP_FILEID_PROJECT2013, {113, 203, 212}, {}, 1u << 10 | 1u << 19},
        {"2013: the bits between are no flags", MPP_FILEID_PROJECT2013, {113, 170, 202, 213}, {}, 0},
        // Bits 111, 112, 165, 166, 257, 263 and 264: the slot of a Project 2013 build 15.0.4433 save,
        // whose fields are marked in another order.
        {"2013: a slot of another order keeps no flags",
         MPP_FILEID_PROJECT2013,
         {111, 112, 165, 166, 257, 263, 264},
         {},
         0},
        {"2013: no flag without the order's mark", MPP_FILEID_PROJECT2013, {161, 203}, {}, 0},
        {"2007: a variable-data flag adds to the slot's", MPP_FILEID_PROJECT2007, {231}, {16396}, 1u << 0 | 1u << 2},
        {"2007: a variable-data flag of 0 clears none", MPP_FILEID_PROJECT2007, {232}, {}, 1u << 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Node> streams = FixedDataStreams({KeyRecord(4)}, {c.bits});
        if (c.file_id != MPP_FILEID_PROJECT2000) {
            Var2Data v2;
            std::vector<VarMetaEntry> entries = {{4, v2.Item(Bytes().u16(0)), 16395}};
            for (uint16_t type : c.var_flags) entries.push_back({4, v2.Item(Bytes().u16(1)), type});
            streams.push_back(Stream("VarMeta", VarMetaBytes(static_cast<uint32_t>(entries.size()), entries)));
            streams.push_back(Stream("Var2Data", v2.bytes()));
        }
        Harness h;
        OpenAssignments(h, c.file_id, streams);
        ASSERT_EQ(ReadNext(h), 4u);
        const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
        uint32_t flags = 0;
        for (uint32_t i = 0; i < 20; ++i) flags |= (a.custom_flag[i] & 1u) << i;
        EXPECT_EQ(flags, c.flags);
    }
}

// A slot that the stream cuts short keeps no flags: the bytes past the end would read as set.
TEST(AssignmentCustomFlags, ASlotCutShortHasNone) {
    std::vector<Node> streams = FixedDataStreams({KeyRecord(4)}, {{113, 161}});
    std::vector<uint8_t>& meta = streams[0].bytes;
    meta.resize(16 + 30);
    Harness h;
    OpenAssignments(h, MPP_FILEID_PROJECT2013, streams);
    ASSERT_EQ(ReadNext(h), 4u);
    EXPECT_EQ(mpp::StateOf<mpp::AssignmentRecord>(h.ps()).custom_flag[0], 0);
}

TEST(AssignmentPercentComplete, IsWholePercentTruncatedAndZeroWithoutWork) {
    struct Case {
        double work, actual;
        int32_t percent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c :
         {Case{0.0, 5.0, 0}, Case{3.0, 1.0, 33}, Case{4.0, 4.0, 100}, Case{nan, 1.0, 0}, Case{1.0, 1e300, 0}}) {
        AssignmentRecord a{};
        cells::SetDouble(&a.work, c.work);
        cells::SetDouble(&a.actual_work, c.actual);
        DeriveFixedMetaValues(&a);
        EXPECT_EQ(a.percent_work_complete, c.percent) << c.work << " " << c.actual;
    }
}

TEST(AssignmentPercentComplete, IsHundredthsInTheFixFixLayout) {
    struct Case {
        uint32_t work, actual;
        int32_t percent;
    };
    for (const Case& c : {Case{0, 5, 0}, Case{4800, 1200, 2500}, Case{4800, 4800, 10000}, Case{1, 0xFFFFFFFF, 0}}) {
        AssignmentRecord a{};
        cells::SetU32(&a.work, c.work);
        cells::SetU32(&a.actual_work, c.actual);
        cells::SetU32(&a.baseline_work, 1000);
        DeriveFixFixValues(&a);
        EXPECT_EQ(a.percent_work_complete, c.percent) << c.work << " " << c.actual;
        EXPECT_EQ(cells::U32(a.work_variance), c.work - 1000);  // a negative variance wraps as the layout's integers do
    }
}

// Work variance is work minus baseline work in both layouts; an assignment without a resource
// (the one a task without resources keeps, whose record holds the task's hours) has none.
TEST(AssignmentWorkVariance, IsZeroWithoutAResource) {
    struct Case {
        const char* what;
        uint32_t resource_uid;
        uint32_t variance;  // hours, from work 8 and baseline work 3
    };
    const Case cases[] = {
        {"a resource", 5, 5},
        {"no resource", 0xFFFF0001u, 0},
        {"a resource unique ID above 0xFFFF", 0x12345, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssignmentRecord fixed_meta{}, fixfix{};
        fixed_meta.resource_uid = fixfix.resource_uid = c.resource_uid;
        cells::SetDouble(&fixed_meta.work, 8.0);
        cells::SetDouble(&fixed_meta.baseline_work, 3.0);
        cells::SetU32(&fixfix.work, 8);
        cells::SetU32(&fixfix.baseline_work, 3);
        DeriveFixedMetaValues(&fixed_meta);
        DeriveFixFixValues(&fixfix);
        EXPECT_EQ(cells::Double(fixed_meta.work_variance), c.variance);
        EXPECT_EQ(cells::U32(fixfix.work_variance), c.variance);
    }
}

}  // namespace
