// The assignment table of the real corpus through the shipped filter: every generated file
// against Microsoft Project's XML export of the same project (which task with which resource,
// the task's and the resource's names, the assignment's custom texts), and every file of the
// corpus delivering its assignment section without error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/assignments/assignment_files.h"
#include "tests/corpus/mspdi.h"
#include "tests/corpus/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

constexpr const char* kOldExportOfUnassignedWork = R"(^X?task-[a-z]+-project(98|200[0-7])-mpp\d+\.mpp$)";
constexpr const char* kUnassignedWorkReason =
    "a task without resources keeps one assignment whose record holds the task's hours of work; "
    "Project 2010 and later show and export them, the exports of Project 2002 to 2007 write 0 for the same "
    "stored value";

// Differences understood and accepted, each with its reason.
const std::vector<KnownDifference> kKnownAssignmentDifferences = {
    // Files of the task projects paired with the exports of Project 2003 and 2007 (their own
    // saves and the older ones that pair with them).
    {kOldExportOfUnassignedWork, "Work", kUnassignedWorkReason},
    {kOldExportOfUnassignedWork, "Remaining Work", kUnassignedWorkReason},
    {kOldExportOfUnassignedWork, "Regular Work", kUnassignedWorkReason},
    {R"(^assignment-text-project200[023]-mpp9\.mpp$)", "Text20",
     "the XML exports of Project 2002 and 2003 leave Text20 out of their ExtendedAttributes, so its value "
     "stands under the bare field ID 255852771 (0x0F4000E3) and the XML side reads empty"},
};

constexpr const char* kUnassigned = "(none)";

// One assignment as both sides describe it.
struct Assignment {
    std::string task_id, resource_id;  // resource_id kUnassigned: no resource
    std::string task_name, resource_name;
    std::map<std::string, std::string> texts;  // non-empty custom texts by name ("Text1")
    // Work in minutes and units in percent, as Microsoft Project shows them, by our column name.
    std::map<std::string, std::string> amounts;
};

std::string Number(std::optional<double> v) {
    if (!v) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", *v);
    return text;
}

// The work columns and their XML elements (durations), and the units in percent.
struct AmountColumn {
    const char* column;
    const char* xml;
};
constexpr AmountColumn kWorkColumns[] = {
    {"Work", "Work"},
    {"Actual Work", "ActualWork"},
    {"Remaining Work", "RemainingWork"},
    {"Regular Work", "RegularWork"},
};
constexpr const char* kUnitsColumn = "Assignment Units";
constexpr const char* kWorkVarianceColumn = "Work Variance";

std::optional<double> Parsed(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str()) return std::nullopt;
    return v;
}

// "100%" → 100.
std::optional<double> CellPercent(const std::string& cell) {
    if (cell.empty() || cell.back() != '%') return std::nullopt;
    return Parsed(cell.substr(0, cell.size() - 1));
}

std::string PairKey(const Assignment& a) { return a.task_id + " / " + a.resource_id; }

std::vector<Assignment> FromXml(const MspdiProject& p) {
    std::map<std::string, const MspdiRecord*> task_of, resource_of;
    for (const MspdiRecord& t : p.tasks) task_of[t.Get("UID")] = &t;
    for (const MspdiRecord& r : p.resources) resource_of[r.Get("UID")] = &r;
    std::vector<Assignment> out;
    for (const MspdiRecord& x : p.assignments) {
        Assignment a;
        auto t = task_of.find(x.Get("TaskUID"));
        a.task_id = t != task_of.end() ? t->second->Get("ID") : "uid " + x.Get("TaskUID");
        a.task_name = t != task_of.end() ? t->second->Get("Name") : "";
        auto r = resource_of.find(x.Get("ResourceUID"));
        const bool unassigned = x.Get("ResourceUID") == "-65535" || r == resource_of.end();
        a.resource_id = unassigned ? kUnassigned : r->second->Get("ID");
        a.resource_name = unassigned ? "" : r->second->Get("Name");
        for (const auto& [name, value] : x.custom)
            if (std::regex_match(name, std::regex("Text\\d+")) && !value.empty()) a.texts[name] = value;
        for (const AmountColumn& c : kWorkColumns) a.amounts[c.column] = Number(XmlMinutes(x.Get(c.xml)));
        // The XML writes the work variance as a plain number in thousandths of a minute, and the
        // units as a fraction (1 for 100%).
        const std::optional<double> variance = Parsed(x.Get("WorkVariance"));
        a.amounts[kWorkVarianceColumn] = Number(variance ? std::optional<double>(*variance / 1000) : std::nullopt);
        const std::optional<double> units = Parsed(x.Get("Units"));
        a.amounts[kUnitsColumn] = Number(units ? std::optional<double>(*units * 100) : std::nullopt);
        out.push_back(a);
    }
    return out;
}

