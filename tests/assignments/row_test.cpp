// The assignment row: its shape in each version, the task and resource it shows, and the values
// of its columns as the host renders them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/frame/memory.h"
#include "filter/resources/resource_record.h"
#include "filter/tasks/task_record.h"
#include "filter/lookups/task_table.h"
#include "filter/values/value_state.h"
#include "tests/assignments/assignment_rows.h"

namespace {

using namespace mpp;
using mpp::testing::AssignmentRows;

// Both are unique IDs, the numbers by which the assignment names its task and its resource. They
// differ from the IDs the row displays, so a row that showed a unique ID by mistake would fail:
// column 0 must give "1" and not "7", column 3 "2" and not "3".
constexpr uint32_t kTask = 7, kResource = 3;

// A row of file_id for task kTask (ID 1, "Task") and resource kResource (ID 2, "Res", text1 "R",
// filled further by resource); fill sets the assignment.
struct Setup {
    // ExpectCells builds its rows for this version. Prepare does not read it, so where a test
    // makes its own AssignmentRows, the version given there is the one that counts.
    uint16_t file_id;
    // Runs as the last step of Prepare, so what it sets stands, even the two unique IDs.
    std::function<void(AssignmentRecord&)> fill;
    // The default lets a case leave this member out when a plain work resource will do.
    std::function<void(ResourceRecord&)> resource = nullptr;
};

// May be called again on the same rows. It puts both unique IDs back before fill runs, so a case
// that pointed task_uid at 99 does not pass that on to the next one. Prepare itself resets no
// other field of the assignment: what an earlier fill set elsewhere has to be overwritten by the
// next fill or by the test.
void Prepare(AssignmentRows& rows, const Setup& s) {
    rows.AddTask(kTask, 1, u"Task", [](TaskRecord& t) { t.priority = 4; });
    rows.AddResource(kResource, 2, u"Res", [&](ResourceRecord& r) {
        r.initials = rows.Text(u"R");
        // The hook runs after the initials are set and may replace them. It is tested first
        // because calling an empty std::function throws.
        if (s.resource) s.resource(r);
    });
    AssignmentRecord& a = rows.a();
    a.assignment_uid = 5;
    a.task_uid = kTask;
    a.resource_uid = kResource;
    if (s.fill) s.fill(a);
}

// One expected cell: column counts from 0 in the order the row writes its fields, and cell is the
// text after the host has rendered the value. An empty cell means that no text is shown.
struct ColumnCase {
    const char* what;
    Setup setup;
    uint32_t column;
    std::string cell;
};

void ExpectCells(const std::vector<ColumnCase>& cases) {
    for (const ColumnCase& c : cases) {
        // New rows for every case, so that neither a field set by one case nor a text released by
        // writing its row can affect the next.
        AssignmentRows rows(c.setup.file_id);
        Prepare(rows, c.setup);
        EXPECT_EQ(rows.Cell(c.column), c.cell)
            << c.what << " (FileId " << c.setup.file_id << ", column " << c.column << ")";
    }
}

// A ValueCell takes its amount as a double or as a 32-bit integer, and the cases follow the layout
// of the version: the FixFix ones (1223 and 1225) fill it with U32, the others with Double.
void Double(ValueCell& cell, double v) { cells::SetDouble(&cell, v); }
void U32(ValueCell& cell, uint32_t v) { cells::SetU32(&cell, v); }

// Stop and resume close the row in the versions that have them, which is why 1224 has two columns
// more than 1223. Resume is therefore at 167 in 1224 and at 247 in 1226, while stop is at 266 in
// 1228. A column added before them moves these numbers in the tests below too.
TEST(AssignmentRow, HasTheColumnsOfItsVersionEachBegunOnce) {
    struct Case {
        uint16_t file_id;
        size_t columns;
    };
    for (const Case& c :
         {Case{1223, 166}, Case{1224, 168}, Case{1225, 166}, Case{1226, 248}, Case{1228, 268}, Case{1233, 268}}) {
        AssignmentRows rows(c.file_id);
        Prepare(rows, {c.file_id, nullptr});
        // The number of columns announced has to agree with the number of cells the row then
        // delivers, so both are compared with the same figure.
        EXPECT_EQ(rows.announced(), c.columns) << c.file_id;
        EXPECT_EQ(rows.Row().size(), c.columns) << c.file_id;
        const std::vector<int> begins = rows.FieldBegins();
        ASSERT_EQ(begins.size(), c.columns) << c.file_id;
        // A count of 0 would be a column the row skipped, 2 a column written twice. Either could
        // leave the total right, so the sum alone would not show it.
        for (size_t i = 0; i < begins.size(); ++i) EXPECT_EQ(begins[i], 1) << c.file_id << " column " << i;
    }
}

// The tables A to E are numbered from 0, so 4 is "E" and 5 is the first number outside.
TEST(AssignmentRow, ACostRateTableOutsideAToEWritesNoValue) {
    AssignmentRows rows(1228);
    Prepare(rows, {1228, [](AssignmentRecord& a) { a.cost_rate_table = 5; }});
    EXPECT_EQ(rows.Cell(33), "");
    // An empty cell could also come from a field begun with an empty text. The count of 0 shows
    // that the field was not begun at all.
    EXPECT_EQ(rows.FieldBegins()[33], 0);
    Prepare(rows, {1228, [](AssignmentRecord& a) { a.cost_rate_table = 4; }});
    EXPECT_EQ(rows.Cell(33), "E");
}

// Unique ID 99 belongs to no record added by Prepare. A missing task and a missing resource each
// empty the whole row, not just their own columns. The marker 0xFFFF0001 for an assignment without
// a resource is a different case, tested below, and does give a row.
TEST(AssignmentRow, WithoutItsTaskOrItsResourceTheRowHasNoFields) {
    AssignmentRows rows(1228);
    Prepare(rows, {1228, [](AssignmentRecord& a) { a.task_uid = 99; }});
    EXPECT_TRUE(rows.Row().empty());
    // Prepare has put the task back, so here the resource alone is missing.
    Prepare(rows, {1228, [](AssignmentRecord& a) { a.resource_uid = 99; }});
    EXPECT_TRUE(rows.Row().empty());
    // Its texts are released all the same.
    Prepare(rows, {1228, [&](AssignmentRecord& a) {
                       a.task_uid = 99;
                       a.custom_text[0] = rows.Text(u"t");
                   }});
    // Called for its effect: the cells are not looked at, but going through the row is what
    // releases the texts.
    rows.Row();
    EXPECT_EQ(rows.a().custom_text[0].handle, 0u);
}

TEST(AssignmentRow, AnAssignmentOfTheProjectSummaryTask) {
    // Budget resources are assigned to the project summary task (unique ID 0), which the
    // TaskTable never holds: the row shows ID 0, the summary name copy and whether the project
    // summary task is critical.
    AssignmentRows rows(1233);
    // The text belongs to this test until it is freed two lines on. Freeing it before the row is
    // written shows that the name in column 1 comes from the reader's copy.
    HandleBuffer name = rows.Text(u"Project");
    ASSERT_TRUE(rows.harness().Guard([&] { KeepSummaryName(name, rows.ps()); }));
    FreeHandleBuffer(&name);  // the task reader keeps its own copy
    // With no entry in the TaskTable, the critical flag has to come from the state of the project
    // summary task itself; column 217 shows it as "Yes".
    rows.ps()->resume.head.task_critical = 1;
    // Replaces the kTask that Prepare has just set. The task of unique ID 7 is still in the table,
    // so a row that fell back on it would show "Task" and not "Project".
    Prepare(rows, {1233, [](AssignmentRecord& a) { a.task_uid = 0; }});
    const std::vector<std::string> cells = rows.Row();
    // Stops the test on a short row, since the lines below index the cells directly.
    ASSERT_EQ(cells.size(), 268u);
    EXPECT_EQ(cells[0], "0");
    EXPECT_EQ(cells[1], "Project");
    EXPECT_EQ(cells[2], "Res");
    EXPECT_EQ(cells[217], "Yes");
}

// The marker in resource_uid differs from a unique ID that is merely unknown: with 99 the row is
// empty, with 0xFFFF0001 it keeps its task and its amounts and leaves the resource's name and ID
// empty.
TEST(AssignmentRow, AnAssignmentWithoutAResource) {
    // No resource record has the marker's unique ID: the row is written without resource data.
    ExpectCells({
        {"no summary entry: no name", {1228, [](AssignmentRecord& a) { a.resource_uid = 0xFFFF0001; }}, 2, ""},
        {"no resource ID", {1228, [](AssignmentRecord& a) { a.resource_uid = 0xFFFF0001; }}, 3, ""},
        {"still its task", {1223, [](AssignmentRecord& a) { a.resource_uid = 0xFFFF0001; }}, 1, "Task"},
        {"a work resource's units",
         {1228,
          [](AssignmentRecord& a) {
              a.resource_uid = 0xFFFF0001;
              // 10,000 hundredths of a percent are 100%. With no resource record to tell the kind,
              // the units are shown as those of a work resource.
              Double(a.units, 10000.0);
          }},
         40,
         "100%"},
    });
    // A summary entry that has the marker gives its name.
    AssignmentRows rows(1228);
    // Added under the marker itself, so the ordinary lookup by unique ID now finds a name. Prepare
    // adds the resource kResource as well, but the assignment does not point to it.
    rows.AddResource(0xFFFF0001, 0, u"Nobody");
    Prepare(rows, {1228, [](AssignmentRecord& a) { a.resource_uid = 0xFFFF0001; }});
    EXPECT_EQ(rows.Cell(2), "Nobody");
}

TEST(AssignmentRow, TaskAndResourceColumns) {
    // An hour of work is 60,000, so 360000 gives 6 hrs, 1440000 gives 24 hrs and 90000 gives 1.5
    // hrs. FixFix percentages are divided by 100 and cut, not rounded: 9999 shows 99, so an
    // unfinished assignment does not read as 100. The kind in column 219 takes two fields:
    // non_work at 0 is "Work", non_work at 1 is "Material", and the bit 0x10 in kind_flags turns
    // that into "Cost". The numbered fields count from 0, so baseline_n_work[1] is baseline 2.
    ExpectCells({
        {"task ID", {1228, nullptr}, 0, "1"},
        {"task name", {1228, nullptr}, 1, "Task"},
        {"resource name", {1228, nullptr}, 2, "Res"},
        {"resource ID", {1228, nullptr}, 3, "2"},
        {"resource text 1", {1228, nullptr}, 5, "R"},
        {"priority as a number", {1228, nullptr}, 11, "4"},
        {"outline level + 1", {1228, nullptr}, 218, "1"},
        {"work resource", {1228, nullptr}, 219, "Work"},
        {"cost resource", {1228, nullptr, [](ResourceRecord& r) { r.non_work = 1, r.kind_flags = 0x10; }}, 219, "Cost"},
        {"material resource", {1228, nullptr, [](ResourceRecord& r) { r.non_work = 1; }}, 219, "Material"},
        {"unique ID as stored, 1226", {1226, nullptr}, 220, "5"},
        {"unique ID as stored, 1233", {1233, nullptr}, 220, "5"},
        // Overtime work is kept in thousandths of a minute, as all work is.
        {"the resource's overtime work",
         {1228, nullptr, [](ResourceRecord& r) { Double(r.overtime_work, 360000.0); }},
         21,
         "6 hrs"},
        {"FixFix overtime work instead",
         {1223, [](AssignmentRecord& a) { U32(a.overtime_work, 540000); }},
         21,
         "9 hrs"},
        {"FixFix baseline work", {1223, [](AssignmentRecord& a) { U32(a.baseline_work, 1440000); }}, 18, "24 hrs"},
        {"baseline 2 work", {1226, [](AssignmentRecord& a) { Double(a.baseline_n_work[1], 90000.0); }}, 178, "1.5 hrs"},
        // % Work Complete: whole percent, kept in hundredths by the FixFix layout.
        {"percent work complete", {1228, [](AssignmentRecord& a) { a.percent_work_complete = 75; }}, 10, "75"},
        {"FixFix percent work complete", {1223, [](AssignmentRecord& a) { a.percent_work_complete = 7500; }}, 10, "75"},
        {"FixFix percent work complete not yet done",
         {1223, [](AssignmentRecord& a) { a.percent_work_complete = 9999; }},
         10,
         "99"},
        {"FixFix actual overtime cost, in hundredths",
         {1223, [](AssignmentRecord& a) { U32(a.actual_overtime_cost, 8); }},
         30,
         "0.08"},
    });
}

TEST(AssignmentRow, Days) {
    // Day 1 is 1984-01-01, which leaves 0 free to mean no date; 11692 is 2016-01-04 and 11703 is
    // 2016-01-15. The actual dates depend on the percentage: an actual start needs more than 0, an
    // actual finish the full value, which is 10000 in the FixFix layout and 100 in the other. That
    // is why 9999 still gives NA. Stop and resume also need more than 0. An assignment of the
    // project summary task shows neither start nor stop, even with the days set in its record.
    ExpectCells({
        {"start day 0 is NA", {1228, [](AssignmentRecord& a) { a.start.day = 0; }}, 6, "NA"},
        {"finish day 0 is NA too", {1228, [](AssignmentRecord& a) { a.finish.day = 0; }}, 7, "NA"},
        {"the project summary task's: no start",
         {1228, [](AssignmentRecord& a) { a.start.day = 11692, a.task_uid = 0; }},
         6,
         "NA"},
        {"start", {1228, [](AssignmentRecord& a) { a.start.day = 11692; }}, 6, "2016-01-04"},
        {"actual start once work has begun: the start, not the second day",
         {1228, [](AssignmentRecord& a) { a.start.day = 11692, a.start_day2 = 11700, a.percent_work_complete = 1; }},
         13,
         "2016-01-04"},
        {"no actual start before work has begun",
         {1228, [](AssignmentRecord& a) { a.start.day = 11692, a.start_day2 = 11692; }},
         13,
         "NA"},
        {"FixFix actual finish at 10000",
         {1223,
          [](AssignmentRecord& a) { a.finish.day = 11703, a.finish_day2 = 11703, a.percent_work_complete = 10000; }},
         16,
         "2016-01-15"},
        {"FixFix no actual finish at 9999",
         {1223,
          [](AssignmentRecord& a) { a.finish.day = 11703, a.finish_day2 = 11703, a.percent_work_complete = 9999; }},
         16,
         "NA"},
        {"FixedMeta actual finish at 100",
         {1228,
          [](AssignmentRecord& a) { a.finish.day = 11703, a.finish_day2 = 11703, a.percent_work_complete = 100; }},
         16,
         "2016-01-15"},
        // Stop and resume (after the listed columns): the record's once work is done; before, the
        // record holds the start in both, and Microsoft Project shows none.
        {"stop once work is done",
         {1228, [](AssignmentRecord& a) { a.stop.day = 11694, a.resume.day = 11697, a.percent_work_complete = 25; }},
         266,
         "2016-01-06"},
        {"resume once work is done",
         {1224, [](AssignmentRecord& a) { a.stop.day = 11694, a.resume.day = 11697, a.percent_work_complete = 25; }},
         167,
         "2016-01-09"},
        {"no stop before work is done",
         {1233, [](AssignmentRecord& a) { a.stop.day = 11692, a.resume.day = 11692; }},
         266,
         "NA"},
        {"no resume before work is done",
         {1226, [](AssignmentRecord& a) { a.stop.day = 11692, a.resume.day = 11692; }},
         247,
         "NA"},
        {"no stop of the project summary task's",
         {1228, [](AssignmentRecord& a) { a.stop.day = 11694, a.task_uid = 0, a.percent_work_complete = 25; }},
         266,
         "NA"},
        {"custom date 1", {1228, [](AssignmentRecord& a) { a.custom_date[0] = 1; }}, 56, "1984-01-01"},
        {"custom finish 10 missing", {1228, nullptr}, 85, "NA"},
        {"baseline 1 start", {1228, [](AssignmentRecord& a) { a.baseline_n_start_day[0] = 11692; }}, 187, "2016-01-04"},
        {"baseline 1 start again at 246",
         {1228, [](AssignmentRecord& a) { a.baseline_n_start_day[0] = 11692; }},
         246,
         "2016-01-04"},
        {"baseline 10 finish again at 265",
         {1233, [](AssignmentRecord& a) { a.baseline_n_finish_day[9] = 11703; }},
         265,
         "2016-01-15"},
    });
}

TEST(AssignmentRow, UnitsAndWork) {
    // A resource that is not work, without the cost bit and without a unit label, so that its
    // quantities come out as bare numbers.
    auto material = [](ResourceRecord& r) { r.non_work = 1; };
    // Units of 25000 are 250% for a work resource and 2.5 for a material, where 10,000 is one
    // unit. Work of 240000 is 4, at 60,000 to the hour or to the unit. The FixFix layout rounds to
    // whole figures, so 7550 gives 76% and 90000 gives 2 hrs, while the others keep the fraction:
    // 3333 gives 33.33% and 90000 gives 1.5 hrs.
    ExpectCells({
        // Units are stored in hundredths of a percent, work in thousandths of a minute.
        {"work resource", {1228, [](AssignmentRecord& a) { Double(a.units, 25000.0); }}, 40, "250%"},
        {"work resource, repeated", {1228, [](AssignmentRecord& a) { Double(a.units, 25000.0); }}, 44, "250%"},
        {"work resource, a fraction of a percent",
         {1226, [](AssignmentRecord& a) { Double(a.units, 3333.0); }},
         40,
         "33.33%"},
        {"FixFix work resource", {1223, [](AssignmentRecord& a) { U32(a.units, 10000); }}, 40, "100%"},
        {"FixFix units stay whole percent", {1225, [](AssignmentRecord& a) { U32(a.units, 7550); }}, 44, "76%"},
        {"work in hours", {1228, [](AssignmentRecord& a) { Double(a.work, 4800000.0); }}, 9, "80 hrs"},
        {"a fraction of an hour", {1233, [](AssignmentRecord& a) { Double(a.actual_work, 90000.0); }}, 19, "1.5 hrs"},
        {"remaining work", {1226, [](AssignmentRecord& a) { Double(a.remaining_work, 3600000.0); }}, 20, "60 hrs"},
        {"regular work", {1224, [](AssignmentRecord& a) { Double(a.regular_work, 480000.0); }}, 24, "8 hrs"},
        {"FixFix work in whole hours", {1223, [](AssignmentRecord& a) { U32(a.work, 12000000); }}, 9, "200 hrs"},
        {"FixFix work rounded to the hour",
         {1223, [](AssignmentRecord& a) { U32(a.remaining_work, 90000); }},
         20,
         "2 hrs"},
        // A material's units and work are stored as percent and hours are, one unit of its
        // label for 100% and for an hour; without a label the quantity stands alone.
        {"material without a label: units",
         {1228, [](AssignmentRecord& a) { Double(a.units, 25000.0); }, material},
         40,
         "2.5"},
        {"material without a label: work",
         {1228, [](AssignmentRecord& a) { Double(a.work, 240000.0); }, material},
         9,
         "4"},
        {"material without a label: baseline 3 work",
         {1228, [](AssignmentRecord& a) { Double(a.baseline_n_work[2], 240000.0); }, material},
         179,
         "4"},
        {"material without a label: a number of two decimals",
         {1224, [](AssignmentRecord& a) { Double(a.work, 60000.0 * 1234.5678); }, material},
         9,
         "1234.57"},
        {"material: a negative work variance",
         {1226, [](AssignmentRecord& a) { Double(a.work_variance, -90000.0); }, material},
         25,
         "-1.5"},
        {"the project summary task's: no units", {1228, [](AssignmentRecord& a) { a.task_uid = 0; }}, 40, ""},
        {"custom duration without the estimate mark",
         {1228,
          [](AssignmentRecord& a) {
              // Durations are in tenths of a minute, unlike work: 900 is 90 minutes, or 1.5 hours.
              // Unit 5 asks for hours.
              a.custom_duration[0] = 900;
              a.custom_duration_unit[0] = 5;
          }},
         66,
         "1.5 hrs"},
        {"work variance", {1228, [](AssignmentRecord& a) { Double(a.work_variance, -120000.0); }}, 25, "-2 hrs"},
    });
    // A material resource with a unit label: the quantity in its unit (10 metres are stored as
    // 100,000 units and 600,000 work, its cost is its rate times 10).
    auto labelled = [](AssignmentRows& rows) {
        return [&rows](ResourceRecord& r) {
            r.non_work = 1;
            r.unit_label = rows.Text(u"metre");
        };
    };
    for (const uint16_t file_id : {uint16_t{1228}, uint16_t{1224}}) {
        AssignmentRows rows(file_id);
        Prepare(rows, {file_id,
                       [&](AssignmentRecord& a) {
                           // 100000 units at 10,000 each and 600000 work at 60,000 each both come
                           // to 10 metres; the actual work of 180000 comes to 3.
                           Double(a.units, 100000.0);
                           Double(a.work, 600000.0);
                           Double(a.actual_work, 180000.0);
                       },
                       labelled(rows)});
        const std::vector<std::string> cells = rows.Row();
        // The two versions have rows of different length, yet the columns read below have the same
        // numbers in both.
        ASSERT_EQ(cells.size(), file_id == 1228 ? 268u : 168u) << file_id;
        EXPECT_EQ(cells[40], "10 metre") << file_id;
        EXPECT_EQ(cells[44], "10 metre") << file_id;
        EXPECT_EQ(cells[9], "10 metre") << file_id;
        EXPECT_EQ(cells[19], "3 metre") << file_id;
    }
    {
        AssignmentRows rows(1228);
        Prepare(rows, {1228, [](AssignmentRecord& a) { Double(a.work, 60000.0 * 1234.5678); }, labelled(rows)});
        // With a label the number is grouped by thousands; the same quantity without a label is
        // "1234.57" above.
        EXPECT_EQ(rows.Cell(9), "1,234.57 metre");
    }
}

// A custom duration shows in its own format; the last task's estimate is no mark of it.
TEST(AssignmentRow, CustomDurationShowsInItsOwnFormat) {
    AssignmentRows rows(1228);
    Prepare(rows, {1228, [](AssignmentRecord& a) {
                       // 9600 tenths of a minute are 16 hours, and unit 7 shows them as days of 8
                       // hours. Index 9 is duration 10, in column 75, nine after duration 1 in
                       // column 66.
                       a.custom_duration[9] = 9600;
                       a.custom_duration_unit[9] = 7;
                   }});
    EXPECT_EQ(rows.Cell(75), "2 days");
}

TEST(AssignmentRow, BudgetColumns) {
    // The flags are captured by value because the returned hook runs after this call has ended. In
    // FileId 1228 the bit 0x20 marks the budget resource.
    auto budget_work = [](uint8_t flags) { return [flags](ResourceRecord& r) { r.kind_flags = flags; }; };
    // A budget cost resource needs the budget bit, the cost bit 0x10 and non_work together, hence
    // 0x30 in FileId 1228 and 0x50 in 1233.
    auto budget_cost = [](uint8_t flags) {
        return [flags](ResourceRecord& r) {
            r.kind_flags = flags;
            r.non_work = 1;
        };
    };
    // Budget work is kept in thousandths of a minute, as all work is.
    auto amounts = [](AssignmentRecord& a) {
        // Both kinds of amount are set in every case that uses this fill, so an empty cell shows
        // that the row held the value back, not that there was none.
        Double(a.budget_work, 48.0 * 60000);
        // Costs are in hundredths: 50 shows as 0.5, and the 5 of baseline 1 as 0.05.
        Double(a.budget_cost, 50.0);
        Double(a.baseline_n_budget_work[9], 8.0 * 60000);
        Double(a.baseline_n_budget_cost[0], 5.0);
    };
    // A budget resource shows the amount of its own kind and leaves the other empty. That is how
    // the case of 0x20 in FileId 1233 proves its point: a budget work resource would have an empty
    // cell in column 222, and here it holds 0.5.
    ExpectCells({
        {"budget work resource", {1228, amounts, budget_work(0x20)}, 223, "48 hrs"},
        {"budget work resource: baseline 10", {1228, amounts, budget_work(0x20)}, 245, "8 hrs"},
        {"budget work resource: no budget cost", {1228, amounts, budget_work(0x20)}, 222, ""},
        {"budget cost resource", {1228, amounts, budget_cost(0x30)}, 222, "0.5"},
        {"budget cost resource: baseline 1", {1228, amounts, budget_cost(0x30)}, 226, "0.05"},
        {"budget cost resource: no budget work", {1228, amounts, budget_cost(0x30)}, 223, ""},
        // Another resource's assignment shows its budget amounts as stored (0 when the file
        // keeps none), its baseline budget amounts not at all.
        {"no budget resource: budget work", {1228, amounts, budget_work(0)}, 223, "48 hrs"},
        {"no budget resource: budget cost", {1228, amounts, budget_work(0)}, 222, "0.5"},
        {"no budget resource: none stored", {1228, nullptr, budget_work(0)}, 222, "0"},
        {"no budget resource: baseline 10", {1228, amounts, budget_work(0)}, 245, ""},
        {"no budget resource: baseline 1", {1228, amounts, budget_work(0)}, 226, ""},
        // FileId 1233 marks a budget resource with 0x40, as the resource rows read it.
        {"1233: 0x20 is no budget", {1233, amounts, budget_work(0x20)}, 222, "0.5"},
        {"1233: 0x40 is", {1233, amounts, budget_work(0x40)}, 223, "48 hrs"},
        {"1233: budget cost", {1233, amounts, budget_cost(0x50)}, 222, "0.5"},
    });
}

TEST(AssignmentRow, FlagsTextsAndCodes) {
    // A custom flag is read from its lowest bit, so the value 2 gives "No". Column 43 takes the
    // task's flag from bit 0x80000 of word 0 in the FixFix layout alone; in 1228 the same bit
    // changes nothing. Delays are in tenths of a minute like durations: 1200 in unit 6 is 2
    // elapsed hours, 9600 in unit 7 is 2 days, and unit 21 leaves the choice to the project, which
    // shows 4800 as 1 day.
    ExpectCells({
        // The readers put the flags of either layout into the record's flags (the FixFix flag words
        // are the reader's business, fixfix_test.cpp).
        {"FixFix flag 11", {1223, [](AssignmentRecord& a) { a.custom_flag[10] = 1; }}, 96, "Yes"},
        {"FixFix flag 1 not from the flag word",
         {1223, [](AssignmentRecord& a) { a.flags_word[1] = 1u << 13; }},
         86,
         "No"},
        {"FixedMeta flag 11", {1228, [](AssignmentRecord& a) { a.custom_flag[10] = 1; }}, 96, "Yes"},
        {"FixedMeta flag, bit 0 only", {1228, [](AssignmentRecord& a) { a.custom_flag[0] = 2; }}, 86, "No"},
        {"FixFix confirmed bit", {1223, [](AssignmentRecord& a) { a.flags_word[1] = 1; }}, 41, "Yes"},
        {"FixFix task flag from word 0", {1223, [](AssignmentRecord& a) { a.flags_word[0] = 0x80000; }}, 43, "Yes"},
        {"FixedMeta task flag from the task", {1228, [](AssignmentRecord& a) { a.flags_word[0] = 0x80000; }}, 43, "No"},
        {"hyperlink target", {1228, nullptr}, 34, ""},
        {"work contour 0", {1228, nullptr}, 45, "Flat"},
        {"FixFix priority level 4 as its number", {1223, nullptr}, 11, "500"},
        {"a work contour beyond the eight is damage, written empty",
         {1228, [](AssignmentRecord& a) { a.work_contour = 9; }},
         45,
         ""},
        {"delay in elapsed hours",
         {1228, [](AssignmentRecord& a) { a.assignment_delay = 1200, a.delay_unit = 6; }},
         39,
         "2 ehrs"},
        {"delay in days", {1228, [](AssignmentRecord& a) { a.leveling_delay = 9600, a.delay_unit = 7; }}, 42, "2 days"},
        {"a negative delay (a project scheduled from its finish)",
         {1228, [](AssignmentRecord& a) { a.assignment_delay = static_cast<uint32_t>(-9600), a.delay_unit = 7; }},
         39,
         "-2 days"},
        {"a negative custom duration",
         {1228,
          [](AssignmentRecord& a) {
              // The field is unsigned, so the cast stores the negative number as its 32-bit
              // pattern. The row has to read it back as signed, or -900 would become a huge
              // duration instead of -1.5 hrs.
              a.custom_duration[2] = static_cast<uint32_t>(-900);
              a.custom_duration_unit[2] = 5;
          }},
         68,
         "-1.5 hrs"},
        {"delay in the project's format",
         {1228, [](AssignmentRecord& a) { a.leveling_delay = 4800, a.delay_unit = 21; }},
         42,
         "1 day"},
        {"always yes", {1228, nullptr}, 38, "Yes"},
    });
    AssignmentRows rows(1228);
    Prepare(rows, {1228, [&](AssignmentRecord& a) {
                       a.custom_text[29] = rows.Text(u"thirty");
                       a.hyperlink.address = rows.Text(u"http://x");
                       a.hyperlink.sub_address = rows.Text(u"part");
                   }});
    // The row is written once and its cells kept, because writing it releases the texts that the
    // checks below depend on.
    const std::vector<std::string> cells = rows.Row();
    ASSERT_EQ(cells.size(), 268u);
    EXPECT_EQ(cells[165], "thirty");
    // Column 34 joins the address and the place within it with "#"; columns 36 and 37 give the two
    // parts alone. The address is thus used twice, and releasing it after its first use would
    // leave column 36 empty.
    EXPECT_EQ(cells[34], "http://x#part");
    EXPECT_EQ(cells[36], "http://x");
    EXPECT_EQ(cells[37], "part");
    // The row releases the texts it wrote.
    EXPECT_EQ(rows.a().custom_text[29].handle, 0u);
    EXPECT_EQ(rows.a().hyperlink.address.handle, 0u);
}

}  // namespace
