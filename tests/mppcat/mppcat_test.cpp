// mppcat as a user meets it: what it prints for each file and the exit code that tells scripts
// what went wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"
#include "tests/mppcat/run.h"

namespace mpp::testing {

// Runs the mppcat program as a child process and checks its exit code, its stdout and stderr, or
// the files it leaves in a directory. RunProgram starts the child and collects both streams; Cat
// puts the program's path in front of the arguments. JSON output goes through JsonObjects or
// json::parse, and ExpectDocument then checks its shape and column counts. The fixture Mppcat
// gives each test a scratch directory, and Batch adds an input tree to it once the base set-up has
// run. Tests over the corpus skip themselves when it is absent.
Ran RunProgram(const std::vector<std::string>& argv) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // The pointers borrow the strings in argv, and execv needs the null pointer at the end.
        // argv must have at least one element: args[0] is the path to run, and execv does not
        // search PATH for it.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and the flushing of
        // stdio buffers that the child copied from the test process; 127 is the shell's code for a
        // command that was not found.
        _exit(127);
    }
    // The parent has to close its own write ends. While it held them the pipes would never report
    // end of file, and the loop below would wait forever.
    close(out[1]);
    close(err[1]);
    Ran ran;
    // Both pipes are watched together. Reading stdout to its end first could hang: a child that
    // fills the stderr pipe blocks there and never closes stdout.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A finished stream has fd -1, which poll ignores. POLLHUP counts as readable because
            // a closed, empty pipe may report it without POLLIN; the read then returns 0 and ends
            // that stream.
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
    // Waiting comes after both pipes are drained, since a child blocked on a full pipe would never
    // exit. It also reaps the child.
    waitpid(pid, &status, 0);
    // Death by signal becomes 128 plus the signal number, as in the shell: an abort (signal 6)
    // gives 134. No test expects a code above 9, so a crash cannot pass for an expected error.
    ran.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ran;
}

}  // namespace mpp::testing

