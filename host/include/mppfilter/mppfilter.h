// mppfilter: read Microsoft Project (.mpp) files from a program.
//
//   mppfilter::Project project = mppfilter::Read("plan.mpp");
//   for (const mppfilter::Row& row : project.Find("tasks")->rows()) …
//
// A file is read whole into a Project (its properties, its sections as tables of named, typed
// columns, and its embedded items), or streamed into a Visitor one record at a time, so that a
// file of any size is read in little memory. Every failure is an mppfilter::Error whose
// category tells what went wrong.
//
// This header is the library's whole public surface: it needs nothing but the C++ standard
// library, and the types behind it may change without breaking programs built on it.
#ifndef MPPFILTER_MPPFILTER_H
#define MPPFILTER_MPPFILTER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mppfilter {

// ---- Errors ------------------------------------------------------------------------------------

// What went wrong. The values are the exit codes mppcat gives for them.
enum class ErrorCategory : int {
    kUnreadable = 2,       // the system could not read the file (missing, no permission, a directory)
    kNotProject = 3,       // not a Microsoft Project file
    kPassword = 4,         // password-protected
    kVersionMismatch = 5,  // the file's version does not match the FileId asked for
    kDamaged = 6,          // damaged data stopped the reading part way
    kOutOfMemory = 7,
    kNoFilter = 8,  // the filter library could not be loaded
};

// The category's name: "unreadable", "not a project", "password", "version mismatch",
// "damaged", "out of memory", "no filter".
std::string_view CategoryName(ErrorCategory category);

// How far reading got before it stopped.
struct Progress {
    size_t sections = 0;   // sections begun
    uint64_t records = 0;  // records delivered, over all sections
    std::string section;   // key of the last section begun; "" before the first
};

class Error : public std::runtime_error {
public:
    // what(): "<file>: <cause>", or "<file>: <format> (<FileId>): <cause>" once the file's
    // version is known.
    Error(ErrorCategory category, std::string file, std::string format, std::string cause, Progress progress = {});
    ErrorCategory category() const { return category_; }
    const std::string& file() const { return file_; }
    // "Microsoft Project 2010 (1228)" when the version was known, else "".
    const std::string& format() const { return format_; }
    // The cause alone, e.g. "the file is password-protected".
    const std::string& cause() const { return cause_; }
    const Progress& progress() const { return progress_; }

private:
    ErrorCategory category_;
    std::string file_, format_, cause_;
    Progress progress_;
};

// ---- Values ------------------------------------------------------------------------------------

// A moment as Microsoft Project stores it, in the project's own time (no zone).
struct DateTime {
    int32_t year = 0;
    uint32_t month = 0, day = 0;
    uint32_t hour = 0, minute = 0, second = 0, millisecond = 0;
    // Whether the value carries a time of day. Every cell of a record's date column does, 00:00
    // included (a start at 08:00, a milestone at 17:00, a finish at noon); so does a property's
    // moment. false: a calendar date alone, whose hour to millisecond are 0.
    bool has_time = false;
    bool operator==(const DateTime&) const = default;
    // The time of day in minutes since midnight (0 to 1439); 0 without a time.
    uint32_t minutes() const { return hour * 60 + minute; }
    // "YYYY-MM-DD" without a time; with one "YYYY-MM-DDTHH:MM", then ":SS" when the seconds are
    // not 0 and ".mmm" when the milliseconds are not: "2011-07-06T08:00", "2011-07-06T00:00".
    std::string ToString() const;
};

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar, and back.
struct CivilDate {
    int64_t year = 0;
    unsigned month = 0, day = 0;
};
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
CivilDate CivilFromDays(int64_t days);

// A duration, work or delay: the amount as Microsoft Project shows it and the same in hours.
// A material resource's work is a quantity of its material label, not time: `amount` is the
// quantity, `unit` the label ("" without one) and `hours` NaN.
struct Duration {
    double amount = 0;       // 8 in "8 hrs?", 2 in "2 edays"
    std::string unit;        // the unit as shown: "hrs", "Mins", "days", "edays" …
    double hours = 0;        // amount in hours of the project's own working time: a day, a week
                             // and a month are as long as the project's minutes per day, minutes
                             // per week and days per month say (10 days are 75 hours in a
                             // project of 7.5-hour days); elapsed units ("e…") count 24 hours a
                             // day, 168 a week and 30 days a month
    bool estimated = false;  // shown with "?"
    bool elapsed = false;    // an elapsed unit
    bool operator==(const Duration&) const = default;
};

