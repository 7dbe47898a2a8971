// Saves of one project in several formats, which have no XML export: misc/ and next/misc/ hold
// mpp9NAME, mpp12NAME and mpp14NAME (each also as mppNNAME-fromV, saved by another version; of
// next/misc/ the files that next_in_tests.txt lists). Read
// through the shipped library, their tasks and assignments must agree row by row (ByKey),
// in every column that all the formats hold; the differences below are those the files
// themselves hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/corpus/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

std::vector<std::string> Numbered(const std::string& family, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(family + std::to_string(i));
    return names;
}

std::vector<std::string> TaskColumns() {
    std::vector<std::string> columns = {"Name",
                                        "Duration",
                                        "Start",
                                        "Finish",
                                        "Work",
                                        "Actual Work",
                                        "Remaining Work",
                                        "Cost",
                                        "Fixed Cost",
                                        "Actual Cost",
                                        "Remaining Cost",
                                        "% Complete",
                                        "Type",
                                        "Constraint Type",
                                        "Contact",
                                        "WBS",
                                        "Notes",
                                        "Hyperlink",
                                        "Deadline",
                                        "Baseline Start",
                                        "Baseline Finish",
                                        "Baseline Work",
                                        "Baseline Cost"};
    for (const auto& [family, count] : std::vector<std::pair<std::string, int>>{{"Text", 30},
                                                                                {"Number", 20},
                                                                                {"Date", 10},
                                                                                {"Start", 10},
                                                                                {"Finish", 10},
                                                                                {"Duration", 10},
                                                                                {"Flag", 20},
                                                                                {"Outline Code", 10}})
        for (const std::string& name : Numbered(family, count)) columns.push_back(name);
    for (const std::string& baseline : Numbered("Baseline", 10))
        for (const char* field : {" Start", " Finish", " Work", " Cost", " Duration"})
            columns.push_back(baseline + field);
    return columns;
}

std::vector<std::string> AssignmentColumns() {
    std::vector<std::string> columns = {"Work",          "Actual Work",      "Remaining Work", "Regular Work",
                                        "Cost",          "Actual Cost",      "Remaining Cost", "Start",
                                        "Finish",        "Assignment Units", "Baseline Start", "Baseline Finish",
                                        "Baseline Work", "Baseline Cost",    "Cost Variance",  "Work Variance"};
    // The custom texts and flags: a slot read in another save's order of field bits invents flags.
    for (const auto& [family, count] : std::vector<std::pair<std::string, int>>{{"Text", 30}, {"Flag", 20}})
        for (const std::string& name : Numbered(family, count)) columns.push_back(name);
    return columns;
}

// A difference the file holds: in the files matching file_pattern, the row of key (ByKey; null:
// any) of section, in column.
struct HeldDifference {
    const char* file_pattern;
    const char* section;
    const char* key;
    const char* column;
    const char* reason;
};

const HeldDifference kHeldDifferences[] = {
    {".*", "tasks", "0", "Name", "the project summary task is named after each save's own title"},
    // Project 2007 saved this project over a save of the 206-byte task and 110-byte assignment
    // records: the summary task's record and the first assignments kept their old space, shorter
    // than the 264- and 142-byte records it wrote, and their fields beyond it are not in the file.
    {"next/misc/mpp12assignmentfields\\.mpp$", "tasks", "0", "Cost", "beyond the summary record's 206 bytes"},
    {"next/misc/mpp12assignmentfields\\.mpp$", "tasks", "0", "Actual Cost", "beyond the summary record's 206 bytes"},
    {"next/misc/mpp12assignmentfields\\.mpp$", "tasks", "0", "Remaining Cost", "beyond the summary record's 206 bytes"},
    {"next/misc/mpp12assignmentfields\\.mpp$", "assignments", "1 / Resource One", "Actual Cost",
     "beyond the record's 110 bytes"},
    {"next/misc/mpp12assignmentfields\\.mpp$", "assignments", "1 / Resource One", "Remaining Cost",
     "beyond the record's 110 bytes"},
};

bool Held(const std::string& file, const std::string& section, const std::string& key, const std::string& column) {
    for (const HeldDifference& d : kHeldDifferences)
        if (section == d.section && column == d.column && (d.key == nullptr || key == d.key) &&
            std::regex_search(file, std::regex(d.file_pattern)))
            return true;
    return false;
}

