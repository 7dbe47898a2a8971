// The property sets of the corpus's real files: the project-properties files name each standard
// property after itself and carry user-defined properties, every other generated file is titled
// by its own name, and every file's property sets read without a fatal error or a handle left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "filter/properties/document_properties.h"
#include "host/api/driver.h"
#include "host/services/memory.h"
#include "host/services/storage.h"
#include "tests/filter/harness.h"
#include "tests/properties/property_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::fixtures;

// A missing directory gives an empty list rather than an error, so each test sets its own minimum
// on the count. Directory iteration has no fixed order; sorting makes runs visit the files, and
// report failures, in the same sequence.
std::vector<fs::path> CorpusFiles(const fs::path& under) {
    std::vector<fs::path> files;
    if (!fs::exists(under)) return files;
    for (const auto& e : fs::recursive_directory_iterator(under))
        if (e.is_regular_file() && e.path().extension() == ".mpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// What one file gave when read. The harness is kept beside the results because the tests look into
// its document after ReadFile has returned. An open_result still at -1 means the file never got as
// far as Harness::Open.
struct FileReading {
    mpp::testing::Harness h;
    PropertyCollector got;
    int32_t open_result = -1;
    bool completed = false;
    int64_t handles_left = 0;
};

// Opens the file twice: first by path, only to learn its file id, then from its bytes through the
// harness, which needs that id. An early return leaves completed false, so a caller that asserts
// completed also catches a file that failed to open.
std::unique_ptr<FileReading> ReadFile(const fs::path& path) {
    auto r = std::make_unique<FileReading>();
    mpp::host::OpenError error;
    std::string message;
    StorageObject* file = mpp::host::OpenCompoundFile(path.string(), &error, &message);
    EXPECT_NE(file, nullptr) << message;
    if (file == nullptr) return r;
    const uint16_t file_id = mpp::host::IdentifyFileId(file).file_id;
    file->ops.Close(file);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    r->open_result = r->h.Open(bytes, file_id);
    if (r->open_result != 0) return r;
    // Taken after the open, so handles that the open document itself holds do not count as left
    // behind by the property read.
    const auto baseline = static_cast<int64_t>(mpp::host::LiveHandleCount());
    r->h.session().sink = &r->got;
    r->completed = r->h.Guard([&] { mpp::ReadDocumentPropertySets(r->h.ps()); });
    // The collector is declared after the harness and so is destroyed before it. Putting the trace
    // back keeps the session from pointing at a dead collector while the harness is torn down.
    r->h.session().sink = &r->h.trace();
    // Counted before ReleasePropertyTables, so a handle that is freed only by that call would
    // still show up here.
    r->handles_left = static_cast<int64_t>(mpp::host::LiveHandleCount()) - baseline;
    mpp::ReleasePropertyTables(r->h.ps());
    return r;
}

// The placeholder keeps a property that was never delivered apart from one delivered with empty
// text.
std::string Text(const PropertyCollector& got, uint32_t code) {
    const Delivered* d = got.Find(code);
    return d != nullptr ? d->text : "<none>";
}

// The title a generated file carries: its name without the extension and without the leading X
// of a file saved through an older format; empty for a name outside the pattern
// <category>-project<YEAR>-mpp<N>.
std::string TitleOfGenerated(const fs::path& path) {
    std::string stem = path.stem().string();
    if (!stem.empty() && stem[0] == 'X') stem.erase(0, 1);
    // Only the two markers and their order are checked, not the digits after them. For example,
    // "Xtask-project2003-mpp9.mpp" gives "task-project2003-mpp9", while a name lacking either
    // marker gives an empty title.
    const size_t project = stem.find("-project"), format = stem.rfind("-mpp");
    if (project == std::string::npos || format == std::string::npos || format < project) return "";
    return stem;
}

class PropertiesCorpus : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so a machine without the corpus
    // reports skipped tests, not failures.
    void SetUp() override {
        if (!fs::exists(MPP_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    }
};

TEST_F(PropertiesCorpus, ProjectPropertiesFilesNameEachPropertyAfterItself) {
    const std::map<uint32_t, std::string> own_names = {
        {5, "Subject"},    {4, "Author"},    {2, "Keywords"}, {1, "Comments"},
        {234, "Template"}, {16, "Category"}, {60, "Manager"}, {61, "Company"},
    };
    const auto files = CorpusFiles(fs::path(MPP_CORPUS_DIR) / "generated" / "project-properties");
    // Without a minimum, an empty or misplaced folder would let the loop pass without checking
    // anything.
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        auto r = ReadFile(path);
        ASSERT_TRUE(r->completed);
        for (const auto& [code, name] : own_names) EXPECT_EQ(Text(r->got, code), name) << "host code " << code;
        // Some versions kept the title the file was created with.
        const std::string title = Text(r->got, 6);
        EXPECT_TRUE(title == "Title" || title == path.stem().string()) << title;

        const Delivered* number = r->got.Named("CustomNumber");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->integer, 1000u);
        EXPECT_EQ(number->mask, 0xDFFFFFFFu);
        const Delivered* real = r->got.Named("CustomFloat");
        ASSERT_NE(real, nullptr);
        // 1.5 has an exact binary form, so plain equality is enough.
        EXPECT_EQ(real->number, 1.5);
        EXPECT_EQ(real->mask, 0xCFFFFFFFu);
        const Delivered* text = r->got.Named("CustomString");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "This is a custom property.");
        const Delivered* date = r->got.Named("CustomDate");
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->mask, 0xEFFFFFFFu);
        // 2014-01-01, in whatever time zone the file was saved.
        ASSERT_TRUE(date->number.has_value());
        // 150845 is the number of days from 1601-01-01 to 2014-01-01: 413 years of 365 days plus
        // 100 leap days. The tolerance of one day absorbs the time zone shift in either direction.
        EXPECT_NEAR(*date->number, 150845.0, 1.0);

        const mpp::SummarySlot* slots = r->h.ps()->doc.summary;
        EXPECT_TRUE(std::string(slots[0].label) == "Start" || std::string(slots[0].label) == "Scheduled Start");
        EXPECT_STREQ(slots[5].label, "% Complete");
        EXPECT_STREQ(slots[5].value, "0%");
        EXPECT_STREQ(slots[6].label, "% Work Complete");
        EXPECT_EQ(r->h.ps()->doc.charset, 0x14E40100u);
    }
}

