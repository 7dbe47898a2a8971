// Notes of the Project 98 format, whose RTF lies in chains of blocks: the one real Project 98 file
// with notes (a task's and a resource's) read through the shipped library, as text by default
// and as the stored RTF when notes are kept as RTF. The file has no export; its notes read
// "Test Task Notes" and "Test Resource Notes" in its RTF.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/services/support_filters.h"
#include "tests/corpus/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

TEST(Project98Notes, TaskAndResourceNotesReadAsText) {
    const fs::path path = fs::path(MPP_CORPUS_DIR) / "misc" / "legacy__sample98.mpp";
    if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
    ASSERT_TRUE(filter) << error;
    struct Case {
        mpp::host::NotesFormat format;
        std::string task_note, resource_note;  // the note's text, or the start of its RTF
    };
    for (const Case& c : {Case{mpp::host::NotesFormat::kPlainText, "Test Task Notes", "Test Resource Notes"},
                          Case{mpp::host::NotesFormat::kRtf, "{\\rtf1\\ansi", "{\\rtf1\\ansi"}}) {
        mpp::host::SetNotesFormat(c.format);
        ReadFile read = ReadTables(*filter, path.string());
        mpp::host::SetNotesFormat(mpp::host::NotesFormat::kPlainText);
        ASSERT_EQ(read.file_id, 1223);
        TableView tasks(read.document.Find("tasks"));
        TableView resources(read.document.Find("resources"));
        ASSERT_TRUE(tasks.present() && resources.present());
        std::vector<std::string> task_notes, resource_notes;
        for (size_t row = 0; row < tasks.rows(); ++row)
            if (!tasks.Cell(row, "Notes").empty())
                task_notes.push_back(tasks.Cell(row, "Unique ID") + ": " + tasks.Cell(row, "Notes"));
        for (size_t row = 0; row < resources.rows(); ++row)
            if (!resources.Cell(row, "Notes").empty())
                resource_notes.push_back(resources.Cell(row, "Unique ID") + ": " + resources.Cell(row, "Notes"));
        ASSERT_EQ(task_notes.size(), 1u);
        ASSERT_EQ(resource_notes.size(), 1u);
        EXPECT_EQ(task_notes[0].rfind("1: " + c.task_note, 0), 0u) << task_notes[0];
        EXPECT_EQ(resource_notes[0].rfind("2: " + c.resource_note, 0), 0u) << resource_notes[0];
        if (c.format == mpp::host::NotesFormat::kPlainText) {
            EXPECT_EQ(task_notes[0], "1: Test Task Notes");
            EXPECT_EQ(resource_notes[0], "2: Test Resource Notes");
        } else {
            EXPECT_NE(task_notes[0].find("Test Task Notes\\par"), std::string::npos) << task_notes[0];
        }
    }
}

}  // namespace
