// The variable data of every generated corpus file of the FixedMeta layout, read through the
// task readers, against Microsoft Project's XML export of the same project: names, the custom
// texts, numbers, dates, starts, finishes, durations (with their units) and costs that the XML
// lists, the baselines, and the task GUIDs where the XML carries them. A difference fails the
// test unless the table of known differences explains it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "filter/calendars/calendar_table.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_data.h"
#include "filter/values/value_state.h"
#include "host/api/driver.h"
#include "host/services/storage.h"
#include "tests/corpus/mspdi.h"
#include "tests/tasks/reader_support.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp;
using namespace mpp::testing;

// A task as the readers left it for its row: the record, its texts and its GUID.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the compiler's, in its copy of the arrays
struct Row {
    // A byte copy, so its text buffers still hold the handles of the reader's own memory. Take a
    // task's texts from name and texts below, which own their characters, once the reader has
    // moved on.
    TaskRecord record;
    std::u16string name, texts[30];
    GuidSlot guid;
};

// Stops at the count or at the first zero unit, whichever comes first: the units A, B, 0, C with a
// count of 4 give "AB". A buffer without a handle gives an empty string and its units are not
// touched.
std::u16string Copy(const HandleBuffer& b) {
    std::u16string s;
    for (uint32_t i = 0; b.handle != 0 && i < b.count && b.units[i] != 0; ++i)
        s.push_back(static_cast<char16_t>(b.units[i]));
    return s;
}

// The row callback handed to ReadTaskSection; context must point to a map from unique ID to Row.
// Blank rows leave no entry, and a second row with the same unique ID replaces the first.
void CaptureRow(ProcState* ps, void* context) {
    const TaskRecord& t = mpp::StateOf<mpp::TaskRecord>(ps);
    if (t.blank_row) return;
    Row row;
    std::memcpy(static_cast<void*>(&row.record), &t, sizeof t);
    row.name = Copy(t.name);
    for (int i = 0; i < 30; ++i) row.texts[i] = Copy(t.custom_text[i]);
    // The GUID is not in the record but in a slot of the shared ValueState, so it has to be taken
    // here, while the slot still belongs to this row.
    row.guid = mpp::StateOf<mpp::ValueState>(ps).guids[kGuidTask];
    (*static_cast<std::map<uint32_t, Row>*>(context))[t.unique_id] = row;
}

// ---- Values as the XML writes them ---------------------------------------------------------------

// The day number (from 31 December 1983) of "2014-01-01T09:00:00"; -1 when not a date.
long XmlDay(const std::string& text) {
    // Only the date part is scanned, so a time after it is ignored. "1984-01-01" gives 1 and
    // "2014-01-01" gives 10959.
    int y, m, d;
    if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return -1;
    auto days = [](int yy, int mm, int dd) {  // days from civil, proleptic Gregorian
        // Years are counted from March, so January and February belong to the year before and a
        // leap day falls at the very end of its year.
        yy -= mm <= 2;
        // Rounds down for negative years too, which keeps yoe, the year within its 400-year era,
        // between 0 and 399.
        const int era = (yy >= 0 ? yy : yy - 399) / 400;
        const int yoe = yy - era * 400;
        // The day of the March-based year, from 0: 1 March gives (0 + 2) / 5 + 1 - 1 = 0, and 1
        // January, as month 10, gives 1532 / 5 = 306.
        const int doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        return era * 146097L + yoe * 365L + yoe / 4 - yoe / 100 + doy;
    };
    // Both counts start from the same distant day, which cancels out in the subtraction.
    return days(y, m, d) - days(1983, 12, 31);
}

// The time of day of "2014-01-01T09:00:00" in tenths of a minute (5400); -1 when there is none.
long XmlTime(const std::string& text) {
    // Seconds are not scanned and so never take part in a comparison. All five numbers must be
    // there, so a date without a time gives -1.
    int y, mo, d, h, mi;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d", &y, &mo, &d, &h, &mi) != 5) return -1;
    return h * 600L + mi * 10L;
}

// A date-time of the record against the XML's, to its tenth of a minute.
bool SameDateTime(const DayTime& ours, const std::string& xml) {
    return ours.day == XmlDay(xml) && ours.time == XmlTime(xml);
}