// Our rows; a row without fields (task or resource not found) is counted apart.
std::vector<Assignment> FromTable(const mpp::host::Document::Table& table, size_t* empty_rows) {
    TableView view(&table);
    std::vector<Assignment> out;
    for (size_t i = 0; i < table.records.size(); ++i) {
        if (table.records[i].fields.empty()) {
            ++*empty_rows;
            continue;
        }
        Assignment a;
        a.task_id = view.Cell(i, "ID");
        a.task_name = view.Cell(i, "Name");
        a.resource_id = view.Cell(i, "Resource ID");
        if (a.resource_id.empty()) a.resource_id = kUnassigned;
        a.resource_name = view.Cell(i, "Resource Name");  // empty without a resource, as in the XML
        for (int n = 1; n <= 30; ++n) {
            const std::string name = "Text" + std::to_string(n);
            std::string v = view.Cell(i, name);
            if (!v.empty()) a.texts[name] = v;
        }
        for (const AmountColumn& c : kWorkColumns) a.amounts[c.column] = Number(CellMinutes(view.Cell(i, c.column)));
        a.amounts[kWorkVarianceColumn] = Number(CellMinutes(view.Cell(i, kWorkVarianceColumn)));
        a.amounts[kUnitsColumn] = Number(CellPercent(view.Cell(i, kUnitsColumn)));
        out.push_back(a);
    }
    return out;
}

// A pair saved from another revision of the project is used only where the task names agree.
bool SameRevision(const std::string& file, const std::string& xml, const MspdiProject& project, const ReadFile& read) {
    if (SavingYear(file) == SavingYear(fs::path(xml).filename().string())) return true;
    TableView tasks(read.document.Find("tasks"));
    if (!tasks.present()) return false;
    for (const MspdiRecord& t : project.tasks) {
        auto row = tasks.RowWhere("Unique ID", t.Get("UID"));
        if (row && t.Get("IsNull") != "1" && tasks.Cell(*row, "Name") != t.Get("Name")) return false;
    }
    return true;
}

class AssignmentCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(MPP_CORPUS_DIR) / "generated")) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
        std::string error;
        filter_ = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
        ASSERT_TRUE(filter_) << error;
    }

    // Every corpus file that has a paired export, read through the filter; pairs of another
    // revision of the project are passed over.
    using PairVisit = std::function<void(const std::string& file, const MspdiProject* project, const ReadFile& read)>;
    void ForEachPair(const PairVisit& visit) {
        for (const std::string& path : ExportedCorpusFiles(MPP_CORPUS_DIR)) {
            const std::string xml = PairedMspdi(path);
            if (xml.empty()) continue;
            std::optional<MspdiProject> project = ReadMspdi(xml);
            ASSERT_TRUE(project) << xml;
            const std::string file = fs::path(path).filename().string();
            ReadFile read = ReadTables(*filter_, path);
            ASSERT_EQ(read.run.open_result, 0) << file;
            EXPECT_EQ(read.run.fatal_code, 0u) << file;
            if (SameRevision(file, xml, *project, read)) visit(file, &*project, read);
        }
    }

    std::unique_ptr<mpp::host::FilterLibrary> filter_;
};

