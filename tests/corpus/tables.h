// A corpus file read through the shipped filter into whole tables, and the comparison of a table
// with Microsoft Project's XML export of the same project.
#ifndef MPP_TESTS_CORPUS_TABLES_H
#define MPP_TESTS_CORPUS_TABLES_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/api/driver.h"
#include "host/model/model.h"

namespace mpp::testing {

struct ReadFile {
    host::Document document;
    host::RunResult run;
    uint16_t file_id = 0;
};

// The parts of the corpus's next/ that the tests read (tests/corpus/next_in_tests.txt, one a line).
std::vector<std::string> NextInTests();

// The corpus files that have Microsoft Project's export beside them: the .mpp files under
// generated/, incoming/ and the parts of next/ that the tests read, of corpus_dir, in name order
// (none when the folders are absent).
std::vector<std::string> ExportedCorpusFiles(const std::string& corpus_dir);

// Identifies and reads a file; open_result -1 in run when the file could not be opened.
ReadFile ReadTables(const host::FilterLibrary& filter, const std::string& path);

// A table's cells by column name.
class TableView {
public:
    explicit TableView(const host::Document::Table* table);
    bool present() const { return table_ != nullptr; }
    size_t rows() const;
    bool HasColumn(const std::string& name) const { return columns_.count(name) != 0; }
    // The rendered cell's text ("" for an empty cell), a number's digits for a number; "" for
    // an unknown column.
    std::string Cell(size_t row, const std::string& name) const;
    // What a writer of text shows for the cell: money with its currency ("£1.00", "£26.00/hr").
    std::string Shown(size_t row, const std::string& name) const;
    // The row whose numeric column has this value, or nullopt.
    std::optional<size_t> RowWhere(const std::string& column, const std::string& value) const;

private:
    const host::Document::Table* table_;
    std::map<std::string, size_t> columns_;
};

// One difference between the filter's table and the XML.
struct Difference {
    std::string file, column, key, ours, theirs;
};

// A difference that is understood: the filter writes the value in another form by design, or the
// file itself does not hold what the XML shows.
struct KnownDifference {
    const char* file_pattern;  // a regular expression over the file name
    const char* column;
    const char* reason;
};

// Comparison helpers for values as the XML writes them.
// "2014-11-10T08:00:00" → "2014-11-10"; "" stays "".
std::string XmlDate(const std::string& xml);
// "2014-11-10T08:00:00" → "2014-11-10T08:00", as a date-time cell shows it (":SS" kept when the
// seconds are not 0); a text that is no date-time stays as it is.
std::string XmlMinute(const std::string& xml);
// A date cell against the XML's date-time: to the minute when the cell has a time of day, by the
// day when it has none (a date the file keeps without its time); "NA" matches "NA" only.
bool SameDate(const std::string& cell, const std::string& xml);
// "PT8H30M0S" → minutes (510); nullopt when not a duration.
std::optional<double> XmlMinutes(const std::string& xml);
// A rendered duration cell ("1 day", "8 hrs", "0.5 wks", "3 emins", "2 mons?") → minutes, with
// the corpus projects' working time (8-hour days, 40-hour weeks, 20-day months; elapsed days of
// 24 hours, weeks of 168, months of 30 days); nullopt when not a duration.
std::optional<double> CellMinutes(const std::string& cell);
// Numbers compared as numbers ("5" == "5.0"), otherwise as text.
bool SameNumber(const std::string& a, const std::string& b);
// The family of a custom field's name: "Text" of "Text12", "Outline Code" of "Outline Code3".
std::string CustomFamily(const std::string& custom_name);
// A custom field's cell against its XML value, compared as the field's family is written:
// texts as they are, flags as "Yes"/"No", dates by SameDate, durations in minutes, costs in
// currency units (the XML's hundredths), numbers as numbers.
bool SameCustomValue(const std::string& family, const std::string& cell, const std::string& xml);

// Prints the differences grouped by file and column, and returns those not explained by known.
std::vector<Difference> Unexplained(const std::vector<Difference>& all, const std::vector<KnownDifference>& known);
void Report(const std::string& title, const std::vector<Difference>& all, const std::vector<KnownDifference>& known);

}  // namespace mpp::testing

#endif
