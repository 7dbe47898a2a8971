// The HTML schedule's parts: see html_page.h.
#include "html_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <tuple>

#include "writer.h"

namespace mppcat::html {

// ---- Text --------------------------------------------------------------------------------------

std::string Escape(std::string_view s) {
    // Walks the bytes once. An ASCII byte is judged by its value, and a byte from 0x80 up starts a
    // sequence that Utf8Length measures. Both quote marks are escaped too, so the result fits an
    // attribute as well as element text.
    std::string out;
    // The input's size is a first guess: each replacement makes the text longer, as "<" turns from
    // one byte into the four of "&lt;".
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // A length of 0 marks a byte that begins no usable sequence. It becomes U+FFFD and the
            // walk moves on by that one byte, so a good character right after a bad byte is still
            // kept.
            const size_t n = Utf8Length(s, i);
            out.append(n == 0 ? std::string_view("\xEF\xBF\xBD") : s.substr(i, n));
            i += n == 0 ? 1 : n;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            // These three controls pass unchanged, while the other controls below 0x20, and 0x7F,
            // become U+FFFD in the default branch.
            case '\t':
            case '\n':
            case '\r': out.push_back(static_cast<char>(c)); break;
            default:
                if (c < 0x20 || c == 0x7F)
                    out += "\xEF\xBF\xBD";
                else
                    out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    return out;
}

// ---- Dates -------------------------------------------------------------------------------------

namespace {

using mppfilter::CivilFromDays;
using mppfilter::DaysFromCivil;
using Civil = mppfilter::CivilDate;

// Floor, not a plain cast: the cast cuts towards zero and would put -0.25, six hours before
// 1970-01-01, on day 0 instead of day -1.
int64_t Day(double days) { return static_cast<int64_t>(std::floor(days)); }

// Indexed by month - 1, since the civil dates count months from 1.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// Days since 1970-01-01 with the time of day as the fraction: 18:00 is 64800 seconds, and 64800 /
// 86400 adds 0.75.
double DaysFromDate(const mppfilter::DateTime& date) {
    // Month and day are brought into 1..12 and 1..31 before the conversion, so a zero month or day
    // counts as 1. The day is not checked against the length of its month here.
    const unsigned month = std::clamp(date.month, 1u, 12u), day = std::clamp(date.day, 1u, 31u);
    const double seconds = date.hour * 3600.0 + date.minute * 60.0 + date.second + date.millisecond / 1000.0;
    return static_cast<double>(DaysFromCivil(date.year, month, day)) + seconds / 86400.0;
}

// The time of day is dropped by rounding down, so 100.75 and 100.0 give the same date. The
// data-date attributes and the chart's origin and end are all written this way.
std::string IsoDate(double days) {
    const Civil c = CivilFromDays(Day(days));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month, c.day);
    return buf;
}

// ---- Links -------------------------------------------------------------------------------------

std::vector<Predecessor> ParsePredecessors(std::string_view text) {
    // Entries are cut at commas or semicolons, and each gives its leading number and a link type;
    // what follows the type, such as a lag, is ignored. "12SS+2 days,7" gives 12 with SS and 7
    // with FS.
    std::vector<Predecessor> links;
    size_t at = 0;
    // The test is <= so that the last entry, or an empty text, goes through the same path. At the
    // end of the text the entry is empty, has no digits and is skipped.
    while (at <= text.size()) {
        size_t end = text.find_first_of(",;", at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view entry = text.substr(at, end - at);
        // Steps over the separator. After the last entry this is size + 1, which ends the loop,
        // and it must be set before the continue below or an entry without digits would repeat for
        // ever.
        at = end + 1;
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        size_t digits = 0;
        while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') ++digits;
        // An entry that does not begin with a number after its spaces is dropped, not reported.
        if (digits == 0) continue;
        // FS holds unless one of the four known types follows the digits, so the type is two
        // letters long whatever the text says. GanttChart relies on that when it reads type[0] and
        // type[1].
        Predecessor link{std::string(entry.substr(0, digits)), "FS"};
        // At most two characters, and an empty view when the entry ends with its digits, as in
        // "12". The comparison is by exact capitals.
        const std::string_view type = entry.substr(digits, 2);
        for (const char* known : {"FS", "SS", "FF", "SF"})
            if (type == known) link.type = known;
        links.push_back(std::move(link));
    }
    return links;
}

// ---- Time scale --------------------------------------------------------------------------------

namespace {

// Months, quarters and years differ in length, so the scale steps by calendar units and not by a
// fixed number of days.
enum class Unit { kDay, kWeek, kMonth, kQuarter, kYear };

// A unit of the scale, n at a time (years in steps), and how wide it must be for its label.
struct Step {
    Unit unit;
    // Read for years alone; UnitStart and NextUnit take the other units one at a time.
    int n;
    // Used just to judge whether a label has room. The ticks themselves come from UnitStart and
    // NextUnit, so an average month of 30.44 days does no harm.
    double days;       // about
    double min_width;  // CSS pixels
};
// Ordered from the finest to the coarsest: ChooseScale takes the first step that is wide enough
// and falls back on the last one.
constexpr std::array<Step, 10> kSteps = {{
    {Unit::kDay, 1, 1, 18},
    {Unit::kWeek, 1, 7, 44},
    {Unit::kMonth, 1, 30.44, 30},
    {Unit::kQuarter, 1, 91.3, 26},
    {Unit::kYear, 1, 365.25, 34},
    {Unit::kYear, 2, 730.5, 34},
    {Unit::kYear, 5, 1826, 34},
    {Unit::kYear, 10, 3652, 34},
    {Unit::kYear, 50, 18262, 34},
    {Unit::kYear, 100, 36525, 34},
}};
constexpr double kTimeWidth = 600;    // the chart's time line, at most: beside the task table on a 1280 px screen
constexpr double kMaxDayWidth = 100;  // a day's width, at most
constexpr double kMinDays = 7;        // the scale covers a week at least

// The first day of the unit holding day d, and the first day of the next unit.
int64_t UnitStart(const Step& step, int64_t d, int week_start) {
    const Civil c = CivilFromDays(d);
    switch (step.unit) {
        case Unit::kDay: return d;
        case Unit::kWeek: return d - (((d + 4) % 7 + 7 - week_start) % 7);  // 1970-01-01 was a Thursday (4)
        case Unit::kMonth: return DaysFromCivil(c.year, c.month, 1);
        // The integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 =
        // 7, July.
        case Unit::kQuarter: return DaysFromCivil(c.year, (c.month - 1) / 3 * 3 + 1, 1);
        // The remainder is made non-negative first, so years below zero also round down. With
        // steps of 5, 2006 goes to 2005; with steps of 10, -3 goes to -10.
        case Unit::kYear: return DaysFromCivil(c.year - ((c.year % step.n) + step.n) % step.n, 1, 1);
    }
    return d;
}

// Expects d to be a unit's first day, as UnitStart returns it: weeks, quarters and years are
// stepped from d itself, and a day in the middle would give another middle. The result lies after
// d, which is what ends the loops in ChooseScale.
int64_t NextUnit(const Step& step, int64_t d) {
    const Civil c = CivilFromDays(d);
    switch (step.unit) {
        case Unit::kDay: return d + 1;
        case Unit::kWeek: return d + 7;
        case Unit::kMonth:
            return c.month == 12 ? DaysFromCivil(c.year + 1, 1, 1) : DaysFromCivil(c.year, c.month + 1, 1);
        case Unit::kQuarter:
            // From a quarter's first month, only October leads into the next year.
            return c.month >= 10 ? DaysFromCivil(c.year + 1, 1, 1) : DaysFromCivil(c.year, c.month + 3, 1);
        case Unit::kYear: return DaysFromCivil(c.year + step.n, 1, 1);
    }
    return d + 1;
}

std::string MonthDay(const Civil& c) { return std::string(kMonths[c.month - 1]) + " " + std::to_string(c.day); }

// The lower tier's labels: "17", "Apr 17", "Apr", "Q2", "2006".
std::string MinorLabel(const Step& step, int64_t d) {
    const Civil c = CivilFromDays(d);
    switch (step.unit) {
        case Unit::kDay: return std::to_string(c.day);
        case Unit::kWeek: return MonthDay(c);
        case Unit::kMonth: return kMonths[c.month - 1];
        case Unit::kQuarter: return "Q" + std::to_string((c.month - 1) / 3 + 1);
        // A step of several years is labelled by its first year, so the decade from 2000 reads
        // "2000".
        case Unit::kYear: return std::to_string(c.year);
    }
    return "";
}

// The upper tier above each lower one, with the year: weeks above days ("Apr 17, 2006"), months
// above weeks ("Apr 2006"), years above months and quarters, decades or centuries above years.
Step MajorOf(const Step& minor) {
    switch (minor.unit) {
        // The callers read only unit and n of an upper step, since its width is not tested. That
        // is why min_width is 0 here, and days may be 0 too.
        case Unit::kDay: return {Unit::kWeek, 1, 7, 0};
        case Unit::kWeek: return {Unit::kMonth, 1, 30.44, 0};
        case Unit::kMonth:
        case Unit::kQuarter: return {Unit::kYear, 1, 365.25, 0};
        // Steps of 1, 2 and 5 years get decades, those of 10, 50 and 100 get centuries. Each lower
        // step divides its upper one, so an upper unit begins where a lower one does.
        case Unit::kYear: return {Unit::kYear, minor.n < 10 ? 10 : 100, 0, 0};
    }
    return minor;
}

std::string MajorLabel(const Step& step, int64_t d) {
    // Here d is the unit's own first day, even where ChooseScale moves the tick to the origin. A
    // scale of days that begins on a Wednesday therefore has the date on which that week began as
    // its first upper label.
    const Civil c = CivilFromDays(d);
    std::string year = std::to_string(c.year);
    switch (step.unit) {
        case Unit::kDay:
        case Unit::kWeek: return MonthDay(c) + ", " + year;
        case Unit::kMonth: return std::string(kMonths[c.month - 1]) + " " + year;
        case Unit::kQuarter:
        case Unit::kYear: return year;
    }
    return year;
}

}  // namespace

// Fixes the width of a day, picks the finest unit whose label fits, then widens the range to whole
// units. From 2006-04-17 over 100 days a day is 6 px: days (6 < 18) and weeks (42 < 44) are too
// narrow, months (about 183) fit, and the scale runs from April 1 to August 1 with four ticks.
TimeScale ChooseScale(double first, double last, int week_start) {
    // Weekdays count from Sunday as 0, and a value outside 0..6 is taken as the nearer end of that
    // range.
    week_start = std::clamp(week_start, 0, 6);
    const int64_t from = Day(first);
    // Rounding up keeps the whole day of a finish at 17:00. The minimum of from + 1 serves a range
    // of no length: with first and last both 100.0, from is 100 and to becomes 101.
    const int64_t to = std::max(Day(std::ceil(last)), from + 1);
    const double span = std::max(static_cast<double>(to - from), kMinDays);
    TimeScale scale;
    // The width is shared out over the days asked for. The units are rounded outwards afterwards,
    // so in the example of months above the line covers 122 days at 6 px, or 732 px.
    scale.day_width = std::min(kMaxDayWidth, kTimeWidth / span);
    // The coarsest step stands if the loop finds none that is wide enough for its label.
    const Step* minor = &kSteps.back();
    for (const Step& step : kSteps)
        if (step.days * scale.day_width >= step.min_width) {
            minor = &step;
            break;
        }
    const Step major = MajorOf(*minor);
    int64_t d = UnitStart(*minor, from, week_start);
    // The origin is the start of the unit holding the first day, so it lies on or before that day
    // and the first lower tick sits at the left edge.
    scale.origin = static_cast<double>(d);
    // A single day's task still gets seven days of scale, counted from its own day and not from
    // the origin.
    const int64_t until = std::max(to, from + static_cast<int64_t>(kMinDays));
    for (; d < until; d = NextUnit(*minor, d)) scale.minor.push_back({static_cast<double>(d), MinorLabel(*minor, d)});
    // The loop has stopped on the first unit start at or past until, so the last unit is drawn
    // whole and the scale ends on a unit's boundary.
    scale.end = static_cast<double>(d);
    // The upper tier: the unit that holds the origin, labelled from the origin, then each one
    // that starts inside the scale.
    for (int64_t m = UnitStart(major, static_cast<int64_t>(scale.origin), week_start); m < d; m = NextUnit(major, m))
        scale.major.push_back({std::max(static_cast<double>(m), scale.origin), MajorLabel(major, m)});
    return scale;
}

void ChartCalendar::Set(int64_t from, int64_t to, bool working) {
    // The end day is excluded, and a range with from >= to changes nothing. A later call
    // overwrites an earlier one day by day, so exceptions that overlap must be set in the order in
    // which they are to win.
    for (int64_t d = from; d < to; ++d) exceptions[d] = working;
}

bool ChartCalendar::Working(int64_t day) const {
    // An exception decides for its day in either direction: it can make a Sunday working or a
    // Monday free. The week's pattern is asked only when the day has none.
    const auto it = exceptions.find(day);
    if (it != exceptions.end()) return it->second;
    // Index 0 is Sunday. Adding 7 after the first remainder keeps days before 1970 in range: for
    // day -5, a Saturday, (-5 + 4) % 7 is -1, and -1 + 7 gives 6.
    return working_week[static_cast<size_t>(((day + 4) % 7 + 7) % 7)];
}

// ---- The chart ---------------------------------------------------------------------------------

namespace {

// The chart's geometry, in SVG user units (CSS pixels at full size).
constexpr double kLabelRoom = 170;  // after the time line: the last bars' resource names
// Measured from the top of the row; the strip for the done part is centred within this height.
constexpr double kBarInset = 5, kBarHeight = 12;
constexpr double kSummaryInset = 6, kSummaryHeight = 6;
constexpr double kProgressHeight = 4;  // the done part's strip inside a bar
constexpr double kManualEnd = 3;       // a manually scheduled bar's dark ends
// From the centre to each tip, so a milestone is 14 wide and 14 high.
constexpr double kDiamond = 7;
// The script's route() has the same 6 written out, so both must change together or links would
// shift when a row is collapsed.
constexpr double kStub = 6;              // a link's first and last leg
constexpr double kMinShadeDayWidth = 2;  // narrower days are not shaded one by one

// At most two decimals without trailing zeros: 85.714 gives "85.71", 12.5 gives "12.5" and 100
// gives "100". The decimal point stops the stripping, so the zeros of 100 itself survive.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative value such as -0.001 prints as "-0.00" and is stripped to "-0", which is
    // written as plain zero.
    return s == "-0" ? "0" : s;
}

// A link's path from (x1, y1) to (x2, y2): out of the predecessor by a short leg, down to the
// successor's row, in by a short leg; back round between the rows when the successor's end lies
// behind. The page's script routes the same way when rows are collapsed.
std::string LinkPath(double x1, double y1, double x2, double y2, bool from_finish, bool to_start) {
    // The first leg points away from the predecessor's shape: to the right from a finish, to the
    // left from a start. The last leg likewise meets the successor from outside.
    const double out = x1 + (from_finish ? kStub : -kStub);
    const double in = x2 + (to_start ? -kStub : kStub);
    std::string d = "M" + Num(x1) + " " + Num(y1) + " H" + Num(out);
    // The direct path works if the two legs do not cross. Into a start, x1 = 100 and x2 = 150 give
    // 106 <= 144, and one vertical is enough; x2 = 104 gives 106 > 98 and takes the way round.
    // Into a finish the comparison is mirrored.
    if (to_start ? out <= in : out >= in) {
        d += " V" + Num(y2);
    } else {
        // Half a row before y2 on the predecessor's side. As y2 is the middle of the successor's
        // row, the sideways part runs along that row's edge and not through its bar.
        const double between = y2 + (y2 > y1 ? -kChartRowHeight / 2 : kChartRowHeight / 2);
        d += " V" + Num(between) + " H" + Num(in) + " V" + Num(y2);
    }
    return d + " H" + Num(x2);
}

std::string Line(const char* css_class, double x, double height, double day) {
    // One x for both ends makes a vertical line from the top of the chart to the given height. The
    // class is written without escaping, so it must be a literal, as the callers pass.
    const std::string at = Num(x);
    return "<line class=\"" + std::string(css_class) + "\" data-date=\"" + IsoDate(day) + "\" x1=\"" + at + "\" x2=\"" +
           at + "\" y1=\"0\" y2=\"" + Num(height) + "\"/>";
}

}  // namespace

// Works in a fixed order: the range of dates, the scale, the head, then the body from back to
// front, with shading, date lines, rows and links. SVG paints in document order, so moving a block
// changes what covers what.
ChartParts GanttChart(const Chart& chart) {
    const std::vector<ChartTask>& tasks = chart.tasks;
    double first = 0, last = 0;
    bool any = false;
    // Hidden tasks count here as well, so they still widen the scale although no bar is drawn for
    // them.
    for (const ChartTask& t : tasks) {
        for (const std::optional<double>& d : {t.start, t.finish}) {
            if (!d) continue;
            // The first date found replaces the starting 0 outright; a plain minimum would stretch
            // each later project back to 1970.
            first = any ? std::min(first, *d) : *d;
            last = any ? std::max(last, *d) : *d;
            any = true;
        }
    }
    // The head stays empty and no svg is written. The page's script allows for that: layoutChart
    // and measure return at once when they find no chart.
    if (!any) return {"", "<p class=\"empty\">No task has dates to draw.</p>\n"};
    if (chart.status_date) {  // the status date is part of the picture
        first = std::min(first, *chart.status_date);
        last = std::max(last, *chart.status_date);
    }
    const TimeScale scale = ChooseScale(first, last, chart.calendar.week_start);
    const double time_width = scale.X(scale.end);
    const double width = time_width + kLabelRoom;
    // One row per task, drawn or not, so that chart rows keep step with the task list.
    const double height = kChartRowHeight * static_cast<double>(tasks.size());
    // The tag is left open so that each caller can add its own attributes and the closing bracket.
    // The view box equals the size given, so one user unit is one CSS pixel on screen.
    const auto svg = [&](const char* css_class, double h) {
        return "<svg class=\"" + std::string(css_class) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(h) +
               "\" width=\"" + Num(width) + "\" height=\"" + Num(h) + "\"";
    };

    // The head: the upper tier with the year, the lower tier's units.
    ChartParts parts;
    // A reference into parts, as is s below for the body: what is appended here is what the
    // function returns.
    std::string& head = parts.head;
    const double tier = kChartHeadHeight / 2;
    head = svg("gantt-scale", kChartHeadHeight) + " aria-hidden=\"true\">\n";
    // Both tiers are drawn by the same code and differ in ticks, top edge and class. The tuples
    // hold pointers into scale, which lives to the end of the function.
    for (const auto& [ticks, top, css_class] :
         {std::tuple{&scale.major, 0.0, "major"}, std::tuple{&scale.minor, tier, "minor"}}) {
        for (const Tick& tick : *ticks) {
            const double x = scale.X(tick.day);
            head += "<line class=\"tier-line\" x1=\"" + Num(x) + "\" x2=\"" + Num(x) + "\" y1=\"" + Num(top) +
                    "\" y2=\"" + Num(top + tier) + "\"/><text class=\"scale " + css_class + "\" data-date=\"" +
                    IsoDate(tick.day) + "\" x=\"" + Num(x + 3) + "\" y=\"" + Num(top + 14) + "\">" +
                    Escape(tick.label) + "</text>\n";
        }
    }
    // One line between the tiers and one at the bottom. The lower one lies half a unit inside, so
    // its stroke of 1 is not cut off by the edge of the view box.
    head += "<line class=\"axis\" x1=\"0\" x2=\"" + Num(time_width) + "\" y1=\"" + Num(tier) + "\" y2=\"" + Num(tier) +
            "\"/><line class=\"axis\" x1=\"0\" x2=\"" + Num(time_width) + "\" y1=\"" + Num(kChartHeadHeight - 0.5) +
            "\" y2=\"" + Num(kChartHeadHeight - 0.5) + "\"/>\n</svg>\n";

    std::string& s = parts.body;
    // The script reads data-row-height to move rows and reroute links after a collapse, so it must
    // stay the height the rows are drawn with.
    s = svg("gantt", height) + " role=\"img\" aria-label=\"Gantt chart\" data-origin=\"" + IsoDate(scale.origin) +
        "\" data-end=\"" + IsoDate(scale.end) + "\" data-day-width=\"" + Num(scale.day_width) +
        "\" data-row-height=\"" + Num(kChartRowHeight) + "\">\n";
    // The non-working days of the project's calendar, a shaded run of days each.
    if (scale.day_width >= kMinShadeDayWidth) {
        // Whole days, both ends being unit starts of the scale; the end day is excluded.
        const auto from = static_cast<int64_t>(scale.origin), to = static_cast<int64_t>(scale.end);
        for (int64_t d = from; d < to;) {
            if (chart.calendar.Working(d)) {
                ++d;
                continue;
            }
            // Gathers the run up to the next working day or the end of the scale. A free Saturday
            // and Sunday become one rectangle two days wide, whose data-to is the Monday after
            // them.
            int64_t e = d;
            while (e < to && !chart.calendar.Working(e)) ++e;
            s += "<rect class=\"nonworking\" data-from=\"" + IsoDate(static_cast<double>(d)) + "\" data-to=\"" +
                 IsoDate(static_cast<double>(e)) + "\" x=\"" + Num(scale.X(static_cast<double>(d))) +
                 "\" y=\"0\" width=\"" + Num(scale.X(static_cast<double>(e)) - scale.X(static_cast<double>(d))) +
                 "\" height=\"" + Num(height) + "\"/>\n";
            d = e;
        }
    }
    for (const Tick& tick : scale.minor) s += Line("tick", scale.X(tick.day), height, tick.day);
    // Each tick marks the start of a unit, so the right edge of the last one needs a line of its
    // own.
    s += Line("tick", scale.X(scale.end), height, scale.end) + "\n";
    // The status date has already widened the range, but the current date has not: it gets a line
    // only when it falls inside the scale.
    for (const auto& [date, css_class] :
         {std::pair{chart.current_date, "current-date"}, std::pair{chart.status_date, "status-date"}})
        if (date && *date >= scale.origin && *date <= scale.end)
            s += Line(css_class, scale.X(*date), height, *date) + "\n";

    // Where each row's shape begins and ends, for the links.
    std::vector<std::optional<std::pair<double, double>>> span(tasks.size());
    // The index is the row's identity throughout: data-row, data-task and the ends of links carry
    // it, and the script uses it to pair a shape with the table row at the same position. The
    // tasks must therefore come in the order of the table.
    for (size_t i = 0; i < tasks.size(); ++i) {
        const ChartTask& t = tasks[i];
        const double top = kChartRowHeight * static_cast<double>(i);
        // A row can carry several of these classes. The order of the rules in kStyle then decides
        // a bar's colour: critical comes after manual, and inactive after both.
        std::string css = "row";
        if (t.summary) css += " summary";
        if (t.critical) css += " critical";
        if (t.inactive) css += " inactive";
        if (t.manual) css += " manual";
        const std::string row = std::to_string(i);
        s += "<g class=\"";
        s += css;
        s += "\" data-row=\"";
        s += row;
        s += "\"><line class=\"row-line\" x1=\"0\" x2=\"";
        s += Num(width);
        s += "\" y1=\"";
        // Half a unit above the row's lower edge, so the stroke stays inside the row and, for the
        // last one, inside the chart.
        s += Num(top + kChartRowHeight - 0.5);
        s += "\" y2=\"";
        s += Num(top + kChartRowHeight - 0.5);
        s += "\"/>";
        // A task with only one date uses it for both ends, so from and to are either both set or
        // both empty.
        const std::optional<double> from = t.start ? t.start : t.finish;
        const std::optional<double> to = t.finish ? t.finish : t.start;
        double label_x = 0;
        // The group is still written without a shape, so the script can hide or move the row. Its
        // span stays empty, which leaves out the resource names and the links as well.
        if (!from || t.hidden) {
            // No shape: no date, or Hide Bar.
        } else if (t.milestone) {
            // A milestone stands at its finish, and its start counts only if there is no finish.
            const double x = scale.X(*to), y = top + kChartRowHeight / 2;
            s += "<polygon class=\"milestone\" data-task=\"" + row + "\" points=\"" + Num(x) + "," + Num(y - kDiamond) +
                 " " + Num(x + kDiamond) + "," + Num(y) + " " + Num(x) + "," + Num(y + kDiamond) + " " +
                 Num(x - kDiamond) + "," + Num(y) + "\"><title>" + Escape(t.name) + "</title></polygon>";
            // Both ends are the centre of the diamond, so links meet it there whatever their type.
            span[i] = {{x, x}};
            label_x = x + kDiamond;
        } else {
            // A finish before the start gives a bar of no width; a negative width is an error in
            // SVG.
            const double x1 = scale.X(*from), x2 = std::max(scale.X(*to), x1);
            const double inset = t.summary ? kSummaryInset : kBarInset;
            const double h = t.summary ? kSummaryHeight : kBarHeight;
            s += "<rect class=\"" + std::string(t.summary ? "summary-bar" : "bar") + "\" data-task=\"" + row +
                 "\" x=\"" + Num(x1) + "\" y=\"" + Num(top + inset) + "\" width=\"" + Num(x2 - x1) + "\" height=\"" +
                 Num(h) + "\"><title>" + Escape(t.name) + "</title></rect>";
            // The strip is the done share of the bar's width: 40 percent of a bar 200 wide is 80.
            // Values over 100 are cut to the full width, and a summary bar gets no strip.
            if (!t.summary && t.complete > 0)
                s += "<rect class=\"progress\" data-progress=\"" + row + "\" x=\"" + Num(x1) + "\" y=\"" +
                     Num(top + inset + (h - kProgressHeight) / 2) + "\" width=\"" +
                     Num((x2 - x1) * std::min(t.complete, 100.0) / 100) + "\" height=\"" + Num(kProgressHeight) +
                     "\"/>";
            // A bar narrower than 6 has no room for two ends of 3 side by side and is left plain.
            if (t.manual && !t.summary && x2 - x1 >= 2 * kManualEnd)
                for (const double x : {x1, x2 - kManualEnd})
                    s += "<rect class=\"manual-end\" x=\"" + Num(x) + "\" y=\"" + Num(top + inset) + "\" width=\"" +
                         Num(kManualEnd) + "\" height=\"" + Num(h) + "\"/>";
            if (t.summary) {
                // The summary bracket's ends point down at the tasks inside.
                const double y = top + inset + h;
                // Each tip is 8 wide and centred on the end of the bar, so it sticks out by 4. The
                // label below is moved by the same 4 to clear it.
                for (const double x : {x1, x2})
                    s += "<polygon class=\"summary-end\" points=\"" + Num(x - 4) + "," + Num(y) + " " + Num(x + 4) +
                         "," + Num(y) + " " + Num(x) + "," + Num(y + 5) + "\"/>";
            }
            // The plain ends of the bar, without the tips of a summary, so links start and stop at
            // the dates themselves.
            span[i] = {{x1, x2}};
            label_x = x2 + (t.summary ? 4 : 0);
        }
        if (span[i] && !t.resources.empty())
            s += "<text class=\"resources\" x=\"" + Num(label_x + 5) + "\" y=\"" + Num(top + 15) + "\">" +
                 Escape(t.resources) + "</text>";
        s += "</g>\n";
    }

    // The links: from the predecessor's finish (or start) to the successor's start (or finish),
    // with an arrowhead at the successor. A link to or from a hidden bar is not drawn.
    s += "<g class=\"links\">\n";
    // A second pass over the tasks: a predecessor may stand in a later row, so every span has to
    // be known before the first link is drawn.
    for (size_t to = 0; to < tasks.size(); ++to) {
        if (!span[to]) continue;
        for (const Predecessor& p : ParsePredecessors(tasks[to].predecessors)) {
            const auto found = chart.row_of_id.find(p.id);
            // Skips an id with no row, a task linked to itself and a predecessor without a shape.
            // The row from the map is used as an index into span, so row_of_id must hold only rows
            // of this chart.
            if (found == chart.row_of_id.end() || found->second == to || !span[found->second]) continue;
            const size_t from = found->second;
            // The first letter names the predecessor's end and the second the successor's: FS goes
            // from finish to start, SF from start to finish.
            const bool from_finish = p.type[0] == 'F', to_start = p.type[1] == 'S';
            const double x1 = from_finish ? span[from]->second : span[from]->first;
            const double x2 = to_start ? span[to]->first : span[to]->second;
            // The half puts the end in the middle of its row; row 2 gives 2.5 row heights.
            const double y1 = kChartRowHeight * (static_cast<double>(from) + 0.5);
            const double y2 = kChartRowHeight * (static_cast<double>(to) + 0.5);
            // The arrow's base lies 5 before its tip on the side the line comes from: left of a
            // start, right of a finish. The script repeats this 5 and the half height of 4.
            const double back = to_start ? -5 : 5;
            // The group keeps both rows and both x positions. Collapsing rows changes only
            // heights, so the script takes x from here and works out y from the rows still shown.
            s += "<g class=\"link-group\" data-from=\"" + std::to_string(from) + "\" data-to=\"" + std::to_string(to) +
                 "\" data-x1=\"" + Num(x1) + "\" data-x2=\"" + Num(x2) + "\"><path class=\"link\" data-from=\"" +
                 std::to_string(from) + "\" data-to=\"" + std::to_string(to) + "\" data-type=\"" + p.type + "\" d=\"" +
                 LinkPath(x1, y1, x2, y2, from_finish, to_start) + "\"/><polygon class=\"arrow\" points=\"" + Num(x2) +
                 "," + Num(y2) + " " + Num(x2 + back) + "," + Num(y2 - 4) + " " + Num(x2 + back) + "," + Num(y2 + 4) +
                 "\"/></g>\n";
        }
    }
    s += "</g>\n</svg>\n";
    return parts;
}

// ---- The page ----------------------------------------------------------------------------------

namespace {

// ContentSecurityPolicy hashes these bytes and Document writes the same ones between the style
// tags, the newline at the start included. The two adjacent literals join into one string. The
// 22px rows and 40px head of the task table stand beside the chart's kChartRowHeight and
// kChartHeadHeight, so a change to one side needs the other.
constexpr std::string_view kStyle = R"CSS(
:root { color-scheme: light; --line: #c8ccd2; --bar: #3b73b9; --summary: #222; --milestone: #222; --link: #d04a02; --critical: #d0312d; --manual: #4fa8a8; --manual-end: #1c6464; --inactive: #9aa0a6; --nonworking: #eceff3; }
* { box-sizing: border-box; }
body { margin: 16px auto; padding: 0 10px; font: 14px/1.35 system-ui, -apple-system, "Segoe UI", Roboto, "Liberation Sans", Arial, sans-serif; color: #1d1f23; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 2px; }
h2 { font-size: 1.15em; margin: 22px 0 8px; border-bottom: 1px solid var(--line); padding-bottom: 3px; }
p.file { margin: 0; color: #555; font-size: 0.9em; overflow-wrap: anywhere; }
table { border-collapse: collapse; }
table.props th { text-align: left; padding: 2px 14px 2px 0; font-weight: 600; vertical-align: top; }
table.props td { padding: 2px 0; white-space: pre-wrap; overflow-wrap: anywhere; }
table.grid { width: 100%; font-size: 0.92em; }
table.grid th, table.grid td { border: 1px solid var(--line); padding: 2px 6px; text-align: left; vertical-align: top; overflow-wrap: anywhere; }
table.grid thead th { background: #eef1f5; position: sticky; top: 0; }
table.grid tbody tr:nth-child(even) { background: #f8f9fb; }
div.schedule { display: flex; align-items: flex-start; overflow: auto; max-height: 85vh; border: 1px solid var(--line); }
div.table-pane { flex: none; position: sticky; left: 0; z-index: 3; background: #fff; border-right: 2px solid var(--line); }
div.chart-pane { flex: none; }
div.chart-head { position: sticky; top: 0; z-index: 2; background: #eef1f5; height: 40px; }
table.tasks { width: auto; table-layout: fixed; border-collapse: separate; border-spacing: 0; font-size: 13px; }
table.grid.tasks th, table.grid.tasks td { box-sizing: border-box; height: 22px; padding: 0 5px; line-height: 21px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; border: 0; border-bottom: 1px solid #e3e6ea; border-right: 1px solid #e3e6ea; }
table.grid.tasks thead th { height: 40px; vertical-align: bottom; z-index: 1; border-bottom: 1px solid #888; }
table.tasks .id { width: 34px; } table.tasks .name { width: 190px; } table.tasks .duration { width: 66px; }
table.tasks .start, table.tasks .finish { width: 116px; } table.tasks .predecessors { width: 64px; } table.tasks .resource-names { width: 100px; }
table.tasks tr.summary td { font-weight: 700; }
table.tasks tr.inactive td { color: var(--inactive); text-decoration: line-through; }
table.tasks button.toggle { border: 0; background: none; padding: 0 4px 0 0; margin: 0; cursor: pointer; font: inherit; line-height: 1; width: 1.1em; }
table.tasks tr.collapsed button.toggle { transform: rotate(-90deg); }
table.tasks tr:not(.summary) td.name { padding-left: calc(6px + 1.1em); }
)CSS"
                                    R"CSS(table.tasks tr[data-level="1"] td.name { text-indent: 1.2em; }
table.tasks tr[data-level="2"] td.name { text-indent: 2.4em; }
table.tasks tr[data-level="3"] td.name { text-indent: 3.6em; }
table.tasks tr[data-level="4"] td.name { text-indent: 4.8em; }
table.tasks tr[data-level="5"] td.name { text-indent: 6em; }
table.tasks tr[data-level="6"] td.name { text-indent: 7.2em; }
table.tasks tr[data-level="7"] td.name { text-indent: 8.4em; }
table.tasks tr[data-level="8"] td.name { text-indent: 9.6em; }
table.tasks tr[data-level="9"] td.name { text-indent: 10.8em; }
table.tasks tr:not([data-level="0"]):not([data-level="1"]):not([data-level="2"]):not([data-level="3"]):not([data-level="4"]):not([data-level="5"]):not([data-level="6"]):not([data-level="7"]):not([data-level="8"]):not([data-level="9"]) td.name { text-indent: 12em; }
p.controls { margin: 0 0 6px; }
p.controls button { font: inherit; font-size: 0.9em; }
svg.gantt, svg.gantt-scale { display: block; font-size: 12px; font-family: inherit; }
svg.gantt-scale .tier-line { stroke: #c8ccd2; stroke-width: 1; }
svg.gantt-scale .axis { stroke: #888; stroke-width: 1; }
svg.gantt-scale text.scale { fill: #333; font-size: 11px; }
svg.gantt-scale text.major { font-weight: 600; }
svg.gantt .nonworking { fill: var(--nonworking); }
svg.gantt .tick { stroke: #e1e4e8; stroke-width: 1; }
svg.gantt .row-line { stroke: #eef0f3; stroke-width: 1; }
svg.gantt .status-date { stroke: #1a7f37; stroke-width: 1.5; stroke-dasharray: 5 3; }
svg.gantt .current-date { stroke: #d97706; stroke-width: 1.5; stroke-dasharray: 2 2; }
svg.gantt text.resources { fill: #333; font-size: 11px; }
svg.gantt .bar { fill: var(--bar); }
svg.gantt g.manual .bar { fill: var(--manual); }
svg.gantt g.critical .bar, svg.gantt g.critical .milestone { fill: var(--critical); }
svg.gantt .manual-end { fill: var(--manual-end); }
svg.gantt g.inactive .bar, svg.gantt g.inactive .milestone { fill: #fff; stroke: var(--inactive); stroke-width: 1; }
svg.gantt g.inactive .summary-bar, svg.gantt g.inactive .summary-end { fill: var(--inactive); }
svg.gantt g.inactive text.resources { fill: var(--inactive); }
svg.gantt .progress { fill: #12335c; }
svg.gantt .summary-bar, svg.gantt .summary-end { fill: var(--summary); }
svg.gantt .milestone { fill: var(--milestone); }
svg.gantt .link { fill: none; stroke: var(--link); stroke-width: 1.2; }
svg.gantt .arrow { fill: var(--link); }
p.empty { color: #555; }
@page { margin: 12mm; }
@page chart { size: landscape; }
@media print {
  #tasks { page: chart; }
  div.schedule { display: block; overflow: visible; max-height: none; border: 0; }
  div.table-pane { position: static; border: 0; }
  div.chart-head { position: static; height: auto; }
  svg.gantt-scale { width: 100%; height: auto; }
  body { margin: 0; max-width: none; padding: 0; font-size: 9pt; }
  p.controls, table.tasks button.toggle { display: none; }
  table.tasks tr:not(.summary) td.name { padding-left: 6px; }
  table.grid thead th { position: static; }
  thead { display: table-header-group; }
  tr, g.row { break-inside: avoid; }
  #tasks { break-before: page; }
  svg.gantt { width: 100%; height: auto; }
  h2 { break-after: avoid; }
}
)CSS";

// A click sets the collapsed class, then refresh hides each following row of a deeper level until
// one at the same or a lower level appears, lays out the chart and measures it. Collapsing a row
// of level 1 hides levels 2 and up until the next row of level 1 or 0. Clicks are handled on the
// document because the page's policy blocks inline handlers. The route function must give the same
// paths as LinkPath, or links would jump at the first click.
constexpr std::string_view kScript = R"JS(
(function () {
  'use strict';
  var rows = Array.prototype.slice.call(document.querySelectorAll('table.tasks tbody tr'));
  // Rows inside a collapsed summary row are hidden; the outline level tells which are inside.
  function refresh() {
    var hideBelow = Infinity;
    rows.forEach(function (row) {
      var level = Number(row.getAttribute('data-level'));
      if (level > hideBelow) { row.hidden = true; return; }
      hideBelow = Infinity;
      row.hidden = false;
      if (row.classList.contains('collapsed')) hideBelow = level;
    });
    layoutChart();
    measure();
  }
  // The chart keeps its rows beside the table's: a hidden row's shape goes, the rows below move
  // up, and the links between rows still shown are routed again as the page was written.
  var svg = document.querySelector('svg.gantt');
  function route(x1, y1, x2, y2, fromFinish, toStart, h) {
    var out = x1 + (fromFinish ? 6 : -6), into = x2 + (toStart ? -6 : 6);
    var d = 'M' + x1 + ' ' + y1 + ' H' + out;
    if (toStart ? out <= into : out >= into) {
      d += ' V' + y2;
    } else {
      d += ' V' + (y2 + (y2 > y1 ? -h / 2 : h / 2)) + ' H' + into + ' V' + y2;
    }
    return d + ' H' + x2;
  }
  function layoutChart() {
    if (!svg) return;
    var h = Number(svg.getAttribute('data-row-height')), at = [], shown = 0;
    rows.forEach(function (row, i) { at[i] = row.hidden ? -1 : shown++; });
    Array.prototype.forEach.call(svg.querySelectorAll('g.row'), function (g) {
      var i = Number(g.getAttribute('data-row'));
      if (at[i] < 0) { g.setAttribute('display', 'none'); return; }
      g.removeAttribute('display');
      g.setAttribute('transform', 'translate(0 ' + (at[i] - i) * h + ')');
    });
    Array.prototype.forEach.call(svg.querySelectorAll('g.link-group'), function (g) {
      var from = at[Number(g.getAttribute('data-from'))], to = at[Number(g.getAttribute('data-to'))];
      if (from < 0 || to < 0) { g.setAttribute('display', 'none'); return; }
      g.removeAttribute('display');
      var path = g.querySelector('path'), type = path.getAttribute('data-type');
      var x1 = Number(g.getAttribute('data-x1')), x2 = Number(g.getAttribute('data-x2'));
      var y1 = h * (from + 0.5), y2 = h * (to + 0.5), back = type[1] === 'S' ? -5 : 5;
      path.setAttribute('d', route(x1, y1, x2, y2, type[0] === 'F', type[1] === 'S', h));
      g.querySelector('polygon').setAttribute('points',
        x2 + ',' + y2 + ' ' + (x2 + back) + ',' + (y2 - 4) + ' ' + (x2 + back) + ',' + (y2 + 4));
    });
    var box = svg.getAttribute('viewBox').split(' ');
    svg.setAttribute('viewBox', box[0] + ' ' + box[1] + ' ' + box[2] + ' ' + shown * h);
    svg.setAttribute('height', String(shown * h));
  }
  function setCollapsed(row, collapsed) {
    row.classList.toggle('collapsed', collapsed);
    var button = row.querySelector('button.toggle');
    if (button) button.setAttribute('aria-expanded', collapsed ? 'false' : 'true');
  }
  document.addEventListener('click', function (event) {
    var target = event.target;
    if (!(target instanceof Element)) return;
    if (target.matches('button.toggle')) {
      var row = target.closest('tr');
      setCollapsed(row, !row.classList.contains('collapsed'));
      refresh();
    } else if (target.matches('button[data-all]')) {
      var collapse = target.getAttribute('data-all') === 'collapse';
      rows.forEach(function (r) { if (r.classList.contains('summary')) setCollapsed(r, collapse); });
      refresh();
    }
  });
  // Where each bar, diamond and tick was drawn, in CSS pixels from the chart's top left corner
  // (and the chart's corner on the page), for tools that read the page.
  function measure() {
    if (!svg) return;
    var chart = svg.getBoundingClientRect();
    svg.setAttribute('data-page-left', (chart.left + window.scrollX).toFixed(2));
    svg.setAttribute('data-page-top', (chart.top + window.scrollY).toFixed(2));
    var shapes = Array.prototype.slice.call(svg.querySelectorAll('[data-task], line.tick'));
    // Every box first, then every attribute: writing one between reads would lay the page out
    // again for the next.
    var boxes = shapes.map(function (el) { return el.getBoundingClientRect(); });
    shapes.forEach(function (el, i) {
      var box = boxes[i];
      el.setAttribute('data-left', (box.left - chart.left).toFixed(2));
      el.setAttribute('data-right', (box.right - chart.left).toFixed(2));
      el.setAttribute('data-top', (box.top - chart.top).toFixed(2));
      el.setAttribute('data-bottom', (box.bottom - chart.top).toFixed(2));
    });
    document.body.setAttribute('data-measured', String(shapes.length));
  }
  measure();
  window.addEventListener('resize', measure);
})();
)JS";

// ---- SHA-256 -----------------------------------------------------------------------------------

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The count must be 1 to 31, since a shift by 32 is undefined for a 32-bit value; the calls here
// use 2 to 25.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

std::string Sha256Base64(std::string_view bytes) {
    std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string data(bytes);
    // Taken before the padding, because the closing length field counts the bits of the message
    // alone.
    const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
    // One byte 0x80, then zeros until 8 bytes are left in the block for the length. "abc" is 3 + 1
    // + 52 zeros + 8 = 64 bytes, one block; a message of 56 bytes no longer fits and takes two.
    data.push_back(static_cast<char>(0x80));
    while (data.size() % 64 != 56) data.push_back('\0');
    // Highest byte first, as SHA-256 requires for all its numbers.
    for (int i = 7; i >= 0; --i) data.push_back(static_cast<char>((bits >> (i * 8)) & 0xFF));
    for (size_t block = 0; block < data.size(); block += 64) {
        std::array<uint32_t, 64> w{};
        // Four bytes make a word, the first one on top. The cast to unsigned char matters: a
        // negative char would spread its sign bits over the whole word.
        for (size_t i = 0; i < 16; ++i)
            for (size_t k = 0; k < 4; ++k) w[i] = (w[i] << 8) | static_cast<unsigned char>(data[block + i * 4 + k]);
        // Stretches the 16 words of the block to 64. The sums here and below are meant to wrap at
        // 32 bits, which unsigned arithmetic guarantees.
        for (size_t i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // The rounds work on a copy, because the state from before the block is added back after
        // them.
        std::array<uint32_t, 8> v = h;
        for (size_t i = 0; i < 64; ++i) {
            const uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
            const uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const uint32_t t1 = v[7] + s1 + ch + kRound[i] + w[i];
            const uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
            const uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const uint32_t t2 = s0 + maj;
            // The right side is built in full from the old values before it is assigned, so the
            // shift by one place needs no temporaries. Assigning element by element would read
            // values already replaced.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (size_t i = 0; i < 8; ++i) h[i] += v[i];
    }
    std::array<unsigned char, 32> digest{};
    // Cuts each word into bytes from the top: i = 5 takes word 1 shifted right by 24 - 8 = 16.
    for (size_t i = 0; i < 32; ++i) digest[i] = static_cast<unsigned char>(h[i / 4] >> (24 - 8 * (i % 4)));
    static constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes give four characters. The 32 bytes of the digest make ten full groups and one of
    // two bytes, so the result is 44 characters long and ends in one "=".
    for (size_t i = 0; i < digest.size(); i += 3) {
        const uint32_t n = (uint32_t{digest[i]} << 16) | (i + 1 < digest.size() ? uint32_t{digest[i + 1]} << 8 : 0) |
                           (i + 2 < digest.size() ? uint32_t{digest[i + 2]} : 0);
        out.push_back(kBase64[(n >> 18) & 63]);
        out.push_back(kBase64[(n >> 12) & 63]);
        out.push_back(i + 1 < digest.size() ? kBase64[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < digest.size() ? kBase64[n & 63] : '=');
    }
    return out;
}

std::string ContentSecurityPolicy() {
    // Everything is refused but the one style sheet and the one script whose hashes match, so the
    // page can load nothing from outside. A style attribute, an inline handler or a second script
    // in the body would be blocked as well.
    return "default-src 'none'; style-src 'sha256-" + Sha256Base64(kStyle) + "'; script-src 'sha256-" +
           Sha256Base64(kScript) + "'; base-uri 'none'; form-action 'none'";
}

// The title is escaped here but the body goes in as it is, so text inside it must have been
// through Escape already.
std::string Document(const std::string& title, const std::string& body, bool complete) {
    std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Must stay ahead of the style and the script: a policy in a meta element does not cover what
    // comes before it.
    s += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + ContentSecurityPolicy() + "\">\n";
    s += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    s += "<meta name=\"generator\" content=\"mppcat\">\n";
    // Nothing may be added between the tags and kStyle, not even a newline: the browser hashes the
    // exact content, and a mismatch would leave the page without its styles.
    s += "<title>" + Escape(title) + "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n";
    // A page that is not complete says so in an attribute on the body element; nothing visible is
    // added here.
    s += complete ? "<body>\n" : "<body data-complete=\"false\">\n";
    s += body;
    // Placed after the body because the script looks up the table rows and the chart as soon as it
    // runs. Its content, like the style's, must match the hash byte for byte.
    s += "<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
    return s;
}

}  // namespace mppcat::html
