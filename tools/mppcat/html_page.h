// The parts of mppcat's HTML schedule: escaping, dates as days, the Gantt chart's time scale and
// SVG, and the page around them with its style sheet, script and Content-Security-Policy.
#ifndef MPP_TOOLS_MPPCAT_HTML_PAGE_H
#define MPP_TOOLS_MPPCAT_HTML_PAGE_H

#include <array>
#include <cstdint>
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

// The chart's time axis in two tiers: the lower a tick at the start of every unit (days, weeks,
// months, quarters or years), the upper one at the start of every larger unit, labelled with the
// year ("Apr 2006" above weeks, "2006" above months). The units follow the chart's pixels a day:
// the project fills the chart's width, but a day is at most kMaxDayWidth wide and the scale
// covers a week at least, so that a one-day project is drawn at the scale of a week.
struct Tick {
    double day = 0;
    std::string label;
};
struct TimeScale {
    double origin = 0, end = 1;  // day numbers
    double day_width = 1;        // CSS pixels a day
    std::vector<Tick> major, minor;
    double X(double day) const { return (day - origin) * day_width; }
};
// week_start: the day a week starts on, 0 Sunday to 6 Saturday.
TimeScale ChooseScale(double first, double last, int week_start = 1);

// The working days of the project's calendar: its week (by weekday, 0 Sunday) and the days its
// exceptions make working or not.
struct ChartCalendar {
    std::array<bool, 7> working_week = {false, true, true, true, true, true, false};
    std::map<int64_t, bool> exceptions;  // by day number
    int week_start = 1;
    // Days from `from` to `to` (excluded) working or not, over what was set before.
    void Set(int64_t from, int64_t to, bool working);
    bool Working(int64_t day) const;
};

struct ChartTask {
    std::string name;
    int level = 0;
    bool summary = false, milestone = false;
    std::optional<double> start, finish;  // day numbers; none when the task has no date
    std::string predecessors;             // the Predecessors cell
    double complete = 0;                  // % Complete, 0 to 100: a bar's darker inner strip
    bool critical = false;                // on the critical path: drawn red
    bool hidden = false;                  // Hide Bar: no shape, and no links to it
    bool inactive = false;                // not Active: drawn hollow and grey
    bool manual = false;                  // manually scheduled: teal with dark ends
    std::string resources;                // the resources' names, written beside the bar
};

struct Chart {
    std::vector<ChartTask> tasks;
    std::map<std::string, size_t> row_of_id;  // task ID to row
    ChartCalendar calendar;
    std::optional<double> status_date, current_date;
};

// The chart's two parts: the time scale (head) and the rows (body), a row per task of
// kChartRowHeight beside the task table's row: a bar, a summary bar or a milestone diamond at
// its dates, the resources' names after it; an arrow per link whose ends are drawn; the
// non-working days shaded, lines at the status date and the current date. Bars carry data-task
// (their row), their progress data-progress; ticks data-date; arrows data-from, data-to and
// data-type.
struct ChartParts {
    std::string head, body;
};
constexpr double kChartRowHeight = 22;
constexpr double kChartHeadHeight = 40;
ChartParts GanttChart(const Chart& chart);

// The whole page: head (charset, policy, title, style) and body, then the script. The body of a
// page that shows less than its file holds carries data-complete="false".
std::string Document(const std::string& title, const std::string& body, bool complete = true);

// The policy the page carries: nothing but its own style sheet and script, by their hashes.
std::string ContentSecurityPolicy();

// SHA-256 of bytes, base64-encoded (as a policy's hash source takes it).
std::string Sha256Base64(std::string_view bytes);

}  // namespace mppcat::html

#endif