// Tenths of a minute of "PT8H30M0S"; -1 when not a duration.
double XmlTenths(const std::string& text) {
    // Hours, minutes and seconds must all be written: "PT8H30M0S" gives (480 + 30 + 0) * 10 =
    // 5100, while "PT8H" gives -1.
    double h, m, s;
    if (std::sscanf(text.c_str(), "PT%lfH%lfM%lfS", &h, &m, &s) != 3) return -1;
    return (h * 60 + m + s / 60) * 10;
}

// Copies the bytes instead of casting the pointer, so the source needs neither the type nor the
// alignment of a double. It must have eight readable bytes.
double Double(const void* eight) {
    double d;
    std::memcpy(&d, eight, 8);
    return d;
}

// The tolerance follows b, which callers fill with the XML's value: relative above 1, absolute
// below. Against 5,000,000 a gap of 5 passes; against 0 only 0.000001 does. A NaN in a compares as
// different.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

// The result is plain ASCII: each UTF-16 unit from 0x80 up becomes one '?', so a character stored
// as a surrogate pair gives two.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Upper-case hex with leading zeros, because the result is compared with the XML as exact text.
// The last group of twelve digits is made of part5 (eight) and part6 (four).
std::string GuidText(const GuidSlot& g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%08X%04X", g.part1, g.part2, g.part3, g.part4, g.part5,
                  g.part6);
    return text;
}

