// Generated projects of every FileId read back through the shipped library: every planned task,
// link, resource and assignment comes back as its row, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/api/driver.h"
#include "host/model/model.h"
#include "host/services/storage.h"
#include "tests/corpus/tables.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/large_project.h"

namespace {

using mpp::fixtures::PlannedTask;
using mpp::fixtures::ProjectPlan;
using mpp::testing::TableView;

// BMP text only: the generated names have nothing beyond it.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        // For example, U+00E9 becomes C3 A9 and U+4E2D becomes E4 B8 AD. The input is taken one
        // 16-bit unit at a time, so a surrogate pair would not be joined into one character.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A record day (day 1 is 1984-01-01) and a time of day as the cells show them.
std::string DateCell(uint16_t day, const char* time) {
    // Days from 1970-01-01 to the civil date (Howard Hinnant's algorithm).
    const int64_t z = day - 1 + 5113 + 719468;
    const int64_t era = z / 146097, doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9, y = yoe + era * 400 + (m <= 2);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%s", static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                  time);
    return out;
}

TEST(DateCell, CountsFromTheRecordsEpoch) {
    EXPECT_EQ(DateCell(1, "08:00"), "1984-01-01T08:00");
    EXPECT_EQ(DateCell(15346, "17:00"), "2026-01-05T17:00");
}

// The task IDs a "Predecessors" cell names ("3,5FS+3 days,9SF" names 3, 5 and 9).
std::multiset<std::string> PredecessorIds(const std::string& cell) {
    // A multiset keeps repeated IDs, so a link delivered twice does not compare equal to a single
    // one. An empty cell gives an empty set, which is what a task without links needs.
    std::multiset<std::string> ids;
    size_t at = 0;
    while (at < cell.size()) {
        size_t end = cell.find(',', at);
        // The last entry has no comma after it and runs to the end of the cell. Setting at to end
        // + 1 below then ends the loop.
        if (end == std::string::npos) end = cell.size();
        size_t digits = at;
        while (digits < end && std::isdigit(static_cast<unsigned char>(cell[digits]))) ++digits;
        // Keeps just the leading digits, so "5FS+3 days" gives "5". An entry that does not start
        // with a digit adds an empty string, which matches no planned ID.
        ids.insert(cell.substr(at, digits - at));
        at = end + 1;
    }
    return ids;
}

// Loads the library on the first call and reuses it for the later cases in the same process.
const mpp::host::FilterLibrary& Filter() {
    static const std::unique_ptr<mpp::host::FilterLibrary> filter = [] {
        std::string error;
        auto loaded = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded;
    }();
    return *filter;
}

// The file is run with file_id, while identified is what IdentifyFileId must answer for it. The
// two differ only for 1225.
struct Case {
    uint16_t file_id;
    uint16_t identified;  // what the file's own structure says (1225 cannot be told from 1223)
};

// GoogleTest finds this function by argument lookup, so it has to stay in the same namespace as
// Case. Failures then name the FileId instead of dumping bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << "FileId " << c.file_id; }

class GeneratedProject : public ::testing::TestWithParam<Case> {};

TEST_P(GeneratedProject, ReadsBackExactlyItsRows) {
    const Case c = GetParam();
    mpp::fixtures::ProjectSize size;
    size.file_id = c.file_id;
    size.tasks = 60;
    size.seed = 7;
    const ProjectPlan plan = mpp::fixtures::PlanProject(size);
    ASSERT_EQ(plan.resources.size(), 12u);
    ASSERT_EQ(plan.assignments.size(), 120u);
    ASSERT_FALSE(plan.links.empty());

    const std::vector<uint8_t> bytes = mpp::fixtures::WriteCompound(mpp::fixtures::LargeProject(plan));
    mpp::host::OpenError error{};
    std::string message;
    StorageObject* file = mpp::host::OpenCompoundBytes(bytes, "generated.mpp", &error, &message);
    ASSERT_NE(file, nullptr) << message;
    EXPECT_EQ(mpp::host::IdentifyFileId(file).file_id, c.identified);
    mpp::host::Document document;
    mpp::host::ModelSink sink(&document);
    const mpp::host::RunResult run = mpp::host::RunDocument(Filter(), file, c.file_id, sink);
    sink.Finish();
    file->ops.Close(file);
    ASSERT_EQ(run.open_result, 0);
    ASSERT_EQ(run.fatal_code, 0);
    ASSERT_FALSE(run.stalled);

    // Tasks: one row per planned task, in ID order, after the project summary task's row (ID 0)
    // where the layout delivers one.
    const TableView tasks(document.Find("tasks"));
    const size_t first = tasks.Cell(0, "ID") == "0" ? 1 : 0;
    ASSERT_EQ(tasks.rows(), plan.tasks.size() + first);
    std::map<uint32_t, uint32_t> id_of;  // unique ID → ID
    for (const PlannedTask& t : plan.tasks) id_of[t.unique_id] = t.id;
    std::map<uint32_t, std::multiset<std::string>> predecessors;  // successor's unique ID → IDs
    for (const auto& l : plan.links) predecessors[l.successor].insert(std::to_string(id_of.at(l.predecessor)));
    for (size_t i = 0; i < plan.tasks.size(); ++i) {
        const PlannedTask& t = plan.tasks[i];
        const size_t row = first + i;
        SCOPED_TRACE("task " + std::to_string(t.id));
        EXPECT_EQ(tasks.Cell(row, "ID"), std::to_string(t.id));
        EXPECT_EQ(tasks.Cell(row, "Unique ID"), std::to_string(t.unique_id));
        EXPECT_EQ(tasks.Cell(row, "Name"), Utf8(t.name));  // as stored, without indentation
        EXPECT_EQ(tasks.Cell(row, "Outline Level"), std::to_string(t.outline_level));
        EXPECT_EQ(tasks.Cell(row, "Text1"), Utf8(t.text1));
        // The generated FileId 1224 files hold no task notes (their item is not known).
        if (tasks.HasColumn("Notes") && !t.notes.empty() && c.file_id != 1224) {
            EXPECT_EQ(tasks.Cell(row, "Notes"), t.notes);
        }
        EXPECT_EQ(PredecessorIds(tasks.Cell(row, "Predecessors")), predecessors[t.unique_id]);
        // The dates a real save holds for a task not yet begun, and its duration in days.
        for (const char* column : {"Start", "Early Start", "Late Start"})
            EXPECT_EQ(tasks.Cell(row, column), DateCell(t.start_day, "08:00")) << column;
        for (const char* column : {"Finish", "Early Finish", "Late Finish"})
            EXPECT_EQ(tasks.Cell(row, column), DateCell(t.finish_day, "17:00")) << column;
        const std::string days = std::to_string(t.days) + (t.days == 1 ? " day" : " days");
        EXPECT_EQ(tasks.Cell(row, "Duration"), days);
        EXPECT_EQ(tasks.Cell(row, "Remaining Duration"), days);
    }
    // The project summary task spans the project (the FixFix layout's files have no record of it).
    if (c.identified != 1223) {
        ASSERT_EQ(first, 1u);
        EXPECT_EQ(tasks.Cell(0, "Start"), DateCell(plan.start_day, "08:00"));
        EXPECT_EQ(tasks.Cell(0, "Finish"), DateCell(plan.finish_day, "17:00"));
    }

    const TableView resources(document.Find("resources"));
    ASSERT_EQ(resources.rows(), plan.resources.size());
    for (size_t i = 0; i < plan.resources.size(); ++i) {
        EXPECT_EQ(resources.Cell(i, "Unique ID"), std::to_string(plan.resources[i].unique_id));
        EXPECT_EQ(resources.Cell(i, "Resource Name"), Utf8(plan.resources[i].name)) << "resource " << i + 1;
    }

    // Assignments: in their order, each naming its task and resource.
    std::map<uint32_t, std::string> task_name, resource_name;
    for (const PlannedTask& t : plan.tasks) task_name[t.unique_id] = Utf8(t.name);
    for (const auto& r : plan.resources) resource_name[r.unique_id] = Utf8(r.name);
    const TableView assignments(document.Find("assignments"));
    ASSERT_EQ(assignments.rows(), plan.assignments.size());
    for (size_t i = 0; i < plan.assignments.size(); ++i) {
        const auto& a = plan.assignments[i];
        SCOPED_TRACE("assignment " + std::to_string(a.unique_id));
        EXPECT_EQ(assignments.Cell(i, "ID"), std::to_string(id_of.at(a.task_unique_id)));
        EXPECT_EQ(assignments.Cell(i, "Name"), task_name.at(a.task_unique_id));
        EXPECT_EQ(assignments.Cell(i, "Resource Name"), resource_name.at(a.resource_unique_id));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, GeneratedProject,
                         ::testing::Values(Case{1223, 1223}, Case{1225, 1223}, Case{1224, 1224}, Case{1226, 1226},
                                           Case{1228, 1228}, Case{1233, 1233}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return "FileId" + std::to_string(param.param.file_id);
                         });

// The same seed draws the same project; another seed another one.
TEST(PlanProject, IsDeterministicFromItsSeed) {
    const auto names = [](uint64_t seed) {
        mpp::fixtures::ProjectSize size;
        size.tasks = 50;
        size.seed = seed;
        std::vector<std::u16string> out;
        // Only the task names are collected, so they alone stand for the project when two seeds
        // are compared.
        for (const PlannedTask& t : mpp::fixtures::PlanProject(size).tasks) out.push_back(t.name);
        return out;
    };
    EXPECT_EQ(names(3), names(3));
    EXPECT_NE(names(3), names(4));
    mpp::fixtures::ProjectSize size;
    size.tasks = 10;
    // Counts that are set explicitly must be taken as given, whereas the test above leaves them to
    // the plan.
    size.resources = 3;
    size.assignments = 7;
    const ProjectPlan sized = mpp::fixtures::PlanProject(size);
    EXPECT_EQ(sized.resources.size(), 3u);
    EXPECT_EQ(sized.assignments.size(), 7u);
}

}  // namespace
