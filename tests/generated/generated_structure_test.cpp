// The storages and streams of a generated project of each FileId against those of a real save
// of the same FileId: what the generated file has, the real saves of its FileId have too, and how
// much of a real save the generated file still lacks (MPP_LIST_ENTRIES=1 lists the save's entries).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/api/driver.h"
#include "host/services/storage.h"
#include "include/mpp/storage.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/large_project.h"

namespace {

// Every entry under a storage by its path from the root ("   114/TBkndTask/FixedMeta"; a
// storage's path ends in "/"), with a stream's size.
void Walk(StorageObject* storage, const std::string& prefix, std::map<std::string, size_t>* out) {
    for (const std::string& name : mpp::host::ChildNames(storage)) {
        OpenNameRequest request{};
        request.parent = storage;
        name.copy(request.name, sizeof request.name - 1);
        StorageObject* child = nullptr;
        if (storage->ops.OpenChild(storage, &child, MPP_OPEN_STORAGE, &request, 1) == 0) {
            (*out)[prefix + name + "/"] = 0;
            Walk(child, prefix + name + "/", out);
            child->ops.Close(child);
            continue;
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(mpp::host::ReadChildStream(storage, name, &bytes)) << prefix + name;
        (*out)[prefix + name] = bytes.size();
    }
}

struct Tree {
    uint16_t identified = 0;
    std::map<std::string, size_t> entries;
    std::vector<uint8_t> comp_obj;
};

Tree Open(StorageObject* file) {
    Tree tree;
    tree.identified = mpp::host::IdentifyFileId(file).file_id;
    Walk(file, "", &tree.entries);
    mpp::host::ReadChildStream(file,
                               "\x01"
                               "CompObj",
                               &tree.comp_obj);
    file->ops.Close(file);
    return tree;
}

// The CompObj stream's three strings after its 28-byte header: the user type, the clipboard
// format (a length of 0: none) and the program ID, each a u32 length with the NUL.
std::vector<std::string> CompObjStrings(const std::vector<uint8_t>& b) {
    std::vector<std::string> out;
    size_t at = 28;
    for (int i = 0; i < 3 && at + 4 <= b.size(); ++i) {
        const uint32_t n = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
        at += 4;
        if (n > 0xFFFF || at + n > b.size()) break;
        out.emplace_back(reinterpret_cast<const char*>(b.data() + at), n == 0 ? 0 : n - 1);
        at += n;
    }
    return out;
}

// Every entry that some save of the corpus (generated/ and misc/) identified as the FileId holds (a save without
// resources has no resource chains, one without notes no notes stream).
const std::map<std::string, size_t>& EntriesOfEverySave(uint16_t identified) {
    static std::map<uint16_t, std::map<std::string, size_t>> by_file_id = [] {
        std::map<uint16_t, std::map<std::string, size_t>> out;
        std::vector<std::filesystem::path> saves;
        for (const char* dir : {"generated", "misc"})
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(std::filesystem::path(MPP_CORPUS_DIR) / dir))
                if (entry.path().extension() == ".mpp") saves.push_back(entry.path());
        for (const std::filesystem::path& path : saves) {
            mpp::host::OpenError error{};
            std::string message;
            StorageObject* file = mpp::host::OpenCompoundFile(path.string(), &error, &message);
            if (file == nullptr) continue;
            const Tree tree = Open(file);
            out[tree.identified].insert(tree.entries.begin(), tree.entries.end());
        }
        return out;
    }();
    return by_file_id[identified];
}

struct Case {
    uint16_t file_id;
    uint16_t identified;
    const char* save;  // a real save of the FileId, under generated/task-dates/
};

void PrintTo(const Case& c, std::ostream* os) { *os << "FileId " << c.file_id; }

class GeneratedStructure : public ::testing::TestWithParam<Case> {};

TEST_P(GeneratedStructure, HoldsOnlyWhatARealSaveHolds) {
    const Case c = GetParam();
    const std::filesystem::path save = std::filesystem::path(MPP_CORPUS_DIR) / "generated/task-dates" / c.save;
    if (!std::filesystem::exists(save)) GTEST_SKIP() << save << " is absent";
    mpp::host::OpenError error{};
    std::string message;
    StorageObject* real_file = mpp::host::OpenCompoundFile(save.string(), &error, &message);
    ASSERT_NE(real_file, nullptr) << message;
    const Tree real = Open(real_file);
    ASSERT_EQ(real.identified, c.identified) << "the save is of another FileId";

    mpp::fixtures::ProjectSize size;
    size.file_id = c.file_id;
    size.tasks = 20;
    const std::vector<uint8_t> bytes =
        mpp::fixtures::WriteCompound(mpp::fixtures::LargeProject(mpp::fixtures::PlanProject(size)));
    StorageObject* generated_file = mpp::host::OpenCompoundBytes(bytes, "generated.mpp", &error, &message);
    ASSERT_NE(generated_file, nullptr) << message;
    const Tree generated = Open(generated_file);
    EXPECT_EQ(generated.identified, c.identified);

    const std::map<std::string, size_t>& every_save = EntriesOfEverySave(c.identified);
    size_t shared = 0;
    for (const auto& [path, bytes_of] : generated.entries) {
        shared += real.entries.count(path);
        if (every_save.count(path) == 0) ADD_FAILURE() << "no real save has " << path;
    }
    if (std::getenv("MPP_LIST_ENTRIES") != nullptr)
        for (const auto& [path, n] : real.entries)
            std::printf("  %s %zu%s\n", path.c_str(), n, generated.entries.count(path) ? "" : " (missing)");
    std::printf("FileId %u: the generated file has %zu entries, %zu of the real save's %zu\n", c.file_id,
                generated.entries.size(), shared, real.entries.size());

    // The CompObj stream names the application and the document as a real save does.
    const std::vector<std::string> real_strings = CompObjStrings(real.comp_obj);
    ASSERT_EQ(real_strings.size(), 3u);
    EXPECT_EQ(CompObjStrings(generated.comp_obj), real_strings);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, GeneratedStructure,
                         ::testing::Values(Case{1223, 1223, "task-dates-project98-mpp8.mpp"},
                                           Case{1225, 1223, "Xtask-dates-project2003-mpp8.mpp"},
                                           Case{1224, 1224, "task-dates-project2003-mpp9.mpp"},
                                           Case{1226, 1226, "task-dates-project2007-mpp12.mpp"},
                                           Case{1228, 1228, "task-dates-project2010-mpp14.mpp"},
                                           Case{1233, 1233, "task-dates-project2013-mpp14.mpp"}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return "FileId" + std::to_string(param.param.file_id);
                         });

}  // namespace
