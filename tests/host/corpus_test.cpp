/*
 * Opens the .mpp files found under MPP_CORPUS_DIR and expects a root with at least one child in
 * each; without the directory or such files the test is skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/services/storage.h"
#include "tests/host/host_test_support.h"

namespace {

TEST(HostCorpus, OpensEveryProjectFile) {
    const std::filesystem::path corpus = MPP_CORPUS_DIR;
    std::error_code ec;
    if (!std::filesystem::is_directory(corpus, ec)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".mpp") files.push_back(entry.path());
    }
    if (files.empty()) GTEST_SKIP() << "no .mpp files under " << corpus;
    // Directory iteration has no fixed order, so sorting makes the file that stops the test the
    // same one on each run.
    std::sort(files.begin(), files.end());

    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        mpp::host::OpenError error{};
        std::string message;
        mpp::testing::ObjectPtr root(mpp::host::OpenCompoundFile(file.string(), &error, &message));
        ASSERT_NE(root, nullptr) << message;
        EXPECT_FALSE(mpp::host::ChildNames(root.get()).empty());
    }
}

}  // namespace