enum class CellType { kEmpty, kInteger, kReal, kText, kDateTime, kDuration, kFlag };

// One field of a record. `text` is always what Microsoft Project shows for it (the one
// rendering every mppcat writer uses); `value` holds the typed value, decided once for every
// writer:
//   kEmpty     monostate   nothing in the field; with `missing`, a value the field does not
//                          have (an unset date, number or duration): Microsoft Project shows
//                          "NA" (the text), typed writers write null
//   kInteger   int64_t     also a decorated one: 50 of "50%"
//   kReal      double      also a decorated one: 40 of "$40.00/hr"
//   kText      monostate   the text is the value (a task's name as stored, without the
//                          indentation of its outline level: Outline Level tells the depth)
//   kDateTime  DateTime    with its time of day (has_time) in every date column
//   kDuration  Duration    hours by the project's own working time
//   kFlag      bool        a yes/no field, "Yes" or "No" as shown
struct Cell {
    CellType type = CellType::kEmpty;
    std::string text;          // UTF-8
    bool bare_number = false;  // text is a plain number literal ("12", "0.5"), nothing around it
    std::variant<std::monostate, int64_t, double, DateTime, Duration, bool> value;
    // Money: its number as a literal ("1234.5" of "£1,234.50"), which a writer of typed numbers
    // writes in place of the text; "" for every other cell.
    std::string number = {};
    // The field has no value (type kEmpty, text "NA"); set also where the visitor reads texts
    // only (Visitor::TypedCells false).
    bool missing = false;

    int64_t integer() const { return std::get<int64_t>(value); }
    double real() const { return std::get<double>(value); }
    const DateTime& date_time() const { return std::get<DateTime>(value); }
    const Duration& duration() const { return std::get<Duration>(value); }
    bool flag() const { return std::get<bool>(value); }
    bool empty() const { return type == CellType::kEmpty; }
};

// A property's elapsed time (the total editing time), in minutes.
struct Minutes {
    double value = 0;
    bool operator==(const Minutes&) const = default;
};

// What a property holds: nothing, text, an integer, a real number, a boolean, a moment (UTC),
// an elapsed time, or the texts of a list.
using PropertyValue =
    std::variant<std::monostate, std::string, int32_t, double, bool, DateTime, Minutes, std::vector<std::string>>;

struct Property {
    uint32_t code = 0;  // 6 title, 4 author, 61 company …; 500 and up: user-defined
    std::string name;   // "Title", or a user-defined property's own name
    bool user_defined = false;
    PropertyValue value;
    // The value as text: "" for nothing, numbers in decimal, booleans "Yes"/"No", moments as
    // ISO 8601 in UTC, a list joined by "; ".
    std::string text;
};

// ---- Sections, records, items --------------------------------------------------------------

struct Column {
    std::string name;  // as Microsoft Project names it: "Name", "Duration", "Start" …
    // The type of value the column holds, declared by the filter for the columns of tasks,
    // resources and assignments: a cell of the column has this type or is empty (a missing value
    // among them), also where every one is. kInteger or kReal for numbers (IDs and percentages
    // are integers; money, rates and custom numbers reals), kDateTime for dates, kDuration for
    // durations, work, slack and delays (hours by the project's working time; a material
    // resource's work is its quantity, hours NaN), kFlag for yes/no fields, kText otherwise. Where
    // the filter was not asked for the types (Options::value_forms off) a date column is still
    // kDateTime by its field kind; kEmpty where nothing was declared (the document summary, the
    // other columns without value_forms): the cells' own types are all there is to go by.
    CellType type = CellType::kEmpty;
};

