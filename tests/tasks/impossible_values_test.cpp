// Values a task record cannot hold — a date after 2149, a cost that is no number, a code outside
// its list — are damage: the field is written empty, the record's stream is reported damaged
// with what it holds, and the other fields and rows stay as they are. Day 0 is no date.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/services/storage.h"
#include "tests/fixtures/bytes.h"
#include "tests/tasks/reader_support.h"

namespace {

using namespace mpp;
using namespace mpp::testing;

constexpr uint16_t kLastDay = 60631;  // 31 December 2149
// A field begun without a value (the missing word of its column follows, if any), and one left
// empty.
const std::string kNoValue = "103 FieldBegin";
const std::string kEmpty = "103 FieldBegin";

// The 206-byte record (FileId 1228): finish at 68 (its day at 70), cost at 150, task type at 94,
// constraint type at 56. Row columns: 3 Finish, 6 Cost, 54 Constraint Type, 76 Type.
// (A constructor rather than a plain aggregate: GCC 12 at -O3 takes the cleanup of a half-built
// table of aggregate cases for a read of members it cannot prove set, a false maybe-uninitialized.)
struct Case {
    Case(const char* w, Patch p, uint32_t c, std::string text, bool alone, const char* why)
        : what(w), patch(std::move(p)), column(c), written(std::move(text)), whole(alone), damage(why) {}
    const char* what;
    Patch patch;
    uint32_t column;
    std::string written;  // how the column's field begins, as the trace shows it
    bool whole;           // and nothing follows
    const char* damage;   // the reason the host keeps for "FixedData"; null: no damage
};

TEST(TaskImpossibleValues, AreReportedAndWrittenEmpty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"a finish after 2149", {70, U16Bytes(kLastDay + 1)}, 3, kNoValue, false, "holds a date after 2149"},
        {"the last day", {70, U16Bytes(kLastDay)}, 3, "9 Value i32 60631", true, nullptr},
        {"day 0", {70, U16Bytes(0)}, 3, kNoValue, false, nullptr},
        {"a cost that is NaN", {150, F64Bytes(nan)}, 6, kNoValue, false, "holds a cost that is no number"},
        {"an infinite cost", {150, F64Bytes(-infinity)}, 6, kNoValue, false, "holds a cost that is no number"},
        {"task type 77", {94, {77}}, 76, kEmpty, true, "holds a code outside its list"},
        {"constraint type 8", {56, U16Bytes(8)}, 54, kEmpty, true, "holds a code outside its list"},
        {"constraint type 7", {56, U16Bytes(7)}, 54, "103 FieldBegin | 97 Host", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedProject p{.file_id = MPP_FILEID_PROJECT2010, .record_size = 206};
        p.tasks.push_back({.id = 1, .unique_id = 5, .record = {c.patch, {42, U32Bytes(4800)}}, .name = u"One"});
        p.tasks.push_back({.id = 2, .unique_id = 6, .record = {{42, U32Bytes(9600)}}, .name = u"Two"});
        Harness h;
        const TaskSection s = ReadTaskSection(h, IndexedProjectFile(p), p.file_id);
        ASSERT_EQ(s.tasks.size(), 2u);
        EXPECT_EQ(s.tasks[0].record.duration, 4800u);  // the rest of the record is read
        EXPECT_EQ(s.tasks[1].record.duration, 9600u);
        const std::vector<std::string> row = TaskRowFields(h, 1);
        ASSERT_GT(row.size(), c.column);
        EXPECT_EQ(c.whole ? row[c.column] : row[c.column].substr(0, c.written.size()), c.written) << row[c.column];
        const host::StreamDamage damage = host::DocumentDamageOf(h.file());
        if (c.damage == nullptr) {
            EXPECT_EQ(damage.stream, "") << damage.reason;
            continue;
        }
        EXPECT_NE(damage.stream.find("TBkndTask/FixedData"), std::string::npos) << damage.stream;
        EXPECT_EQ(damage.reason.rfind(c.damage, 0), 0u) << damage.reason;
    }
}

// The project summary task's row and the FixFix layout report on their own record stream too.
TEST(TaskImpossibleValues, OfTheSummaryTaskAndTheFixFixLayout) {
    {
        IndexedProject p{.file_id = MPP_FILEID_PROJECT2010, .record_size = 206};
        p.summary_record = {{70, U16Bytes(kLastDay + 1)}};
        p.tasks.push_back({.id = 1, .unique_id = 5});
        Harness h;
        ASSERT_EQ(ReadTaskSection(h, IndexedProjectFile(p), p.file_id).tasks.size(), 1u);
        EXPECT_EQ(TaskRowFields(h, 0).at(3).rfind(kNoValue, 0), 0u);
        EXPECT_NE(host::DocumentDamageOf(h.file()).stream.find("TBkndTask/FixedData"), std::string::npos);
    }
    {
        // The FixFix record keeps its finish at 100 (time) and 102 (day).
        FixFixProject p;
        p.tasks.push_back({.id = 1, .unique_id = 1, .name = u"A", .record = {{102, U16Bytes(kLastDay + 1)}}});
        Harness h;
        ASSERT_EQ(ReadTaskSection(h, FixFixProjectFile(p), MPP_FILEID_PROJECT98).tasks.size(), 1u);
        const host::StreamDamage damage = host::DocumentDamageOf(h.file());
        EXPECT_NE(damage.stream.find("TBkndTask/FixFix   0"), std::string::npos) << damage.stream;
        EXPECT_EQ(damage.reason.rfind("holds a date after 2149", 0), 0u) << damage.reason;
    }
}

}  // namespace
