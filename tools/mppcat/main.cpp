// mppcat: opens Microsoft Project files, identifies their version, runs them through the
// filter and writes the tables it delivers: a summary on the terminal, or JSON, JSON Lines or
// CSV.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "report.h"
#include "writer.h"

namespace {

struct Options {
    std::vector<std::string> files;
    bool trace = false;
    uint16_t file_id = 0;  // 0: identify
    std::string filter_path;
    uint32_t buffer_kb = 0;
    std::string format;  // "" (the summary), "json", "jsonl" or "csv"
    std::string out_dir;
    std::vector<std::string> sections;  // empty: all
    uint64_t pause_every = 0;
    bool save_resume = false;
    std::string notes = "text";  // "text" or "rtf"
    std::string items_dir;        // --extract-items; empty: none
    size_t task_rows = 10;        // the terminal view's task rows
    bool append = false;          // sqlite: add to the database instead of replacing it
};

void Fail(const std::string& message) { std::cerr << "mppcat: " << message << "\n"; }

// The directory of file `index` (from 0) of `count` inside a directory the user gave: itself,
// or with several files a numbered directory inside it, so that the files' outputs do not
// overwrite each other.
std::filesystem::path FileDirectory(const std::string& dir, size_t index, size_t count) {
    std::filesystem::path path = dir;
    if (count > 1) path /= std::to_string(index + 1);
    return path;
}

// --out names the page itself (FILE.html) rather than a directory for it.
bool NamesOneFile(const Options& options) {
    const std::string extension = std::filesystem::path(options.out_dir).extension().string();
    return options.format == "html" && (extension == ".html" || extension == ".htm");
}

// Where file `index` writes its tables: stdout or the --out directory.
mppcat::Destination DestinationFor(const Options& options, size_t index, size_t count) {
    if (options.out_dir.empty()) return mppcat::Destination::Stdout(std::cout);
    if (NamesOneFile(options)) return mppcat::Destination::File(options.out_dir);
    return mppcat::Destination::Directory(FileDirectory(options.out_dir, index, count));
}

std::unique_ptr<mppcat::Writer> WriterFor(const Options& options, mppcat::Destination* destination,
                                          mppcat::SqliteDatabase* database) {
    if (options.format == "sqlite") return mppcat::MakeSqliteWriter(database);
    if (options.format == "json") return mppcat::MakeJsonWriter(destination);
    if (options.format == "jsonl") return mppcat::MakeJsonlWriter(destination);
    if (options.format == "csv") return mppcat::MakeCsvWriter(destination);
    if (options.format == "html") return mppcat::MakeHtmlWriter(destination);
    if (options.format == "text") return mppcat::MakeTextWriter(destination);
    return mppcat::MakeSummaryWriter(&std::cout, options.task_rows);
}

// With several files, the trace of each follows a line that names it.
class TraceHeading : public mppfilter::Visitor {
public:
    explicit TraceHeading(mppfilter::Visitor* next) : next_(next) {}
    void OnBegin(const mppfilter::FileInfo& file) override {
        std::cout << "== " << file.path << "\n";
        next_->OnBegin(file);
    }
    void OnEnd(bool opened, bool complete) override { next_->OnEnd(opened, complete); }
    void OnProperty(const mppfilter::Property& property) override { next_->OnProperty(property); }
    void OnItem(const mppfilter::Item& item) override { next_->OnItem(item); }
    void OnSectionBegin(const mppfilter::Section& section) override { next_->OnSectionBegin(section); }
    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override {
        next_->OnRecord(section, row);
    }
    void OnSectionEnd(const mppfilter::Section& section) override { next_->OnSectionEnd(section); }

private:
    mppfilter::Visitor* next_;
};

int RunFile(const mppfilter::Reader& reader, const Options& options, const std::string& path, size_t index,
            size_t count, mppcat::SqliteDatabase* database) {
    mppcat::Destination destination = DestinationFor(options, index, count);
    std::unique_ptr<mppcat::Writer> writer = WriterFor(options, &destination, database);
    mppcat::SectionFilter sections(options.sections, writer.get());
    std::optional<mppcat::ItemExtractor> extractor;
    if (!options.items_dir.empty()) extractor.emplace(FileDirectory(options.items_dir, index, count), &sections);
    mppfilter::Visitor* visitor = extractor ? static_cast<mppfilter::Visitor*>(&*extractor) : &sections;
    TraceHeading heading(visitor);
    if (count > 1 && options.trace) visitor = &heading;

    mppfilter::Options read;
    read.notes = options.notes == "rtf" ? mppfilter::NotesFormat::kRtf : mppfilter::NotesFormat::kText;
    read.file_id = options.file_id;
    read.pause_every = options.pause_every;
    read.save_and_restore = options.save_resume;
    read.buffer_kb = options.buffer_kb;
    if (options.trace) read.trace = [](const std::string& line) { std::cout << line << "\n"; };
    try {
        reader.Stream(path, *visitor, read);
    } catch (const mppfilter::Error& e) {
        Fail(e.what());
        return mppcat::ExitCodeFor(e.category());
    }
    if (std::string why = writer->error(); !why.empty()) {
        Fail(path + ": " + why);
        return mppcat::kExitOutput;
    }
    if (extractor && !extractor->error().empty()) {
        Fail(path + ": " + extractor->error());
        return mppcat::kExitOutput;
    }
    return mppcat::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    Options options;
    CLI::App app{"mppcat: read Microsoft Project (.mpp) files"};
    app.set_version_flag("--version", "mppcat " MPPCAT_VERSION);
    app.footer(R"(Examples:
  mppcat plan.mpp                                  the terminal view: version, title, sections, first tasks
  mppcat --tasks 30 plan.mpp                       the same with the first 30 tasks
  mppcat --format json plan.mpp > plan.json        every table as one JSON document
  mppcat --format csv --section tasks plan.mpp     the task table as CSV on stdout
  mppcat --format sqlite --out plans.db *.mpp      every file into one SQLite database
  mppcat --format html --out plan.html plan.mpp    the schedule as a page with its Gantt chart
  mppcat --format text plan.mpp                    the names, notes and texts, one a line, for indexing

Exit codes: 0 success, 1 usage, 2 unreadable, 3 not a project file, 4 password-protected,
5 version mismatch, 6 damaged, 7 out of memory, 8 no filter library, 9 output not written;
with several files the highest.)");
    app.add_option("files", options.files, "Project files to read")->required();
    auto* format = app.add_option("--format", options.format,
                                  "Write the tables as json, jsonl, csv or sqlite, the schedule as an html page, "
                                  "or its texts as text (default: a summary)")
                       ->check(CLI::IsMember({"json", "jsonl", "csv", "sqlite", "html", "text"}));
    auto* out = app.add_option("--out", options.out_dir,
                               "Write into this directory: a file per section (csv, jsonl), document.json, "
                               "document.txt or schedule.html; with sqlite the database file, with html also the "
                               "page's FILE.html");
    app.add_option("--tasks", options.task_rows, "The terminal view: how many task rows it shows (default 10)")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--append", options.append, "sqlite: add the files to the database instead of replacing it")
        ->needs(out);
    app.add_option("--section", options.sections,
                   "Only this section: summary, tasks, resources or assignments (repeatable)")
        ->check(CLI::IsMember({"summary", "tasks", "resources", "assignments"}))
        ->expected(1)
        ->allow_extra_args(false)  // one key each time: the files that follow stay files
        ->take_all();
    app.add_option("--pause-every", options.pause_every,
                   "Ask the filter to return after every Nth record, and call it again")
        ->check(CLI::Range(uint64_t{1}, std::numeric_limits<uint64_t>::max()));
    app.add_flag("--save-resume", options.save_resume,
                 "Save the filter's resume data after each read call and restore it before the next");
    app.add_flag("--trace", options.trace, "Print every output-routine call of the filter, one a line")
        ->excludes(format)
        ->excludes(out);
    app.add_option("--file-id", options.file_id, "Read as this FileId (1223 … 1233) instead of identifying it")
        ->check(CLI::IsMember({1223, 1224, 1225, 1226, 1228, 1233}));
    app.add_option("--filter", options.filter_path, "The filter library to load (default: next to mppcat)");
    app.add_option("--buffer-kb", options.buffer_kb, "Stream reader buffer size in KB (default 2)")
        ->check(CLI::Range(1, 65535));
    app.add_option("--notes", options.notes, "Notes as plain text (default) or as their original RTF")
        ->check(CLI::IsMember({"text", "rtf"}));
    app.add_option("--extract-items", options.items_dir,
                   "Write each embedded view item's bytes into this directory, named by its item ID");
    try {
        app.parse(argc, argv);
        if (!options.out_dir.empty() && options.format.empty())
            throw CLI::ValidationError("--out", "needs --format json, jsonl, csv, sqlite, html or text");
        if (options.format == "sqlite" && options.out_dir.empty())
            throw CLI::ValidationError("--format sqlite", "writes a database: give --out FILE.db");
        if (options.format == "html" && options.files.size() > 1 && (options.out_dir.empty() || NamesOneFile(options)))
            throw CLI::ValidationError("--format html", "writes a page per file: give --out DIR for several files");
        if (options.format == "csv" && options.out_dir.empty() && options.sections.size() != 1)
            throw CLI::ValidationError("--format csv", "writes a file per section: give --out DIR, or one --section");
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        // One line, as every error of mppcat.
        Fail(std::string(e.what()) + " (mppcat --help tells the options)");
        return mppcat::kExitUsage;
    }

    std::optional<mppfilter::Reader> reader;
    try {
        reader.emplace(options.filter_path);
    } catch (const mppfilter::Error& e) {
        std::cerr << "mppcat: cannot load the filter library: " << e.cause() << "\n";
        return mppcat::kExitNoFilter;
    }
    mppcat::SqliteDatabase database;
    if (options.format == "sqlite" && !database.Open(options.out_dir, options.append)) {
        Fail(database.error());
        return mppcat::kExitOutput;
    }
    int exit_code = mppcat::kExitOk;
    for (size_t i = 0; i < options.files.size(); ++i)
        exit_code = std::max(exit_code, RunFile(*reader, options, options.files[i], i, options.files.size(), &database));
    std::cout.flush();
    return exit_code;
}