struct Section {
    size_t index = 0;  // 0 for the document's first section
    std::string key;   // "summary", "tasks", "resources", "assignments"; "section<index>" otherwise
    std::string name;  // as the file's application names it: "Tasks"
    std::vector<Column> columns;
    // The position of the column of this name, or -1.
    int ColumnIndex(std::string_view column) const;
};

struct Row {
    std::vector<Cell> cells;  // by column; a row may be shorter than its section's column list
};

// An embedded item of the file's views: the page set-up's headers, footers and legends.
struct Item {
    uint32_t id = 0;
    int kind = 2;                // 0 header, 1 footer, 2 legend or other
    std::vector<uint8_t> bytes;  // as stored in the file (RTF)
    std::string text;            // its text, UTF-8
};

// The file as read, once its version is known.
struct FileInfo {
    std::string path;         // as given, or the name given with the bytes
    uint16_t file_id = 0;     // 1223 … 1233
    std::string format_name;  // "Microsoft Project 2010", or "unknown version"
};

// The cells of one column of a table, row by row, kept as typed arrays rather than as a Cell
// each: a type and marks per row, the value (an integer, a real, a duration's hours, a moment
// in milliseconds, a flag) in eight bytes, a duration's amount and unit where the column has
// durations, and a cell's text only where it says more than its value (the digits of an
// integer, "Yes" of a flag, a date's ToString(), "8 hrs" of a duration are made again from the
// value). cell(row) gives back the Cell exactly as it was added.
// Values by row, kept as one value for as long as every row has the same (most columns of most
// files hold one value in every row: no value, 0, "No"), and as an array once they differ.
template <typename T>
class Lane {
public:
    size_t size() const { return size_; }
    T operator[](size_t row) const { return values_.empty() ? first_ : values_[row]; }
    T back() const { return (*this)[size_ - 1]; }
    void push_back(T value) {
        if (values_.empty()) {
            if (size_ == 0) first_ = value;
            if (value == first_) {
                ++size_;
                return;
            }
            values_.reserve(size_ + size_ / 2 + 1);
            values_.assign(size_, first_);
        }
        values_.push_back(value);
        ++size_;
    }

private:
    std::vector<T> values_;  // by row, once the rows differ
    T first_{};
    size_t size_ = 0;
};

struct TableAccess;  // the library's own way in

class ColumnCells {
public:
    size_t size() const { return types_.size(); }
    CellType type(size_t row) const { return static_cast<CellType>(types_[row]); }
    bool missing(size_t row) const { return (marks_[row] & kMissing) != 0; }
    // The row was shorter than this column: it has no cell here (cell() gives an empty one).
    bool absent(size_t row) const { return (marks_[row] & kAbsent) != 0; }
    // The typed value of a cell of that type: kInteger, kReal, kFlag; a kDuration's hours.
    int64_t integer(size_t row) const { return static_cast<int64_t>(values_[row]); }
    double real(size_t row) const;
    double hours(size_t row) const { return real(row); }
    bool flag(size_t row) const { return values_[row] != 0; }
    // A kDateTime as milliseconds since 1970-01-01T00:00 in the project's own time (no zone),
    // and the date-time itself.
    int64_t milliseconds(size_t row) const { return static_cast<int64_t>(values_[row]); }
    DateTime date_time(size_t row) const;
    Duration duration(size_t row) const;
    // Cell::text of the row, and the whole cell.
    std::string text(size_t row) const;
    Cell cell(size_t row) const;

