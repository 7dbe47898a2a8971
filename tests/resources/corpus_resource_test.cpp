// The resource tables of the real files: every corpus file delivers its resource section whole,
// and the resources of each generated file match Microsoft Project's XML export of the same
// project. Differences are reported per file and column; the test fails on any that is neither
// fixed nor listed below with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "tests/corpus/mspdi.h"
#include "tests/corpus/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

// An entry holds a file name pattern, the column and the reason. The column must be spelled as the
// comparison below records it: "(section)" and "(type)" are its own marks and no columns of the
// table, and a custom field the table lacks goes under the name the XML reader gives it. A pattern
// wider than the files its reason covers would hide new differences in the others.
const std::vector<KnownDifference> kKnownResourceDifferences = {
    {R"(-mpp8\.mpp$)", "(section)",
     "Project 98-format saves of these projects hold a resource stream of 784 bytes, the records' start: "
     "the file has no resource records, so the section is not delivered"},
    {R"(^resource-type-project20(07|10|13|16)-mpp9\.mpp$)", "(type)",
     "a Project 2000-2003 file saved by Project 2007 or later keeps these cost resources exactly as its material "
     "resources (FixedData, FixedMeta, Fixed2Meta and VarMeta items compared byte by byte): the type is lost in "
     "the file, the export is of the project before it was saved in that format"},
    {R"(-project20(10|13|16|19)-mpp12\.mpp$)", "GUID",
     "Project 2010 and later give every task, resource and calendar a new GUID when they save a project in the "
     "Project 2007 format: the GUIDs of these files differ from those of the same version's 2010-format save, "
     "which match the export (Project 2019's run on one after another from the save: ...B7, B8, B9-DAD2-...), and "
     "none of the export's GUIDs is anywhere in them"},
    {R"(^resource-flags-project2019-mpp14\.mpp$)", "FieldID 205521403",
     "the export gives resource 1 (the one with Flag1 set) one more extended attribute, field 205521403, that "
     "its list of ExtendedAttributes does not name: no custom field of the project, so no column shows it"},
};

// Work, Material or Cost as the XML states it.
std::string XmlType(const MspdiRecord& r) {
    // Type is asked first and IsCostResource only when it is not 1, so a record with another Type
    // and no cost mark counts as Material.
    if (r.Get("Type") == "1") return "Work";
    return r.Get("IsCostResource") == "1" ? "Cost" : "Material";
}

// The type as the row shows it: the Type column where the version has one, otherwise told by the
// standard rate (a work resource's is per hour, a material resource's per unit, a cost
// resource has none).
std::string RowType(const TableView& t, size_t row) {
    if (t.HasColumn("Type")) return t.Cell(row, "Type");
    const std::string rate = t.Shown(row, "Standard Rate");
    // Tested before the ending, so that no rate means Cost and not Material.
    if (rate.empty()) return "Cost";
    // A rate ending in "/hr" is Work and one ending in, say, "/t" is Material. The length check
    // comes first because size() - 3 would wrap round on a shorter text and compare would throw.
    return rate.size() > 3 && rate.compare(rate.size() - 3, 3, "/hr") == 0 ? "Work" : "Material";
}

// May return null: a function with a return value cannot use ASSERT, so the load error is reported
// here and each test asserts on the pointer before using it.
std::unique_ptr<mpp::host::FilterLibrary> LoadFilter() {
    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
    EXPECT_TRUE(filter) << error;
    return filter;
}