namespace {

namespace fs = std::filesystem;
using namespace mpp::fixtures;
using mpp::testing::Ran;
using mpp::testing::RunProgram;
using nlohmann::json;

// The JSON objects mppcat printed, one per file.
std::vector<json> JsonObjects(const std::string& out) {
    std::vector<json> objects;
    std::istringstream in(out);
    // Skipping white space before the peek lets the newline after the last object count as the
    // end; otherwise one more parse would start there and throw. Empty output gives an empty list.
    while ((in >> std::ws).peek() != std::char_traits<char>::eof()) {
        json j;
        in >> j;
        objects.push_back(std::move(j));
    }
    return objects;
}

// The columns a section has in files of each FileId.
size_t ExpectedColumns(const std::string& key, int file_id) {
    const bool newest = file_id == 1228 || file_id == 1233;
    if (key == "summary") return 7;
    const bool fileid_1224 = file_id == 1224;  // the smallest schema with what the format holds beyond it
    if (key == "tasks") return file_id == 1226 ? 342 : newest ? 381 : fileid_1224 ? 275 : 200;
    if (key == "resources") return file_id == 1226 || newest ? 239 : fileid_1224 ? 183 : 172;
    if (key == "assignments") return file_id == 1226 ? 248 : newest ? 268 : fileid_1224 ? 168 : 166;
    if (key == "project") return 18;  // the same in every version
    if (key == "links") return 6;
    if (key == "fields") return 4;
    if (key == "lookup_values") return 10;
    if (key == "calendars") return 7;
    if (key == "calendar_hours") return 16;
    if (key == "calendar_exceptions") return 27;
    return 0;
}

// The contract's shape, and every section with the columns of its file's version.
void ExpectDocument(const json& doc) {
    // A failed ASSERT leaves only this function, and the calling test carries on. The asserted
    // types are those the code below relies on: the conversion of fileId to int, for one, would
    // throw on a string.
    ASSERT_TRUE(doc.is_object());
    EXPECT_TRUE(doc["file"].is_string());
    ASSERT_TRUE(doc["fileId"].is_number_integer());
    EXPECT_TRUE(doc["format"].is_string());
    EXPECT_TRUE(doc["properties"].is_array());
    EXPECT_TRUE(doc["items"].is_array());
    ASSERT_TRUE(doc["sections"].is_array());
    const int file_id = doc["fileId"];
    for (const json& section : doc["sections"]) {
        const std::string key = section["key"];
        SCOPED_TRACE(doc["file"].get<std::string>() + " " + key);
        EXPECT_TRUE(section["name"].is_string());
        ASSERT_TRUE(section["columns"].is_array());
        EXPECT_EQ(section["columns"].size(), ExpectedColumns(key, file_id));
        // Every row must be as wide as the column list, which is what lets SectionColumn use a
        // column's position as an index into a row.
        for (const json& row : section["rows"]) EXPECT_EQ(row.size(), section["columns"].size());
    }
}

class Mppcat : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the path one after another, so TearDown has to empty it.
        dir_ = fs::temp_directory_path() / ("mppcat-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The name may contain a subdirectory, as in "in/damaged.mpp", but that directory must exist
    // already, because the stream does not create it. The temporary stream closes at the end of
    // its statement, so the content is on disk before mppcat is started.
    std::string Write(const std::string& name, const std::string& content) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Makes a compound file with a summary stream and a single storage called root, whose Props
    // stream is four zero bytes. The error cases depend on the two arguments: "Workbook" as root
    // is expected to give exit code 3, and "   114" with security 1 gives 4. The blanks are part
    // of the storage name.
    std::string WriteProject(const std::string& name, const std::string& root, uint32_t security = 0) {
        std::string path = (dir_ / name).string();
        WriteCompoundFile(Root({SummaryInformationStream({LpstrProperty(kPidTitle, "t"), SecurityProperty(security)}),
                                Storage(root, {Stream("Props", {0, 0, 0, 0})})}),
                          path);
        return path;
    }
    // The arguments are taken by value, so putting the program's path in front leaves the caller's
    // list as it was.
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

// The column of a section named name, row by row (the rows as mppcat printed them).
std::vector<json> SectionColumn(const json& doc, const std::string& key, const std::string& name) {
    std::vector<json> values;
    for (const json& section : doc["sections"]) {
        if (section["key"] != key) continue;
        const json& columns = section["columns"];
        // A position equal to the number of columns means not found. The function then returns
        // without touching the rows, and a comparison with expected values fails instead of
        // indexing past the end.
        size_t at = columns.size();
        for (size_t i = 0; i < columns.size(); ++i) {
            const json& c = columns[i];
            // A column may be a plain string or an object with a "name"; an object without one
            // counts as an empty name. If two columns have the same name, the last is taken.
            if ((c.is_string() && c == name) || (c.is_object() && c.value("name", "") == name)) at = i;
        }
        if (at == columns.size()) return values;
        for (const json& row : section["rows"]) values.push_back(row[at]);
    }
    return values;
}

// A column's cells as texts: a string as it is, anything else (a number, null) as JSON.
std::vector<std::string> Texts(const std::vector<json>& values) {
    std::vector<std::string> out;
    for (const json& v : values) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
    return out;
}

TEST_F(Mppcat, SampleHoldsASmallProject) {
    Ran r = Cat({"--format", "json", MPP_SAMPLE_PATH});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> docs = JsonObjects(r.out);
    ASSERT_EQ(docs.size(), 1u) << r.out;
    const json& doc = docs[0];
    ExpectDocument(doc);
    EXPECT_EQ(doc["fileId"], 1228);
    EXPECT_EQ(Texts(SectionColumn(doc, "tasks", "Name")),
              (std::vector<std::string>{"House project", "Build the house", "Lay the foundations", "Raise the walls",
                                        "Hand over the keys"}));
    EXPECT_EQ(Texts(SectionColumn(doc, "tasks", "Outline Number")),
              (std::vector<std::string>{"0", "1", "1.1", "1.2", "2"}));
    EXPECT_EQ(Texts(SectionColumn(doc, "tasks", "Predecessors")), (std::vector<std::string>{"", "", "", "2", ""}));
    EXPECT_EQ(Texts(SectionColumn(doc, "tasks", "Start")),
              (std::vector<std::string>{"2026-01-05T08:00", "2026-01-05T08:00", "2026-01-05T08:00", "2026-01-08T08:00",
                                        "2026-01-15T08:00"}));
    EXPECT_EQ(Texts(SectionColumn(doc, "tasks", "Finish")),
              (std::vector<std::string>{"2026-01-15T17:00", "2026-01-14T17:00", "2026-01-07T17:00", "2026-01-14T17:00",
                                        "2026-01-15T17:00"}));
    // A date the task does not have is null.
    EXPECT_EQ(Texts(SectionColumn(doc, "tasks", "Actual Start")),
              (std::vector<std::string>{"null", "null", "null", "null", "null"}));
    EXPECT_EQ(Texts(SectionColumn(doc, "resources", "Resource Name")),
              (std::vector<std::string>{"Mason", "Carpenter"}));
    EXPECT_EQ(SectionColumn(doc, "assignments", "Resource Name").size(), 2u);
    EXPECT_EQ(Texts(SectionColumn(doc, "assignments", "Name")),
              (std::vector<std::string>{"Lay the foundations", "Raise the walls"}));
}

TEST_F(Mppcat, ErrorsAreOneLineWithTheirExitCode) {
    const fs::path fifo = dir_ / "pipe.mpp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::string> extra;
        int exit_code;
        const char* cause;
        std::string shown = {};  // the name as the line shows it, when not the path itself
    };
    const Case cases[] = {
        {"missing", (dir_ / "missing.mpp").string(), {}, 2, "No such file or directory"},
        // Opened only once its type is known: a FIFO with no writer would block for ever.
        {"FIFO", fifo.string(), {}, 2, "not a regular file"},
        {"character device", "/dev/zero", {}, 2, "not a regular file"},
        {"empty", Write("empty.mpp", ""), {}, 3, "the file is empty"},
        {"text", Write("notes.mpp", "This is not a project.\n"), {}, 3, "not a Microsoft Project file"},
        {"no project storage", WriteProject("other.mpp", "Workbook"), {}, 3, "no project storage"},
        {"protected", WriteProject("locked.mpp", "   114", 1), {}, 4, "password-protected"},
        {"2007 file read as 2000", WriteProject("p2007.mpp", "   112"), {"--file-id", "1224"}, 5, "does not match"},
        // Names that would split the line or garble the terminal are escaped, losslessly.
        {"line break in the name",
         WriteProject("two\nlines.mpp", "Workbook"),
         {},
         3,
         "no project storage",
         (dir_ / "two\\nlines.mpp").string()},
        {"tab and backslash",
         (dir_ / "a\tb\\c.mpp").string(),
         {},
         2,
         "No such file",
         (dir_ / "a\\tb\\\\c.mpp").string()},
        {"not UTF-8", (dir_ / "caf\xE9.mpp").string(), {}, 2, "No such file", (dir_ / "caf\\xE9.mpp").string()},
        {"UTF-8 stays", (dir_ / "caf\xC3\xA9.mpp").string(), {}, 2, "No such file"},
    };
    // The terminal view, and none, which reads without writing: the same codes and causes.
    for (const Case& c : cases)
        for (const bool none : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (none ? ", --format none" : ""));
            // Bounded, so that a read that blocks fails the case instead of hanging the test.
            std::vector<std::string> args = {"/usr/bin/timeout", "20", MPPCAT_PATH};
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            if (none) args.insert(args.end(), {"--format", "none"});
            args.push_back(c.path);
            Ran r = RunProgram(args);
            EXPECT_EQ(r.exit_code, c.exit_code);
            EXPECT_EQ(r.err.find("mppcat: " + (c.shown.empty() ? c.path : c.shown) + ": "), 0u) << r.err;
            EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    Ran none = Cat({"--format", "none", MPP_SAMPLE_PATH});
    EXPECT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(none.out + none.err, "");
}

TEST_F(Mppcat, EveryFileIsTriedAndTheHighestCodeWins) {
    std::string locked = WriteProject("locked.mpp", "   114", 1);
    std::string empty = Write("empty.mpp", "");
    // The empty file gives 3, the sample 0 and the locked one 4, so the run ends with 4. The
    // sample follows a failing file, so "opened" on stdout shows that mppcat went on after the
    // first error.
    Ran r = Cat({empty, MPP_SAMPLE_PATH, locked});
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.out.find("opened"), std::string::npos);
    EXPECT_NE(r.err.find(empty), std::string::npos);
    EXPECT_NE(r.err.find(locked), std::string::npos);
}