// The duration formats of the custom durations, by task unique ID and field name: the XML reader
// keeps only their values.
std::map<std::string, std::map<std::string, std::string>> CustomDurationFormats(const std::string& xml_path) {
    // Works in two passes over the raw text: first the field definitions, to turn field IDs into
    // names, then the tasks. An XML file that can't be opened reads as empty text and gives an
    // empty map.
    std::ifstream in(xml_path);
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::map<std::string, std::string> names;  // FieldID -> FieldName
    // The name must follow the ID directly, which picks out the definitions; an attribute inside a
    // task that has an ID but no name after it does not match.
    static const std::regex kDefinition(R"(<FieldID>(\d+)</FieldID>\s*<FieldName>(\w+)</FieldName>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kDefinition); it != std::sregex_iterator(); ++it)
        names[(*it)[1]] = (*it)[2];
    // The text between <tag> and </tag> from at on, within [at, end); "" when there is none.
    auto element = [&](const char* tag, size_t at, size_t end) {
        const std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
        const size_t from = xml.find(open, at);
        if (from == std::string::npos || from >= end) return std::string();
        const size_t to = xml.find(close, from);
        return to == std::string::npos || to > end ? std::string()
                                                   : xml.substr(from + open.size(), to - from - open.size());
    };
    std::map<std::string, std::map<std::string, std::string>> out;
    // The closing bracket in the search text keeps the enclosing <Tasks> element from matching.
    for (size_t at = xml.find("<Task>"); at != std::string::npos; at = xml.find("<Task>", at + 1)) {
        const size_t end = xml.find("</Task>", at);
        if (end == std::string::npos) break;
        // The first UID after the opening tag is taken, so the task's own must come before those
        // of elements nested in it.
        const std::string uid = element("UID", at, end);
        // The test against end also stops the loop when nothing more is found, since npos is the
        // largest size_t.
        for (size_t a = xml.find("<ExtendedAttribute>", at); a < end; a = xml.find("<ExtendedAttribute>", a + 1)) {
            const size_t a_end = xml.find("</ExtendedAttribute>", a);
            // Attributes without a format get no entry, and the comparison then leaves their unit
            // unchecked.
            const std::string format = element("DurationFormat", a, a_end);
            if (!format.empty()) out[uid][names[element("FieldID", a, a_end)]] = format;
        }
    }
    return out;
}

// ---- The comparison ------------------------------------------------------------------------------

struct Difference {
    // The column is the name given to Check, such as "Baseline3.Cost" or "Duration1 unit", and
    // what holds the task and usually both values. File and column decide whether the difference
    // is a known one.
    std::string file, column, what;
};

// Differences that are understood, each with its reason.
struct Known {
    // Searched for anywhere in the file name, so the pattern anchors itself with $; the column
    // pattern has to match the whole column name.
    const char* file_pattern;
    const char* column_pattern;
    const char* reason;
};
// The first entry that fits explains a difference, whatever the values were, so a wide pattern
// here hides new errors in its columns. "plan-mpp9.mpp" with "Baseline3.Cost" falls under the
// first entry.
const Known kKnown[] = {
    {R"(-mpp9\.mpp$)", R"(Baseline\d+\..*)",
     "FileId 1224 keeps baselines 1-10 together in one item (code 0xA300), which is not read"},
    {R"(-mpp9\.mpp$)", "GUID", "the Project 2000-2003 format keeps no task GUIDs (its task \"Fixed2Data\" is empty)"},
    {R"(-mpp12\.mpp$)", "GUID",
     "the Project 2007 format file carries GUIDs of its own: none of them is in the XML, which belongs to the "
     "Project 2010 format file of the same save"},
};

const Known* Explain(const Difference& d) {
    // Compiled once, on the first call, and in the order of kKnown: the index of a pattern pair is
    // also the index of its entry, which the return below relies on.
    static const std::vector<std::pair<std::regex, std::regex>> patterns = [] {
        std::vector<std::pair<std::regex, std::regex>> p;
        for (const Known& k : kKnown) p.emplace_back(std::regex(k.file_pattern), std::regex(k.column_pattern));
        return p;
    }();
    for (size_t i = 0; i < patterns.size(); ++i)
        if (std::regex_search(d.file, patterns[i].first) && std::regex_match(d.column, patterns[i].second))
            return &kKnown[i];
    return nullptr;
}

// Gathers the outcome for one file without failing the test, so that a single run lists every
// difference and the known ones can be sorted out afterwards.
class Comparison {
public:
    explicit Comparison(std::string file) : file_(std::move(file)) {}
    // Counts equal values as well as different ones. The caller builds the text of what in both
    // cases, so building it must work for matching values too.
    void Check(const std::string& column, bool same, const std::string& what) {
        ++checked_;
        if (!same) differences_.push_back({file_, column, what});
    }
    size_t checked() const { return checked_; }
    const std::vector<Difference>& differences() const { return differences_; }

private:
    std::string file_;
    size_t checked_ = 0;
    std::vector<Difference> differences_;
};

void CompareCustom(const std::string& name, const std::string& value, const Row& row, const std::string& format,
                   Comparison* c) {
    static const std::regex kField(R"((Text|Number|Date|Start|Finish|Duration|Cost)(\d+))");
    std::smatch m;
    if (!std::regex_match(name, m, kField)) return;  // flags and others are not variable data
    const std::string family = m[1];
    // Fields count from 1 and arrays from 0, so "Text30" reads texts[29]. The number in the name
    // must lie within the array of its family.
    const int k = std::stoi(m[2]) - 1;
    const TaskRecord& t = row.record;
    const std::string key = "UID " + std::to_string(t.unique_id) + ": ";
    if (family == "Text") {
        c->Check(name, Utf8(row.texts[k]) == value, key + "\"" + Utf8(row.texts[k]) + "\" vs \"" + value + "\"");
    } else if (family == "Number" || family == "Cost") {
        // Both families hold a double as eight bytes in the record and are compared with a
        // tolerance, since the XML gives the value as decimal text.
        const double ours = Double(family == "Number" ? &t.custom_number[k] : &t.custom_cost[k]);
        c->Check(name, Near(ours, std::stod(value)), key + std::to_string(ours) + " vs " + value);
    } else if (family == "Duration") {
        // The record holds tenths of a minute, as XmlTenths gives them: "PT8H0M0S" has to match
        // 4800.
        c->Check(name, Near(t.custom_duration[k], XmlTenths(value)),
                 key + std::to_string(t.custom_duration[k]) + " vs " + value);
        // The unit is a column of its own, so a wrong unit shows up apart from a wrong value. It
        // is compared as decimal text because the format comes straight from the XML.
        if (!format.empty())
            c->Check(name + " unit", std::to_string(t.custom_duration_unit[k]) == format,
                     key + std::to_string(t.custom_duration_unit[k]) + " vs " + format);
    } else {
        // Date, Start and Finish are the families left over, and they share one form of day and
        // time.
        const DayTime& date = family == "Date"    ? t.custom_date[k]
                              : family == "Start" ? t.custom_start[k]
                                                  : t.custom_finish[k];
        c->Check(name, SameDateTime(date, value),
                 key + std::to_string(date.day) + " " + std::to_string(date.time) + " vs " + value);
    }
}

// Baseline<N>.<element> of the XML against the record's baseline N (0: the baseline itself).
void CompareBaseline(const std::string& name, const std::string& value, const TaskRecord& t, Comparison* c) {
    static const std::regex kField(R"(Baseline(\d+)\.(Cost|Work|Duration|Start|Finish))");
    std::smatch m;
    // The prefix test comes first because all plain fields of a task pass through here, and it
    // spares most of them the slower regex.
    if (name.rfind("Baseline", 0) != 0 || !std::regex_match(name, m, kField)) return;
    const int n = std::stoi(m[1]);
    const std::string element = m[2];
    const std::string key = "UID " + std::to_string(t.unique_id) + ": ";
    double ours = 0, theirs = 0;
    if (element == "Cost") {
        // The baseline itself has fields of its own and the numbered ones sit in arrays from 0, so
        // Baseline3.Cost reads baseline_n_cost[2].
        ours = n == 0 ? Double(&t.baseline_cost) : t.baseline_n_cost[n - 1];
        theirs = std::stod(value);
    } else if (element == "Work") {  // stored in thousandths of a minute
        ours = n == 0 ? Double(&t.baseline_work) : t.baseline_n_work[n - 1];
        // From tenths to thousandths of a minute: "PT1H0M0S" is 600 tenths, so the record should
        // hold 60000.
        theirs = XmlTenths(value) * 100;
    } else if (element == "Duration") {
        ours = n == 0 ? t.baseline_duration : t.baseline_n_duration[n - 1];
        theirs = XmlTenths(value);
    } else {
        // Dates are checked here and leave early, because day and time must match exactly, while
        // the other elements share the tolerant check at the end.
        const bool start = element == "Start";
        const DayTime& date = n == 0 ? (start ? t.baseline_start : t.baseline_finish)
                                     : (start ? t.baseline_n_start[n - 1] : t.baseline_n_finish[n - 1]);
        c->Check(name, SameDateTime(date, value),
                 key + std::to_string(date.day) + " " + std::to_string(date.time) + " vs " + value);
        return;
    }
    c->Check(name, Near(ours, theirs), key + std::to_string(ours) + " vs " + value);
}

// The gate for the test below: a file with another ID is passed over without a word, so a further
// format of this layout has to be added here to be compared.
bool IsFixedMeta(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2000 || file_id == MPP_FILEID_PROJECT2007 ||
           file_id == MPP_FILEID_PROJECT2010 || file_id == MPP_FILEID_PROJECT2013;
}

TEST(TaskVarDataCorpus, CustomFieldsAndBaselinesMatchTheXmlExports) {
    const fs::path generated = fs::path(MPP_CORPUS_DIR) / "generated";
    std::error_code ec;
    if (!fs::is_directory(generated, ec)) GTEST_SKIP() << "no corpus at " << generated;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(generated, ec))
        if (e.is_regular_file() && e.path().extension() == ".mpp") files.push_back(e.path());
    // Directory order is unspecified; sorting makes the files run in the same order each time.
    std::sort(files.begin(), files.end());

    std::vector<Difference> all;
    size_t compared_files = 0, checks = 0;
    for (const fs::path& path : files) {
        const std::string xml_path = PairedMspdi(path.string());
        if (xml_path.empty()) continue;
        host::OpenError error{};
        std::string message;
        // Opened only to learn the file ID, which the reader needs, and closed again before the
        // file is read as plain bytes.
        StorageObject* file = host::OpenCompoundFile(path.string(), &error, &message);
        ASSERT_NE(file, nullptr) << path << ": " << message;
        const uint16_t file_id = host::IdentifyFileId(file).file_id;
        file->ops.Close(file);
        if (!IsFixedMeta(file_id)) continue;
        const std::optional<MspdiProject> xml = ReadMspdi(xml_path);
        ASSERT_TRUE(xml.has_value()) << xml_path;
        SCOPED_TRACE(path.filename().string());

        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes(fs::file_size(path));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::map<uint32_t, Row> rows;
        Harness h;
        const TaskSection section = ReadTaskSection(h, bytes, file_id, false, &CaptureRow, &rows);
        ASSERT_FALSE(section.fatal);
        const auto formats = CustomDurationFormats(xml_path);

        // A pair whose task lists disagree comes from another revision of the project.
        size_t same_names = 0, named = 0;
        // A first pass that only counts how many tasks found on both sides carry the same name,
        // before any value is compared.
        for (const MspdiRecord& x : xml->tasks) {
            auto it = rows.find(static_cast<uint32_t>(std::stoul(x.Get("UID"))));
            if (x.Get("Name").empty() || it == rows.end()) continue;
            ++named;
            same_names += Utf8(it->second.name) == x.Get("Name");
        }
        if (named == 0) continue;  // no task to pair (a calendar or resource project)
        // Half is enough: with 10 named tasks, 5 equal names let the file through and 4 drop it.
        if (same_names * 2 < named) {
            std::printf("  %s: the XML holds another revision of the project, not compared\n",
                        path.filename().string().c_str());
            continue;
        }

        Comparison c(path.filename().string());
        for (const MspdiRecord& x : xml->tasks) {
            const uint32_t unique_id = static_cast<uint32_t>(std::stoul(x.Get("UID")));
            if (unique_id == 0) continue;  // the project summary row is written before the task rows
            auto it = rows.find(unique_id);
            // A task missing from the file counts as one difference. The loop follows the XML's
            // tasks, so a row that only the file has is not reported.
            c.Check("row", it != rows.end(), "UID " + x.Get("UID"));
            if (it == rows.end()) continue;
            const Row& row = it->second;
            c.Check("Name", Utf8(row.name) == x.Get("Name"), "UID " + x.Get("UID") + ": \"" + Utf8(row.name) + "\"");
            const auto f = formats.find(x.Get("UID"));
            for (const auto& [name, value] : x.custom) {
                // Stays empty when the XML gives no format for this field, which tells
                // CompareCustom to skip the unit.
                std::string format;
                if (f != formats.end() && f->second.count(name)) format = f->second.at(name);
                CompareCustom(name, value, row, format, &c);
            }
            for (const auto& [name, value] : x.fields) CompareBaseline(name, value, row.record, &c);
            if (!x.Get("GUID").empty())
                c.Check("GUID", GuidText(row.guid) == x.Get("GUID"), "UID " + x.Get("UID") + ": " + GuidText(row.guid));
        }
        ++compared_files;
        checks += c.checked();
        // Copied out because the Comparison ends with this pass of the loop.
        all.insert(all.end(), c.differences().begin(), c.differences().end());
    }
    if (compared_files == 0) GTEST_SKIP() << "no paired FixedMeta files under " << generated;

    // Known differences by reason; the others by file and column, with examples.
    std::map<const Known*, std::map<std::string, size_t>> known;
    // Holds pointers into all, which must not grow from here on.
    std::map<std::pair<std::string, std::string>, std::vector<const Difference*>> unexplained_groups;
    for (const Difference& d : all) {
        if (const Known* k = Explain(d))
            ++known[k][d.file];
        else
            unexplained_groups[{d.file, d.column}].push_back(&d);
    }
    for (const auto& [k, per_file] : known) {
        size_t values = 0;
        for (const auto& [file_name, n] : per_file) values += n;
        std::printf("  known: %s (%zu values in %zu files)\n", k->reason, values, per_file.size());
    }
    for (const auto& [where, list] : unexplained_groups) {
        std::printf("  UNEXPLAINED %s / %s: %zu\n", where.first.c_str(), where.second.c_str(), list.size());
        for (size_t i = 0; i < list.size() && i < 3; ++i) std::printf("      %s\n", list[i]->what.c_str());
    }
    // Decides the result once, after all files have been read and reported, so one bad file does
    // not hide the others. Known differences are printed but do not fail the test.
    size_t unexplained = 0;
    for (const Difference& d : all) unexplained += Explain(d) == nullptr;
    std::printf("  %zu files, %zu values compared, %zu differences, %zu unexplained\n", compared_files, checks,
                all.size(), unexplained);
    EXPECT_EQ(unexplained, 0u);
}

