// mppcat: opens Microsoft Project files, identifies their version, runs them through the
// filter and writes what it delivers in one of the formats of formats.cpp (by default a summary
// on the terminal).
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <thread>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats.h"
#include "report.h"
#include "writer.h"

namespace {

struct Options {
    std::vector<std::string> files;
    bool trace = false;
    uint16_t file_id = 0;  // 0: identify
    std::string filter_path;
    uint32_t buffer_kb = 0;
    std::string format;  // a name of the formats' table; "" the summary
    std::string out_dir;
    std::vector<std::string> sections;  // empty: all
    std::vector<std::string> columns;   // empty: all
    uint64_t pause_every = 0;
    bool save_resume = false;
    std::string notes = "text";  // "text" or "rtf"
    std::string items_dir;       // --extract-items; empty: none
    size_t task_rows = 10;       // the terminal view's task rows
    bool append = false;         // sqlite: add to the database instead of replacing it
    bool aliases = false;        // name the custom columns by their aliases
    unsigned jobs = 0;           // batch conversion: files read at once; 0: not given
};

// The message as one line that shows every byte: a control character or a byte that is not
// UTF-8 (a file name may hold either) as \xNN, a line break \n, a tab \t, a backslash \\.
std::string OneLine(std::string_view message) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string line;
    for (size_t i = 0; i < message.size();) {
        const auto c = static_cast<unsigned char>(message[i]);
        const size_t n = c >= 0x80 ? mppcat::Utf8Length(message, i) : 1;
        if (n > 1) {
            line.append(message.substr(i, n));
            i += n;
            continue;
        }
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\\') {
            line += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            line += "\\x";
            line += kHex[c >> 4];
            line += kHex[c & 0xF];
        } else {
            line += static_cast<char>(c);
        }
        ++i;
    }
    return line;
}

void Fail(const std::string& message) { std::cerr << "mppcat: " << OneLine(message) << "\n"; }

// A count from 1, in digits: "-1" is refused rather than read as 2^64 - 1.
const CLI::Validator kCountFromOne(
    [](std::string& text) -> std::string {
        uint64_t n = 0;
        const char* end = text.data() + text.size();
        const auto [stop, ec] = std::from_chars(text.data(), end, n);
        if (text.empty() || ec != std::errc() || stop != end || n == 0)
            return "Value " + text + " is not a whole number from 1 to " +
                   std::to_string(std::numeric_limits<uint64_t>::max());
        return "";
    },
    "COUNT");

// The directory of file `index` (from 0) of `count` inside a directory the user gave: itself,
// or with several files a numbered directory inside it, so that the files' outputs do not
// overwrite each other.
std::filesystem::path FileDirectory(const std::string& dir, size_t index, size_t count) {
    std::filesystem::path path = dir;
    if (count > 1) path /= std::to_string(index + 1);
    return path;
}

const mppcat::Format& FormatOf(const Options& options) { return mppcat::FormatNamed(options.format); }

// --out names the page itself (FILE.html) rather than a directory for it.
bool NamesOneFile(const Options& options) { return mppcat::NamesOneFile(FormatOf(options), options.out_dir); }

// Where file `index` writes its tables: stdout or the --out directory.
mppcat::Destination DestinationFor(const Options& options, size_t index, size_t count) {
    if (options.out_dir.empty()) return mppcat::Destination::Stdout(std::cout);
    if (NamesOneFile(options)) return mppcat::Destination::File(options.out_dir);
    return mppcat::Destination::Directory(FileDirectory(options.out_dir, index, count));
}

// What the writers of a run share across its files.
struct RunState {
    mppcat::SqliteDatabase database;
    mppcat::SummaryTotals totals;
    mppcat::StreamState stream;
};

// The format's writer; nullptr for a format that writes nothing.
std::unique_ptr<mppcat::Writer> WriterFor(const Options& options, mppcat::Destination* destination, RunState* run) {
    const mppcat::Format& format = FormatOf(options);
    if (format.make == nullptr) return nullptr;
    return format.make({destination, &run->database, &std::cout, options.task_rows, &run->totals, &run->stream});
}