    // Adds a row's cell; AddAbsent a row without one.
    void Add(const Cell& cell);
    void AddAbsent();

private:
    friend struct TableAccess;
    enum Mark : uint16_t {
        kMissing = 1,
        kBareNumber = 2,
        kEstimated = 4,
        kElapsed = 8,
        kHasTime = 16,
        kOwnText = 32,    // the text is kept (texts_), not made from the value
        kOwnNumber = 64,  // Cell::number is kept (numbers_)
        kAbsent = 128,
        kOwnDate = 256,     // a date-time milliseconds cannot hold exactly (dates_)
        kMadeNumber = 512,  // Cell::number is the shortest literal of the real value
    };
    // A cell as the column keeps it, before its texts.
    struct Entry {
        CellType type = CellType::kEmpty;
        uint16_t marks = 0;
        uint64_t value = 0;
        double amount = 0;                   // a duration's
        std::string_view unit;               // a duration's
        const DateTime* own_date = nullptr;  // with kOwnDate
    };
    // Texts of some rows: the rows in order and where each one's text ends in the bytes.
    struct SparseTexts {
        std::vector<uint32_t> rows;
        std::vector<uint64_t> ends;
        std::string bytes;
        void Add(size_t row, std::string_view text);
        std::string_view Of(size_t row) const;
    };
    Entry EntryAt(size_t row) const;
    // Adds a cell given as its entry, its text and its number literal; `made` is scratch room.
    void Add(const Entry& entry, std::string_view text, std::string_view number, std::string* made);
    void AddDuration(const Entry* duration);

    Lane<uint8_t> types_;
    Lane<uint16_t> marks_;
    Lane<uint64_t> values_;
    Lane<uint64_t> amounts_;  // a duration's amount (the bits of the double); 0 for other cells
    Lane<uint16_t> units_;    // into unit_names_
    std::vector<std::string> unit_names_ = {""};
    SparseTexts texts_, numbers_;
    std::vector<std::pair<uint32_t, DateTime>> dates_;
};

class Table;

// The rows of a table, each made from the columns when asked for (by value).
class RowRange {
public:
    class Iterator {
    public:
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const Table* table, size_t row) : table_(table), row_(row) {}
        Row operator*() const;
        Iterator& operator++() {
            ++row_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++row_;
            return was;
        }
        bool operator==(const Iterator& other) const { return row_ == other.row_; }

    private:
        const Table* table_ = nullptr;
        size_t row_ = 0;
    };
    explicit RowRange(const Table* table) : table_(table) {}
    size_t size() const;
    bool empty() const { return size() == 0; }
    Row operator[](size_t row) const;
    Row back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return {table_, 0}; }
    Iterator end() const { return {table_, size()}; }

private:
    const Table* table_;
};

// A section's records, column by column.
class Table {
public:
    Section section;

    Table() = default;
    explicit Table(Section of) : section(std::move(of)) {}

    // The number of rows.
    size_t size() const { return widths_.size(); }
    RowRange rows() const { return RowRange(this); }
    Row row(size_t row) const;
    // How many cells row `row` has (a row may be shorter or longer than the column list).
    size_t width(size_t row) const { return widths_[row]; }
    // The cells of each column position, as long as the longest row; every ColumnCells has
    // size() rows (absent() where a row was shorter).
    const std::vector<ColumnCells>& columns() const { return columns_; }
    // The cell of row `row` in the column of this name; nothing when there is none.
    std::optional<Cell> Get(size_t row, std::string_view column) const;

    void AddRow(const Row& row);

private:
    friend struct TableAccess;
    Lane<uint32_t> widths_;
    std::vector<ColumnCells> columns_;
};

struct Project {
    FileInfo file;
    std::vector<Property> properties;
    std::vector<Table> tables;  // in the file's order: summary, tasks, resources, assignments
    std::vector<Item> items;

    // The table of a section key, or null.
    const Table* Find(std::string_view key) const;
    // The first property of a code, or null.
    const Property* FindProperty(uint32_t code) const;
};

// ---- Streaming -----------------------------------------------------------------------------

// Receives a file as it is read. References are valid during the call only. The order is:
// OnBegin; every property; then section by section OnSectionBegin, its records, OnSectionEnd,
// with the embedded items between the summary and the tasks; OnEnd, also when reading stopped
// part way (and the Error follows it).
class Visitor {
public:
    virtual ~Visitor();
    virtual void OnBegin(const FileInfo& /*file*/) {}
    virtual void OnProperty(const Property& /*property*/) {}
    virtual void OnItem(const Item& /*item*/) {}
    virtual void OnSectionBegin(const Section& /*section*/) {}
    virtual void OnRecord(const Section& /*section*/, const Row& /*row*/) {}
    virtual void OnSectionEnd(const Section& /*section*/) {}
    // opened: the filter accepted the file; complete: everything was read.
    virtual void OnEnd(bool /*opened*/, bool /*complete*/) {}
    // Whether the rows' cells are to carry their types and typed values (Cell::type, Cell::value).
    // A visitor that reads only the cells' text, number and bare_number answers false, and the
    // reading spares that work: every cell then has the type kEmpty and no value. Asked once,
    // before the reading.
    virtual bool TypedCells() const { return true; }
    // The table the current section's records go to as they are read, without a Row made for
    // each and without OnRecord (a typed visitor only); null, the default: every record comes
    // to OnRecord. Asked after each OnSectionBegin.
    virtual Table* RecordsInto() { return nullptr; }
};