TEST_F(AssignmentCorpus, MatchesTheXmlExport) {
    std::vector<Difference> all;
    size_t compared_files = 0, compared_assignments = 0, compared_texts = 0;
    ForEachPair([&](const std::string& file, const MspdiProject* project, const ReadFile& read) {
        const std::vector<Assignment> theirs = FromXml(*project);
        const mpp::host::Document::Table* table = read.document.Find("assignments");
        if (table == nullptr) {
            if (!theirs.empty())
                all.push_back(
                    {file, "(section)", "", "no assignment section", std::to_string(theirs.size()) + " assignments"});
            return;
        }
        ++compared_files;
        size_t empty_rows = 0;
        const std::vector<Assignment> ours = FromTable(*table, &empty_rows);
        if (empty_rows != 0)
            all.push_back({file, "(row)", "", std::to_string(empty_rows) + " rows without fields", ""});

        // The pairs as multisets; within a pair, the assignments in the order of their texts.
        std::multimap<std::string, const Assignment*> mine, xml_side;
        for (const Assignment& a : ours) mine.emplace(PairKey(a), &a);
        for (const Assignment& a : theirs) xml_side.emplace(PairKey(a), &a);
        std::vector<std::string> keys;
        for (const auto& [k, _] : mine) keys.push_back(k);
        for (const auto& [k, _] : xml_side) keys.push_back(k);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const std::string& key : keys) {
            std::vector<const Assignment*> a, b;
            for (auto [i, end] = mine.equal_range(key); i != end; ++i) a.push_back(i->second);
            for (auto [i, end] = xml_side.equal_range(key); i != end; ++i) b.push_back(i->second);
            auto by_texts = [](const Assignment* x, const Assignment* y) { return x->texts < y->texts; };
            std::sort(a.begin(), a.end(), by_texts);
            std::sort(b.begin(), b.end(), by_texts);
            if (a.size() != b.size())
                all.push_back({file, "(task, resource)", key, std::to_string(a.size()), std::to_string(b.size())});
            for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
                ++compared_assignments;
                auto differ = [&](const std::string& column, const std::string& x, const std::string& y) {
                    if (x != y) all.push_back({file, column, key, x, y});
                };
                differ("Name", a[i]->task_name, b[i]->task_name);
                differ("Resource Name", a[i]->resource_name, b[i]->resource_name);
                for (const auto& [column, value] : b[i]->amounts) {
                    const auto ours_value = a[i]->amounts.find(column);
                    differ(column, ours_value != a[i]->amounts.end() ? ours_value->second : "", value);
                }
                std::map<std::string, std::string> names = a[i]->texts;
                names.insert(b[i]->texts.begin(), b[i]->texts.end());
                for (const auto& [name, _] : names) {
                    auto x = a[i]->texts.find(name);
                    auto y = b[i]->texts.find(name);
                    differ(name, x != a[i]->texts.end() ? x->second : "", y != b[i]->texts.end() ? y->second : "");
                    ++compared_texts;
                }
            }
        }
    });
    Report("assignments", all, kKnownAssignmentDifferences);
    const std::vector<Difference> unexplained = Unexplained(all, kKnownAssignmentDifferences);
    EXPECT_GT(compared_files, 25u);
    EXPECT_GT(compared_assignments, 400u);
    EXPECT_GT(compared_texts, 400u);  // the assignment-text projects: 30 texts in each of 14 files
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences (see the report above)";
}

// Every assignment of the export, and no other, by its keys: its own unique ID where the section
// has the column (FileId 1226 and later), its task's and its resource's unique IDs (-65535 for
// none), the unique IDs found through the task and resource tables by the row's IDs. Tasks without resources keep one such unassigned assignment each.
TEST_F(AssignmentCorpus, EveryExportedAssignmentArrivesOnceWithItsTask) {
    size_t files = 0, unassigned = 0;
    ForEachPair([&](const std::string& file, const MspdiProject* project, const ReadFile& read) {
        TableView tasks(read.document.Find("tasks")), resources(read.document.Find("resources"));
        TableView assignments(read.document.Find("assignments"));
        const bool own_ids = assignments.HasColumn("Unique ID");
        std::multiset<std::string> ours, theirs;
        for (const MspdiRecord& a : project->assignments) {
            theirs.insert((own_ids ? a.Get("UID") : "") + " " + a.Get("TaskUID") + " " + a.Get("ResourceUID"));
            if (a.Get("ResourceUID") == "-65535") ++unassigned;
        }
        for (size_t i = 0; i < assignments.rows(); ++i) {
            std::string uid;
            if (own_ids) uid = assignments.Cell(i, "Unique ID");
            auto task = tasks.RowWhere("ID", assignments.Cell(i, "ID"));
            const std::string resource_id = assignments.Cell(i, "Resource ID");
            auto resource = resource_id.empty() ? std::nullopt : resources.RowWhere("ID", resource_id);
            ours.insert(uid + " " + (task ? tasks.Cell(*task, "Unique ID") : "no task") + " " +
                        (resource_id.empty() ? "-65535"
                         : resource          ? resources.Cell(*resource, "Unique ID")
                                             : "?"));
        }
        ++files;
        std::vector<std::string> missing, extra;
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(missing));
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << file << ": " << missing.size() << " exported assignments not delivered, first "
                                     << missing.front();
        EXPECT_TRUE(extra.empty()) << file << ": " << extra.size() << " assignments not exported, first "
                                   << extra.front();
    });
    EXPECT_GT(files, 90u);
    EXPECT_GT(unassigned, 4000u);
}