// "a", "a", "b" as one list for a message.
std::string Quoted(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
    return text;
}

// With several files, the trace of each follows a line that names it.
class TraceHeading : public mppcat::ForwardingVisitor {
public:
    using ForwardingVisitor::ForwardingVisitor;
    void OnBegin(const mppfilter::FileInfo& file) override {
        std::cout << "== " << file.path << "\n";
        next_->OnBegin(file);
    }
};

// The bytes of standard input, for the file named "-".
std::vector<uint8_t> ReadStdin() {
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return bytes;
}

mppfilter::Options ReadOptions(const Options& options) {
    mppfilter::Options read;
    read.notes = options.notes == "rtf" ? mppfilter::NotesFormat::kRtf : mppfilter::NotesFormat::kText;
    read.file_id = options.file_id;
    read.pause_every = options.pause_every;
    read.save_and_restore = options.save_resume;
    read.buffer_kb = options.buffer_kb;
    if (options.trace) read.trace = [](const std::string& line) { std::cout << line << "\n"; };
    return read;
}

// Reads one file ("-": standard input) into the writer; a failure is told in *error, as one line
// naming the file.
int ReadFile(const mppfilter::Reader& reader, const Options& options, const std::string& path,
             mppcat::Destination destination, const std::filesystem::path& items_dir, bool headed, RunState* run,
             std::string* error, std::string* warning) {
    std::unique_ptr<mppcat::Writer> writer = WriterFor(options, &destination, run);
    // With --aliases the file is read twice: its fields section, the last but two, names the
    // columns of the sections before it.
    std::vector<uint8_t> bytes;
    mppcat::Aliases aliases;
    try {
        if (path == "-") bytes = ReadStdin();
        if (options.aliases && writer) {
            mppcat::AliasCollector collector;
            const mppfilter::Options read = ReadOptions(options);
            if (path == "-")
                reader.Stream(bytes, path, collector, read);
            else
                reader.Stream(path, collector, read);
            aliases = std::move(collector.aliases);
        }
    } catch (const mppfilter::Error&) {
        // The reading below meets the same failure and tells it.
    }
    mppcat::AliasNamer named(std::move(aliases), writer.get());
    mppcat::ColumnFilter columns(options.columns, &named);
    mppcat::SectionFilter sections(options.sections, &columns);
    std::optional<mppcat::ItemExtractor> extractor;
    if (!options.items_dir.empty()) extractor.emplace(items_dir, &sections);
    mppfilter::Visitor* visitor = extractor ? static_cast<mppfilter::Visitor*>(&*extractor) : &sections;
    TraceHeading heading(visitor);
    if (headed && options.trace) visitor = &heading;
    try {
        // No writer: the filter's own work, everything it delivers discarded.
        const bool discard = writer == nullptr;
        const mppfilter::Options read = ReadOptions(options);
        if (path == "-") {
            if (discard)
                reader.Discard(bytes, path, read);
            else
                reader.Stream(bytes, path, *visitor, read);
        } else if (discard) {
            reader.Discard(path, read);
        } else {
            reader.Stream(path, *visitor, read);
        }
    } catch (const mppfilter::Error& e) {
        *error = e.what();
        // What was read is written all the same: a writer that failed at it says so too.
        if (std::string why = writer ? writer->error() : ""; !why.empty()) {
            *error += " (and the output was not written: " + why + ")";
            return mppcat::kExitOutput;
        }
        return mppcat::ExitCodeFor(e.category());
    }
    if (std::string why = writer ? writer->error() : ""; !why.empty()) {
        *error = path + ": " + why;
        return mppcat::kExitOutput;
    }
    if (extractor && !extractor->error().empty()) {
        *error = path + ": " + extractor->error();
        return mppcat::kExitOutput;
    }
    if (std::string why = writer ? writer->warning() : ""; !why.empty()) *warning = path + ": " + why;
    if (const std::vector<std::string> unknown = columns.unmatched(); writer && !unknown.empty()) {
        *error = path + ": --columns: no section has the column " + Quoted(unknown);
        return mppcat::kExitUsage;
    }
    return mppcat::kExitOk;
}

