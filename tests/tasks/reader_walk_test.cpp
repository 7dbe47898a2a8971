// The walk over the task records: which rows each layout delivers for the IDs it holds (the rows
// 1 to n in the FixedMeta layout, the end at the first gap in the FixFix layout), with and
// without a pause after every row, and the placeholders of null tasks.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "filter/tasks/task_state.h"
#include "filter/lookups/task_table.h"
#include "host/services/storage.h"
#include "tests/tasks/reader_support.h"

namespace {

using namespace mpp;
using namespace mpp::testing;

// The rows as "id" or "blank id", in order.
std::vector<std::string> Rows(const TaskSection& s) {
    std::vector<std::string> rows;
    for (const ReadTask& t : s.tasks)
        rows.push_back((t.record.blank_row ? "blank " : "") + std::to_string(t.record.id));
    return rows;
}

IndexedProject Indexed(uint16_t file_id, const std::vector<uint32_t>& ids) {
    IndexedProject p;
    p.file_id = file_id;
    p.record_size = file_id == MPP_FILEID_PROJECT2013 ? 202 : 206;
    for (uint32_t id : ids)
        p.tasks.push_back(
            {.id = id, .unique_id = 100 + id, .name = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + id))});
    return p;
}

FixFixProject FixFix(const std::vector<uint32_t>& ids) {
    FixFixProject p;
    for (uint32_t id : ids) p.tasks.push_back({.id = id, .unique_id = 100 + id, .name = u"T"});
    return p;
}