// The calendars' GUIDs through their slots, against the calendars of the XML exports that carry
// GUIDs (Project 2010 and later): both places of a calendar's unique ID in its record, FileId
// 1228's first word and FileId 1233's third.
TEST(TaskVarDataCorpus, CalendarGuidsMatchTheXmlExports) {
    const fs::path generated = fs::path(MPP_CORPUS_DIR) / "generated";
    std::error_code ec;
    if (!fs::is_directory(generated, ec)) GTEST_SKIP() << "no corpus at " << generated;
    std::map<uint16_t, size_t> compared;  // calendars by FileId
    for (const auto& e : fs::recursive_directory_iterator(generated, ec)) {
        const fs::path& path = e.path();
        if (!e.is_regular_file() || path.extension() != ".mpp") continue;
        const std::string xml_path = PairedMspdi(path.string());
        if (xml_path.empty() || path.filename().string().find("-mpp14") == std::string::npos) continue;
        // The XML belongs to the file when they were saved by the same version.
        const std::string stem = path.filename().string();
        // "plan-mpp14.mpp" must be paired with exactly "plan-mspdi.xml"; an export under another
        // name is passed over.
        if (fs::path(xml_path).filename().string() != stem.substr(0, stem.rfind("-mpp")) + "-mspdi.xml") continue;
        std::ifstream xin(xml_path);
        const std::string xml{std::istreambuf_iterator<char>(xin), std::istreambuf_iterator<char>()};
        std::vector<std::pair<uint32_t, std::string>> calendars;  // unique ID, GUID
        // The GUID has to follow the UID directly, so calendars exported without one are left out.
        static const std::regex kCalendar(R"(<Calendar>\s*<UID>(\d+)</UID>\s*<GUID>([0-9A-F-]+)</GUID>)");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kCalendar); it != std::sregex_iterator(); ++it)
            calendars.emplace_back(static_cast<uint32_t>(std::stoul((*it)[1])), (*it)[2]);
        if (calendars.empty()) continue;
        SCOPED_TRACE(stem);

        host::OpenError error{};
        std::string message;
        StorageObject* file = host::OpenCompoundFile(path.string(), &error, &message);
        ASSERT_NE(file, nullptr) << message;
        const uint16_t file_id = host::IdentifyFileId(file).file_id;
        file->ops.Close(file);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes(fs::file_size(path));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Harness h;
        // The calendar lookups below work on the state this call sets up, so a failure ends the
        // test here.
        ASSERT_EQ(h.Open(bytes, file_id), 0);
        for (const auto& [unique_id, guid] : calendars) {
            // The ID is copied into a capture of its own because C++17 does not let a lambda
            // capture a structured binding. The lookup turns the unique ID into an index, and the
            // read then fills the GUID slot checked next.
            ASSERT_TRUE(h.Guard([&, id = unique_id] { ReadCalendarGuid(FindCalendarIndex(id, h.ps()), h.ps()); }));
            EXPECT_EQ(GuidText(mpp::StateOf<mpp::ValueState>(h.ps()).guids[kGuidCalendar]), guid)
                << "calendar " << unique_id;
            // Cleared so that a later read which leaves the slot untouched can't be judged by this
            // calendar's GUID.
            mpp::StateOf<mpp::ValueState>(h.ps()).guids[kGuidCalendar] = GuidSlot{};
            ++compared[file_id];
        }
    }
    if (compared.empty()) GTEST_SKIP() << "no calendar GUIDs in the exports under " << generated;
    for (const auto& [file_id, n] : compared) std::printf("  FileId %u: %zu calendars\n", file_id, n);
}

}  // namespace
