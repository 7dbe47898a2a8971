// mppcat's writers: each turns the library's stream of sections and records into one output
// format, a record at a time, so that a large file never has to be held in memory.
#ifndef MPP_TOOLS_MPPCAT_WRITER_H
#define MPP_TOOLS_MPPCAT_WRITER_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mppfilter/mppfilter.h"

struct sqlite3;

namespace mppcat {

using FileInfo = mppfilter::FileInfo;

// A stream buffer over a file descriptor that keeps the first failure of write(2): an ofstream or
// the standard output would tell only that a write failed, never why, and one that fails is not
// tried again. The descriptor is not closed here.
class CheckedFileBuffer : public std::streambuf {
public:
    explicit CheckedFileBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    CheckedFileBuffer(const CheckedFileBuffer&) = delete;
    CheckedFileBuffer& operator=(const CheckedFileBuffer&) = delete;
    // 0 while every write went through, else the errno of the first that did not.
    int error() const { return error_; }
    int fd() const { return fd_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override { return Drain() ? 0 : -1; }
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    bool Drain();
    bool WriteAll(const char* p, size_t n);
    int fd_;
    int error_ = 0;
    char buffer_[64 * 1024];
};

// Makes std::cout write through a CheckedFileBuffer on descriptor 1 while it lives.
class CheckedStdout {
public:
    CheckedStdout();
    ~CheckedStdout();
    CheckedStdout(const CheckedStdout&) = delete;
    CheckedStdout& operator=(const CheckedStdout&) = delete;
    // Flushes what is buffered; "" when everything written so far reached the descriptor, else
    // "cannot write to standard output: " and the system's reason.
    std::string Flush();

private:
    CheckedFileBuffer buffer_{1};
    std::streambuf* previous_;
};

// Where a writer's files go: stdout, or files in a directory. File names are made here from
// a stem the writer chooses (a section key or a fixed word) and an extension, never from the
// document, and a stem used twice gets "-2", "-3", … so that nothing is overwritten.
class Destination {
public:
    static Destination Stdout(std::ostream& out) { return Destination(&out, {}); }
    static Destination Directory(std::filesystem::path dir) { return Destination(nullptr, std::move(dir)); }
    // One file the user named: every output goes into it, whatever stem the writer chooses.
    static Destination File(const std::filesystem::path& path) {
        Destination d(nullptr, path.parent_path().empty() ? "." : path.parent_path());
        d.fixed_name_ = path.filename().string();
        return d;
    }

    Destination(Destination&&) = default;
    Destination& operator=(Destination&&) = default;
    ~Destination();  // closes (and so names) a file still open

    bool to_directory() const { return stdout_ == nullptr; }
    // The stream for the next output; in a directory the previous file is closed first. Null
    // when the file cannot be created.
    std::ostream* Open(const std::string& stem, const std::string& extension);
    // Closes the current file; false (and an error) when writing it failed.
    bool Close();
    const std::string& error() const { return error_; }

private:
    Destination(std::ostream* out, std::filesystem::path dir) : stdout_(out), dir_(std::move(dir)) {}

    // Writing a file into a directory goes to a temporary name beside it, renamed to its own name
    // once whole: a file at its final name is never cut short.
    struct OpenFile {
        std::filesystem::path final_path, temporary_path;
        std::unique_ptr<CheckedFileBuffer> buffer;
        std::unique_ptr<std::ostream> stream;
    };