struct WalkCase {
    const char* what;
    uint16_t file_id;
    std::vector<uint32_t> ids;
    std::vector<std::string> rows;
    bool damaged = false;  // the host hears that the task "FixedData" is damaged
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class TaskWalk : public ::testing::TestWithParam<std::tuple<WalkCase, bool>> {};

TEST_P(TaskWalk, DeliversTheRowsOfItsLayout) {
    const auto& [c, pause] = GetParam();
    Harness h;
    const std::vector<uint8_t> file = c.file_id == MPP_FILEID_PROJECT98 ? FixFixProjectFile(FixFix(c.ids))
                                                                        : IndexedProjectFile(Indexed(c.file_id, c.ids));
    const TaskSection s = ReadTaskSection(h, file, c.file_id, pause);
    ASSERT_FALSE(s.fatal);
    EXPECT_TRUE(s.ended);
    EXPECT_EQ(Rows(s), c.rows);
    const host::StreamDamage damage = host::DocumentDamageOf(h.file());
    EXPECT_EQ(damage.stream, c.damaged ? "   114/TBkndTask/FixedData" : "");
    // A pausing host gets one row per call; the FixFix layout's look-ahead ends the section in the
    // call of its last row, the FixedMeta layout finds the end in a call of its own.
    if (pause) {
        EXPECT_EQ(s.read_calls,
                  c.file_id == MPP_FILEID_PROJECT98 ? std::max<size_t>(c.rows.size(), 1) : c.rows.size() + 1);
    }
    // The project summary task is a record of its own before the first task's, and its row comes
    // first in either layout.
    EXPECT_EQ(s.record_breaks, c.rows.size() + 1);
}

// The FixedMeta layout numbers its rows 1 to n: an ID no record has is a deleted record's, no row
// (a null task has a record of its own, below).
const WalkCase kWalks[] = {
    {"a missing ID is no row", MPP_FILEID_PROJECT2007, {1, 2, 4}, {"1", "2", "3"}},
    {"the same IDs end at the gap", MPP_FILEID_PROJECT98, {1, 2, 4}, {"1", "2"}},
    {"an index starting at 3", MPP_FILEID_PROJECT2010, {3}, {"1"}},
    {"slots out of ID order", MPP_FILEID_PROJECT2013, {2, 1, 5}, {"1", "2", "3"}},
    {"a FixFix index starting at 2 has no rows", MPP_FILEID_PROJECT98, {2, 3}, {}},
    // A damaged ID beyond what the task "FixedMeta" can number takes its place by it, the last.
    {"an ID far beyond the slots", MPP_FILEID_PROJECT2010, {1, 4000000, 2}, {"1", "2", "3"}, true},
    {"an ID within twice the slots", MPP_FILEID_PROJECT2007, {1, 9, 2}, {"1", "2", "3"}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, TaskWalk, ::testing::Combine(::testing::ValuesIn(kWalks), ::testing::Bool()),
                         [](const auto& param_info) {
                             std::string name = std::get<0>(param_info.param).what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name + (std::get<1>(param_info.param) ? "_paused" : "");
                         });

// Project 2013 keeps a null task as a 16-byte placeholder whose slot passes the tasks' mask, with
// its two words in the older order (unique ID, then ID), unlike its task records. Read in the
// records' order it would be a row 8 with task 2's unique ID (and the next record's bytes as its
// fixed fields), after blank rows 6 and 7; read in its own, it is the blank row 4 of unique ID 8.
TEST(TaskWalkPlaceholders, APlaceholderOf2013IsTheBlankRowOfItsId) {
    IndexedProject p = Indexed(MPP_FILEID_PROJECT2013, {1, 2, 3});
    p.tasks.push_back({.id = 4, .unique_id = 8, .placeholder = true});  // stored as 8, then 4
    p.tasks.push_back({.id = 5, .unique_id = 105, .name = u"T5"});
    p.tasks[1].unique_id = 4;
    Harness h;
    const TaskSection s = ReadTaskSection(h, IndexedProjectFile(p), p.file_id);
    ASSERT_FALSE(s.fatal);
    EXPECT_EQ(Rows(s), (std::vector<std::string>{"1", "2", "3", "blank 4", "5"}));
    EXPECT_EQ(s.tasks[3].record.unique_id, 8u);
    EXPECT_EQ(s.tasks[4].record.unique_id, 105u);
    ASSERT_NE(FindTaskByUniqueId(4, h.ps()), nullptr);
    EXPECT_EQ(FindTaskByUniqueId(4, h.ps())->id, 2u);
}

// In the earlier versions a placeholder stands at its own ID and its row is blank, also when its
// flags2 lacks the blank-row bit; its 16 bytes are never decoded as a task's record.
TEST(TaskWalkPlaceholders, APlaceholderOfEarlierVersionsIsABlankRow) {
    IndexedProject p = Indexed(MPP_FILEID_PROJECT2010, {1});
    p.tasks.push_back({.id = 2, .unique_id = 2, .placeholder = true});
    p.tasks.push_back({.id = 3, .unique_id = 103, .record = {{40, U16Bytes(1)}}, .name = u"T3"});
    Harness h;
    const TaskSection s = ReadTaskSection(h, IndexedProjectFile(p), p.file_id);
    ASSERT_FALSE(s.fatal);
    EXPECT_EQ(Rows(s), (std::vector<std::string>{"1", "blank 2", "3"}));
    EXPECT_EQ(s.tasks[2].record.outline_level, 1u);
    EXPECT_EQ(FindTaskByUniqueId(2, h.ps()), nullptr);
}

// Rows as "ID:unique ID", "blank" before a null task's.
std::vector<std::string> IdRows(const TaskSection& s) {
    std::vector<std::string> rows;
    for (const ReadTask& t : s.tasks)
        rows.push_back((t.record.blank_row ? "blank " : "") + std::to_string(t.record.id) + ":" +
                       std::to_string(t.record.unique_id));
    return rows;
}

// Nine rows (null tasks 1, 3, 7 and 8 around the tasks T1 to T5), then the null tasks 1, 3 and 7
// and the task T3 deleted. Each deleted record keeps a slot whose flags have 2, its ID the one
// it had when it was deleted. Project 2007 and 2010 format saves leave the other task records
// with their IDs from before (2, 4, 6, 9) and write the null task's again (ID 4); the other
// formats write every record with the ID of its row. Either way the rows are the five left, at
// their IDs, the null task a blank row with its unique ID, and no row of a deleted record.
TEST(TaskWalkDeletions, ADeletedRecordIsNoRowANullTaskIsOne) {
    constexpr uint32_t kDeleted = 0x2;
    struct Case {
        uint16_t file_id;
        bool ids_from_before;
    };
    const Case cases[] = {
        {MPP_FILEID_PROJECT2000, false}, {MPP_FILEID_PROJECT2007, true},  {MPP_FILEID_PROJECT2010, true},
        {MPP_FILEID_PROJECT2010, false}, {MPP_FILEID_PROJECT2013, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_id) + (c.ids_from_before ? " IDs from before" : ""));
        IndexedProject p{.file_id = c.file_id, .record_size = c.file_id == MPP_FILEID_PROJECT2013 ? 202u : 206u};
        auto task = [&](uint32_t unique_id, uint32_t before, uint32_t now, const char16_t* name) {
            return IndexedTask{.id = c.ids_from_before ? before : now, .unique_id = unique_id, .name = name};
        };
        p.tasks = {
            {.id = 1, .unique_id = 1, .slot_flags = kDeleted, .placeholder = true},
            task(2, 2, 1, u"T1"),
            {.id = 2, .unique_id = 3, .slot_flags = kDeleted, .placeholder = true},
            task(4, 4, 2, u"T2"),
            {.id = 3, .unique_id = 5, .slot_flags = kDeleted},  // its variable data goes with it
            task(6, 6, 3, u"T4"),
            {.id = 4, .unique_id = 7, .slot_flags = kDeleted, .placeholder = true},
            {.id = 4, .unique_id = 8, .placeholder = true},
            task(9, 9, 5, u"T5"),
        };
        Harness h;
        const TaskSection s = ReadTaskSection(h, IndexedProjectFile(p), p.file_id);
        ASSERT_FALSE(s.fatal);
        EXPECT_EQ(IdRows(s), (std::vector<std::string>{"1:2", "2:4", "3:6", "blank 4:8", "5:9"}));
        ASSERT_EQ(s.tasks.size(), 5u);
        EXPECT_EQ(Utf8(s.tasks[2].name), "T4");
        EXPECT_EQ(host::DocumentDamageOf(h.file()).stream, "");
        // The assignments find the tasks at their rows' IDs.
        ASSERT_NE(FindTaskByUniqueId(6, h.ps()), nullptr);
        EXPECT_EQ(FindTaskByUniqueId(6, h.ps())->id, 3u);
        EXPECT_EQ(FindTaskByUniqueId(5, h.ps()), nullptr);
    }
}

// The header counts the slots that hold the project's records; the slots after them are left
// over from an earlier save: copies of counted slots and records deleted since, with the flags
// of live ones. None of them is a row, nor takes an ID from the tasks.
TEST(TaskWalkDeletions, SlotsPastTheHeadersCountAreNoRows) {
    IndexedProject p{.file_id = MPP_FILEID_PROJECT2010, .record_size = 206};
    p.tasks = {
        {.id = 2, .unique_id = 41, .name = u"Task2"},
        {.id = 1, .unique_id = 86, .name = u"Task1"},
        {.id = 1, .unique_id = 75, .name = u"Old"},  // left over: a record deleted since
        {.id = 6, .unique_id = 87, .name = u"Old"},
        {.id = 1, .unique_id = 86, .name = u"Task1"},  // a copy of a counted slot
    };
    p.counted_tasks = 2;
    Harness h;
    const TaskSection s = ReadTaskSection(h, IndexedProjectFile(p), p.file_id);
    ASSERT_FALSE(s.fatal);
    EXPECT_EQ(IdRows(s), (std::vector<std::string>{"1:86", "2:41"}));
    EXPECT_EQ(FindTaskByUniqueId(75, h.ps()), nullptr);
}

// The task record size is the shortest distance between records over every slot: the record
// after the summary task's may lie far from it, past records that no slot points at any more
// (tasks deleted and added again), and the tasks still decode by their layout.
TEST(TaskWalkDeletions, TheRecordSizeIsMeasuredBetweenTheClosestRecords) {
    for (uint16_t file_id : {MPP_FILEID_PROJECT2007, MPP_FILEID_PROJECT2010, MPP_FILEID_PROJECT2013}) {
        SCOPED_TRACE(file_id);
        const uint32_t size = file_id == MPP_FILEID_PROJECT2013 ? 202 : file_id == MPP_FILEID_PROJECT2010 ? 206 : 264;
        IndexedProject p{.file_id = file_id, .record_size = size};
        const std::vector<Patch> level = {{size == 202 ? 172u : 40u, U16Bytes(1)}};  // outline level 1
        p.tasks = {
            {.id = 1, .unique_id = 86, .record = level, .gap_before = 12 * size, .name = u"Task1"},
            {.id = 2, .unique_id = 41, .record = level, .name = u"Task2"},
        };
        Harness h;
        const TaskSection s = ReadTaskSection(h, IndexedProjectFile(p), p.file_id);
        ASSERT_FALSE(s.fatal);
        EXPECT_EQ(StateOf<TaskState>(h.ps()).record_size, size);
        ASSERT_EQ(s.tasks.size(), 2u);
        EXPECT_EQ(s.tasks[0].record.outline_level, 1u);
        EXPECT_EQ(s.tasks[1].outline_number(), "2");
    }
}

// A task without a unique ID is delivered like any other but is not remembered: the table keeps
// unique ID 0 for nothing, so an assignment naming it finds no task.
TEST(TaskWalkTable, ATaskWithUniqueId0IsReadButNotRemembered) {
    FixFixProject p = FixFix({1, 2, 3});
    p.tasks[1].unique_id = 0;
    p.tasks[1].name = u"Middle";
    Harness h;
    const TaskSection s = ReadTaskSection(h, FixFixProjectFile(p), MPP_FILEID_PROJECT98);
    ASSERT_FALSE(s.fatal);
    EXPECT_EQ(Rows(s), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Utf8(s.tasks[1].name), "Middle");
    EXPECT_EQ(mpp::StateOf<mpp::LookupTables>(h.ps()).tasks.used, 2u);
    EXPECT_EQ(FindTaskByUniqueId(0, h.ps()), nullptr);
    ASSERT_NE(FindTaskByUniqueId(103, h.ps()), nullptr);
    EXPECT_EQ(FindTaskByUniqueId(103, h.ps())->id, 3u);
}

// Outline levels 1, 2, 2, 3, 1, 2 number the tasks 1, 1.1, 1.2, 1.2.1, 2, 2.1; a pause between
// rows keeps the counters.
TEST(TaskWalkOutline, LevelsNumberTheTasks) {
    for (bool pause : {false, true}) {
        FixFixProject p = FixFix({1, 2, 3, 4, 5, 6});
        const uint16_t levels[] = {1, 2, 2, 3, 1, 2};
        for (size_t i = 0; i < p.tasks.size(); ++i) p.tasks[i].level = levels[i];
        Harness h;
        const TaskSection s = ReadTaskSection(h, FixFixProjectFile(p), MPP_FILEID_PROJECT98, pause);
        ASSERT_FALSE(s.fatal);
        std::vector<std::string> numbers;
        for (const ReadTask& t : s.tasks) numbers.push_back(t.outline_number());
        EXPECT_EQ(numbers, (std::vector<std::string>{"1", "1.1", "1.2", "1.2.1", "2", "2.1"})) << "pause " << pause;
    }
}

}  // namespace