// The same, with memory exhausted outside the reading (a writer's page or document held whole)
// told as such: in a batch's worker thread it would otherwise end the process.
int RunFile(const mppfilter::Reader& reader, const Options& options, const std::string& path,
            mppcat::Destination destination, const std::filesystem::path& items_dir, bool headed, RunState* run,
            std::string* error, std::string* warning) {
    try {
        return ReadFile(reader, options, path, std::move(destination), items_dir, headed, run, error, warning);
    } catch (const std::bad_alloc&) {
        *error = path + ": out of memory while writing the output";
        return mppcat::kExitOutOfMemory;
    }
}

// After the summaries of several files: how many opened and their sections' rows together.
void WriteTotals(const mppcat::SummaryTotals& totals, size_t files, std::ostream& out) {
    out << "\nTotal of " << files << " files: " << totals.opened << " opened, " << files - totals.opened
        << " not read\n";
    size_t width = 0;
    for (const auto& [name, rows] : totals.rows) width = std::max(width, name.size());
    for (const auto& [name, rows] : totals.rows)
        out << "  " << name << std::string(width - name.size(), ' ') << "  " << rows
            << (rows == 1 ? " row\n" : " rows\n");
}

// ---- Batch conversion -------------------------------------------------------------------------

struct BatchInput {
    std::string path;                // as read ("-": standard input)
    std::filesystem::path relative;  // its output's place below the --out directory, without extension
};

bool IsProjectName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mpp";
}

// The files of the paths: a directory's .mpp files found recursively (through no link to a
// directory) in name order, placed by their path below it; a file by its name; "-" as "stdin".
// Two inputs that would take the same place get "-2", "-3", …
std::vector<BatchInput> BatchInputs(const std::vector<std::string>& paths, std::vector<std::string>* errors) {
    std::vector<BatchInput> inputs;
    for (const std::string& path : paths) {
        std::error_code ec;
        if (path != "-" && std::filesystem::is_directory(path, ec)) {
            std::vector<std::filesystem::path> found;
            std::filesystem::recursive_directory_iterator it(path, ec), end;
            for (; !ec && it != end; it.increment(ec))
                // Anything named .mpp but a folder is an input: one that is no regular file (a
                // FIFO, a broken link) fails as such rather than being passed over.
                if (IsProjectName(it->path()) && !it->is_directory(ec)) found.push_back(it->path());
            if (ec) errors->push_back(path + ": " + ec.message());
            std::sort(found.begin(), found.end());
            for (const std::filesystem::path& file : found)
                inputs.push_back({file.string(), file.lexically_relative(path).replace_extension()});
        } else {
            inputs.push_back({path, path == "-" ? std::filesystem::path("stdin")
                                                : std::filesystem::path(path).filename().replace_extension()});
        }
    }
    std::set<std::string> used;
    for (BatchInput& input : inputs) {
        const std::filesystem::path stem = input.relative;
        for (int n = 2; !used.insert(input.relative.string()).second; ++n)
            input.relative = stem.string() + "-" + std::to_string(n);
    }
    return inputs;
}

// False, with *error set, when a directory from below root down to root/relative exists as a
// symbolic link: a link left there would take the output elsewhere.
bool NoLinkBelow(const std::filesystem::path& root, const std::filesystem::path& relative, std::string* error) {
    std::filesystem::path dir = root;
    std::error_code ec;
    for (const std::filesystem::path& part : relative) {
        dir /= part;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(dir, ec))) {
            *error = "will not write through the symbolic link " + dir.string();
            return false;
        }
    }
    return true;
}

