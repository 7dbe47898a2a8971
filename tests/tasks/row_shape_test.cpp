// The shape of a task row: as many fields as the section announced for each FileId, each begun
// once; blank rows; tasks without a name; the name column with its indentation (and no outline
// number, which has its own column) and bold summary; the columns only the project summary row
// fills; and the release of the record's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filter/tasks/task_record.h"
#include "filter/values/value_state.h"
#include "host/services/memory.h"
#include "tests/tasks/row_support.h"

namespace {

using namespace mpp;
using mpp::testing::TaskRows;

// Ties a FileId to the number of columns a task section of that version announces. The tests use
// the count both as the expected number of fields and as the length of an expected row.
struct Version {
    uint16_t file_id;
    size_t columns;
};
// 1223 and 1225 are the FixFix layouts, for which FixedMetaFileId() is false. The counts differ by
// version, so a column such as 375 exists for 1228 and 1233 but not for 1226, whose last column is
// 341.
constexpr Version kVersions[] = {{1223, 200}, {1224, 275}, {1225, 200}, {1226, 342}, {1228, 381}, {1233, 381}};

// Checks the count from three sides: the columns the section announced, the fields the host model
// stored, and the field ends found in the trace. No file bytes are passed, so TaskRows sets up the
// FileId and layout without opening a document.
TEST(TaskRowShape, EveryColumnOfEachVersionIsOneFieldBegunOnce) {
    for (const Version& v : kVersions) {
        SCOPED_TRACE(v.file_id);
        TaskRows rows(v.file_id);
        rows.Name(u"Design");
        rows.task().outline_level = 1;
        ASSERT_TRUE(rows.Emit());
        EXPECT_EQ(rows.announced(), v.columns);
        EXPECT_EQ(rows.fields().size(), v.columns);
        const std::vector<int> begins = rows.FieldBegins();
        ASSERT_EQ(begins.size(), v.columns);
        // A 0 here would be a field that ended without being begun, and a 2 one that was begun
        // twice. FieldBegins() resets its count at each field end, so the index is the column
        // number.
        for (size_t c = 0; c < begins.size(); ++c) EXPECT_EQ(begins[c], 1) << "column " << c;
    }
}

// A blank row carries its ID (column 11) and, when a record stands behind it (a null task), its
// unique ID (column 10), so that a consumer can key it; every other field is empty.
TEST(TaskRowShape, ABlankRowHasOnlyItsIds) {
    struct Case {
        const char* what;
        // 0 stands for an ID that has no record behind it, and its unique ID cell is then empty
        // instead of "0".
        uint32_t unique_id;
        const char* unique_id_cell;
    };
    const Case cases[] = {
        {"a null task", 7, "7"},
        {"an ID without a record", 0, ""},
    };
    for (const Version& v : kVersions) {
        // The FixFix layouts ignore blank_row and would write a normal row here, which
        // TheFixFixLayoutHasNoBlankRows checks.
        if (!mpp::testing::FixedMetaFileId(v.file_id)) continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(v.file_id) + " " + c.what);
            TaskRows rows(v.file_id);
            // A blank row may carry the project summary task's variable data; none of it is written.
            rows.Name(u"Project summary");
            rows.task().blank_row = 1;
            rows.task().id = 3;
            rows.task().unique_id = c.unique_id;
            // Gives the duration column something to show if the row were wrongly written as a
            // normal task.
            rows.task().duration = 4800;
            ASSERT_TRUE(rows.Emit());
            // Starting from an all-empty row and comparing whole vectors catches a stray value in
            // any column, not just in the ones the test names.
            std::vector<std::string> expected(v.columns, "");
            expected[10] = c.unique_id_cell;
            expected[11] = "3";
            EXPECT_EQ(rows.cells(), expected);
            EXPECT_EQ(rows.FieldBegins(), std::vector<int>(v.columns, 1));
        }
    }
}

// A missing name normally means a record without fields, but blank_row takes precedence over that:
// the row still has its full 342 fields.
TEST(TaskRowShape, ABlankRowWithoutAnyNameIsStillARowOfItsIds) {
    TaskRows rows(1226);
    rows.task().blank_row = 1;
    rows.task().id = 2;
    rows.task().unique_id = 5;
    std::vector<std::string> expected(342, "");
    expected[10] = "5";
    expected[11] = "2";
    EXPECT_EQ(rows.Row(), expected);
}

// With blank_row set, the row still carries its name in column 0, so the flag has no effect in
// this layout.
TEST(TaskRowShape, TheFixFixLayoutHasNoBlankRows) {
    TaskRows rows(1223);
    rows.Name(u"Build");
    rows.task().blank_row = 1;
    rows.task().id = 4;
    ASSERT_TRUE(rows.Emit());
    EXPECT_EQ(rows.cells()[11], "4");
    EXPECT_EQ(rows.cells()[0], "Build");
}