TEST(ResourceCorpus, EveryFileDeliversWholeResourceRows) {
    if (!fs::exists(MPP_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    auto filter = LoadFilter();
    ASSERT_TRUE(filter);
    size_t files = 0, rows = 0, with_guid = 0;
    for (const auto& e : fs::recursive_directory_iterator(MPP_CORPUS_DIR)) {
        if (e.path().extension() != ".mpp") continue;
        const std::string file = e.path().filename().string();
        SCOPED_TRACE(file);
        ReadFile read = ReadTables(*filter, e.path().string());
        if (read.run.open_result != 0) continue;  // password-protected files are refused at open
        ++files;
        EXPECT_EQ(read.run.fatal_code, 0u);
        EXPECT_FALSE(read.run.stalled);
        const mpp::host::Document::Table* table = read.document.Find("resources");
        if (table == nullptr) continue;
        // The smallest schema's 171 and the notes; FileId 1224 also the type and the outline codes.
        const size_t columns = read.file_id == 1226 || read.file_id == 1228 || read.file_id == 1233 ? 239
                               : read.file_id == 1224                                               ? 183
                                                                                                    : 172;
        // The section's column list and each record's fields are checked separately: a row cut
        // short would leave the list right and its own count wrong.
        EXPECT_EQ(table->section.columns.size(), columns);
        for (const mpp::host::Record& r : table->records) {
            ++rows;
            EXPECT_EQ(r.fields.size(), columns);
        }
        // The second fixed part (FileId 1226 and later) gives every resource a GUID of its own: a
        // slot size that misplaces the slots gives zeros, or a neighbour's.
        if (columns != 239) continue;
        TableView t(table);
        // Kept per file, since saves of one project in several formats may share GUIDs.
        std::set<std::string> guids;
        for (size_t i = 0; i < t.rows(); ++i) {
            // Rows that stand for a missing ID are empty and have no GUID to check.
            if (t.Cell(i, "Unique ID").empty()) continue;
            const std::string guid = t.Cell(i, "GUID");
            ++with_guid;
            EXPECT_NE(guid, "00000000-0000-0000-0000-000000000000") << "resource " << t.Cell(i, "Unique ID");
            // insert gives false in second when the GUID was already there, that is, when two
            // resources of the file share it.
            EXPECT_TRUE(guids.insert(guid).second) << "resource " << t.Cell(i, "Unique ID") << ": " << guid;
        }
    }
    // The minimums keep the test from passing on an empty or mostly unread corpus, where the loop
    // would have checked next to nothing.
    EXPECT_GT(files, 150u);
    EXPECT_GT(rows, 500u);
    EXPECT_GT(with_guid, 1000u);
}

TEST(ResourceCorpus, MatchesTheXmlExport) {
    if (!fs::exists(fs::path(MPP_CORPUS_DIR) / "generated")) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    auto filter = LoadFilter();
    ASSERT_TRUE(filter);
    std::vector<Difference> all;
    size_t compared_files = 0, compared_resources = 0;
    for (const std::string& path : ExportedCorpusFiles(MPP_CORPUS_DIR)) {
        const fs::path e(path);
        const std::string xml = PairedMspdi(path);
        if (xml.empty()) continue;
        std::optional<MspdiProject> project = ReadMspdi(xml);
        // An export that cannot be read ends the whole test, unlike a difference, which is
        // collected so that the report covers all files.
        ASSERT_TRUE(project) << xml;
        const std::string file = e.filename().string();
        ReadFile read = ReadTables(*filter, path);
        ASSERT_EQ(read.run.open_result, 0) << file;
        EXPECT_EQ(read.run.fatal_code, 0u) << file;
        // Points into project->resources, so project must stay alive and unchanged while the list
        // is used.
        std::vector<const MspdiRecord*> expected;
        // Records left out here are not simply ignored: their UIDs never enter xml_uids, so a row
        // delivered for one is reported as extra.
        for (const MspdiRecord& r : project->resources)
            if (r.Get("UID") != "0" && r.Get("IsNull") != "1") expected.push_back(&r);
        TableView t(read.document.Find("resources"));
        if (!t.present()) {
            // A missing section is a difference only when the export has resources to show; either
            // way the file does not count as compared.
            if (!expected.empty())
                all.push_back(
                    {file, "(section)", "", "no resource section", std::to_string(expected.size()) + " resources"});
            continue;
        }
        ++compared_files;
        std::set<std::string> xml_uids;
        for (const MspdiRecord* r : expected) {
            const std::string uid = r->Get("UID");
            xml_uids.insert(uid);
            // Matched by unique ID, as row positions shift with the empty rows for missing IDs.
            auto row = t.RowWhere("Unique ID", uid);
            if (!row) {
                // One entry stands for the whole resource; with no row there are no cells to
                // compare.
                all.push_back({file, "(row)", "UID " + uid, "", r->Get("Name")});
                continue;
            }
            ++compared_resources;
            auto differ = [&](const std::string& column, const std::string& ours, const std::string& theirs) {
                all.push_back({file, column, "UID " + uid, ours, theirs});
            };
            for (auto [column, element] : {std::pair{"ID", "ID"},
                                           {"Resource Name", "Name"},
                                           {"Initials", "Initials"},
                                           {"Group", "Group"},
                                           {"Code", "Code"},
                                           {"E-Mail Address", "EmailAddress"},
                                           {"Notes", "Notes"}}) {
                if (!t.HasColumn(column)) continue;
                std::string ours = t.Cell(*row, column);
                if (std::string(column) == "Notes" && ours == " ") ours.clear();  // the field of no note
                const std::string theirs = r->Get(element);
                if (ours != theirs && !SameNumber(ours, theirs)) differ(column, ours, theirs);
            }
            if (RowType(t, *row) != XmlType(*r)) differ("(type)", RowType(t, *row), XmlType(*r));
            // A work resource's work, in hours as Microsoft Project shows them.
            if (XmlType(*r) == "Work") {
                for (auto [column, element] : {std::pair{"Work", "Work"},
                                               {"Actual Work", "ActualWork"},
                                               {"Remaining Work", "RemainingWork"},
                                               {"Regular Work", "RegularWork"}}) {
                    const std::optional<double> theirs = XmlMinutes(r->Get(element));
                    if (!theirs || !t.HasColumn(column)) continue;
                    const std::string ours = t.Cell(*row, column);
                    const std::optional<double> minutes = CellMinutes(ours);
                    // Half a minute either way is allowed: against 600 minutes in the export 599.6
                    // passes and 599 does not. A cell that gives no number is a difference too.
                    if (!minutes || std::fabs(*minutes - *theirs) > 0.5) differ(column, ours, r->Get(element));
                }
            }
            if (!r->Get("GUID").empty() && t.HasColumn("GUID") && t.Cell(*row, "GUID") != r->Get("GUID"))
                differ("GUID", t.Cell(*row, "GUID"), r->Get("GUID"));
            for (const auto& [name, value] : r->custom) {
                // Unlike the fixed columns above, a custom field without a column is reported, not
                // passed over; that is how field 205521403 comes to need its entry among the known
                // differences.
                if (!t.HasColumn(name)) {
                    differ(name, "(no column)", value);
                    continue;
                }
                const std::string ours = t.Cell(*row, name);
                if (!SameCustomValue(CustomFamily(name), ours, value)) differ(name, ours, value);
            }
        }
        // No resource beyond those the project has.
        for (size_t row = 0; row < t.rows(); ++row) {
            const std::string uid = t.Cell(row, "Unique ID");
            // Covers the other direction: the loop above starts from the export and cannot see a
            // row the project does not have.
            if (!uid.empty() && xml_uids.count(uid) == 0)
                all.push_back({file, "(extra row)", "UID " + uid, t.Cell(row, "Resource Name"), ""});
        }
    }
    Report("resources", all, kKnownResourceDifferences);
    // The report is given every difference, known ones included; only what the list does not
    // explain fails the test.
    std::vector<Difference> unexplained = Unexplained(all, kKnownResourceDifferences);
    EXPECT_GT(compared_files, 40u);
    EXPECT_GT(compared_resources, 300u);
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences (see the report above)";
}

}  // namespace
