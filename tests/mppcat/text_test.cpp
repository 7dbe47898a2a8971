// The plain-text writer: every property and every text people wrote, one value a line, and of
// real files every name and note.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/mppcat/run.h"
#include "tools/mppcat/writer.h"

namespace {

namespace fs = std::filesystem;
using mpp::testing::Ran;
using mpp::testing::RunProgram;
using mppfilter::Cell;
using mppfilter::CellType;
using nlohmann::json;

// Builds a cell that carries only its text, with the flag off and no typed value. The ID cell
// below is spelled out by hand because it needs the flag set and int64_t{1}.
Cell Text(std::string text) { return {CellType::kText, std::move(text), false, {}}; }

// The key serves as the section's name too. The names come in by value so that each can be moved
// into its column.
mppfilter::Section MakeSection(std::string key, std::vector<std::string> names) {
    mppfilter::Section section{0, key, key, {}};
    for (std::string& name : names) section.columns.push_back({std::move(name)});
    return section;
}

TEST(TextWriter, ValuesOneALineAndOnlyWrittenTexts) {
    std::ostringstream out;
    mppcat::Destination destination = mppcat::Destination::Stdout(out);
    std::unique_ptr<mppcat::Writer> writer = mppcat::MakeTextWriter(&destination);
    writer->OnBegin({"plan.mpp", 1228, "Microsoft Project 2010"});
    writer->OnProperty({6, "Title", false, std::string("Plan"), "Plan"});
    // An empty value leaves no line: the expected output goes from "Plan" straight to "Page &P".
    writer->OnProperty({4, "Author", false, std::string(), ""});
    writer->OnItem({805306369, 0, {}, "Page &P"});
    // The columns probe the choice by heading. Text1 and Text12 are written, while Textual, which
    // only shares their first letters, is not; nor are ID, Duration and Constraint Type.
    const mppfilter::Section tasks =
        MakeSection("tasks", {"ID", "Name", "Duration", "Notes", "Text1", "Text12", "Textual", "Constraint Type"});
    writer->OnSectionBegin(tasks);
    // The name loses its indent. In the note the CR LF pair and the tab each become one space and
    // the final line break goes, giving "First line second line".
    writer->OnRecord(tasks, {{{CellType::kInteger, "1", true, int64_t{1}},
                              Text("    Design"),
                              Text("5 days"),
                              Text("First line\r\nsecond\tline\n"),
                              Text("t1"),
                              Text("t12"),
                              Text("no"),
                              Text("As Soon As Possible")}});
    // Bytes that are not UTF-8 become U+FFFD; a short record has no more fields.
    writer->OnRecord(tasks, {{Text("2"), Text("Bu\xFFild")}});
    writer->OnSectionEnd(tasks);
    // Here only the note is expected. "Ann" appears nowhere in the output, so a name heading is
    // not enough by itself: the section counts as well.
    const mppfilter::Section assignments = MakeSection("assignments", {"Name", "Resource Name", "Notes"});
    writer->OnSectionBegin(assignments);
    writer->OnRecord(assignments, {{Text("Design"), Text("Ann"), Text("on site")}});
    writer->OnSectionEnd(assignments);
    writer->OnEnd(true, true);
    EXPECT_EQ(out.str(), "Plan\nPage &P\nDesign\nFirst line second line\nt1\nt12\nBu\xEF\xBF\xBDild\non site\n");
    EXPECT_EQ(writer->error(), "");
}

// Every task and resource name and every note of real files is a line of the text; what the
// JSON gives as one value with line breaks is one line with spaces.
TEST(TextWriter, CorpusNamesAndNotesAreLines) {
    const char* files[] = {"misc/mpp14embedded.mpp", "misc/legacy__sample98.mpp",
                           "generated/resource-misc/resource-misc-project2010-mpp14.mpp"};
    for (const char* name : files) {
        const fs::path file = fs::path(MPP_CORPUS_DIR) / name;
        // The skip leaves the whole test, so the files listed after an absent one are not checked
        // either.
        if (!fs::exists(file)) {
            GTEST_SKIP() << "corpus file absent: " << file;
        }
        SCOPED_TRACE(name);
        Ran t = RunProgram({MPPCAT_PATH, "--format", "text", file.string()});
        ASSERT_EQ(t.exit_code, 0) << t.err;
        Ran j = RunProgram({MPPCAT_PATH, "--format", "json", file.string()});
        ASSERT_EQ(j.exit_code, 0) << j.err;
        // A set, because a name can recur in many rows. The count below is thus 0 or 1, and
        // neither order nor repetition is tested.
        std::set<std::string> lines;
        std::istringstream in(t.out);
        for (std::string line; std::getline(in, line);) lines.insert(line);
        size_t checked = 0, notes = 0;
        const json doc = json::parse(j.out);
        for (const json& section : doc["sections"]) {
            for (size_t c = 0; c < section["columns"].size(); ++c) {
                const std::string column = section["columns"][c];
                if (column != "Name" && column != "Resource Name" && column != "Notes") continue;
                for (const json& row : section["rows"]) {
                    // Nulls, numbers and empty strings have no line to look for.
                    if (!row[c].is_string() || row[c] == "") continue;
                    std::string expected;
                    // The JSON value goes through the writer's own line conversion, so a note with
                    // line breaks is sought as the single line it became.
                    mppcat::AppendTextLine(&expected, row[c].get<std::string>());
                    EXPECT_EQ(lines.count(expected), 1u) << column << ": " << expected;
                    ++checked;
                    if (column == "Notes") ++notes;
                }
            }
        }
        // Without these two checks a file yielding no matching columns or rows would pass with
        // nothing compared.
        EXPECT_GT(checked, 0u);
        EXPECT_GT(notes, 0u);
    }
}

TEST(TextWriter, TextLines) {
    // A run of breaks shrinks to one space, so "a\r\n\r\nb" gives "a b", and blanks at either end
    // vanish. Each invalid byte gets its own U+FFFD, two for the last case.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain", "plain"},
        {"  indented", "indented"},
        {"a\r\n\r\nb", "a b"},
        {"trailing \n", "trailing"},
        {"\n\n", ""},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong form is no UTF-8
    };
    for (const auto& [in, expected] : cases) {
        std::string out;
        mppcat::AppendTextLine(&out, in);
        EXPECT_EQ(out, expected) << in;
    }
}

}  // namespace
