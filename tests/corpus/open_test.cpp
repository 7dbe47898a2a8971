// Every real project file of the corpus is identified as the version its name gives and opens;
// the read-protected ones are refused as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "host/api/driver.h"
#include "host/services/memory.h"
#include "host/services/storage.h"
#include "host/model/trace.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::host;

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    if (!fs::exists(MPP_CORPUS_DIR)) return files;
    for (const auto& e : fs::recursive_directory_iterator(MPP_CORPUS_DIR))
        if (e.is_regular_file() && e.path().extension() == ".mpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The FileId a file's name implies: "-mpp9" is the 2000 format, "-mpp14" with "project2010"
// Project 2010 and with a later year 2013; 0 when the name says nothing.
uint16_t ExpectedFileId(const std::string& name) {
    std::smatch m;
    if (!std::regex_search(name, m, std::regex(R"(mpp(8|9|12|14)\b)"))) return 0;
    int format = std::stoi(m[1]);
    if (format == 8) return 1223;
    if (format == 9) return 1224;
    if (format == 12) return 1226;
    std::smatch year;
    if (!std::regex_search(name, year, std::regex(R"(project(\d{4}))"))) return 0;
    return std::stoi(year[1]) == 2010 ? 1228 : 1233;
}

class Corpus : public ::testing::Test {
protected:
    void SetUp() override {
        files_ = CorpusFiles();
        if (files_.empty()) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
        std::string error;
        filter_ = FilterLibrary::Load(MPP_FILTER_PATH, &error);
        ASSERT_TRUE(filter_) << error;
    }
    std::vector<fs::path> files_;
    std::unique_ptr<FilterLibrary> filter_;
};

TEST_F(Corpus, EveryFileIsIdentifiedAndOpens) {
    const std::set<std::string> read_protected = {"legacy__readpassword9.mpp", "legacy__bothpassword9.mpp"};
    size_t checked_names = 0;
    for (const fs::path& path : files_) {
        SCOPED_TRACE(path.string());
        OpenError error;
        std::string message;
        StorageObject* file = OpenCompoundFile(path.string(), &error, &message);
        ASSERT_NE(file, nullptr) << message;
        Identification id = IdentifyFileId(file);
        ASSERT_NE(id.file_id, 0);
        std::string name = path.filename().string();
        // Files saved through an older format by a newer version ("X…") keep their format's FileId.
        if (uint16_t expected = ExpectedFileId(name)) {
            EXPECT_EQ(id.file_id, expected);
            ++checked_names;
        }
        uint64_t handles = LiveHandleCount();
        TraceSink trace;
        RunOptions options;
        options.open_only = true;
        RunResult run = RunDocument(*filter_, file, id.file_id, trace, options);
        EXPECT_EQ(run.open_result, read_protected.count(name) ? 11 : 0);
        EXPECT_EQ(run.fatal_code, 0u);
        EXPECT_EQ(LiveHandleCount(), handles);
        file->ops.Close(file);
    }
    EXPECT_GT(checked_names, 200u) << "the corpus's names should give most files' versions";
}

// Project 2010 and 2013 share a root storage; the saving application tells them apart, and where
// it is missing the task record size does. Both must agree wherever both can be read.
TEST_F(Corpus, SavingApplicationAndTaskRecordSizeAgree) {
    size_t compared = 0;
    for (const fs::path& path : files_) {
        OpenError error;
        std::string message;
        StorageObject* file = OpenCompoundFile(path.string(), &error, &message);
        ASSERT_NE(file, nullptr) << message;
        Identification id = IdentifyFileId(file);
        if (id.root == "   114" && !id.application.empty()) {
            OpenNameRequest request{file, "   114"};
            StorageObject* root = nullptr;
            ASSERT_EQ(file->ops.OpenChild(file, &root, MPP_OPEN_STORAGE, &request, 1), 0);
            uint32_t size = MeasureTaskRecordSize(root);
            root->ops.Close(root);
            if (size != 0) {
                EXPECT_EQ(size == 202, id.file_id == 1233) << path << " " << id.application << " size " << size;
                ++compared;
            }
        }
        file->ops.Close(file);
    }
    EXPECT_GT(compared, 40u);
}

}  // namespace
