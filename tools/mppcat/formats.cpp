/*
 * Keeps one table of the output formats and answers from it: finding a format by name, listing
 * names, telling whether an --out path names a single file, and composing the help texts. Each row
 * carries its wording, its check of the command line and the function that makes its writer, so a
 * new row reaches the lists and help by itself. Row order matters, because the first row is the
 * fallback for lookups and the help follows the table's order in most places. Nothing changes
 * after the table is built.
 */
#include "formats.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace mppcat {

namespace {

// "a", "a or b", "a, b or c".
std::string JoinOr(const std::vector<std::string>& items) {
    // The separator goes before an item, so the first gets none and the last is recognised by its
    // index. An empty list gives an empty text.
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

const std::vector<Format>& Formats() {
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. The unnamed summary must stay first: FormatNamed returns the front row when nothing
    // matches.
    static const std::vector<Format> kFormats = {
        {.name = "",
         .output = Output::kTerminal,
         .as = "a summary",
         .make =
             [](const WriterPlace& place) { return MakeSummaryWriter(place.terminal, place.task_rows, place.totals); }},
        {.name = "json",
         .output = Output::kOneFile,
         .extension = ".json",
         .out_file_extensions = {".json"},
         .writes = "the tables",
         .as = "json",
         .in_directory = "document.json",
         .out_file = "FILE.json",
         .make = [](const WriterPlace& place) { return MakeJsonWriter(place.destination); }},
        {.name = "jsonl",
         .output = Output::kFilePerSection,
         .writes = "the tables",
         .as = "jsonl",
         .in_directory = "a file per section",
         .make = [](const WriterPlace& place) { return MakeJsonlWriter(place.destination); }},
        {.name = "csv",
         .output = Output::kFilePerSection,
         .writes = "the tables",
         .as = "csv",
         .in_directory = "a file per section",
         // On stdout the sections' tables would run together.
         .misuse = [](const Usage& usage) -> const char* {
             // Null means the usage is accepted. Without --out only a section count of exactly 1
             // passes; 0 is refused like 2.
             return !usage.out && usage.sections != 1 ? "writes a file per section: give --out DIR, or one --section"
                                                      : nullptr;
         },
         .make = [](const WriterPlace& place) { return MakeCsvWriter(place.destination, place.stream); }},
        {.name = "sqlite",
         .output = Output::kDatabase,
         .writes = "the tables",
         .as = "sqlite",
         .out_file = "the database file",
         .misuse = [](const Usage& usage) -> const char* {
             return usage.out ? nullptr : "writes a database: give --out FILE.db";
         },
         .make = [](const WriterPlace& place) { return MakeSqliteWriter(place.database); }},
        {.name = "html",
         .output = Output::kOneFile,
         .extension = ".html",
         .out_file_extensions = {".html", ".htm"},
         .writes = "the schedule",
         .as = "an html page",
         .in_directory = "schedule.html",
         .out_file = "FILE.html",
         .misuse = [](const Usage& usage) -> const char* {
             // One input file passes with or without --out. Several pass only when --out is given
             // and does not name a file: three inputs with --out a.html are refused, with --out
             // pages they are not.
             return usage.files > 1 && (!usage.out || usage.out_names_file)
                        ? "writes a page per file: give --out DIR for several files"
                        : nullptr;
         },
         .make = [](const WriterPlace& place) { return MakeHtmlWriter(place.destination); }},
        {.name = "mspdi",
         .output = Output::kOneFile,
         .extension = ".xml",
         .out_file_extensions = {".xml"},
         .writes = "the project",
         .as = "Microsoft Project XML",
         .in_directory = "project.xml",
         .out_file = "FILE.xml",
         .misuse = [](const Usage& usage) -> const char* {
             return usage.files > 1 && (!usage.out || usage.out_names_file)
                        ? "writes a document per file: give --out DIR for several files"
                        : nullptr;
         },
         .make = [](const WriterPlace& place) { return MakeMspdiWriter(place.destination); }},
        {.name = "text",
         .output = Output::kOneFile,
         .extension = ".txt",
         .out_file_extensions = {".txt"},
         .writes = "its texts",
         .as = "text",
         .in_directory = "document.txt",
         .out_file = "FILE.txt",
         .make = [](const WriterPlace& place) { return MakeTextWriter(place.destination); }},
        // No writer: the filter's own work, what it delivers discarded.
        {.name = "none",
         .output = Output::kNothing,
         .as = "reads the file and writes nothing",
         .misuse = [](const Usage& usage) -> const char* {
             // This row sets no make function, so there is none to call for it.
             return usage.out || usage.items ? "writes nothing: give no --out or --extract-items" : nullptr;
         }},
    };
    return kFormats;
}

const Format& FormatNamed(std::string_view name) {
    for (const Format& format : Formats())
        if (format.name == name) return format;
    // An unknown name gets the same row as an empty one; a caller can tell them apart only by
    // comparing the returned row's name with the one it asked for.
    return Formats().front();
}

std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const Format& format : Formats())
        if (!format.name.empty()) names.emplace_back(format.name);
    return names;
}