TEST_F(Mppcat, UsageErrors) {
    for (std::vector<std::string> args : {std::vector<std::string>{},
                                          {"--no-such-option", MPP_SAMPLE_PATH},
                                          {"--file-id", "77", MPP_SAMPLE_PATH},
                                          {"--tasks", "-1", MPP_SAMPLE_PATH},
                                          {"--format", "sqlite", MPP_SAMPLE_PATH},
                                          {"--pause-every", "-1", MPP_SAMPLE_PATH},
                                          {"--pause-every", "0", MPP_SAMPLE_PATH},
                                          {"--pause-every", "1x", MPP_SAMPLE_PATH}}) {
        Ran r = Cat(args);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        // One line on stderr that says it is mppcat's, nothing on stdout.
        EXPECT_EQ(r.err.rfind("mppcat: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Mppcat, HelpAndVersionOnStdout) {
    Ran version = Cat({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "mppcat " MPPCAT_VERSION "\n");
    Ran help = Cat({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    for (const char* text :
         {"--format", "--tasks", "--append", "Examples:", "mppcat --format sqlite --out", "Exit codes"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// The terminal view shows as many task rows as asked, and says of how many.
TEST_F(Mppcat, TerminalViewTaskRows) {
    // The sample has five task rows, so asking for 10 reports "the first 5 of 5". With 0 the whole
    // table goes, heading included, which the null heading stands for.
    const std::pair<const char*, const char*> cases[] = {
        {"2", "Tasks, the first 2 of 5:"}, {"10", "Tasks, the first 5 of 5:"}, {"0", nullptr}};
    for (const auto& [rows, heading] : cases) {
        Ran r = Cat({"--tasks", rows, MPP_SAMPLE_PATH});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        if (heading == nullptr) {
            EXPECT_EQ(r.out.find("Tasks, the first"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("House project"), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.out.find(heading), std::string::npos) << r.out;
        }
        // "Build the house" is the second row, shown for 2 and 10; "Hand over the keys" is the
        // fifth, shown for 10 alone. Comparing two truth values checks presence and absence in one
        // statement.
        EXPECT_EQ(r.out.find("Build the house") != std::string::npos, std::string(rows) != "0") << rows;
        EXPECT_EQ(r.out.find("Hand over the keys") != std::string::npos, std::string(rows) == "10") << rows;
    }
}

TEST_F(Mppcat, FilterThatCannotBeLoaded) {
    // The scratch directory is empty at this point, so the library's path is sure not to exist.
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

// --file-id reads a file as that version, unless the file's own marks say it is another: the
// version's root storage missing, or the saving application of a 2010-format file naming the
// other of 1228 and 1233. Where nothing tells them apart the FileId asked for is read.
TEST_F(Mppcat, FileIdOverride) {
    const fs::path corpus = MPP_CORPUS_DIR;
    struct Case {
        const char* what;
        std::string path;
        const char* file_id;
        int exit_code;
        const char* shown;  // on stdout when read, on stderr when refused
    };
    const Case cases[] = {
        {"the sample as what it is", MPP_SAMPLE_PATH, "1228", 0, "Microsoft Project 2010 (1228), opened"},
        {"the 2010 sample as 2013", MPP_SAMPLE_PATH, "1233", 5,
         "(1233): the file's version does not match the FileId asked for: it is Microsoft Project 2010 (1228), by "
         "its saving application"},
        {"the 2010 sample as 2007", MPP_SAMPLE_PATH, "1226", 5, "(1228), with no \"   112\" storage"},
        {"no saving application, no tasks", WriteProject("bare114.mpp", "   114"), "1233", 0,
         "Microsoft Project 2013 (1233), opened"},
        {"a 2019 file as 2010", (corpus / "generated/task-text/task-text-project2019-mpp14.mpp").string(), "1228", 5,
         "it is Microsoft Project 2013 (1233), by its saving application"},
        {"a 2010 file as 2013", (corpus / "generated/task-text/task-text-project2010-mpp14.mpp").string(), "1233", 5,
         "it is Microsoft Project 2010 (1228), by its saving application"},
        {"Project 98 as itself", (corpus / "generated/task-links/task-links-project98-mpp8.mpp").string(), "1223", 0,
         "Microsoft Project 98 (1223), opened"},
        {"Project 98 format as 1225", (corpus / "generated/task-links/task-links-project98-mpp8.mpp").string(), "1225",
         0, "Microsoft Project 2002 (1225), opened"},
        {"the older root storage of a file that holds two", (corpus / "misc/mpp9resource-from14.mpp").string(), "1224",
         0, "Microsoft Project 2000 (1224), opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!fs::exists(c.path)) {
            std::cout << "skipped: no corpus file " << c.path << "\n";
            continue;
        }
        Ran r = Cat({"--file-id", c.file_id, c.path});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE((c.exit_code == 0 ? r.out : r.err).find(c.shown), std::string::npos) << r.out << r.err;
    }
}

TEST_F(Mppcat, JsonOfTheSample) {
    Ran r = Cat({"--format", "json", MPP_SAMPLE_PATH});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> docs = JsonObjects(r.out);
    ASSERT_EQ(docs.size(), 1u);
    ExpectDocument(docs[0]);
    EXPECT_EQ(docs[0]["file"], MPP_SAMPLE_PATH);
    EXPECT_EQ(docs[0]["fileId"], 1228);
    EXPECT_EQ(docs[0]["format"], "Microsoft Project 2010");
}

TEST_F(Mppcat, OutputOptionsThatDoNotGoTogether) {
    const std::vector<std::string> cases[] = {
        {"--out", dir_.string()},  // --out without a format
        {"--format", "csv"},       // CSV needs a place per section
        {"--format", "csv", "--section", "tasks", "--section", "summary"},
        {"--trace", "--format", "json"},
        {"--format", "xml"},
        {"--section", "views"},
        {"--pause-every", "0"},
        {"--format", "none", "--out", dir_.string()},  // none writes nothing
    };
    for (std::vector<std::string> args : cases) {
        args.push_back(MPP_SAMPLE_PATH);
        Ran r = Cat(args);
        EXPECT_EQ(r.exit_code, 1) << args[0] << " " << args[1] << ": " << r.err;
    }
    // One --section with CSV goes to stdout; --section takes one key, not the file after it.
    EXPECT_EQ(Cat({"--format", "csv", "--section", "tasks", MPP_SAMPLE_PATH}).exit_code, 0);
    EXPECT_EQ(Cat({"--section", "tasks", MPP_SAMPLE_PATH}).exit_code, 0);
    EXPECT_EQ(Cat({"--section", "tasks", MPP_SAMPLE_PATH, MPP_SAMPLE_PATH}).exit_code, 0);
}

TEST_F(Mppcat, OutDirectoryHoldsOnlyNamesMppcatMakes) {
    Ran one = Cat({"--format", "json", "--out", (dir_ / "one").string(), MPP_SAMPLE_PATH});
    ASSERT_EQ(one.exit_code, 0) << one.err;
    // With --out the document goes to the directory alone, and stdout stays empty.
    EXPECT_EQ(one.out, "");
    std::ifstream in(dir_ / "one" / "document.json");
    json doc = json::parse(in);
    ExpectDocument(doc);

    // Several files: each at its own name, the second of the same name numbered, whether or not
    // --jobs is given.
    for (const char* jobs : {"", "1", "4"}) {
        SCOPED_TRACE(jobs);
        const fs::path out = dir_ / ("two" + std::string(jobs));
        std::vector<std::string> args = {"--format", "json", "--out", out.string(), MPP_SAMPLE_PATH, MPP_SAMPLE_PATH};
        if (*jobs) args.insert(args.begin(), {"--jobs", jobs});
        Ran two = Cat(args);
        ASSERT_EQ(two.exit_code, 0) << two.err;
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(out)) names.insert(fs::relative(e.path(), out).string());
        const std::string stem = fs::path(MPP_SAMPLE_PATH).stem().string();
        // The listing includes directories as well as files, so a stray subdirectory would fail
        // too. For a sample called x.mpp the two names are x.json and x-2.json.
        EXPECT_EQ(names, (std::set<std::string>{stem + ".json", stem + "-2.json"}));
    }
}

// The sample holds a document summary and nothing else.
TEST_F(Mppcat, SectionOptionChoosesSectionsForEveryFormat) {
    struct Case {
        std::vector<std::string> sections;
        std::vector<std::string> keys;
    } cases[] = {{{}, {"summary", "tasks", "resources", "assignments", "project", "links"}},
                 {{"summary"}, {"summary"}},
                 {{"tasks", "resources"}, {"tasks", "resources"}},
                 {{"links", "project"}, {"project", "links"}}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--format", "json"};
        for (const std::string& key : c.sections) args.insert(args.end(), {"--section", key});
        args.push_back(MPP_SAMPLE_PATH);
        Ran r = Cat(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const json doc = json::parse(r.out);
        std::vector<std::string> keys;
        for (const json& section : doc["sections"]) keys.push_back(section["key"]);
        EXPECT_EQ(keys, c.keys);
    }
    Ran csv = Cat({"--format", "csv", "--out", (dir_ / "csv").string(), "--section", "tasks", MPP_SAMPLE_PATH});
    ASSERT_EQ(csv.exit_code, 0) << csv.err;
    EXPECT_FALSE(fs::exists(dir_ / "csv" / "summary.csv"));
    Ran summary = Cat({"--section", "tasks", MPP_SAMPLE_PATH});
    EXPECT_EQ(summary.out.find("Document Summary"), std::string::npos) << summary.out;
}

TEST_F(Mppcat, CsvFilePerSection) {
    Ran r = Cat({"--format", "csv", "--out", (dir_ / "csv").string(), MPP_SAMPLE_PATH});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Binary mode and getline together remove just the line feed, which leaves the carriage return
    // as the header's last character for the check below.
    std::ifstream in(dir_ / "csv" / "summary.csv", std::ios::binary);
    std::string header;
    ASSERT_TRUE(std::getline(in, header));
    // Six separators make seven fields, the count ExpectedColumns gives for "summary".
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 6) << "seven summary fields";
    EXPECT_EQ(header.back(), '\r') << "lines end in CRLF";
}

// Streamed rows name their file: JSON Lines on stdout and in a directory, with the properties
// and items as lines of their own; CSV on stdout with one header for every file.
TEST_F(Mppcat, StreamedRowsNameTheirFile) {
    const fs::path corpus = MPP_CORPUS_DIR;
    const std::string items = (corpus / "misc/legacy__headertest9.mpp").string();
    if (!fs::exists(items)) GTEST_SKIP() << "no corpus file " << items;
    const std::string sample = MPP_SAMPLE_PATH;
    Ran r = Cat({"--format", "jsonl", sample, items});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, std::map<std::string, int>> kinds;  // by file: property, item, section key
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const json o = json::parse(line);
        ASSERT_TRUE(o.contains("file")) << line;
        const std::string kind = o.contains("property") ? "property"
                                 : o.contains("item")   ? "item"
                                                        : o.at("section").get<std::string>();
        ++kinds[o["file"]][kind];
    }
    EXPECT_EQ(kinds[sample]["property"], 4);
    EXPECT_EQ(kinds[sample]["tasks"], 5);
    EXPECT_EQ(kinds[items]["item"], 2);
    EXPECT_GT(kinds[items]["property"], 0);
    // In a directory the properties and items get files of their own.
    r = Cat({"--format", "jsonl", "--out", (dir_ / "jsonl").string(), items});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* name : {"properties.jsonl", "items.jsonl", "tasks.jsonl"}) {
        std::ifstream file(dir_ / "jsonl" / name);
        std::string line;
        ASSERT_TRUE(std::getline(file, line)) << name;
        EXPECT_EQ(json::parse(line)["file"], items) << name;
    }

    // CSV: the first column names the file, the header comes once, a later file's columns are
    // matched to it by name; the columns of a newer format that the first file lacks are left
    // out and told.
    const std::string old = (corpus / "generated/task-links/task-links-project98-mpp8.mpp").string();
    const std::string newer = (corpus / "generated/task-links/task-links-project2010-mpp14.mpp").string();
    r = Cat({"--format", "csv", "--section", "tasks", old, newer, old});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream csv(r.out);
    std::string header, line;
    ASSERT_TRUE(std::getline(csv, header));
    EXPECT_EQ(header.rfind("file,Name,", 0), 0u) << header.substr(0, 80);
    std::map<std::string, int> rows;
    while (std::getline(csv, line)) {
        EXPECT_NE(line, header);
        ++rows[line.substr(0, line.find(','))];
    }
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[old], rows[newer] * 2);
    EXPECT_NE(r.err.find(newer + ": tasks: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("columns that the first file's header lacks left out"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// --out with the extension of a format of one file names that file.
TEST_F(Mppcat, OutNamesTheOneFile) {
    for (const char* format : {"json", "html", "text"}) {
        SCOPED_TRACE(format);
        const std::string extension = std::string(format) == "text" ? ".txt" : "." + std::string(format);
        const fs::path file = dir_ / ("plan" + extension);
        Ran r = Cat({"--format", format, "--out", file.string(), MPP_SAMPLE_PATH});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(fs::is_regular_file(file));
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Cat({"--format", format, MPP_SAMPLE_PATH}).out);
        // Several files do not go into one.
        r = Cat({"--format", format, "--out", file.string(), MPP_SAMPLE_PATH, MPP_SAMPLE_PATH});
        EXPECT_EQ(r.exit_code, 1) << r.err;
    }
}

// --columns keeps those columns, in its order, in every format; a name no section has is an error.
TEST_F(Mppcat, ColumnsKeepOnlyThoseNamed) {
    Ran r = Cat({"--format", "json", "--columns", "Start,Name", MPP_SAMPLE_PATH});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json doc = json::parse(r.out);
    for (const json& section : doc["sections"]) {
        SCOPED_TRACE(section["key"].get<std::string>());
        // The document summary and the project have a Start but no Name, the links neither.
        const std::string key = section["key"];
        const json expected = key == "summary" || key == "project" ? json::array({"Start"})
                              : key == "links"                     ? json::array()
                                                                   : json::array({"Start", "Name"});
        if (section["key"] == "assignments") continue;  // an assignment has a Start but no Name: checked below
        EXPECT_EQ(section["columns"], expected);
        for (const json& row : section["rows"]) EXPECT_EQ(row.size(), expected.size());
    }
    r = Cat({"--format", "csv", "--section", "tasks", "--columns", "Name,Unique ID", MPP_SAMPLE_PATH});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "file,Name,Unique ID\r");
    EXPECT_NE(r.out.find(std::string(MPP_SAMPLE_PATH) + ",Lay the foundations,2\r\n"), std::string::npos) << r.out;
    r = Cat({"--format", "json", "--columns", "Name,Strat", MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("--columns: no section has the column \"Strat\""), std::string::npos) << r.err;
    EXPECT_EQ(Cat({"--columns", "Name,,Start", MPP_SAMPLE_PATH}).exit_code, 1);
}

// An output that cannot be made says why, in the OS's words.
TEST_F(Mppcat, OutDirectoryThatCannotBeMade) {
    std::string file = Write("plain-file", "x");
    Ran r = Cat({"--format", "json", "--out", file + "/out", MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_NE(r.err.find("cannot create " + file + "/out: Not a directory"), std::string::npos) << r.err;

    const fs::path out = dir_ / "csv";
    fs::create_directories(out / "summary.csv");  // where the summary's file would go
    r = Cat({"--format", "csv", "--out", out.string(), MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_NE(r.err.find("cannot create " + (out / "summary.csv").string() + ": Is a directory"), std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The JSON "file" member keeps a name's bytes: UTF-8 as it is, every other byte as \udcNN.
TEST_F(Mppcat, JsonFileMemberKeepsTheNameBytes) {
    struct Case {
        const char* what;
        std::string name;
        std::string written;  // inside the quotes
    };
    const Case cases[] = {
        {"plain", "plan.mpp", "plan.mpp"},
        {"UTF-8", "caf\xC3\xA9.mpp", "caf\xC3\xA9.mpp"},
        {"Latin-1", "caf\xE9.mpp", "caf\\udce9.mpp"},
        {"a cut-short UTF-8 character and a stray continuation byte", "x\xC3.\x80.mpp", "x\\udcc3.\\udc80.mpp"},
        {"quote and line break", "a\"b\nc.mpp", "a\\\"b\\nc.mpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir_ / c.name;
        fs::copy_file(MPP_SAMPLE_PATH, path, fs::copy_options::overwrite_existing);
        Ran r = Cat({"--format", "json", path.string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string member = "{\"file\":\"" + (dir_ / "").string() + c.written + "\",";
        EXPECT_EQ(r.out.rfind(member, 0), 0u) << r.out.substr(0, 200);
    }
}

// The first column of a query's rows as text, or one row "error: …".
std::vector<std::string> QueryTexts(const fs::path& db_path, const char* sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        out.push_back(std::string("error: ") + sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Where a database and its inputs may lie: through a folder that is a link (only the last part of
// --out is refused as one, as for every other format), not beside a journal that is a link
// (named), and a file name that is no UTF-8 is kept in files.path as the JSON "file" member
// spells it. A FIFO named .mpp in a batch folder is an input that fails, not one passed over.
TEST_F(Mppcat, SqlitePathsAndBatchInputsThatAreNoFiles) {
    fs::create_directories(dir_ / "real");
    fs::create_directory_symlink(dir_ / "real", dir_ / "link");
    Ran r = Cat({"--format", "sqlite", "--out", (dir_ / "link" / "a.db").string(), MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "real" / "a.db"));

    fs::create_symlink(dir_ / "elsewhere", dir_ / "real" / "b.db-journal");
    r = Cat({"--format", "sqlite", "--append", "--out", (dir_ / "real" / "b.db").string(), MPP_SAMPLE_PATH});
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_NE(r.err.find("will not write through the symbolic link " + (dir_ / "real" / "b.db-journal").string()),
              std::string::npos)
        << r.err;

    const fs::path latin1 = dir_ / "caf\xE9.mpp";
    fs::copy_file(MPP_SAMPLE_PATH, latin1);
    r = Cat({"--format", "sqlite", "--out", (dir_ / "c.db").string(), latin1.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(QueryTexts(dir_ / "c.db", "SELECT path FROM files"),
              std::vector<std::string>{(dir_ / "caf\\udce9.mpp").string()});

    fs::create_directories(dir_ / "batch");
    fs::copy_file(MPP_SAMPLE_PATH, dir_ / "batch" / "a.mpp");
    ASSERT_EQ(mkfifo((dir_ / "batch" / "b.mpp").c_str(), 0600), 0);
    r = Cat({"--format", "json", "--out", (dir_ / "out").string(), (dir_ / "batch").string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find((dir_ / "batch" / "b.mpp").string() + ": not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 of 2 files converted, 1 failed"), std::string::npos) << r.err;
}

// Every corpus file gives valid JSON with its version's column counts, and asking the filter
// to return after records (resuming from saved data, or not) changes nothing in the output.
TEST_F(Mppcat, CorpusJsonIsValidAndPausesChangeNothing) {
    if (!fs::exists(MPP_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(MPP_CORPUS_DIR))
        if (e.is_regular_file() && e.path().extension() == ".mpp") files.push_back(e.path().string());
    if (files.empty()) GTEST_SKIP() << "no .mpp files under " << MPP_CORPUS_DIR;
    std::sort(files.begin(), files.end());
    // These files cannot be read without a password. Each is expected to add one line to stderr
    // and no document to stdout, and a single one makes the exit code of the whole run 4.
    const std::set<std::string> read_protected = {"legacy__readpassword9.mpp", "legacy__bothpassword9.mpp"};
    size_t protected_files = 0;
    for (const std::string& f : files) protected_files += read_protected.count(fs::path(f).filename().string());

    // All files go through one mppcat process, in the same sorted order each time, so the outputs
    // of two runs can be compared byte for byte.
    auto run = [&](std::vector<std::string> options) {
        options.push_back("--format");
        options.push_back("json");
        options.insert(options.end(), files.begin(), files.end());
        return Cat(options);
    };
    Ran plain = run({});
    EXPECT_EQ(plain.exit_code, protected_files != 0 ? 4 : 0) << plain.err;
    EXPECT_EQ(static_cast<size_t>(std::count(plain.err.begin(), plain.err.end(), '\n')), protected_files) << plain.err;
    std::vector<json> docs = JsonObjects(plain.out);
    ASSERT_EQ(docs.size(), files.size() - protected_files);
    for (const json& doc : docs) ExpectDocument(doc);

    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--pause-every", "1", "--save-resume"}, {"--pause-every", "3"}, {"--save-resume"}}) {
        Ran paused = run(options);
        EXPECT_EQ(paused.exit_code, plain.exit_code) << options[0];
        // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both outputs,
        // each covering the whole corpus.
        EXPECT_TRUE(paused.out == plain.out) << "output differs with " << options[0] << " " << options.back();
    }
}

TEST_F(Mppcat, ReadProtectedCorpusFiles) {
    fs::path misc = fs::path(MPP_CORPUS_DIR) / "misc";
    if (!fs::exists(misc)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    for (const char* name : {"legacy__readpassword9.mpp", "legacy__bothpassword9.mpp"})
        EXPECT_EQ(Cat({(misc / name).string()}).exit_code, 4) << name;
    // A password that protects only against writing does not stop the file from being read.
    EXPECT_EQ(Cat({(misc / "legacy__writepassword9.mpp").string()}).exit_code, 0);
}

}  // namespace

namespace {

// Every file below root with its bytes, by its path relative to root.
std::map<std::string, std::string> Tree(const fs::path& root) {
    // The map is ordered by path, so two trees compare equal whatever order the file system lists
    // them in. A missing root gives an empty map, and directories without files leave no trace.
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().lexically_relative(root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A directory of projects for batch conversion: two good files (one in a subdirectory), a
// damaged one (the sample cut short), one that is no project file at all, and a file that is not
// named .mpp.
class Batch : public Mppcat {
protected:
    void SetUp() override {
        // The base set-up has to run first, because it sets dir_ and creates it. The inputs lie
        // below dir_, so the inherited TearDown removes them too.
        Mppcat::SetUp();
        in_ = dir_ / "in";
        fs::create_directories(in_ / "sub");
        fs::copy_file(MPP_SAMPLE_PATH, in_ / "a.mpp");
        // The upper-case extension is deliberate input: the tests expect sub/b.json from it, so
        // the extension must be matched without regard to case.
        fs::copy_file(MPP_SAMPLE_PATH, in_ / "sub" / "b.MPP");
        std::ifstream sample(MPP_SAMPLE_PATH, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(sample), {});
        Write("in/damaged.mpp", bytes.substr(0, bytes.size() / 2));
        Write("in/sub/notes.mpp", "meeting notes, not a schedule\n");
        Write("in/readme.txt", "not read\n");
    }
    fs::path in_;
};

TEST_F(Batch, ConvertsTheRestAndReportsTheFailures) {
    const fs::path out = dir_ / "out";
    Ran r = Cat({"--out", out.string(), "--format", "json", in_.string()});
    EXPECT_EQ(r.exit_code, 6) << r.err;  // the highest: the cut file is damaged, the other no project
    EXPECT_EQ(r.out, "");
    const std::map<std::string, std::string> tree = Tree(out);
    std::set<std::string> names;
    for (const auto& [name, bytes] : tree) {
        names.insert(name);
        ExpectDocument(json::parse(bytes));
    }
    EXPECT_EQ(names, (std::set<std::string>{"a.json", "sub/b.json"}));
    for (const auto& [failed, cause] : {std::pair{"damaged.mpp", "the file is damaged"},
                                        std::pair{"sub/notes.mpp", "not a Microsoft Project file"}}) {
        const std::string line = "mppcat: " + (in_ / failed).string() + ": " + cause;
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("readme"), std::string::npos) << r.err;
    // Not a terminal: no progress line, the summary last.
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    EXPECT_NE(r.err.find("mppcat: 2 of 4 files converted, 2 failed\n"), std::string::npos) << r.err;
}

TEST_F(Batch, SameOutputWhateverTheJobs) {
    for (const char* format : {"json", "csv", "text", "sqlite"}) {
        SCOPED_TRACE(format);
        std::map<std::string, std::string> trees[2];
        const char* jobs[] = {"1", "8"};
        for (int k = 0; k < 2; ++k) {
            const fs::path out = dir_ / (std::string("out-") + format + jobs[k]);
            const fs::path target = std::string(format) == "sqlite" ? out / "all.db" : out;
            fs::create_directories(out);
            Ran r = Cat({"--out", target.string(), "--format", format, "--jobs", jobs[k], in_.string()});
            EXPECT_EQ(r.exit_code, 6) << r.err;
            trees[k] = Tree(out);
        }
        EXPECT_FALSE(trees[0].empty());
        EXPECT_TRUE(trees[0] == trees[1]);
    }
}

TEST_F(Batch, SubdirectoryThatIsALinkIsRefused) {
    const fs::path out = dir_ / "out", elsewhere = dir_ / "elsewhere";
    fs::create_directories(out);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, out / "sub");
    Ran r = Cat({"--out", out.string(), "--format", "json", in_.string()});
    // The damaged file still gives 3, but the refused link gives 9, and the highest code wins.
    EXPECT_EQ(r.exit_code, 9) << r.err;
    EXPECT_NE(r.err.find("symbolic link " + (out / "sub").string()), std::string::npos) << r.err;
    // Nothing may be written through the link, while a.mpp, which needs no subdirectory, is still
    // converted.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(fs::exists(out / "a.json"));
}

// A directory without --out: each file's summary, then the total; formats that write files
// need --out DIR for it.
TEST_F(Batch, DirectoryWithoutOut) {
    Ran r = Cat({in_.string()});
    EXPECT_EQ(r.exit_code, 6) << r.err;
    const std::string a = (in_ / "a.mpp").string(), b = (in_ / "sub" / "b.MPP").string();
    const size_t at_a = r.out.find(a + ": Microsoft Project 2010 (1228), opened\n");
    const size_t at_b = r.out.find("\n\n" + b + ": Microsoft Project 2010 (1228), opened\n");
    EXPECT_NE(at_a, std::string::npos) << r.out;
    EXPECT_NE(at_b, std::string::npos) << r.out;
    EXPECT_LT(at_a, at_b);
    const std::string total = "\nTotal of 4 files: 2 opened, 2 not read\n";
    ASSERT_NE(r.out.find(total), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Tasks             10 rows\n", r.out.find(total)), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;  // the damaged file and the notes
    EXPECT_EQ(Cat({"--format", "none", (in_ / "sub").string()}).exit_code, 3);

    for (const char* format : {"json", "csv", "html"}) {
        r = Cat({"--format", format, in_.string()});
        EXPECT_EQ(r.exit_code, 1) << format;
        EXPECT_NE(r.err.find(in_.string() + " is a directory: give --out DIR"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    fs::create_directories(dir_ / "none");
    r = Cat({(dir_ / "none").string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("holds no .mpp file"), std::string::npos) << r.err;
}

// The progress line on a terminal is plain characters: no terminal codes, as the README says.
TEST_F(Batch, ProgressLineWritesNoTerminalCodes) {
    if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give mppcat a terminal";
    const std::string command = std::string(MPPCAT_PATH) + " --jobs 2 --format json --out " + (dir_ / "out").string() +
                                " " + in_.string();
    Ran r = RunProgram({"/usr/bin/script", "-qec", command, "/dev/null"});
    EXPECT_EQ(r.exit_code, 6) << r.out;
    EXPECT_NE(r.out.find("4/4 files, 2 failed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
}

// "-" reads the file from standard input: the same bytes out as from its path, for one file and
// in a batch (there as stdin.<ext>).
TEST_F(Mppcat, StandardInputGivesTheSameBytesAsAPath) {
    // (The tables' Project column holds the file's name, "-" from standard input: the text, which
    // has no such column, is compared whole.)
    const std::vector<std::string> formats[] = {{"--format", "text"}, {}};
    for (const std::vector<std::string>& format : formats) {
        std::vector<std::string> by_path = {MPPCAT_PATH};
        by_path.insert(by_path.end(), format.begin(), format.end());
        by_path.push_back(MPP_SAMPLE_PATH);
        // sh -c 'exec "$@" - < "$0"' sample mppcat …
        std::vector<std::string> by_stdin = {"/bin/sh", "-c", "f=$0; exec \"$@\" - < \"$f\"", MPP_SAMPLE_PATH};
        by_stdin.insert(by_stdin.end(), by_path.begin(), by_path.end() - 1);
        Ran a = RunProgram(by_path), b = RunProgram(by_stdin);
        EXPECT_EQ(a.exit_code, 0) << a.err;
        EXPECT_EQ(b.exit_code, 0) << b.err;
        if (format.empty()) {  // the terminal view names the file: "-"
            EXPECT_EQ(b.out.rfind("-: Microsoft Project 2010 (1228), opened", 0), 0u) << b.out;
        } else {
            EXPECT_TRUE(a.out == b.out) << format.back();
            EXPECT_FALSE(a.out.empty());
        }
    }
    const fs::path out = dir_ / "out";
    Ran batch = RunProgram({"/bin/sh", "-c", "f=$0; exec \"$@\" - < \"$f\"", MPP_SAMPLE_PATH, MPPCAT_PATH, "--jobs",
                            "2", "--format", "text", "--out", out.string()});
    EXPECT_EQ(batch.exit_code, 0) << batch.err;
    EXPECT_EQ(Tree(out),
              (std::map<std::string, std::string>{{"stdin.txt", Cat({"--format", "text", MPP_SAMPLE_PATH}).out}}));
}

}  // namespace
