// Peak memory of the streaming formats against the number of rows: JSON Lines, CSV and Microsoft
// Project XML write each record as it arrives, so that beyond what the filter keeps for the document (its indexes and
// the names assignments refer to, which --format none shows alone) they need the same memory for
// a project of 50,000 tasks as for one of 10,000.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/fixtures/compound.h"
#include "tests/fixtures/large_project.h"
#include "tests/fixtures/sanitizers.h"
#include "tests/mppcat/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs mppcat with the arguments, its output to /dev/null; the peak resident memory of the run
// in KiB, or -1 when it did not exit 0.
long PeakKib(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {MPPCAT_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

class PeakMemory : public mpp::testing::TempDirectory {};

TEST_F(PeakMemory, StreamingFormatsStayFlatInTheRows) {
    if (mpp::testing::kAddressSanitizer) GTEST_SKIP() << "the sanitizers' own memory hides the writers'";
    // What a writer may hold beyond the filter's tables, whatever the size: its buffers, a
    // section's column names, the document's properties.
    constexpr long kBoundKib = 8L * 1024;
    fs::create_directories(dir_);
    struct Format {
        const char* name;
        std::vector<std::string> arguments;  // before the file
    };
    const Format formats[] = {
        {"jsonl", {"--format", "jsonl"}},
        {"csv", {"--format", "csv", "--out", (dir_ / "csv").string()}},
        {"mspdi", {"--format", "mspdi"}},
    };
    // The peak of each format above that of none, for each size.
    std::vector<std::vector<long>> above;  // [format][size]
    above.resize(std::size(formats));
    for (const uint32_t tasks : {10000u, 50000u}) {
        const std::string path = (dir_ / ("p" + std::to_string(tasks) + ".mpp")).string();
        mpp::fixtures::ProjectSize size;
        size.tasks = tasks;
        ASSERT_TRUE(
            mpp::fixtures::WriteCompoundFile(mpp::fixtures::LargeProject(mpp::fixtures::PlanProject(size)), path));
        const long none = PeakKib({"--format", "none", path});
        ASSERT_GT(none, 0) << "none of " << tasks << " tasks";
        for (size_t f = 0; f < std::size(formats); ++f) {
            std::vector<std::string> arguments = formats[f].arguments;
            arguments.push_back(path);
            const long peak = PeakKib(arguments);
            ASSERT_GT(peak, 0) << formats[f].name << " of " << tasks << " tasks";
            above[f].push_back(peak - none);
        }
        fs::remove(path);
    }
    for (size_t f = 0; f < std::size(formats); ++f)
        EXPECT_LT(above[f][1] - above[f][0], kBoundKib)
            << formats[f].name << ": " << above[f][0] << " KiB above none at 10,000 tasks, " << above[f][1]
            << " KiB at 50,000";
}

}  // namespace