// Makes the directories from below root down to root/relative, refusing any that exists as a
// symbolic link.
bool MakeDirectories(const std::filesystem::path& root, const std::filesystem::path& relative, std::string* error) {
    if (!NoLinkBelow(root, relative, error)) return false;
    std::filesystem::path dir = root;
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    for (const std::filesystem::path& part : relative) {
        dir /= part;
        // Another job may make the same directory at the same time.
        if (!std::filesystem::is_directory(dir, ec)) std::filesystem::create_directory(dir, ec);
        if (!std::filesystem::is_directory(dir, ec)) {
            *error = "cannot create " + dir.string() + (ec ? ": " + ec.message() : "");
            return false;
        }
    }
    return true;
}

// Delivers a file read as a stream, in the order the library streams it, and ends it as its
// reading ended (complete, or stopped part way).
void Replay(const mppfilter::Project& project, bool complete, mppfilter::Visitor& visitor) {
    visitor.OnBegin(project.file);
    for (const mppfilter::Property& property : project.properties) visitor.OnProperty(property);
    bool items_done = false;
    for (const mppfilter::Table& table : project.tables) {
        if (!items_done && table.section.key != "summary") {
            for (const mppfilter::Item& item : project.items) visitor.OnItem(item);
            items_done = true;
        }
        visitor.OnSectionBegin(table.section);
        for (const mppfilter::Row& row : table.rows()) visitor.OnRecord(table.section, row);
        visitor.OnSectionEnd(table.section);
    }
    if (!items_done)
        for (const mppfilter::Item& item : project.items) visitor.OnItem(item);
    visitor.OnEnd(true, complete);
}

// The progress line on a terminal: files done and failed, files a second, time left. It is
// rewritten in place after a carriage return, padded with spaces over a longer line before it,
// and at the end overwritten with spaces: plain characters, no terminal codes.
constexpr size_t kProgressWidth = 60;

void ShowProgress(size_t done, size_t failed, size_t total, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    char line[160];
    char text[120];
    std::snprintf(text, sizeof text, "%zu/%zu files, %zu failed, %.1f files/s, %.0f s left", done, total, failed, rate,
                  left);
    std::snprintf(line, sizeof line, "\r%-*s", static_cast<int>(kProgressWidth), text);
    std::cerr << line << std::flush;
}

void ClearProgress() { std::cerr << "\r" << std::string(kProgressWidth, ' ') << "\r"; }

