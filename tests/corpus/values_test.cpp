// Values of the real files as a program receives them through the public API: signs, Project 98
// percentages and priorities, material quantities in the files that showed each fault, and the
// precision of shown numbers in every file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mppfilter/mppfilter.h"

namespace {

namespace fs = std::filesystem;
using mppfilter::CellType;

class CorpusValues : public ::testing::Test {
protected:
    // The file read whole; nullopt (and the test skipped) when the corpus lacks it.
    std::optional<mppfilter::Project> Read(const std::string& relative) {
        const fs::path path = fs::path(MPP_CORPUS_DIR) / relative;
        if (!fs::exists(path)) return std::nullopt;
        return reader_.Read(path.string());
    }

    const mppfilter::Reader reader_{MPP_FILTER_PATH};
};

#define READ_OR_SKIP(project, relative)                               \
    const std::optional<mppfilter::Project> project = Read(relative); \
    if (!(project)) GTEST_SKIP() << "no " << (relative) << " in " << MPP_CORPUS_DIR

// The cells of a column, by the row's value in another column (its ID or name).
std::map<std::string, mppfilter::Cell> ByRow(const mppfilter::Table& table, const std::string& key,
                                             const std::string& column) {
    std::map<std::string, mppfilter::Cell> cells;
    for (size_t r = 0; r < table.size(); ++r) {
        const std::optional<mppfilter::Cell> k = table.Get(r, key);
        const std::optional<mppfilter::Cell> c = table.Get(r, column);
        if (k && c) cells[k->text] = *c;
    }
    return cells;
}

// A Project 2000 file whose chain of tasks 5 to 7 must finish a day (8 hours) before it can: their
// total slack is -1 day, its float -8 hours, not 2^32 - 8.
TEST_F(CorpusValues, NegativeSlackKeepsItsSign) {
    READ_OR_SKIP(project, "next/misc/slack9.mpp");
    const mppfilter::Table* tasks = project->Find("tasks");
    ASSERT_NE(tasks, nullptr);
    const auto total = ByRow(*tasks, "ID", "Total Slack");
    const std::map<std::string, std::string> expected = {{"3", "10 days"}, {"5", "5 days"}, {"6", "-1 day"},
                                                         {"7", "-1 day"},  {"8", "-1 day"}, {"9", "4 days"}};
    for (const auto& [id, text] : expected) {
        SCOPED_TRACE("task " + id);
        ASSERT_EQ(total.count(id), 1u);
        const mppfilter::Cell& cell = total.at(id);
        EXPECT_EQ(cell.text, text);
        ASSERT_EQ(cell.type, CellType::kDuration);
        EXPECT_DOUBLE_EQ(cell.duration().hours, std::stod(text) * 8);
    }
}

// A Project 98 file: the project is 13% complete (its document summary says so), task 1 done,
// task 2 three quarters; the records keep hundredths. Every priority is Medium, the number 500.
TEST_F(CorpusValues, Project98PercentagesAndPriorities) {
    READ_OR_SKIP(project, "next/misc/legacy__bug4.mpp");
    const mppfilter::Table* tasks = project->Find("tasks");
    ASSERT_NE(tasks, nullptr);
    const auto complete = ByRow(*tasks, "ID", "% Complete");
    for (const auto& [id, percent] : std::map<std::string, int64_t>{{"0", 13}, {"1", 100}, {"2", 75}, {"3", 0}}) {
        ASSERT_EQ(complete.count(id), 1u) << id;
        ASSERT_EQ(complete.at(id).type, CellType::kInteger) << id;
        EXPECT_EQ(complete.at(id).integer(), percent) << "task " << id;
    }
    for (const auto& [id, cell] : ByRow(*tasks, "ID", "Priority")) {
        ASSERT_EQ(cell.type, CellType::kInteger) << "task " << id;
        EXPECT_EQ(cell.integer(), 500) << "task " << id;
    }
    const mppfilter::Table* assignments = project->Find("assignments");
    ASSERT_NE(assignments, nullptr);
    const auto work_complete = ByRow(*assignments, "Name", "% Work Complete");
    for (const auto& [task, percent] :
         std::map<std::string, int64_t>{{"Pre-project", 100}, {"Identification", 75}, {"Coding", 0}}) {
        ASSERT_EQ(work_complete.count(task), 1u) << task;
        EXPECT_EQ(work_complete.at(task).integer(), percent) << task;
    }
}

// A Project 2010 file of material resources measured in metres: a material's work and units are
// stored as hours and percent are, one metre for an hour and for 100%. Its cost is its rate (12
// a metre) times the quantity: 10 metres cost 120, 15 metres 180. The work is no time: it has no
// hours, so that a sum of hours per resource counts only the work resources.
TEST_F(CorpusValues, MaterialWorkIsAQuantityOfItsLabel) {
    READ_OR_SKIP(project, "next/misc/timephased-material-resource.mpp");
    const mppfilter::Table* resources = project->Find("resources");
    ASSERT_NE(resources, nullptr);
    size_t materials = 0;
    for (size_t r = 0; r < resources->size(); ++r) {
        if (resources->Get(r, "Type")->text != "Material") continue;
        ++materials;
        const mppfilter::Cell work = *resources->Get(r, "Work");
        SCOPED_TRACE(resources->Get(r, "Resource Name")->text + ": " + work.text);
        ASSERT_EQ(work.type, CellType::kDuration);
        EXPECT_EQ(work.duration().unit, "metre");
        EXPECT_TRUE(std::isnan(work.duration().hours));
        const double rate = resources->Get(r, "Standard Rate")->real();
        const double cost = resources->Get(r, "Cost")->real();
        if (cost != 0) {
            EXPECT_DOUBLE_EQ(cost, rate * work.duration().amount);
        }
    }
    EXPECT_EQ(materials, 6u);
    const mppfilter::Table* assignments = project->Find("assignments");
    ASSERT_NE(assignments, nullptr);
    std::map<std::string, double> hours;
    for (size_t r = 0; r < assignments->size(); ++r) {
        const std::string resource = assignments->Get(r, "Resource Name")->text;
        const mppfilter::Cell work = *assignments->Get(r, "Work");
        const mppfilter::Cell units = *assignments->Get(r, "Assignment Units");
        ASSERT_EQ(work.type, CellType::kDuration) << resource;
        if (resource.rfind("Material", 0) == 0) {
            EXPECT_EQ(work.duration().unit, "metre") << resource;
            EXPECT_EQ(units.text, work.text) << resource;  // fixed consumption: the units are the work
            ASSERT_EQ(units.type, CellType::kReal) << resource;
            EXPECT_DOUBLE_EQ(units.real(), work.duration().amount) << resource;
        }
        if (!std::isnan(work.duration().hours)) hours[resource] += work.duration().hours;
    }
    EXPECT_EQ(hours, (std::map<std::string, double>{{"Work Resource 1", 40}, {"Work Resource 2", 40}}));
    const auto material_work = ByRow(*assignments, "Resource Name", "Work");
    EXPECT_EQ(material_work.at("Material Resource 1").text, "10 metre");
    EXPECT_EQ(material_work.at("Material Resource 4").text, "15 metre");
    const auto actual = ByRow(*assignments, "Resource Name", "Actual Work");
    EXPECT_EQ(actual.at("Material Resource 4").text, "4.5 metre");
}

// The parts of next/ that the tests read (next_in_tests.txt, one a line, after # a comment).
std::vector<fs::path> NextInTests() {
    std::vector<fs::path> parts;
    std::ifstream list(MPP_NEXT_IN_TESTS);
    for (std::string line; std::getline(list, line);) {
        line = line.substr(0, line.find('#'));
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty()) parts.push_back(fs::path(MPP_CORPUS_DIR) / "next" / line);
    }
    return parts;
}