std::string OutFormatList() {
    std::vector<std::string> names;
    for (const Format& format : Formats())
        if (format.output != Output::kTerminal && format.output != Output::kNothing) names.emplace_back(format.name);
    return JoinOr(names);
}

// "Write the tables as json, jsonl, …, the schedule as an html page, or …; none reads the file
// and writes nothing (default: a summary)": the formats that write the same thing together, in
// the table's order; a format that writes nothing after them, the default last.
std::string FormatHelp() {
    // The map below sorts by its keys, so this list is what preserves the table's order.
    std::vector<std::string> writes;  // in order of first appearance
    std::map<std::string, std::vector<std::string>> as;
    std::string rest, default_help;
    for (const Format& format : Formats()) {
        // Tested before the empty writes text, because the default row has none either and would
        // otherwise land among the formats after the semicolon.
        if (format.name.empty()) {
            default_help = " (default: " + std::string(format.as) + ")";
        } else if (format.writes.empty()) {
            rest += "; " + std::string(format.name) + " " + std::string(format.as);
        } else {
            std::vector<std::string>& list = as[std::string(format.writes)];
            // An empty list means the key was just created, so this must run before the append or
            // no group would ever be recorded.
            if (list.empty()) writes.emplace_back(format.writes);
            list.emplace_back(format.as);
        }
    }
    std::string text = "Write ";
    for (size_t i = 0; i < writes.size(); ++i) {
        // The last group gets a comma before "or" because a group can contain an "or" itself, as
        // in "the tables as json, jsonl, csv or sqlite".
        if (i > 0) text += i + 1 == writes.size() ? ", or " : ", ";
        text += writes[i] + " as " + JoinOr(as[writes[i]]);
    }
    return text + rest + default_help;
}

// "Write into this directory: a file per section (csv, jsonl), document.json, …; with sqlite the
// database file, with html also the page's FILE.html": what each format writes into the directory
// in alphabetical order (one that several formats write names them), then where --out names a
// file, in the table's order.
std::string OutHelp() {
    // Keyed by what is written, so iteration is alphabetical and formats sharing an entry meet in
    // one list.
    std::map<std::string, std::vector<std::string>> in_directory;
    std::vector<std::string> out_file;
    for (const Format& format : Formats()) {
        if (!format.in_directory.empty()) in_directory[std::string(format.in_directory)].emplace_back(format.name);
        // "also" appears only for a format that can write into a directory too: "with json also
        // FILE.json", but "with sqlite the database file".
        if (!format.out_file.empty())
            out_file.push_back("with " + std::string(format.name) + (format.in_directory.empty() ? " " : " also ") +
                               std::string(format.out_file));
    }
    std::vector<std::string> entries;
    for (auto& [entry, names] : in_directory) {
        // Names arrive in table order, jsonl before csv, and are sorted here to read "(csv,
        // jsonl)".
        std::sort(names.begin(), names.end());
        std::string text = entry;
        if (names.size() > 1) {
            text += " (";
            for (size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
            text += ")";
        }
        entries.push_back(std::move(text));
    }
    std::string text = "Write into this directory: " + JoinOr(entries);
    for (size_t i = 0; i < out_file.size(); ++i) text += (i == 0 ? "; " : ", ") + out_file[i];
    return text;
}

bool NamesOneFile(const Format& format, const std::string& out) {
    // The extension includes its dot and is compared exactly, case included. A format that lists
    // no extensions, such as csv or sqlite, gives false for every path; the disk is not consulted.
    const std::string extension = std::filesystem::path(out).extension().string();
    return !extension.empty() && std::find(format.out_file_extensions.begin(), format.out_file_extensions.end(),
                                           extension) != format.out_file_extensions.end();
}

}  // namespace mppcat