TEST(TaskRowShape, ATaskWithoutANameIsARecordWithoutFields) {
    for (const Version& v : kVersions) {
        SCOPED_TRACE(v.file_id);
        TaskRows rows(v.file_id);
        rows.task().id = 3;
        rows.task().contact = mpp::testing::HostText(rows.ps(), u"Ann");
        // Counted after the contact text was allocated, so releasing that one handle must bring
        // the count to one less.
        const uint64_t handles = mpp::host::LiveHandleCount();
        ASSERT_TRUE(rows.Emit());
        EXPECT_TRUE(rows.fields().empty());
        // Emit() sends this record break itself after EmitTaskRow(), so a trace of this single
        // line means the row writer sent nothing at all.
        EXPECT_EQ(rows.trace(), std::vector<std::string>{"5 Break 5 record"});
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles - 1) << "the contact text is released";
    }
}

// The row writer has to free the texts because TaskRows::Clear() zeroes the record without
// releasing anything; a handle still held at that point would be lost.
TEST(TaskRowShape, EveryTextOfTheRecordIsReleased) {
    TaskRows rows(1228);
    ProcState* ps = rows.ps();
    // Taken before the first text is allocated, so an equal count after the row means that all
    // five texts set below were freed.
    const uint64_t handles = mpp::host::LiveHandleCount();
    rows.Name(u"Name");
    TaskRecord& t = rows.task();
    t.wbs = mpp::testing::HostText(ps, u"1.A");
    t.hyperlink.address = mpp::testing::HostText(ps, u"a.htm");
    t.custom_text[29] = mpp::testing::HostText(ps, u"Text30");
    t.notes_text = mpp::testing::HostText(ps, u"note");
    ASSERT_TRUE(rows.Emit());
    EXPECT_EQ(mpp::host::LiveHandleCount(), handles);
    // The handles are zeroed as well as freed, so the record does not keep a reference to released
    // memory.
    EXPECT_EQ(t.name.handle, 0u);
    EXPECT_EQ(t.custom_text[29].handle, 0u);
}

// Level 2 gives 2 x 4 = 8 spaces and level 0 none. An outline number is set as well, to show that
// it does not appear in front of the name.
TEST(TaskRowShape, TheNameIsIndentedFourSpacesALevel) {
    struct Case {
        uint16_t file_id;
        uint32_t level;
        const char* number;
        std::string name;
    };
    for (const Case& c : {Case{1223, 2, "1.2", "        Pour"}, Case{1225, 0, "", "Pour"},
                          Case{1228, 2, "1.2", "        Pour"}, Case{1224, 1, "3", "    Pour"}}) {
        SCOPED_TRACE(c.file_id);
        TaskRows rows(c.file_id);
        rows.Name(u"Pour");
        rows.task().outline_level = c.level;
        std::snprintf(rows.task().outline_number, mpp::kOutlineNumberSize, "%s", c.number);
        EXPECT_EQ(rows.Cell(0), c.name);
    }
}

// A host that asks for names as stored gets the name alone, in every layout, whatever its level
// (Outline Level gives the depth); a blank row's name field is empty.
TEST(TaskRowShape, PlainNamesAreTheNamesAsStored) {
    for (const uint16_t file_id : {uint16_t{1223}, uint16_t{1228}}) {
        SCOPED_TRACE(file_id);
        TaskRows rows(file_id);
        // The setting lives in the state of this ProcState, not in the task record, so it has to
        // be set for each new TaskRows and before the row is emitted.
        StateOf<ValueState>(rows.ps()).value_forms = MPP_VALUE_FORM_PLAIN_NAMES;
        rows.Name(u"Pour");
        rows.task().outline_level = 3;
        std::snprintf(rows.task().outline_number, mpp::kOutlineNumberSize, "%s", "1.1.1");
        const std::vector<std::string> row = rows.Row();
        ASSERT_GT(row.size(), 67u);
        EXPECT_EQ(row[0], "Pour");
        EXPECT_EQ(row[67], "3");
    }
    TaskRows blank(1228);
    StateOf<ValueState>(blank.ps()).value_forms = MPP_VALUE_FORM_PLAIN_NAMES;
    blank.Name(u"x");
    blank.task().blank_row = 1;
    blank.task().outline_level = 2;
    EXPECT_EQ(blank.Cell(0), "");
}

// The depth is limited to 256 levels, which gives 4 x 256 = 1,024 spaces. Without a limit, a
// damaged level of 0xFFFFFFFF would ask for about 17 billion.
TEST(TaskRowShape, AnOutlineLevelBeyondTheOutlineIsIndentedAsItsDeepestLevel) {
    TaskRows rows(1228);
    rows.Name(u"x");
    rows.task().outline_level = 0xFFFFFFFF;
    EXPECT_EQ(rows.Cell(0), std::string(size_t{4} * 256, ' ') + "x");
}

