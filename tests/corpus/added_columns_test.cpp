// The columns Project 2000-2003 files (FileId 1224) hold beyond the smallest schema's lists,
// where no export checks them: the outline codes of tasks and resources, against the same
// project's saves in the later formats (which read them from their own items) and the codes'
// value texts; and every column a 1224 row adds, read from each corpus file of the format.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/corpus/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

std::unique_ptr<mpp::host::FilterLibrary> LoadFilter() {
    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
    EXPECT_TRUE(filter) << error;
    return filter;
}

// The corpus's misc/ file of that name, read whole; none when the corpus lacks it.
std::optional<ReadFile> ReadMiscFile(const char* name) {
    const fs::path path = fs::path(MPP_CORPUS_DIR) / "misc" / name;
    if (!fs::exists(path)) return std::nullopt;
    auto filter = LoadFilter();
    if (!filter) return std::nullopt;
    return ReadTables(*filter, path.string());
}

std::vector<std::string> OutlineCodes(const TableView& t, size_t row) {
    std::vector<std::string> codes;
    for (int k = 1; k <= 10; ++k) codes.push_back(t.Cell(row, "Outline Code" + std::to_string(k)));
    return codes;
}

TEST(AddedColumns, TaskOutlineCodesOfEveryFormatOfOneProject) {
    const fs::path misc = fs::path(MPP_CORPUS_DIR) / "misc";
    if (!fs::exists(misc / "mpp9task-from12.mpp")) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    auto filter = LoadFilter();
    ASSERT_TRUE(filter);
    const std::vector<std::string> expected = {"1", "A", "a", "Aa", "5", "6", "7", "8", "9", "10"};
    struct Case {
        const char* file;
        uint16_t file_id;
    };
    for (const Case& c :
         {Case{"mpp9task-from12.mpp", 1224}, Case{"mpp12task-from14.mpp", 1226}, Case{"mpp14task.mpp", 1228}}) {
        SCOPED_TRACE(c.file);
        ReadFile read = ReadTables(*filter, (misc / c.file).string());
        ASSERT_EQ(read.file_id, c.file_id);
        TableView tasks(read.document.Find("tasks"));
        const auto row = tasks.RowWhere("Unique ID", "1");
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(OutlineCodes(tasks, *row), expected);
        EXPECT_EQ(tasks.Cell(*row, "Deadline"), "2006-08-30");
        // The project summary task has none.
        const auto summary = tasks.RowWhere("Unique ID", "0");
        ASSERT_TRUE(summary.has_value());
        EXPECT_EQ(OutlineCodes(tasks, *summary), std::vector<std::string>(10, ""));
    }
}

// The task's calendar (its unique ID at 118 of the 206-byte record): the sample's tasks are named
// after the calendars they were given.
TEST(AddedColumns, TaskCalendarsOfAProject2000File) {
    const std::optional<ReadFile> read = ReadMiscFile("legacy__sample1.mpp");
    if (!read) GTEST_SKIP() << "no legacy__sample1.mpp in the corpus";
    ASSERT_EQ(read->file_id, 1224);
    TableView tasks(read->document.Find("tasks"));
    for (const auto& [uid, calendar] : std::vector<std::pair<const char*, const char*>>{
             {"0", "None"}, {"1", "None"}, {"2", "24 Hours"}, {"3", "Night Shift"}, {"4", "Standard"}}) {
        const auto row = tasks.RowWhere("Unique ID", uid);
        ASSERT_TRUE(row.has_value()) << uid;
        EXPECT_EQ(tasks.Cell(*row, "Task Calendar"), calendar) << uid;
        EXPECT_EQ(tasks.Cell(*row, "Overallocated"), "No") << uid;
    }
}

TEST(AddedColumns, ResourceOutlineCodesAndTypeOfAProject2000File) {
    const std::optional<ReadFile> read = ReadMiscFile("mpp9resource-from14.mpp");
    if (!read) GTEST_SKIP() << "no mpp9resource-from14.mpp in the corpus";
    ASSERT_EQ(read->file_id, 1224);
    TableView resources(read->document.Find("resources"));
    ASSERT_EQ(resources.rows(), 4u);
    // The first resource has the value IDs 1-10, whose texts are AAA ... JJJ; the others none.
    EXPECT_EQ(OutlineCodes(resources, 0),
              (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH", "III", "JJJ"}));
    for (size_t row = 1; row < 4; ++row) EXPECT_EQ(OutlineCodes(resources, row), std::vector<std::string>(10, ""));
    EXPECT_EQ(resources.Cell(0, "Type"), "Work");
    EXPECT_EQ(resources.Cell(3, "Type"), "Material");
}

// Every 1224 file of the corpus: the added columns are there under their names, and a file
// that holds baselines 1-10 shows them.
TEST(AddedColumns, EveryProject2000FileHasThem) {
    if (!fs::exists(MPP_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    auto filter = LoadFilter();
    ASSERT_TRUE(filter);
    size_t files = 0, baselines = 0;
    for (const auto& e : fs::recursive_directory_iterator(MPP_CORPUS_DIR)) {
        if (e.path().extension() != ".mpp") continue;
        ReadFile read = ReadTables(*filter, e.path().string());
        if (read.file_id != 1224 || read.run.open_result != 0) continue;
        SCOPED_TRACE(e.path().filename().string());
        ++files;
        TableView tasks(read.document.Find("tasks"));
        if (tasks.present()) {
            for (const char* column :
                 {"Baseline1 Start", "Baseline10 Work", "Baseline5 Fixed Cost", "Deadline", "Start Slack",
                  "Finish Slack", "Outline Code10", "Notes", "Critical", "Task Calendar", "Overallocated"}) {
                EXPECT_TRUE(tasks.HasColumn(column)) << column;
            }
        }
        for (size_t row = 0; row < tasks.rows(); ++row)
            if (!tasks.Cell(row, "Baseline1 Start").empty() && tasks.Cell(row, "Baseline1 Start") != "NA") ++baselines;
        TableView resources(read.document.Find("resources"));
        if (resources.present()) {
            for (const char* column : {"Type", "Outline Code1", "Notes"}) EXPECT_TRUE(resources.HasColumn(column));
        }
        TableView assignments(read.document.Find("assignments"));
        if (assignments.present()) {
            for (const char* column : {"Stop", "Resume"}) EXPECT_TRUE(assignments.HasColumn(column));
        }
    }
    EXPECT_GT(files, 100u);
    EXPECT_GT(baselines, 0u);
}

}  // namespace
