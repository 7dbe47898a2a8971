// Every project file of the corpus through the filter library as a host loads it: the sections
// each version announces, their field counts, the end of the document and the memory left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/api/driver.h"
#include "host/services/memory.h"
#include "host/model/output.h"
#include "host/services/storage.h"

namespace {

namespace fs = std::filesystem;

// The shape of a document's output: the sections with their field counts, the summary record's
// fields, and what came after the end of the document.
class ShapeSink : public mpp::host::OutputSink {
public:
    struct Section {
        // Each UTF-16 unit is narrowed to one char, so the name is exact only while its units fit
        // in a char; the names compared below are plain ASCII.
        std::string name;
        size_t fields = 0;
    };
    std::vector<Section> sections;
    size_t summary_record_fields = 0;
    bool summary_record_seen = false;
    bool ended = false;
    // Stays 0 when the document break is the last callback the sink receives.
    size_t calls_after_end = 0;

    void SectionName(const std::u16string& name, uint64_t) override {
        Seen();
        sections.push_back({std::string(name.begin(), name.end()), 0});
    }
    void FieldName(const std::u16string&, uint64_t) override {
        Seen();
        // A field name that arrives before any section is dropped, because back() on an empty
        // vector is undefined.
        if (!sections.empty()) ++sections.back().fields;
    }
    void FieldBegin() override {
        Seen();
        // Counting stops at the first record break, so the total describes one summary record
        // however many follow.
        if (InSummary() && !summary_record_seen) ++summary_record_fields;
    }
    int32_t Break(uint32_t code) override {
        // Seen() runs before ended is set, so the document break does not count itself, while a
        // second one would.
        Seen();
        if (code == MPP_BREAK_RECORD && InSummary()) summary_record_seen = true;
        if (code == MPP_BREAK_DOCUMENT) ended = true;
        return 0;
    }
    void Char(uint32_t) override { Seen(); }
    // A typed value begins its field as SO_FIELD_BEGIN does.
    void Value(const void*, const mpp::host::FieldDef*) override {
        Seen();
        if (InSummary() && !summary_record_seen) ++summary_record_fields;
    }

private:
    // Holds only until a second section is announced; from then on, fields and record breaks no
    // longer touch the summary counters.
    bool InSummary() const { return sections.size() == 1 && sections[0].name == "Document Summary"; }
    void Seen() {
        if (ended) ++calls_after_end;
    }
};

struct Schema {
    size_t tasks, resources, assignments;
};

// An id without a case of its own, 0 included, gets the smallest column counts.
Schema SchemaOf(uint16_t file_id) {
    switch (file_id) {
        case MPP_FILEID_PROJECT2000: return {275, 183, 168};
        case MPP_FILEID_PROJECT2007: return {342, 239, 248};
        case MPP_FILEID_PROJECT2010:
        case MPP_FILEID_PROJECT2013: return {381, 239, 268};
        default: return {200, 172, 166};
    }
}

bool HasReadPassword(const fs::path& file) {
    // Both the folder and the file name must match, so a file of the same name elsewhere in the
    // corpus is still expected to open.
    return file.parent_path().filename() == "misc" &&
           (file.filename() == "legacy__readpassword9.mpp" || file.filename() == "legacy__bothpassword9.mpp");
}

TEST(SectionsCorpus, EveryFileDeliversItsSections) {
    const fs::path corpus = MPP_CORPUS_DIR;
    std::error_code ec;
    if (!fs::is_directory(corpus, ec)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".mpp") files.push_back(entry.path());
    if (files.empty()) GTEST_SKIP() << "no .mpp files under " << corpus;
    // Directory iteration has no specified order; sorting makes the files run in the same order
    // each time.
    std::sort(files.begin(), files.end());

    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
    ASSERT_NE(filter, nullptr) << error;

    // FileId -> the sections announced after the summary -> files.
    std::map<uint16_t, std::map<std::string, int>> seen;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        mpp::host::OpenError open_error{};
        std::string message;
        StorageObject* file = mpp::host::OpenCompoundFile(path.string(), &open_error, &message);
        ASSERT_NE(file, nullptr) << message;
        const uint16_t file_id = mpp::host::IdentifyFileId(file).file_id;
        EXPECT_NE(file_id, 0);

        // The baseline is taken anew for each file, so handles left over by one do not fail the
        // files after it.
        const uint64_t handles = mpp::host::LiveHandleCount();
        ShapeSink sink;
        mpp::host::RunResult result = mpp::host::RunDocument(*filter, file, file_id, sink);
        // Closed before the checks on the result, since a failing ASSERT returns from the test at
        // once and would leave the file open.
        file->ops.Close(file);
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles);
        EXPECT_EQ(result.fatal_code, 0u);
        EXPECT_FALSE(result.stalled);
        if (HasReadPassword(path)) {
            EXPECT_EQ(result.open_result, MPP_OPEN_PROTECTED);
            // A protected file has no sections to check and is left out of the printed tally.
            continue;
        }
        ASSERT_EQ(result.open_result, MPP_OPEN_OK);

        // Must be fatal, as the next lines index the first section.
        ASSERT_FALSE(sink.sections.empty());
        EXPECT_EQ(sink.sections[0].name, "Document Summary");
        EXPECT_EQ(sink.sections[0].fields, 7u);
        EXPECT_EQ(sink.summary_record_fields, 7u);
        const Schema schema = SchemaOf(file_id);
        const std::map<std::string, size_t> columns = {{"Tasks", schema.tasks},
                                                       {"Resources", schema.resources},
                                                       {"Assignments", schema.assignments},
                                                       {"Calendars", 7},
                                                       {"Calendar Hours", 16},
                                                       {"Calendar Exceptions", 27},
                                                       {"Fields", 4},
                                                       {"Project", 18},
                                                       {"Links", 6},
                                                       {"Lookup Values", 10}};
        const std::vector<std::string> order = {
            "Document Summary",    "Tasks",  "Resources", "Assignments", "Calendars",    "Calendar Hours",
            "Calendar Exceptions", "Fields", "Project",   "Links",       "Lookup Values"};
        std::string announced;
        // Starts at the summary's own index, so a second "Document Summary" fails the order check
        // too.
        size_t last = 0;
        for (size_t i = 1; i < sink.sections.size(); ++i) {
            const ShapeSink::Section& s = sink.sections[i];
            // The comparison is strict, so repeats fail as well as swaps: Links (9) followed by
            // Fields (7) fails, and so does Tasks (1) after Tasks. An unknown name yields 11, the
            // size of the list, which passes here and is stopped by the column lookup.
            size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), s.name) - order.begin());
            EXPECT_GT(at, last) << s.name << " out of order";
            last = at;
            // Fatal so that at() below cannot throw for a name without a column count.
            ASSERT_TRUE(columns.count(s.name)) << s.name;
            EXPECT_EQ(s.fields, columns.at(s.name)) << s.name;
            // Builds a key such as "Tasks+Resources+Project", so files with the same sections are
            // tallied together.
            announced += (announced.empty() ? "" : "+") + s.name;
        }
        EXPECT_TRUE(sink.ended);
        EXPECT_EQ(sink.calls_after_end, 0u);
        ++seen[file_id][announced.empty() ? "summary only" : announced];
    }
    // The tally is printed for information and checks nothing; a fatal failure above returns
    // before it is reached.
    for (const auto& [file_id, shapes] : seen)
        for (const auto& [shape, count] : shapes) std::printf("  %u: %s (%d files)\n", file_id, shape.c_str(), count);
}

}  // namespace