// Keeps everything a reading delivers in a project, as Reader::Read does, and how the reading
// ended: streamed into a Collector, a file that stops part way keeps what was read before the
// Error.
class Collector : public Visitor {
public:
    explicit Collector(Project* project) : project_(project) {}
    void OnBegin(const FileInfo& file) override;
    void OnProperty(const Property& property) override;
    void OnItem(const Item& item) override;
    void OnSectionBegin(const Section& section) override;
    void OnRecord(const Section& section, const Row& row) override;
    Table* RecordsInto() override;
    void OnEnd(bool opened, bool complete) override;
    // The filter accepted the file (what it delivered is in the project), and read it to the end.
    bool opened() const { return opened_; }
    bool complete() const { return complete_; }

private:
    Project* project_;
    bool opened_ = false, complete_ = false;
};

// ---- Reading -------------------------------------------------------------------------------

enum class NotesFormat { kText, kRtf };

struct Options {
    NotesFormat notes = NotesFormat::kText;  // notes as plain text or as the RTF they are stored as
    uint16_t file_id = 0;                    // read as this FileId (1223 … 1233); 0: identify it
    // Checking and tuning, for tools and tests:
    uint64_t pause_every = 0;       // have the filter return after every nth record, and resume it
    bool save_and_restore = false;  // save the filter's resume data after each call, restore it before the next
    uint32_t buffer_kb = 0;         // the stream reader's buffer (process-wide while reading); 0: default
    // The value forms the reading asks the filter for beyond its plain calls: every date with its
    // time of day, missing values and flags marked as such, task names without the indentation
    // of their outline level. On for every reading; off only to see the plain calls (trace):
    // dates are then days, "NA", "Yes" and "No" are texts, names are indented four spaces a level.
    bool value_forms = true;
    // Reading less: only the sections of these keys ("tasks", "resources" …) and only the columns
    // of these names (in every section that has them, in the section's order) are delivered and
    // kept; an empty list keeps every one. The filter still reads what it must to read them.
    std::vector<std::string> sections;
    std::vector<std::string> columns;
    // Receives every call the filter makes, one line each, after the file was read.
    std::function<void(const std::string& line)> trace;
};

// Reads files through one loaded filter library. Reading is thread-safe: one Reader serves
// every thread, each reading its own files.
class Reader {
public:
    // Loads the filter library: `filter_library`, or libmppfilter.so next to this library.
    // Throws Error (kNoFilter) when it cannot be loaded.
    explicit Reader(const std::string& filter_library = "");
    ~Reader();
    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;

    Project Read(const std::string& path, const Options& options = {}) const;
    Project Read(std::span<const uint8_t> bytes, const std::string& name, const Options& options = {}) const;
    void Stream(const std::string& path, Visitor& visitor, const Options& options = {}) const;
    void Stream(std::span<const uint8_t> bytes, const std::string& name, Visitor& visitor,
                const Options& options = {}) const;
    // Reads the file through the filter and discards what it delivers, building no record: the
    // filter's own cost, and a check that the file reads to the end. Throws Error as Stream
    // does; returns how far it got (sections are counted, their keys are not known).
    Progress Discard(const std::string& path, const Options& options = {}) const;
    Progress Discard(std::span<const uint8_t> bytes, const std::string& name, const Options& options = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The same through a Reader of the default filter library, loaded on first use.
Project Read(const std::string& path, const Options& options = {});
void Stream(const std::string& path, Visitor& visitor, const Options& options = {});

}  // namespace mppfilter

#endif