// Every corpus file the tests read: generated/, incoming/, misc/ and the parts of next/ listed.
std::vector<fs::path> TestedFiles() {
    const fs::path corpus = MPP_CORPUS_DIR;
    std::vector<fs::path> files;
    for (const char* folder : {"generated", "incoming", "misc"})
        if (fs::exists(corpus / folder))
            for (const auto& entry : fs::recursive_directory_iterator(corpus / folder)) files.push_back(entry.path());
    for (const fs::path& part : NextInTests()) {
        if (fs::is_directory(part))
            for (const auto& entry : fs::recursive_directory_iterator(part)) files.push_back(entry.path());
        else
            files.push_back(part);
    }
    std::erase_if(files, [](const fs::path& p) { return p.extension() != ".mpp"; });
    std::sort(files.begin(), files.end());
    return files;
}

// Every corpus file the tests read (the typed-outputs test checks their signs, percentages and
// codes): a number shown among a cell's characters has two decimals at most and no exponent.
TEST_F(CorpusValues, EveryFileShowsNumbersWithTwoDecimals) {
    if (!fs::exists(MPP_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    const std::vector<fs::path> files = TestedFiles();
    size_t read = 0, shown = 0;
    for (const fs::path& path : files) {
        mppfilter::Project project;
        try {
            project = reader_.Read(path.string());
        } catch (const mppfilter::Error&) {
            continue;  // the files that cannot be read (passwords, damage) are others' tests
        }
        ++read;
        for (const mppfilter::Table& table : project.tables) {
            for (const mppfilter::Row& row : table.rows()) {
                for (size_t c = 0; c < row.cells.size(); ++c) {
                    const mppfilter::Cell& cell = row.cells[c];
                    if (cell.bare_number || (cell.type != CellType::kDuration && cell.type != CellType::kReal))
                        continue;
                    ++shown;
                    const std::string where = path.filename().string() + " " + table.section.key + " " +
                                              (c < table.section.columns.size() ? table.section.columns[c].name : "") +
                                              " \"" + cell.text + "\"";
                    EXPECT_EQ(cell.text.find("e+"), std::string::npos) << where;
                    const size_t point = cell.text.find('.');
                    if (point == std::string::npos) continue;
                    size_t digits = 0;
                    while (point + 1 + digits < cell.text.size() &&
                           std::isdigit(static_cast<unsigned char>(cell.text[point + 1 + digits])))
                        ++digits;
                    EXPECT_LE(digits, 2u) << where;
                }
            }
        }
    }
    EXPECT_GT(read, 300u);
    EXPECT_GT(shown, 10000u);
}

// Every corpus file the tests read: the document summary's seven fields are the project summary
// task's (unique ID 0) Start, Finish, Duration, Work, Cost, % Complete and % Work Complete, typed
// and shown as its row shows them (the time of day of its dates included), whatever the
// document's display strings say.
TEST_F(CorpusValues, EveryDocumentSummaryIsTheProjectSummaryTasks) {
    if (!fs::exists(MPP_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    size_t compared = 0;
    for (const fs::path& path : TestedFiles()) {
        SCOPED_TRACE(path.string());
        mppfilter::Project project;
        try {
            project = reader_.Read(path.string());
        } catch (const mppfilter::Error&) {
            continue;  // the files that cannot be read (passwords, damage) are others' tests
        }
        const mppfilter::Table* summary = project.Find("summary");
        const mppfilter::Table* tasks = project.Find("tasks");
        ASSERT_NE(summary, nullptr);
        ASSERT_EQ(summary->size(), 1u);
        ASSERT_NE(tasks, nullptr);
        std::optional<size_t> row;
        for (size_t r = 0; r < tasks->size() && !row; ++r) {
            const std::optional<mppfilter::Cell> uid = tasks->Get(r, "Unique ID");
            if (uid && uid->type == CellType::kInteger && uid->integer() == 0) row = r;
        }
        ASSERT_TRUE(row.has_value()) << "no project summary task";
        for (const char* column : {"Start", "Finish", "Duration", "Work", "Cost", "% Complete", "% Work Complete"}) {
            SCOPED_TRACE(column);
            const std::optional<mppfilter::Cell> ours = summary->Get(0, column);
            const std::optional<mppfilter::Cell> task = tasks->Get(*row, column);
            ASSERT_TRUE(ours.has_value());
            ASSERT_TRUE(task.has_value());
            EXPECT_EQ(ours->type, task->type);
            EXPECT_EQ(ours->text, task->text);
            EXPECT_EQ(ours->missing, task->missing);
            EXPECT_TRUE(ours->value == task->value);
        }
        ++compared;
    }
    EXPECT_GT(compared, 300u);
}

}  // namespace
