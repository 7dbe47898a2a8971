// Columns named after the Microsoft Project field that the real files prove them to be. Each is
// checked against that field wherever the corpus states it: in the XML export paired with a file,
// and in the files whose rows are named after the value they set ("Milestone: Yes"). A name given
// to the wrong column, or a column that loses its name, fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "tests/corpus/mspdi.h"
#include "tests/corpus/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

// How the export writes the field, and what the column shows for it.
enum class Conversion {
    kFlag,  // "1" / "0" shown as "Yes" / "No"
    kDate,  // a date and time, to the minute
    kText,  // as it stands; an absent element is an empty text
};

struct NamedColumn {
    const char* section;
    const char* column;
    const char* element;
    Conversion conversion;
};

const NamedColumn kNamedColumns[] = {
    {"tasks", "Effort Driven", "EffortDriven", Conversion::kFlag},
    {"tasks", "Hide Bar", "HideBar", Conversion::kFlag},
    {"tasks", "Level Assignments", "LevelAssignments", Conversion::kFlag},
    {"tasks", "Leveling Can Split", "LevelingCanSplit", Conversion::kFlag},
    {"tasks", "Marked", "Marked", Conversion::kFlag},
    {"tasks", "Milestone", "Milestone", Conversion::kFlag},
    {"tasks", "Rollup", "Rollup", Conversion::kFlag},
    {"tasks", "Active", "Active", Conversion::kFlag},
    {"tasks", "Created", "CreateDate", Conversion::kDate},
    {"resources", "E-Mail Address", "EmailAddress", Conversion::kText},
    {"resources", "Can Level", "CanLevel", Conversion::kFlag},
};

// The cell the column must show for this record, or nullopt when the export does not say.
std::optional<std::string> Expected(const MspdiRecord& r, const NamedColumn& c) {
    const bool present = r.fields.count(c.element) != 0;
    const std::string xml = r.Get(c.element);
    switch (c.conversion) {
        case Conversion::kFlag:
            if (!present) return std::nullopt;
            return xml == "1" ? "Yes" : "No";
        case Conversion::kDate:
            if (!present) return std::nullopt;
            return XmlMinute(xml);
        case Conversion::kText: return xml;
    }
    return std::nullopt;
}

// The flag value that a row's name states for a column, as in "Milestone: Yes" or "Active: Off";
// nullopt for every other name.
std::optional<std::string> StatedFlag(const std::string& name_cell, const std::string& column) {
    static const std::regex kStated(R"(\s*(.+?):\s*(Yes|No|On|Off)\s*)");
    std::smatch m;
    if (!std::regex_match(name_cell, m, kStated) || m[1].str() != column) return std::nullopt;
    return m[2] == "Yes" || m[2] == "On" ? "Yes" : "No";
}

const char* NameColumn(const std::string& section) { return section == "tasks" ? "Name" : "Resource Name"; }

const std::vector<MspdiRecord>& Records(const MspdiProject& p, const std::string& section) {
    return section == "tasks" ? p.tasks : p.resources;
}

std::string SavingYear(const std::string& name) {
    std::smatch m;
    return std::regex_search(name, m, std::regex(R"(-project(\d+)-)")) ? m[1].str() : "";
}

struct Tally {
    size_t rows = 0;
    std::set<std::string> values;  // the distinct expected cells: one alone proves no name
    std::set<uint16_t> file_ids;
    std::vector<std::string> differences;

    void Compare(const std::string& where, uint16_t file_id, const std::string& ours, const std::string& expected) {
        ++rows;
        values.insert(expected);
        file_ids.insert(file_id);
        if (ours != expected) differences.push_back(where + ": " + ours + " against " + expected);
    }
};

TEST(ColumnNames, EachNamedColumnShowsItsField) {
    if (!fs::exists(fs::path(MPP_CORPUS_DIR) / "generated")) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
    ASSERT_TRUE(filter) << error;

    std::vector<fs::path> paired, stating;
    for (const char* folder : {"generated", "incoming", "misc"}) {
        const fs::path dir = fs::path(MPP_CORPUS_DIR) / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().extension() == ".mpp") (std::string(folder) == "misc" ? stating : paired).push_back(e.path());
    }
    std::vector<Tally> tallies(std::size(kNamedColumns));
    for (const fs::path& path : paired) {
        const std::string xml = PairedMspdi(path.string());
        const std::string file = path.filename().string();
        // An export of another year may be of another revision of the project, with other tasks
        // created at other times.
        if (xml.empty() || SavingYear(file) != SavingYear(fs::path(xml).filename().string())) continue;
        std::optional<MspdiProject> project = ReadMspdi(xml);
        ASSERT_TRUE(project) << xml;
        ReadFile read = ReadTables(*filter, path.string());
        ASSERT_EQ(read.run.open_result, 0) << file;
        for (size_t i = 0; i < std::size(kNamedColumns); ++i) {
            const NamedColumn& c = kNamedColumns[i];
            TableView table(read.document.Find(c.section));
            if (!table.HasColumn(c.column)) continue;  // a format without the field
            for (const MspdiRecord& r : Records(*project, c.section)) {
                if (r.Get("IsNull") == "1") continue;
                auto row = table.RowWhere("Unique ID", r.Get("UID"));
                std::optional<std::string> expected = Expected(r, c);
                if (row && expected)
                    tallies[i].Compare(file + " UID " + r.Get("UID"), read.file_id, table.Cell(*row, c.column),
                                       *expected);
            }
        }
    }
    for (const fs::path& path : stating) {
        ReadFile read = ReadTables(*filter, path.string());
        if (read.run.open_result != 0) continue;  // password-protected files are refused at open
        for (size_t i = 0; i < std::size(kNamedColumns); ++i) {
            const NamedColumn& c = kNamedColumns[i];
            TableView table(read.document.Find(c.section));
            if (c.conversion != Conversion::kFlag || !table.HasColumn(c.column)) continue;
            for (size_t row = 0; row < table.rows(); ++row) {
                const std::string name = table.Cell(row, NameColumn(c.section));
                if (std::optional<std::string> stated = StatedFlag(name, c.column))
                    tallies[i].Compare(path.filename().string() + " \"" + name + "\"", read.file_id,
                                       table.Cell(row, c.column), *stated);
            }
        }
    }
    for (size_t i = 0; i < std::size(kNamedColumns); ++i) {
        const NamedColumn& c = kNamedColumns[i];
        const Tally& tally = tallies[i];
        SCOPED_TRACE(std::string(c.section) + " column " + c.column + " against " + c.element);
        std::string formats;
        for (uint16_t id : tally.file_ids) formats += " " + std::to_string(id);
        SCOPED_TRACE("compared in FileIds" + formats);
        EXPECT_GE(tally.values.size(), 2u) << "the value never varies, so the rows prove nothing";
        std::string shown;
        for (size_t d = 0; d < tally.differences.size() && d < 10; ++d) shown += "\n  " + tally.differences[d];
        EXPECT_TRUE(tally.differences.empty())
            << tally.differences.size() << " of " << tally.rows << " rows differ:" << shown;
    }
}

}  // namespace
