// mppcat's output formats as one table: the option's values, its help, the usage checks and the
// choice of writer all read it, so that a format is its writer plus one row.
#ifndef MPP_TOOLS_MPPCAT_FORMATS_H
#define MPP_TOOLS_MPPCAT_FORMATS_H

#include <array>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "writer.h"

namespace mppcat {

// What a format writes for each file read, which decides where --out points and what a batch
// conversion makes of each input.
enum class Output {
    kTerminal,        // the summary on stdout; no --out, no batch
    kNothing,         // the reading alone; no --out, no batch
    kOneFile,         // one file (stdout without --out); a batch writes it per input, named by the input
    kFilePerSection,  // a file per section (one after the other on stdout); a batch writes a directory per input
    kDatabase,        // one database that --out names; a batch adds the files to it in their order
};

// Where a writer writes.
struct WriterPlace {
    Destination* destination;
    SqliteDatabase* database;
    std::ostream* terminal;
    size_t task_rows;       // the summary's task rows
    SummaryTotals* totals;  // the summaries' sum over the files; may be null
    StreamState* stream;    // what the writers to stdout share across the files
};

// How the command was used, for a format's own check.
struct Usage {
    bool out = false;             // --out given
    bool out_names_file = false;  // --out names the one file itself
    bool items = false;           // --extract-items given
    size_t files = 0;
    size_t sections = 0;  // --section keys given
};

struct Format {
    std::string_view name;  // --format's value; "" for the default, the summary
    Output output;
    // kOneFile: the extension of the file a batch writes per input.
    std::string_view extension = "";
    // Extensions by which --out names the one file itself rather than a directory for it.
    std::array<std::string_view, 2> out_file_extensions = {};
    // The help of --format: what it writes and as what ("the tables" as "json"); formats that
    // write the same thing are told together, in the table's order.
    std::string_view writes = "";
    std::string_view as = "";
    // The help of --out: the file it writes into the directory ("document.json"; formats of a
    // file per section "a file per section"), or what --out is when it names a file.
    std::string_view in_directory = "";
    std::string_view out_file = "";
    // The format's own usage check: the message of a misuse, or nullptr.
    const char* (*misuse)(const Usage& usage) = nullptr;
    // Its writer; nullptr for a format that writes nothing.
    std::unique_ptr<Writer> (*make)(const WriterPlace& place) = nullptr;
};

// Every format, the default (the summary) first.
const std::vector<Format>& Formats();
// The format of that name; the default for a name that is none (the option admits only names).
const Format& FormatNamed(std::string_view name);
// The names --format admits, in the table's order.
std::vector<std::string> FormatNames();
// The names of the formats that write into --out, as a list ("json, jsonl or csv").
std::string OutFormatList();
// The help lines of --format and --out.
std::string FormatHelp();
std::string OutHelp();
// Whether --out names the one file of the format rather than a directory.
bool NamesOneFile(const Format& format, const std::string& out);

}  // namespace mppcat

#endif