// Converts every file of the paths into the --out directory (or its one database), jobs at a
// time; each file's output depends on that file alone, and the database takes the files in
// their order, so the output is the same whatever the number of jobs. One failing file stops
// no other: each is listed with its cause, and the exit code is the highest.
int RunBatch(const mppfilter::Reader& reader, const Options& options, RunState* run) {
    std::vector<std::string> errors;
    const std::vector<BatchInput> inputs = BatchInputs(options.files, &errors);
    const mppcat::Format& format = FormatOf(options);
    const bool sqlite = format.output == mppcat::Output::kDatabase;
    // A format of one file writes it per input, named by the input; the others a directory.
    const std::string extension(format.output == mppcat::Output::kOneFile ? format.extension : "");
    const size_t total = inputs.size();
    std::vector<int> codes(total, mppcat::kExitOk);
    std::vector<std::string> causes(total);
    std::vector<std::string> write_errors(total);  // sqlite: the database's, told after the reading's
    std::vector<std::string> warnings(total);
    std::vector<std::optional<mppfilter::Project>> projects(total);  // sqlite: read, not yet written
    std::vector<bool> read_whole(total, false);                      // sqlite: the project is all of its file
    std::vector<bool> finished(total, false);
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<size_t> next{0};
    size_t done = 0, failed = 0;
    const bool progress = ::isatty(2) != 0;
    const auto start = std::chrono::steady_clock::now();

    auto convert = [&](size_t i) {
        const BatchInput& input = inputs[i];
        std::string cause;
        int code = mppcat::kExitOk;
        if (sqlite) {
            // A file whose reading stopped part way keeps what was read, for the database to
            // list as incomplete.
            mppfilter::Project project;
            mppfilter::Collector collector(&project);
            try {
                if (input.path == "-")
                    reader.Stream(ReadStdin(), "-", collector, ReadOptions(options));
                else
                    reader.Stream(input.path, collector, ReadOptions(options));
            } catch (const mppfilter::Error& e) {
                cause = e.what();
                code = mppcat::ExitCodeFor(e.category());
            }
            if (collector.opened()) {
                std::lock_guard<std::mutex> lock(mutex);
                projects[i] = std::move(project);
                read_whole[i] = collector.complete();
            }
        } else {
            const std::filesystem::path out = options.out_dir;
            // A format of a file per section gets a directory of its own, made once it writes; it
            // must not be a link either.
            std::error_code ec;
            if (MakeDirectories(out, input.relative.parent_path(), &cause) && extension.empty() &&
                std::filesystem::is_symlink(std::filesystem::symlink_status(out / input.relative, ec)))
                cause = "will not write through the symbolic link " + (out / input.relative).string();
            if (!cause.empty()) {
                cause = input.path + ": " + cause;
                code = mppcat::kExitOutput;
            } else {
                mppcat::Destination destination =
                    extension.empty() ? mppcat::Destination::Directory(out / input.relative)
                                      : mppcat::Destination::File(out / (input.relative.string() + extension));
                const std::filesystem::path items = options.items_dir.empty() ? std::filesystem::path()
                                                                              : options.items_dir / input.relative;
                if (!items.empty() && !NoLinkBelow(options.items_dir, input.relative, &cause)) {
                    cause = input.path + ": " + cause;
                    code = mppcat::kExitOutput;
                } else {
                    code = RunFile(reader, options, input.path, std::move(destination), items, false, run, &cause,
                                   &warnings[i]);
                }
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        codes[i] = code;
        causes[i] = std::move(cause);
        finished[i] = true;
        if (!sqlite) {
            ++done;
            if (code != mppcat::kExitOk) ++failed;
            if (progress) ShowProgress(done, failed, total, start);
        }
        changed.notify_all();
    };
    const unsigned jobs =
        std::max(1u, std::min<unsigned>(options.jobs, static_cast<unsigned>(std::max<size_t>(total, 1))));
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < total;) convert(i);
        });
    // The database takes the files one by one in their order, as they are read.
    if (sqlite) {
        for (size_t i = 0; i < total; ++i) {
            std::optional<mppfilter::Project> project;
            bool complete = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return finished[i]; });
                project = std::move(projects[i]);
                projects[i].reset();
                complete = read_whole[i];
            }
            if (project) {
                std::unique_ptr<mppcat::Writer> writer = WriterFor(options, nullptr, run);
                mppcat::AliasNamer named(options.aliases ? mppcat::AliasesOf(*project) : mppcat::Aliases{},
                                         writer.get());
                mppcat::ColumnFilter columns(options.columns, &named);
                mppcat::SectionFilter sections(options.sections, &columns);
                Replay(*project, complete, sections);
                if (const std::vector<std::string> unknown = columns.unmatched(); !unknown.empty()) {
                    write_errors[i] = inputs[i].path + ": --columns: no section has the column " + Quoted(unknown);
                    codes[i] = std::max(codes[i], static_cast<int>(mppcat::kExitUsage));
                }
                if (std::string why = writer->error(); !why.empty()) {
                    write_errors[i] = inputs[i].path + ": " + why;
                    codes[i] = mppcat::kExitOutput;
                }
                if (std::string why = writer->warning(); !why.empty()) warnings[i] = inputs[i].path + ": " + why;
            }
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            if (codes[i] != mppcat::kExitOk) ++failed;
            if (progress) ShowProgress(done, failed, total, start);
        }
    }
    for (std::thread& worker : workers) worker.join();
    if (progress) ClearProgress();

    int exit_code = errors.empty() ? mppcat::kExitOk : mppcat::kExitUnreadable;
    for (const std::string& e : errors) Fail(e);
    for (size_t i = 0; i < total; ++i) {
        if (!warnings[i].empty()) Fail(warnings[i]);
        if (codes[i] == mppcat::kExitOk) continue;
        for (const std::string& cause : {causes[i], write_errors[i]})
            if (!cause.empty()) Fail(cause);
        exit_code = std::max(exit_code, codes[i]);
    }
    std::cerr << "mppcat: " << total - failed << " of " << total << (total == 1 ? " file" : " files") << " converted, "
              << failed << " failed\n";
    return exit_code;
}

}  // namespace

