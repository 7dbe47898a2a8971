// The indexes of every real project file of the corpus: strictly ascending, quick to build, and
// each record's first "VarMeta" entry inside its stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filter/storage/record_index.h"
#include "filter/tasks/task_kind.h"
#include "filter/storage/storage_state.h"
#include "host/api/driver.h"
#include "host/services/storage.h"
#include "tests/filter/harness.h"
#include "tests/storage/storage_support.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp;

// A missing directory gives an empty list through the error_code overload instead of an exception,
// and the test then skips.
std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(MPP_CORPUS_DIR, ec)) return files;
    for (const auto& e : fs::recursive_directory_iterator(MPP_CORPUS_DIR, ec))
        if (e.is_regular_file() && e.path().extension() == ".mpp") files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the order of files, and so the
    // first failure, the same between runs.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns 0 and leaves *root alone when the file cannot be opened. The caller's root is then still
// empty, matches none of the roots it handles, and the file is passed over.
uint16_t Identify(const fs::path& path, std::string* root) {
    host::OpenError error{};
    std::string message;
    StorageObject* file = host::OpenCompoundFile(path.string(), &error, &message);
    if (file == nullptr) return 0;
    host::Identification id = host::IdentifyFileId(file);
    file->ops.Close(file);
    *root = id.root;
    return id.file_id;
}

// The search wants a neighbouring pair with left >= right, so equal keys fail as well as falling
// ones: 3, 5, 5 is caught at its second pair. No keys, or a single one, pass.
void ExpectStrictlyAscending(RecordKind kind, const ProcState* ps) {
    std::vector<uint32_t> keys = mpp::testing::IndexKeys(kind, ps);
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<uint32_t>()) == keys.end())
        << "kind " << kind;
}

TEST(StorageCorpus, IndexesOfEveryFileAreStrictlyAscendingAndQuick) {
    const std::vector<fs::path> files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    size_t fixed_meta = 0, fixfix = 0;
    // Indexed by RecordKind. The closing printout takes 0, 1 and 2 for tasks, resources and
    // assignments, so the enumerators must keep those values.
    size_t records[3] = {};
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        std::string root;
        const uint16_t file_id = Identify(path, &root);
        const bool is_fixed_meta = root == "   19" || root == "   112" || root == "   114";
        if (!is_fixed_meta && root != "   1") continue;
        mpp::testing::Harness h;
        if (h.Open(FileBytes(path), file_id) != 0) continue;  // refused: password-protected
        ProcState* ps = h.ps();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(h.Guard([&] {
            if (!is_fixed_meta) {
                BuildFixFixIndex(kRecordTask, FixFixTaskRecords(ps), ps);
                return;
            }
            for (RecordKind kind : {kRecordTask, kRecordResource, kRecordAssignment}) {
                BuildFixedMetaIndex(kind, ps);
                // Must follow the build of the same kind, whose entries receive the "VarMeta"
                // positions.
                AttachVarMeta(kind, ps);
            }
        }));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The cast drops fractions, so 499.9 ms passes and 500 ms fails. All kinds of a file share
        // the limit; opening it is not timed.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 500);
        (is_fixed_meta ? fixed_meta : fixfix)++;
        for (RecordKind kind : {kRecordTask, kRecordResource, kRecordAssignment}) {
            ExpectStrictlyAscending(kind, ps);
            records[kind] += mpp::testing::IndexKeys(kind, ps).size();
            // An entry without "VarMeta" holds 0. For an empty stream the bare size would demand 0
            // < 0, so the bound is raised to 1; with 80 bytes the last offset accepted is 79.
            for (const IndexNode* n = FirstIndexNode(kind, ps); n != nullptr; n = n->next)
                EXPECT_LT(n->entry->first_var_meta,
                          std::max<uint32_t>(1, mpp::StateOf<mpp::StorageState>(ps).var_meta_size[kind]));
        }
    }
    std::printf("indexed %zu FixedMeta and %zu FixFix files: %zu tasks, %zu resources, %zu assignments\n", fixed_meta,
                fixfix, records[0], records[1], records[2]);
}

}  // namespace