TEST_F(AssignmentCorpus, EveryFileDeliversItsAssignmentSection) {
    size_t files = 0, rows = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(MPP_CORPUS_DIR))) {
        if (e.path().extension() != ".mpp") continue;
        const std::string file = e.path().filename().string();
        ReadFile read = ReadTables(*filter_, e.path().string());
        if (read.run.open_result != 0) continue;  // refused at open (protected files): no sections
        ++files;
        EXPECT_EQ(read.run.fatal_code, 0u) << file;
        EXPECT_FALSE(read.run.stalled) << file;
        const mpp::host::Document::Table* table = read.document.Find("assignments");
        if (table == nullptr) continue;
        EXPECT_TRUE(table->ended) << file << ": the assignment section did not end";
        // Every row has all the section's fields, or none (its task or resource is unknown).
        const size_t columns = table->section.columns.size();
        for (const mpp::host::Record& r : table->records) {
            EXPECT_TRUE(r.fields.empty() || r.fields.size() == columns) << file << ": " << r.fields.size();
            ++rows;
        }
    }
    EXPECT_GT(files, 100u);
    EXPECT_GT(rows, 1000u);
}

// Amounts that a file does not hold whole, with their reasons.
const std::vector<KnownDifference> kAmountsNotHeld = {
    {R"(^mpp12assignmentfields\.mpp$)", "Cost",
     "Project 2007 saved this project over a save of 110-byte assignment records and left the first ones in "
     "their old space: their actual and remaining costs lie beyond it"},
};

// Every assignment of every real file: work is actual plus remaining work, cost actual plus
// remaining cost. A layout that takes one amount's place for another's (the cost and the actual
// cost of the 110-byte records swapped) breaks it wherever an assignment has progress.
TEST_F(AssignmentCorpus, WorkAndCostAreActualPlusRemaining) {
    std::vector<Difference> all;
    size_t checked = 0, with_progress = 0;
    const auto amount = [](const std::string& cell) -> std::optional<double> {
        std::string digits;
        for (char ch : cell)
            if (ch != ',') digits += ch;
        return Parsed(digits);  // the number before the unit
    };
    for (const auto& e : fs::recursive_directory_iterator(fs::path(MPP_CORPUS_DIR))) {
        if (e.path().extension() != ".mpp") continue;
        const std::string file = e.path().filename().string();
        ReadFile read = ReadTables(*filter_, e.path().string());
        TableView t(read.document.Find("assignments"));
        if (read.run.open_result != 0 || !t.present()) continue;
        for (size_t i = 0; i < t.rows(); ++i) {
            for (const auto& [total, actual, remaining] :
                 {std::array<const char*, 3>{"Work", "Actual Work", "Remaining Work"},
                  std::array<const char*, 3>{"Cost", "Actual Cost", "Remaining Cost"}}) {
                const auto whole = amount(t.Cell(i, total)), done = amount(t.Cell(i, actual)),
                           left = amount(t.Cell(i, remaining));
                if (!whole || !done || !left) continue;
                ++checked;
                if (*done != 0 && *left != 0) ++with_progress;
                if (std::abs(*whole - *done - *left) > 0.01 * std::max(1.0, std::abs(*whole)))
                    all.push_back({file, total, "row " + std::to_string(i), t.Cell(i, total),
                                   t.Cell(i, actual) + " + " + t.Cell(i, remaining)});
            }
        }
    }
    Report("assignment amounts", all, kAmountsNotHeld);
    EXPECT_TRUE(Unexplained(all, kAmountsNotHeld).empty());
    EXPECT_GT(checked, 10000u);
    EXPECT_GT(with_progress, 20u);
}

}  // namespace