int main(int argc, char** argv) try {
    std::ios::sync_with_stdio(false);
    // Every write to standard output is checked, the last flush included: a full disk or a closed
    // descriptor is a failure to write what was asked for.
    mppcat::CheckedStdout checked_stdout;
    const auto finish = [&checked_stdout](int exit_code) {
        if (std::string why = checked_stdout.Flush(); !why.empty()) {
            Fail(why);
            exit_code = std::max(exit_code, static_cast<int>(mppcat::kExitOutput));
        }
        return exit_code;
    };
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
    auto* format =
        app.add_option("--format", options.format, mppcat::FormatHelp())->check(CLI::IsMember(mppcat::FormatNames()));
    auto* out = app.add_option("--out", options.out_dir, mppcat::OutHelp());
    app.add_option("--tasks", options.task_rows, "The terminal view: how many task rows it shows (default 10)")
        ->check(CLI::NonNegativeNumber);
    auto* jobs = app.add_option("--jobs", options.jobs,
                                "Convert the files this many at a time into the --out directory (default: the "
                                "number of cores when a path is a directory)")
                     ->check(CLI::Range(1u, 1024u));
    app.add_flag("--aliases", options.aliases,
                 "Name the custom columns by the aliases the file gives them (Text3 as Risk), in every format");
    app.add_flag("--append", options.append, "sqlite: add the files to the database instead of replacing it")
        ->needs(out);
    app.add_option("--section", options.sections,
                   "Only this section: summary, tasks, resources, assignments, calendars, calendar_hours, "
                   "calendar_exceptions, project, links, fields or lookup_values (repeatable)")
        ->check(CLI::IsMember({"summary", "tasks", "resources", "assignments", "calendars", "calendar_hours",
                               "calendar_exceptions", "project", "links", "fields", "lookup_values"}))
        ->expected(1)
        ->allow_extra_args(false)  // one key each time: the files that follow stay files
        ->take_all();
    std::string columns;
    app.add_option("--columns", columns,
                   "Only these columns, by name, in the order given (NAME,NAME,...), in every format")
        ->check([](const std::string& text) -> std::string {
            return text.empty() || text.front() == ',' || text.back() == ',' || text.find(",,") != std::string::npos
                       ? "names the columns, NAME,NAME,..."
                       : "";
        });
    app.add_option("--pause-every", options.pause_every,
                   "Ask the filter to return after every Nth record, and call it again")
        ->check(kCountFromOne);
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
    bool batch = false;
    try {
        app.parse(argc, argv);
        for (size_t from = 0; !columns.empty() && from <= columns.size();) {
            const size_t comma = std::min(columns.find(',', from), columns.size());
            options.columns.push_back(columns.substr(from, comma - from));
            from = comma + 1;
        }
        // Several files or a directory among the paths with --out, or --jobs, convert the files
        // into the --out directory, each at its own name, whatever the number of jobs; without
        // --out a directory is a file that cannot be read, as ever.
        batch = jobs->count() > 0 ||
                (!options.out_dir.empty() &&
                 (options.files.size() > 1 ||
                  std::any_of(options.files.begin(), options.files.end(), [](const std::string& f) {
                      std::error_code ec;
                      return f != "-" && std::filesystem::is_directory(f, ec);
                  })));
        if (batch && (options.out_dir.empty() || options.format.empty()))
            throw CLI::ValidationError("--jobs", "converts into --out DIR: give it, and --format");
        if (batch && NamesOneFile(options))
            throw CLI::ValidationError("--out", "names one file: give a directory for a batch conversion");
        if (batch && options.trace) throw CLI::ValidationError("--trace", "reads one file at a time, not a batch");
        if (options.jobs == 0) options.jobs = std::max(1u, std::thread::hardware_concurrency());
        if (!options.out_dir.empty() && options.format.empty())
            throw CLI::ValidationError("--out", "needs --format " + mppcat::OutFormatList());
        const mppcat::Format& chosen = FormatOf(options);
        // A directory without --out: the summary of each of its files, or what they read to with
        // none; the formats that write files need --out DIR for it.
        if (!batch) {
            const bool reads_only = chosen.output == mppcat::Output::kTerminal ||
                                    chosen.output == mppcat::Output::kNothing;
            std::vector<std::string> errors;
            std::vector<std::string> files;
            for (const std::string& path : options.files) {
                std::error_code ec;
                if (path == "-" || !std::filesystem::is_directory(path, ec)) {
                    files.push_back(path);
                } else if (!reads_only) {
                    throw CLI::ValidationError("--format " + std::string(chosen.name),
                                               path + " is a directory: give --out DIR to convert the files in it");
                } else {
                    const std::vector<BatchInput> found = BatchInputs({path}, &errors);
                    if (found.empty() && errors.empty()) errors.push_back(path + " holds no .mpp file");
                    for (const BatchInput& input : found) files.push_back(input.path);
                }
            }
            if (!errors.empty()) throw CLI::ValidationError("files", errors.front());
            options.files = std::move(files);
        }
        const mppcat::Usage usage{!options.out_dir.empty(), NamesOneFile(options), !options.items_dir.empty(),
                                  options.files.size(), options.sections.size()};
        if (const char* misuse = chosen.misuse ? chosen.misuse(usage) : nullptr)
            throw CLI::ValidationError("--format " + std::string(chosen.name), misuse);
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
    RunState run;
    if (FormatOf(options).output == mppcat::Output::kDatabase && !run.database.Open(options.out_dir, options.append)) {
        Fail(run.database.error());
        return mppcat::kExitOutput;
    }
    if (batch) return finish(RunBatch(*reader, options, &run));
    int exit_code = mppcat::kExitOk;
    const bool summaries = FormatOf(options).output == mppcat::Output::kTerminal && options.files.size() > 1;
    for (size_t i = 0; i < options.files.size(); ++i) {
        std::string error, warning;
        const size_t count = options.files.size();
        if (summaries && run.totals.opened > 0 && i > 0) std::cout << "\n";
        // A numbered item directory that exists as a link is refused (the items make it when
        // there are any).
        if (count > 1 && !options.items_dir.empty() && !NoLinkBelow(options.items_dir, std::to_string(i + 1), &error)) {
            Fail(options.files[i] + ": " + error);
            exit_code = std::max(exit_code, static_cast<int>(mppcat::kExitOutput));
            continue;
        }
        const int code = RunFile(*reader, options, options.files[i], DestinationFor(options, i, count),
                                 FileDirectory(options.items_dir, i, count), count > 1, &run, &error, &warning);
        if (!warning.empty()) Fail(warning);
        if (!error.empty()) Fail(error);
        exit_code = std::max(exit_code, code);
    }
    if (summaries) WriteTotals(run.totals, options.files.size(), std::cout);
    return finish(exit_code);
} catch (const std::bad_alloc&) {
    // Memory ran out outside a conversion, which reports that as its own failure. The line goes
    // out by write(2): a stream may have failed for want of memory itself.
    static constexpr char kLine[] = "mppcat: out of memory\n";
    std::cerr.flush();
    if (::write(2, kLine, sizeof kLine - 1) < 0) return mppcat::kExitOutOfMemory;
    return mppcat::kExitOutOfMemory;
} catch (const std::exception& e) {
    // Anything else that escapes is a failure to write what was asked for.
    std::cerr << "mppcat: " << e.what() << std::endl;
    return mppcat::kExitOutput;
}