    std::ostream* stdout_;
    std::filesystem::path dir_;
    std::unique_ptr<OpenFile> file_;
    std::set<std::string> used_;
    std::string fixed_name_;  // File: the one name
    std::string error_;
};

// Rows gathered into blocks on their way to a stream: libstdc++ hands a write of a kilobyte or
// more to the system at once, in a call of its own, and most rows are larger than that.
class RowBlock {
public:
    // Where the next rows are appended.
    std::string& text() { return text_; }
    // After a row: writes what is gathered once it fills a block.
    void Written(std::ostream* out) {
        if (text_.size() >= kBlockSize) Flush(out);
    }
    // Writes what is gathered (it is dropped when there is no stream).
    void Flush(std::ostream* out) {
        if (out != nullptr && !text_.empty()) out->write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    static constexpr size_t kBlockSize = size_t{64} * 1024;
    std::string text_;
};

// A writer receives the file as the library reads it: OnBegin once the file is identified,
// OnEnd after the run (opened: the filter accepted the file, so what it delivered was written,
// all of it when complete, else up to a fatal error).
class Writer : public mppfilter::Visitor {
public:
    // Empty unless an output could not be written.
    virtual std::string error() const { return ""; }
    // Empty unless something of the file was left out of an output that was written.
    virtual std::string warning() const { return ""; }
};

// What the writers of one run to stdout share across its files: the CSV header, written once
// for every file (the rows of each file are matched to it by column name).
struct StreamState {
    bool csv_header_written = false;
    std::vector<std::string> csv_header;  // the header's column labels (UniqueLabels)
};

// The writers that give each section a file of its own in a directory (on stdout the sections
// simply follow each other): the file is opened when the section begins and closed when it ends.
class SectionFileWriter : public Writer {
public:
    SectionFileWriter(Destination* destination, std::string extension)
        : destination_(destination), extension_(std::move(extension)) {}
    void OnSectionBegin(const mppfilter::Section& section) override {
        FlushRows();
        out_ = destination_->Open(section.key, extension_);
    }
    void OnSectionEnd(const mppfilter::Section&) override {
        FlushRows();
        if (destination_->to_directory()) destination_->Close();
        out_ = nullptr;
    }
    // A reading that stopped part way leaves the file INCOMPLETE beside the sections' files.
    void OnEnd(bool opened, bool complete) override {
        FlushRows();  // a section the reading left open
        if (opened && !complete && destination_->to_directory())
            if (std::ostream* note = destination_->Open("INCOMPLETE", ""))
                *note << "The reading stopped part way: these files hold what was read before it.\n";
        destination_->Close();
    }
    std::string error() const override { return destination_->error(); }

protected:
    Destination* destination() const { return destination_; }
    // Writes the section's rows gathered so far; before anything else goes to the destination.
    void FlushRows() { rows_.Flush(out_); }
    std::ostream* out_ = nullptr;  // null outside a section, or when its file could not be made
    RowBlock rows_;                // the section's rows on their way to out_

private:
    Destination* destination_;
    std::string extension_;
};

// A visitor that passes every call on to the next; those that change a part of the stream
// derive from it.
class ForwardingVisitor : public mppfilter::Visitor {
public:
    explicit ForwardingVisitor(mppfilter::Visitor* next) : next_(next) {}
    void OnBegin(const FileInfo& file) override { next_->OnBegin(file); }
    void OnEnd(bool opened, bool complete) override { next_->OnEnd(opened, complete); }
    void OnProperty(const mppfilter::Property& property) override { next_->OnProperty(property); }
    void OnItem(const mppfilter::Item& item) override { next_->OnItem(item); }
    void OnSectionBegin(const mppfilter::Section& section) override { next_->OnSectionBegin(section); }
    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override {
        next_->OnRecord(section, row);
    }
    void OnSectionEnd(const mppfilter::Section& section) override { next_->OnSectionEnd(section); }
    bool TypedCells() const override { return next_->TypedCells(); }

protected:
    mppfilter::Visitor* next_;
};

// Passes on the chosen sections only (all when keys is empty). The document's properties and
// items are no section: they always pass.
class SectionFilter : public ForwardingVisitor {
public:
    SectionFilter(std::vector<std::string> keys, mppfilter::Visitor* next)
        : ForwardingVisitor(next), keys_(std::move(keys)) {}
    void OnSectionBegin(const mppfilter::Section& section) override;
    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override;
    void OnSectionEnd(const mppfilter::Section& section) override;

private:
    bool Selected(const mppfilter::Section& section) const;
    std::vector<std::string> keys_;
};

// Passes on only the columns named (all when names is empty), in the order of the names; a
// section that has none of them is left out. unmatched() tells the names no section of the
// file had.
class ColumnFilter : public ForwardingVisitor {
public:
    ColumnFilter(std::vector<std::string> names, mppfilter::Visitor* next);
    void OnSectionBegin(const mppfilter::Section& section) override;
    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override;
    void OnSectionEnd(const mppfilter::Section& section) override;
    std::vector<std::string> unmatched() const;

private:
    std::vector<std::string> names_;
    std::vector<bool> matched_;
    mppfilter::Section section_;  // the current section as passed on
    std::vector<size_t> keep_;    // its columns' positions in the section as read
    bool passing_ = false;
    mppfilter::Row row_;
};

// The aliases a file gives its custom fields, from its fields section: by section key ("tasks",
// "resources", "assignments"), each field's alias by the field's column name.
using Aliases = std::map<std::string, std::map<std::string, std::string>, std::less<>>;
// Keeps the aliases of one fields row (its section's columns "Table", "Field", "Alias").
void AddAlias(const mppfilter::Section& section, const mppfilter::Row& row, Aliases* aliases);
Aliases AliasesOf(const mppfilter::Project& project);

// Collects the aliases of a reading and nothing else.
class AliasCollector : public mppfilter::Visitor {
public:
    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override {
        if (section.key == "fields") AddAlias(section, row, &aliases);
    }
    bool TypedCells() const override { return false; }
    Aliases aliases;
};

// Names the columns of the tasks, resources and assignments that have an alias by it ("Text3"
// becomes "Risk"), and passes everything on to next.
class AliasNamer : public ForwardingVisitor {
public:
    AliasNamer(Aliases aliases, mppfilter::Visitor* next) : ForwardingVisitor(next), aliases_(std::move(aliases)) {}
    void OnSectionBegin(const mppfilter::Section& section) override;
    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override;
    void OnSectionEnd(const mppfilter::Section& section) override;

private:
    Aliases aliases_;
    mppfilter::Section section_;  // the current section, renamed
    bool renamed_ = false;
};

// Writes the bytes of each embedded item into a directory, in a file named by the item's ID
// ("805306369.rtf"), and passes everything on to next. Nothing of the item's content goes into
// the name. error() tells the first file that could not be written.
class ItemExtractor : public ForwardingVisitor {
public:
    ItemExtractor(std::filesystem::path dir, mppfilter::Visitor* next)
        : ForwardingVisitor(next), dir_(std::move(dir)) {}
    void OnItem(const mppfilter::Item& item) override;
    const std::string& error() const { return error_; }
    uint64_t written() const { return written_; }

private:
    std::filesystem::path dir_;
    std::set<std::string> used_;
    std::string error_;
    uint64_t written_ = 0;
};

// {"file", "fileId", "format", "properties": [{"code", "name", "value"}], "sections": [{"key",
// "name", "columns", "rows"}], "items": [{"id", "kind", "size", "text"}]}, rows streamed as they
// come; "document.json" in a directory. A property's value is a string, a number, true or false,
// an array of strings (a string vector), or null when it holds nothing; a moment is an ISO 8601
// string in UTC and an elapsed time a number of minutes.
std::unique_ptr<Writer> MakeJsonWriter(Destination* destination);
// One object per line, each naming its file: {"file", "property": {"code", "name", "value"}} for
// each property, {"file", "section", "row", "fields": {column: cell}} for each record and
// {"file", "item": {"id", "kind", "size", "text"}} for each item, in the order they are read; in a
// directory a file per section ("tasks.jsonl") and "properties.jsonl" and "items.jsonl". On
// stdout a reading that stopped part way ends with {"file", "complete": false}.
std::unique_ptr<Writer> MakeJsonlWriter(Destination* destination);
// RFC 4180 CSV with a header row of column names; a file per section in a directory
// ("tasks.csv"), and there the document's properties in "properties.csv" (code, name, value).
// On stdout the one section's table starts with a column "file" and has one header for every
// file of the run (state): a later file's rows are matched to it by column name, and its
// columns the header lacks are left out (told by warning()). On stdout nothing but the exit
// status tells a reading that stopped part way: any line added to the one table would read as
// a record.
std::unique_ptr<Writer> MakeCsvWriter(Destination* destination, StreamState* state);
// The same with no state: on stdout one file's table as it is, without the column "file".
std::unique_ptr<Writer> MakeCsvWriter(Destination* destination);
// Every property value and every text of the records and items, one value a line, UTF-8
// ("document.txt" in a directory). Numbers, dates, durations and flags are left out. A reading
// that stopped part way ends with a line that says so.
std::unique_ptr<Writer> MakeTextWriter(Destination* destination);
// The terminal summary: the format line, the title, author and company, each section's name
// and row count, and the first task_rows rows of the task table with a few key columns; after a
// reading that stopped part way, of what was read and a last line that says so.
// Every summary adds its file's sections' rows to totals (when given), for the line that ends a
// run of several files.
struct SummaryTotals {
    size_t opened = 0;
    std::vector<std::pair<std::string, uint64_t>> rows;  // by section name, in the order first seen
};
std::unique_ptr<Writer> MakeSummaryWriter(std::ostream* out, size_t task_rows = 10, SummaryTotals* totals = nullptr);

// The database the SQLite writer fills: tables files, properties, items and columns, and a table
// per section ("tasks", …). Without append an existing database at the path is replaced.
class SqliteDatabase {
public:
    SqliteDatabase() = default;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();
    // False (and an error) when the database cannot be opened or its tables made; a symbolic
    // link at the path is refused.
    bool Open(const std::filesystem::path& path, bool append);
    // Runs statements without parameters (the writer's own schema and transaction control).
    bool Exec(const std::string& sql);
    sqlite3* handle() const { return db_; }
    const std::string& error() const { return error_; }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};
// Each file a transaction in the database: a row in files, its properties and items, and its
// sections' records, one column per field named by SqlName (the original names in columns),
// numbers as INTEGER or REAL, work and durations as REAL hours, dates as ISO 8601 text with
// their time of day ("2011-07-06T08:00"), flags 0 or 1, a value the field does not have NULL,
// and the shown text in "<column>_text" where it says more than the value. A file the filter
// refuses or stops reading part way leaves nothing behind.
std::unique_ptr<Writer> MakeSqliteWriter(SqliteDatabase* database);
// A column name reduced to [a-z0-9_]: "% Work Complete" is "pct_work_complete", "Unique ID"
// "unique_id"; never empty and never starting with a digit.
std::string SqlName(std::string_view name);
// The page of the schedule: properties, the task table, a Gantt chart and the resources and
// assignments, self-contained; "schedule.html" in a directory. A reading that stopped part way
// puts a notice at the top and data-complete="false" on the body.
std::unique_ptr<Writer> MakeHtmlWriter(Destination* destination);
// The whole project as Microsoft Project XML (MSPDI, namespace
// http://schemas.microsoft.com/project), UTF-8: the project's settings and custom-field
// definitions, its tasks with their baselines and custom fields, its resources and assignments,
// in the elements, order and encodings of Microsoft Project's own exports ("project.xml" in a
// directory). A reading that stopped part way ends with a comment that says so.
std::unique_ptr<Writer> MakeMspdiWriter(Destination* destination);

// Text helpers shared by the writers.
// Keys for a record's fields: the column names, made unique within the section ("Name (2)") and
// never empty ("Field 7", by position from 1).
std::vector<std::string> UniqueLabels(const std::vector<mppfilter::Column>& columns);
// The length of the UTF-8 sequence starting at s[i], 0 when it is not one (overlong forms and
// surrogates included).
size_t Utf8Length(std::string_view s, size_t i);
// How a JSON string writes the bytes of s that are not UTF-8.
enum class InvalidBytes {
    kReplace,  // each as U+FFFD
    // Each byte 0xNN as the lone surrogate \uDCNN, so that the bytes come back exactly (Python:
    // os.fsencode(json.loads(...))); a name in UTF-8 holds no surrogate, so nothing else reads
    // the same. For file names, which need not be UTF-8.
    kSurrogateEscape,
};
// Appends s as a JSON string.
void AppendJsonString(std::string* out, std::string_view s, InvalidBytes invalid = InvalidBytes::kReplace);

// A file name as UTF-8 text: its UTF-8 as it is, every other byte as the six characters \udcNN
// (as the JSON "file" member spells it), so that a name that is no UTF-8 still tells its bytes.
std::string NameAsText(std::string_view name);
// Appends a cell as JSON: null when the field has no value, "" when empty, a number literal, or
// a string.
//
// How the writers show values: every writer of text (CSV, the terminal) writes a cell's text,
// what Microsoft Project shows ("£1,234.50", "£26.00/hr", "2 days?", "" for a text of spaces),
// dates as ISO 8601 with their time of day ("2011-07-06T08:00", ":SS" only when the seconds are
// not 0; "2011-07-06" for a date the file keeps without a time). A value the field does not have
// is null in JSON and JSON Lines and an empty field in CSV (the terminal and the page show "NA").
// JSON and JSON Lines are typed: a plain number, and money, go as their number (1234.5 and 26,
// in the currency's units); a duration goes as its text, since its unit, elapsed form and
// estimate mark say more than the number (typed consumers of the library read its hours).
void AppendJsonCell(std::string* out, const mppfilter::Cell& cell);
// Appends a property's value as JSON, in the forms MakeJsonWriter describes.
void AppendJsonPropertyValue(std::string* out, const mppfilter::Property& property);
// Appends s as one line of text without its line end: line breaks and other control characters
// become one space, bytes that are not UTF-8 U+FFFD, leading and trailing spaces go. Nothing for a
// blank s.
void AppendTextLine(std::string* out, std::string_view s);
// Appends s as a CSV field, quoted when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string* out, std::string_view s);

}  // namespace mppcat

#endif
