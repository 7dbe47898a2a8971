// mppcat as a user meets it: what it prints for each file and the exit code that tells scripts
// what went wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"
#include "tests/mppcat/run.h"

namespace mpp::testing {

Ran RunProgram(const std::vector<std::string>& argv) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Ran ran;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? ran.out : ran.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ran.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ran;
}

}  // namespace mpp::testing

namespace {

namespace fs = std::filesystem;
using namespace mpp::fixtures;
using mpp::testing::Ran;
using mpp::testing::RunProgram;

class Mppcat : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mppcat-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& content) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string WriteProject(const std::string& name, const std::string& root, uint32_t security = 0) {
        std::string path = (dir_ / name).string();
        WriteCompoundFile(Root({SummaryInformationStream({LpstrProperty(kPidTitle, "t"), SecurityProperty(security)}),
                                Storage(root, {Stream("Props", {0, 0, 0, 0})})}),
                          path);
        return path;
    }
    Ran Cat(std::vector<std::string> args) {
        args.insert(args.begin(), MPPCAT_PATH);
        return RunProgram(args);
    }

    fs::path dir_;
};

TEST_F(Mppcat, SampleOpens) {
    Ran r = Cat({MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Microsoft Project 2010 (1228), opened"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(Mppcat, ErrorsAreOneLineWithTheirExitCode) {
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::string> extra;
        int exit_code;
        const char* cause;
    };
    const Case cases[] = {
        {"missing", (dir_ / "missing.mpp").string(), {}, 2, "No such file or directory"},
        {"directory", dir_.string(), {}, 2, "Is a directory"},
        {"empty", Write("empty.mpp", ""), {}, 3, "not a Microsoft Project file"},
        {"text", Write("notes.mpp", "This is not a project.\n"), {}, 3, "not a Microsoft Project file"},
        {"no project storage", WriteProject("other.mpp", "Workbook"), {}, 3, "no project storage"},
        {"protected", WriteProject("locked.mpp", "   114", 1), {}, 4, "password-protected"},
        {"2007 file read as 2000", WriteProject("p2007.mpp", "   112"), {"--file-id", "1224"}, 5,
         "does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.extra;
        args.push_back(c.path);
        Ran r = Cat(args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err.find("mppcat: " + c.path + ": "), 0u) << r.err;
        EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(Mppcat, EveryFileIsTriedAndTheHighestCodeWins) {
    std::string locked = WriteProject("locked.mpp", "   114", 1);
    std::string empty = Write("empty.mpp", "");
    Ran r = Cat({empty, MPP_SAMPLE_PATH, locked});
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.out.find("opened"), std::string::npos);
    EXPECT_NE(r.err.find(empty), std::string::npos);
    EXPECT_NE(r.err.find(locked), std::string::npos);
}

TEST_F(Mppcat, UsageErrors) {
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--no-such-option", MPP_SAMPLE_PATH},
                                          {"--file-id", "77", MPP_SAMPLE_PATH}}) {
        Ran r = Cat(args);
        EXPECT_EQ(r.exit_code, 1) << r.err;
    }
}

TEST_F(Mppcat, FilterThatCannotBeLoaded) {
    Ran r = Cat({"--filter", (dir_ / "nothing.so").string(), MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 8);
    EXPECT_NE(r.err.find("cannot load the filter library"), std::string::npos) << r.err;
}

TEST_F(Mppcat, TracePrintsTheCalls) {
    Ran r = Cat({"--trace", MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The document ends with its end-of-document break.
    EXPECT_NE(r.out.find("5 Break 2 document\n"), std::string::npos) << r.out;
}

TEST_F(Mppcat, FileIdOverride) {
    Ran r = Cat({"--file-id", "1233", MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Microsoft Project 2013 (1233)"), std::string::npos) << r.out;
}

TEST_F(Mppcat, ReadProtectedCorpusFiles) {
    fs::path misc = fs::path(MPP_CORPUS_DIR) / "misc";
    if (!fs::exists(misc)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    for (const char* name : {"legacy__readpassword9.mpp", "legacy__bothpassword9.mpp"})
        EXPECT_EQ(Cat({(misc / name).string()}).exit_code, 4) << name;
    EXPECT_EQ(Cat({(misc / "legacy__writepassword9.mpp").string()}).exit_code, 0);
}

}  // namespace