TEST(TaskRowShape, ASummaryTaskNameIsBold) {
    for (uint8_t summary : {uint8_t{0}, uint8_t{1}}) {
        TaskRows rows(1226);
        rows.Name(u"Phase");
        rows.task().summary = summary;
        ASSERT_TRUE(rows.Emit());
        std::vector<std::string> name_calls;
        for (const std::string& line : rows.trace()) {
            // The first Special call stops the scan, so characters of later columns do not mix
            // with those of the name.
            if (line.rfind("2 Special", 0) == 0) break;
            if (line.rfind("141 ", 0) == 0 || line.rfind("1 Char", 0) == 0) name_calls.push_back(line);
        }
        std::vector<std::string> expected = {"1 Char 'P'", "1 Char 'h'", "1 Char 'a'",
                                             "1 Char 's'", "1 Char 'e'", "141 TextAttribute 8 2 0 0"};
        // A summary name has the attribute switched on before its first character. The call that
        // switches it off after the last one is expected for both kinds of task.
        if (summary) expected.insert(expected.begin(), "141 TextAttribute 8 2 1 0");
        EXPECT_EQ(name_calls, expected) << "summary " << int{summary};
        EXPECT_EQ(rows.cells()[74], summary ? "Yes" : "No");
    }
}

// Here not even the call that switches the attribute off is sent, unlike for a plain task in the
// FixedMeta layout.
TEST(TaskRowShape, TheFixFixLayoutShowsTheSummaryFlagWithoutBold) {
    TaskRows rows(1223);
    rows.Name(u"Phase");
    rows.task().summary = 1;
    ASSERT_TRUE(rows.Emit());
    EXPECT_TRUE(std::none_of(rows.trace().begin(), rows.trace().end(),
                             [](const std::string& l) { return l.rfind("141 ", 0) == 0; }));
    EXPECT_EQ(rows.cells()[74], "Yes");
}

TEST(TaskRowShape, OutlineNumberAndWbsOnTheSummaryRowAndOtherRows) {
    struct Case {
        bool summary_row;
        const char16_t* wbs;  // null: the task has no WBS code
        std::string outline_number, wbs_cell;
    };
    // A missing WBS code falls back to the outline number as shown: "0" on the summary row,
    // whatever the record holds, and "2.1" elsewhere. A code of the task's own wins in both cases.
    for (const Case& c : {Case{true, nullptr, "0", "0"}, Case{false, nullptr, "2.1", "2.1"},
                          Case{false, u"A-7", "2.1", "A-7"}, Case{true, u"P", "0", "P"}}) {
        TaskRows rows(1228);
        rows.SummaryRow(c.summary_row);
        rows.Name(u"t");
        std::snprintf(rows.task().outline_number, mpp::kOutlineNumberSize, "2.1");
        if (c.wbs) rows.task().wbs = mpp::testing::HostText(rows.ps(), c.wbs);
        ASSERT_TRUE(rows.Emit());
        EXPECT_EQ(rows.cells()[68], c.outline_number);
        EXPECT_EQ(rows.cells()[78], c.wbs_cell);
    }
}

TEST(TaskRowShape, BudgetColumnsAreFilledOnTheProjectSummaryRowOnly) {
    for (bool summary_row : {true, false}) {
        TaskRows rows(1233);
        rows.SummaryRow(summary_row);
        rows.Name(u"Project");
        TaskRecord& t = rows.task();
        // Budget work in thousandths of a minute, as every work amount; budget cost in hundredths,
        // as all money.
        t.budget_cost = 100.5;
        // 28,800,000 / 60,000 per hour = 480 hours; the baseline's 3,600,000 gives 60.
        t.budget_work = 28'800'000;
        t.baseline_budget_cost = 7;
        t.baseline_budget_work = 3'600'000;
        // The costs fill columns 315 to 324 and the work columns 325 to 334. For n = 0 they are 1
        // / 100 = 0.01 and 36,000 / 60,000 = 0.6 hours; for n = 9 they are 0.1 and 6 hours.
        for (int n = 0; n < 10; ++n) {
            t.baseline_n_budget_cost[n] = n + 1;
            t.baseline_n_budget_work[n] = 36'000.0 * (n + 1);
        }
        const std::vector<std::string> cells = rows.Row();
        ASSERT_EQ(cells.size(), 381u);
        if (!summary_row) {
            // The record holds the same amounts as on the summary row, so empty cells show that
            // the kind of row decides, not missing values.
            for (uint32_t c = 311; c <= 334; ++c) EXPECT_EQ(cells[c], "") << c;
            continue;
        }
        EXPECT_EQ(cells[311], "1.005");
        EXPECT_EQ(cells[312], "480 hrs");
        EXPECT_EQ(cells[313], "0.07");
        EXPECT_EQ(cells[314], "60 hrs");
        EXPECT_EQ(cells[315], "0.01");
        EXPECT_EQ(cells[324], "0.1");
        EXPECT_EQ(cells[325], "0.6 hrs");
        EXPECT_EQ(cells[334], "6 hrs");
    }
}

}  // namespace