// The saves of each project by the name after their format: the files of misc/ and those of
// next/misc/ that the tests read (next_in_tests.txt).
std::map<std::string, std::vector<std::string>> SiblingGroups(const fs::path& corpus) {
    const std::regex name("^mpp(9|12|14)([a-z0-9]+?)(-from[0-9]+)?\\.mpp$");
    std::vector<std::string> files;
    if (fs::exists(corpus / "misc"))
        for (const auto& entry : fs::directory_iterator(corpus / "misc"))
            files.push_back("misc/" + entry.path().filename().string());
    for (const std::string& part : NextInTests())
        if (part.rfind("misc/", 0) == 0 && fs::exists(corpus / "next" / part)) files.push_back("next/" + part);
    std::map<std::string, std::vector<std::string>> groups;
    for (const std::string& file : files) {
        std::smatch m;
        const std::string leaf = fs::path(file).filename().string();
        if (std::regex_match(leaf, m, name)) groups[m[2]].push_back(file);
    }
    for (auto& [stem, members] : groups) std::sort(members.begin(), members.end());
    return groups;
}

// Row of each unique ID; an assignment's by its task's ID and its resource's name ("1 / Resource
// One"), which every format's rows give (those of the 2000 format have no unique ID).
std::map<std::string, size_t> ByKey(const std::string& section, const TableView& t) {
    std::map<std::string, size_t> rows;
    for (size_t r = 0; r < t.rows(); ++r) {
        const std::string key = section == "assignments" ? t.Cell(r, "ID") + " / " + t.Cell(r, "Resource Name")
                                                         : t.Cell(r, "Unique ID");
        if (!t.Cell(r, section == "assignments" ? "ID" : "Unique ID").empty()) rows.emplace(key, r);
    }
    return rows;
}

TEST(SiblingSaves, EveryFormatReadsTheProjectAlike) {
    const fs::path corpus = MPP_CORPUS_DIR;
    if (!fs::exists(corpus / "misc")) GTEST_SKIP() << "no corpus at " << corpus;
    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
    ASSERT_TRUE(filter) << error;
    std::set<std::string> compared;
    for (const auto& [stem, files] : SiblingGroups(corpus)) {
        if (files.size() < 2) continue;
        SCOPED_TRACE(stem);
        std::vector<ReadFile> reads;
        for (const std::string& f : files) {
            reads.push_back(ReadTables(*filter, (corpus / f).string()));
            ASSERT_EQ(reads.back().run.open_result, 0) << f;
        }
        std::ostringstream differences;
        for (const auto& [section, columns] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"tasks", TaskColumns()}, {"assignments", AssignmentColumns()}}) {
            std::vector<TableView> tables;
            std::vector<std::map<std::string, size_t>> rows;
            for (const ReadFile& r : reads) {
                tables.emplace_back(r.document.Find(section));
                rows.push_back(ByKey(section, tables.back()));
            }
            // The rows of the first save, compared in every save that has them all.
            for (const auto& [key, row] : rows[0]) {
                for (const std::string& column : columns) {
                    if (!tables[0].HasColumn(column)) continue;
                    const std::string first = tables[0].Cell(row, column);
                    for (size_t i = 1; i < files.size(); ++i) {
                        const auto other = rows[i].find(key);
                        if (other == rows[i].end() || !tables[i].HasColumn(column)) continue;
                        const std::string cell = tables[i].Cell(other->second, column);
                        if (cell == first || Held(files[0], section, key, column) ||
                            Held(files[i], section, key, column))
                            continue;
                        differences << section << " " << key << " " << column << ": " << files[0] << " \"" << first
                                    << "\", " << files[i] << " \"" << cell << "\"\n";
                    }
                }
            }
        }
        EXPECT_EQ(differences.str(), "");
        compared.insert(stem);
    }
    // The projects whose saves in one format read wrong before (task records of another layout,
    // variable-data codes numbered otherwise) are among those compared.
    for (const char* stem : {"task", "assignmentfields", "assignmentcustom", "baseline"})
        EXPECT_EQ(compared.count(stem), 1u) << stem;
}

}  // namespace
