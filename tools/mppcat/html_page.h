// The parts of mppcat's HTML schedule: escaping, dates as days, the Gantt chart's time scale and
// SVG, and the page around them with its style sheet, script and Content-Security-Policy.
#ifndef MPP_TOOLS_MPPCAT_HTML_PAGE_H
#define MPP_TOOLS_MPPCAT_HTML_PAGE_H

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mppfilter/mppfilter.h"

namespace mppcat::html {

// s as HTML text or attribute value: & < > " ' as references, bytes that are not UTF-8 and
// control characters other than tab, CR and LF as U+FFFD.
std::string Escape(std::string_view s);

// Days since 1970-01-01 (proleptic Gregorian), the time of day as a fraction.
double DaysFromDate(const mppfilter::DateTime& date);
// "YYYY-MM-DD" of a day number (its fraction ignored).
std::string IsoDate(double days);

// A Predecessors cell's links: "3", "3SS+2 days", "3FS-1 day, 7FF" (a list separated by
// commas or semicolons). The type is FS when none is given; an entry without an ID is skipped.
struct Predecessor {
    std::string id;
    std::string type;  // "FS", "SS", "FF" or "SF"
};
std::vector<Predecessor> ParsePredecessors(std::string_view text);

// The chart's time axis: from origin to end (day numbers), a tick at the start of every unit
// in between, the unit chosen by the length of the project so that the labels fit.
struct Tick {
    double day = 0;
    std::string label;
};
struct TimeScale {
    double origin = 0, end = 1;
    std::vector<Tick> ticks;
};
TimeScale ChooseScale(double first, double last);

struct ChartTask {
    std::string name;
    int level = 0;
    bool summary = false, milestone = false;
    std::optional<double> start, finish;  // day numbers; none when the task has no date
    std::string predecessors;             // the Predecessors cell
    double complete = 0;                  // % Complete, 0 to 100: a bar's darker inner strip
};

// The chart: a row per task (its name, then a bar, a summary bracket or a milestone diamond),
// the time scale above and an arrow per link whose predecessor is in row_of_id (task ID to row).
// Bars carry data-task (their row), their progress data-progress; ticks data-date; arrows data-from, data-to and data-type.
std::string GanttSvg(const std::vector<ChartTask>& tasks, const std::map<std::string, size_t>& row_of_id);

// The whole page: head (charset, policy, title, style) and body, then the script. The body of a
// page that shows less than its file holds carries data-complete="false".
std::string Document(const std::string& title, const std::string& body, bool complete = true);

// The policy the page carries: nothing but its own style sheet and script, by their hashes.
std::string ContentSecurityPolicy();

// SHA-256 of bytes, base64-encoded (as a policy's hash source takes it).
std::string Sha256Base64(std::string_view bytes);

}  // namespace mppcat::html

#endif
