// A test fixture with a directory of its own, removed after the test, and a reader of the files
// written into it.
#ifndef MPP_TESTS_MPPCAT_TEMP_DIRECTORY_H
#define MPP_TESTS_MPPCAT_TEMP_DIRECTORY_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace mpp::testing {

class TempDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("mppcat-" + std::string(test->test_suite_name()) + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir_;
};

}  // namespace mpp::testing

#endif