TEST_F(PropertiesCorpus, GeneratedFilesAreTitledByTheirNames) {
    size_t checked = 0;
    for (const fs::path& path : CorpusFiles(fs::path(MPP_CORPUS_DIR) / "generated")) {
        const std::string name = path.filename().string(), title = TitleOfGenerated(path);
        // The project-properties files are left to the test above, since their title may be
        // "Title" instead of the file name.
        if (path.parent_path().filename() == "project-properties" || title.empty()) continue;
        SCOPED_TRACE(name);
        auto r = ReadFile(path);
        ASSERT_TRUE(r->completed);
        EXPECT_EQ(Text(r->got, 6), title);
        ++checked;
    }
    // Files passed over by the continue are not counted, so this fails if the name pattern stops
    // matching and nearly everything is skipped.
    EXPECT_GT(checked, 150u);
}

TEST_F(PropertiesCorpus, EveryFileReadsWithoutFatalErrorOrLeftHandle) {
    const auto files = CorpusFiles(MPP_CORPUS_DIR);
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        auto r = ReadFile(path);
        if (r->open_result == 11) continue;  // password-protected: refused at open
        ASSERT_EQ(r->open_result, 0);
        EXPECT_TRUE(r->completed);
        EXPECT_EQ(r->got.fatal, 0u);
        EXPECT_EQ(r->handles_left, 0);
        // The search covers every character set the collector was handed, including those of
        // property names and of text outside any property.
        EXPECT_EQ(std::count(r->got.all_charsets.begin(), r->got.all_charsets.end(), 0xB000Bu), 0);
        EXPECT_NE(r->h.ps()->doc.charset, 0u) << "every file names its code page";
    }
}

}  // namespace
