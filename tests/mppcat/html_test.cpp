// The HTML schedule's parts without a browser: escaping, links read from the Predecessors
// column, the time scale's unit and ticks, the policy's hashes, and a page made from a document
// whose texts are markup and script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/mppcat/run.h"
#include "tests/mppcat/temp_directory.h"
#include "tools/mppcat/html_page.h"
#include "tools/mppcat/working_days.h"
#include "tools/mppcat/writer.h"

namespace {

using namespace mppcat;

TEST(HtmlEscape, MarkupAndBadBytesBecomeText) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; &#39;d&#39;"},
        {"&lt;", "&amp;lt;"},
        {"tab\tline\r\nend", "tab\tline\r\nend"},
        {"nul\x01\x7f", "nul\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Pr\xC3\xBC"
         "fung \xE6\xA8\xA1",
         "Pr\xC3\xBC"
         "fung \xE6\xA8\xA1"},
        {"bad \xFF\xC3", "bad \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(html::Escape(c.in), c.out) << c.in;
}

TEST(HtmlPredecessors, IdAndTypeOfEveryEntry) {
    using Links = std::vector<std::pair<std::string, std::string>>;
    const struct {
        std::string text;
        Links links;
    } cases[] = {
        {"", {}},
        {"3", {{"3", "FS"}}},
        {"3SS+2 days", {{"3", "SS"}}},
        {"3FS-1 day, 7FF,12SF+50%", {{"3", "FS"}, {"7", "FF"}, {"12", "SF"}}},
        {"4;5SS", {{"4", "FS"}, {"5", "SS"}}},
        {"9FX", {{"9", "FS"}}},
        {"abc, ,7", {{"7", "FS"}}},
    };
    for (const auto& c : cases) {
        Links got;
        for (const html::Predecessor& p : html::ParsePredecessors(c.text)) got.emplace_back(p.id, p.type);
        EXPECT_EQ(got, c.links) << c.text;
    }
}

double Day(int32_t y, uint32_t m, uint32_t d, uint32_t hour = 0) {
    return html::DaysFromDate({y, m, d, hour, 0, 0, 0});
}

TEST(HtmlDates, DayNumbersAndBack) {
    const struct {
        int32_t year;
        uint32_t month, day;
        double days;
        std::string iso;
    } cases[] = {
        {1970, 1, 1, 0, "1970-01-01"},     {1969, 12, 31, -1, "1969-12-31"},  {2000, 2, 29, 11016, "2000-02-29"},
        {2000, 3, 1, 11017, "2000-03-01"}, {2100, 3, 1, 47541, "2100-03-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Day(c.year, c.month, c.day), c.days) << c.iso;
        EXPECT_EQ(html::IsoDate(c.days + 0.75), c.iso);
    }
    EXPECT_EQ(Day(2026, 1, 5, 12) - Day(2026, 1, 5), 0.5);
}

TEST(HtmlTimeScale, TwoTiersByThePixelsOfADay) {
    const struct {
        double first, last;
        int week_start;
        double day_width;
        std::vector<std::string> minor;  // the first labels of the lower tier
        size_t minor_ticks;
        std::vector<std::string> major;  // the first labels of the upper tier, with the year
    } cases[] = {
        // A day (and three) are drawn as a week of days, a day at most 100 px wide.
        {Day(2026, 1, 5, 8), Day(2026, 1, 5, 17), 1, 600.0 / 7, {"5", "6"}, 7, {"Jan 5, 2026"}},
        {Day(2026, 1, 5), Day(2026, 1, 8), 1, 600.0 / 7, {"5", "6"}, 7, {"Jan 5, 2026"}},
        // Weeks from Monday (Wednesday 2026-01-07 is in the week of the 5th), or from Sunday.
        {Day(2026, 1, 7), Day(2026, 3, 1), 1, 600.0 / 53, {"Jan 5", "Jan 12"}, 8, {"Jan 2026", "Feb 2026"}},
        {Day(2026, 1, 7), Day(2026, 3, 1), 0, 600.0 / 53, {"Jan 4", "Jan 11"}, 8, {"Jan 2026", "Feb 2026"}},
        {Day(2026, 1, 20), Day(2026, 11, 2), 1, 600.0 / 286, {"Jan", "Feb"}, 11, {"2026"}},
        {Day(2025, 5, 20), Day(2028, 2, 1), 1, 600.0 / 987, {"Q2", "Q3"}, 12, {"2025", "2026"}},
        // Years five at a time from a round year, decades above.
        {Day(1984, 1, 1), Day(2049, 12, 31), 1, 600.0 / 24106, {"1980", "1985"}, 14, {"1980", "1990"}},
    };
    for (const auto& c : cases) {
        const html::TimeScale scale = html::ChooseScale(c.first, c.last, c.week_start);
        SCOPED_TRACE(c.minor[0]);
        EXPECT_NEAR(scale.day_width, c.day_width, 1e-9);
        ASSERT_EQ(scale.minor.size(), c.minor_ticks);
        for (size_t i = 0; i < c.minor.size(); ++i) EXPECT_EQ(scale.minor[i].label, c.minor[i]);
        ASSERT_GE(scale.major.size(), c.major.size());
        for (size_t i = 0; i < c.major.size(); ++i) EXPECT_EQ(scale.major[i].label, c.major[i]);
        EXPECT_LE(scale.origin, c.first);
        EXPECT_GE(scale.end, c.last);
        EXPECT_EQ(scale.minor[0].day, scale.origin);
        EXPECT_EQ(scale.major[0].day, scale.origin);  // the first upper unit is labelled from the origin
        for (const auto* tier : {&scale.minor, &scale.major})
            EXPECT_TRUE(std::is_sorted(tier->begin(), tier->end(),
                                       [](const html::Tick& a, const html::Tick& b) { return a.day < b.day; }));
    }
}

TEST(HtmlCalendar, ExceptionsOverTheWeek) {
    html::ChartCalendar calendar;  // Monday to Friday
    calendar.Set(static_cast<int64_t>(Day(2026, 1, 5)), static_cast<int64_t>(Day(2026, 1, 7)), false);
    calendar.Set(static_cast<int64_t>(Day(2026, 1, 10)), static_cast<int64_t>(Day(2026, 1, 11)), true);
    const struct {
        double day;
        bool working;
    } cases[] = {{Day(2026, 1, 2), true},  {Day(2026, 1, 3), false}, {Day(2026, 1, 4), false},
                 {Day(2026, 1, 5), false}, {Day(2026, 1, 6), false}, {Day(2026, 1, 7), true},
                 {Day(2026, 1, 10), true}, {Day(2026, 1, 11), false}};
    for (const auto& c : cases) EXPECT_EQ(calendar.Working(static_cast<int64_t>(c.day)), c.working) << c.day;
}

TEST(HtmlPolicy, HashesAreSha256InBase64) {
    EXPECT_EQ(html::Sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(html::Sha256Base64("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    // Two blocks: the padding does not fit after 56 bytes.
    EXPECT_EQ(html::Sha256Base64("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE=");
}

// The number that an attribute of the first element beginning with `start` starts with; -1 when
// there is no such element.
double AttributeAfter(const std::string& svg, const std::string& start, const std::string& attribute) {
    const size_t at = svg.find(start);
    if (at == std::string::npos) return -1;
    const size_t value = svg.find(attribute + "=\"", at) + attribute.size() + 2;
    return std::stod(svg.substr(value));
}

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

html::ChartTask Task(std::string name, int level, bool summary, bool milestone, std::optional<double> start,
                     std::optional<double> finish, std::string predecessors, double complete = 0) {
    html::ChartTask t;
    t.name = std::move(name);
    t.level = level;
    t.summary = summary;
    t.milestone = milestone;
    t.start = start;
    t.finish = finish;
    t.predecessors = std::move(predecessors);
    t.complete = complete;
    return t;
}

TEST(HtmlGantt, ShapesSitOnTheirDatesLines) {
    html::Chart chart;
    chart.tasks.resize(7);
    chart.tasks[0] = Task("Phase", 0, true, false, Day(2026, 1, 5), Day(2026, 1, 9), "", 50);
    chart.tasks[1] = Task("Dig", 1, false, false, Day(2026, 1, 5), Day(2026, 1, 7), "", 25);
    chart.tasks[2] = Task("Done", 1, false, true, Day(2026, 1, 8, 17), Day(2026, 1, 8, 17), "1FS");
    chart.tasks[3] = Task("Undated", 1, false, false, std::nullopt, std::nullopt, "1");
    chart.tasks[4] = Task("Hidden", 1, false, false, Day(2026, 1, 6), Day(2026, 1, 7), "2");
    chart.tasks[4].hidden = true;
    chart.tasks[5] = Task("Critical", 1, false, false, Day(2026, 1, 6), Day(2026, 1, 7), "5");
    chart.tasks[5].critical = true;
    chart.tasks[5].resources = "Mason, <Carpenter>";
    chart.tasks[6] = Task("Manual", 1, false, false, Day(2026, 1, 6), Day(2026, 1, 8), "");
    chart.tasks[6].manual = chart.tasks[6].inactive = true;
    for (size_t i = 0; i < chart.tasks.size(); ++i) chart.row_of_id[std::to_string(i)] = i;
    chart.status_date = Day(2026, 1, 7, 12);
    const html::ChartParts parts = html::GanttChart(chart);
    const std::string& svg = parts.body;
    const auto line = [&](const char* date) {
        return AttributeAfter(svg, std::string("<line class=\"tick\" data-date=\"") + date, "x1");
    };
    const double day = line("2026-01-06") - line("2026-01-05");
    // The summary's bar and the task's bar from their start's line to their finish's.
    EXPECT_EQ(AttributeAfter(svg, "<rect class=\"summary-bar\" data-task=\"0\"", "x"), line("2026-01-05"));
    EXPECT_NEAR(AttributeAfter(svg, "<rect class=\"summary-bar\" data-task=\"0\"", "width"),
                line("2026-01-09") - line("2026-01-05"), 0.02);
    EXPECT_EQ(AttributeAfter(svg, "<rect class=\"bar\" data-task=\"1\"", "x"), line("2026-01-05"));
    EXPECT_NEAR(AttributeAfter(svg, "<rect class=\"bar\" data-task=\"1\"", "width"),
                line("2026-01-07") - line("2026-01-05"), 0.02);
    // A quarter done: the strip inside the bar covers its first quarter.
    EXPECT_EQ(AttributeAfter(svg, "<rect class=\"progress\" data-progress=\"1\"", "x"), line("2026-01-05"));
    EXPECT_NEAR(AttributeAfter(svg, "<rect class=\"progress\" data-progress=\"1\"", "width"),
                (line("2026-01-07") - line("2026-01-05")) / 4, 0.02);
    EXPECT_EQ(svg.find("data-progress=\"0\""), std::string::npos);  // a summary's bar has none
    // The milestone's diamond has its top point at 17:00 of its day.
    EXPECT_NEAR(AttributeAfter(svg, "<polygon class=\"milestone\" data-task=\"2\"", "points"),
                line("2026-01-08") + day * 17 / 24, 0.02);
    // The link reaches the milestone; the undated task and the hidden bar have neither shape nor
    // link, whichever end they are.
    EXPECT_NE(svg.find("data-from=\"1\" data-to=\"2\" data-type=\"FS\""), std::string::npos);
    for (const char* absent :
         {"data-task=\"3\"", "data-to=\"3\"", "data-task=\"4\"", "data-to=\"4\"", "data-from=\"4\""})
        EXPECT_EQ(svg.find(absent), std::string::npos) << absent;
    // The row's kind is its group's class (the style sheet colours them); the resources follow
    // the bar, escaped.
    EXPECT_NE(svg.find("<g class=\"row critical\" data-row=\"5\">"), std::string::npos);
    EXPECT_NE(svg.find("<g class=\"row inactive manual\" data-row=\"6\">"), std::string::npos);
    EXPECT_EQ(Count(svg, "<rect class=\"manual-end\""), 2u);
    EXPECT_NEAR(AttributeAfter(svg, "<text class=\"resources\"", "x"), line("2026-01-07") + 5, 0.02);
    EXPECT_NE(svg.find(">Mason, &lt;Carpenter&gt;</text>"), std::string::npos);
    // The weekend of the 10th and 11th shaded, the status date a line at its hour.
    EXPECT_NE(svg.find("<rect class=\"nonworking\" data-from=\"2026-01-10\" data-to=\"2026-01-12\""),
              std::string::npos);
    EXPECT_NEAR(AttributeAfter(svg, "<line class=\"status-date\"", "x1"), line("2026-01-07") + day / 2, 0.02);
    EXPECT_EQ(svg.find("current-date"), std::string::npos);
    // The head: the week with its year above the days.
    EXPECT_NE(parts.head.find(">Jan 5, 2026</text>"), std::string::npos);
    EXPECT_NE(parts.head.find(">6</text>"), std::string::npos);
}

mppfilter::Cell Text(std::string s) {
    mppfilter::Cell c;
    c.type = mppfilter::CellType::kText;
    c.text = std::move(s);
    return c;
}

mppfilter::Cell Date(int32_t y, uint32_t m, uint32_t d) {
    mppfilter::Cell c;
    c.type = mppfilter::CellType::kDateTime;
    c.value = mppfilter::DateTime{y, m, d, 0, 0, 0, 0};
    c.text = std::get<mppfilter::DateTime>(c.value).ToString();
    return c;
}

// A date-time cell, as the date columns carry them.
mppfilter::Cell DateTime(int32_t y, uint32_t m, uint32_t d, uint32_t hour, uint32_t minute) {
    mppfilter::Cell c;
    c.type = mppfilter::CellType::kDateTime;
    c.value = mppfilter::DateTime{y, m, d, hour, minute, 0, 0, true};
    c.text = std::get<mppfilter::DateTime>(c.value).ToString();
    return c;
}

mppfilter::Cell Flag(bool on) {
    mppfilter::Cell c;
    c.type = mppfilter::CellType::kFlag;
    c.value = on;
    c.text = on ? "Yes" : "No";
    return c;
}

mppfilter::Cell Missing() {
    mppfilter::Cell c;
    c.text = "NA";
    c.missing = true;
    return c;
}

mppfilter::Cell Integer(int64_t v) {
    mppfilter::Cell c;
    c.type = mppfilter::CellType::kInteger;
    c.value = v;
    c.text = std::to_string(v);
    c.bare_number = true;
    return c;
}

mppfilter::Section MakeSection(std::string key, std::vector<std::string> names) {
    mppfilter::Section s;
    s.key = std::move(key);
    for (std::string& n : names) s.columns.push_back({std::move(n)});
    return s;
}

// A document whose every text is hostile markup: what the file holds must stay text.
std::string HostilePage() {
    std::ostringstream out;
    Destination destination = Destination::Stdout(out);
    std::unique_ptr<Writer> writer = MakeHtmlWriter(&destination);
    writer->OnBegin({"<b>plan</b>.mpp", 1228, "Microsoft Project 2010"});
    mppfilter::Property title;
    title.code = 6;
    title.name = "Title";
    title.text = "</title><script>alert('title')</script>";
    writer->OnProperty(title);
    mppfilter::Property custom = title;
    custom.code = 500;
    custom.name = "<img src=x onerror=alert(1)>";
    custom.text = "\"><svg onload=alert(2)>";
    writer->OnProperty(custom);
    const mppfilter::Section tasks =
        MakeSection("tasks", {"ID", "Name", "Outline Level", "Start", "Finish", "Predecessors"});
    writer->OnSectionBegin(tasks);
    writer->OnRecord(tasks, {{Integer(1), Text("<script>alert('task')</script>"), Integer(1), Date(2026, 1, 5),
                              Date(2026, 1, 6), Text("")}});
    writer->OnRecord(tasks, {{Integer(2), Text("]]><style>*{display:none}</style>"), Integer(2), Date(2026, 1, 7),
                              Date(2026, 1, 8), Text("1\"><script>alert(3)</script>")}});
    writer->OnSectionEnd(tasks);
    const mppfilter::Section resources = MakeSection("resources", {"ID", "Resource Name"});
    writer->OnSectionBegin(resources);
    writer->OnRecord(resources, {{Integer(1), Text("<iframe src=\"http://evil.invalid\"></iframe>")}});
    writer->OnSectionEnd(resources);
    writer->OnEnd(true, true);
    return out.str();
}

// The page of a task from Monday 08:00 to Wednesday 17:00 and a milestone on Thursday at 17:00:
// the shapes are drawn at their hour, the milestone's diamond late on its day (not at its
// start), the table shows a missing date as NA and a name as stored, indented by its level; a
// task without dates has no shape.
TEST(HtmlPage, ShapesAtTheirHourAndMissingDatesAsNA) {
    std::ostringstream out;
    Destination destination = Destination::Stdout(out);
    std::unique_ptr<Writer> writer = MakeHtmlWriter(&destination);
    writer->OnBegin({"plan.mpp", 1228, "Microsoft Project 2010"});
    const mppfilter::Section tasks = MakeSection(
        "tasks", {"ID", "Name", "Outline Level", "Start", "Finish", "Actual Start", "Milestone", "Predecessors"});
    writer->OnSectionBegin(tasks);
    writer->OnRecord(tasks, {{Integer(1), Text("Dig"), Integer(2), DateTime(2026, 1, 5, 8, 0),
                              DateTime(2026, 1, 7, 17, 0), Missing(), Flag(false), Text("")}});
    writer->OnRecord(tasks, {{Integer(2), Text("Done"), Integer(2), DateTime(2026, 1, 8, 17, 0),
                              DateTime(2026, 1, 8, 17, 0), Missing(), Flag(true), Text("1")}});
    writer->OnRecord(tasks,
                     {{Integer(3), Text("Later"), Integer(1), Missing(), Missing(), Missing(), Flag(false), Text("")}});
    writer->OnSectionEnd(tasks);
    writer->OnEnd(true, true);
    const std::string page = out.str();
    const auto line = [&](const char* date) {
        return AttributeAfter(page, std::string("<line class=\"tick\" data-date=\"") + date, "x1");
    };
    const double day = line("2026-01-09") - line("2026-01-08");
    ASSERT_GT(day, 0);
    EXPECT_NEAR(AttributeAfter(page, "<rect class=\"bar\" data-task=\"0\"", "x"), line("2026-01-05") + day / 3, 0.02);
    EXPECT_NEAR(AttributeAfter(page, "<rect class=\"bar\" data-task=\"0\"", "width"),
                line("2026-01-07") + day * 17 / 24 - (line("2026-01-05") + day / 3), 0.02);
    EXPECT_NEAR(AttributeAfter(page, "<polygon class=\"milestone\" data-task=\"1\"", "points"),
                line("2026-01-08") + day * 17 / 24, 0.02);
    EXPECT_NE(page.find("<td class=\"name\" title=\"Later\">Later</td><td class=\"start\" title=\"NA\">NA</td>"
                        "<td class=\"finish\" title=\"NA\">NA</td>"),
              std::string::npos);
    EXPECT_NE(
        page.find("<tr data-level=\"2\"><td class=\"id\" title=\"1\">1</td><td class=\"name\" title=\"Dig\">Dig</td>"),
        std::string::npos);
    EXPECT_NE(page.find("<td class=\"start\" title=\"2026-01-05T08:00\">2026-01-05T08:00</td>"), std::string::npos);
}

// The project's calendar from the calendar sections: a calendar on a base that works Monday to
// Saturday, its own Wednesdays off, a holiday of two days, every second Friday of the base's
// weekly exception, the fourth Thursday of January by a yearly one and the 27th of every second
// month by a monthly one; the status date a line. Its name chooses it, not its place.
TEST(HtmlPage, NonWorkingDaysOfTheProjectsCalendar) {
    std::ostringstream out;
    Destination destination = Destination::Stdout(out);
    std::unique_ptr<Writer> writer = MakeHtmlWriter(&destination);
    writer->OnBegin({"plan.mpp", 1228, "Microsoft Project 2010"});
    const auto section = [&](const char* key, std::vector<std::string> columns,
                             std::vector<std::vector<mppfilter::Cell>> rows) {
        const mppfilter::Section s = MakeSection(key, std::move(columns));
        writer->OnSectionBegin(s);
        for (auto& cells : rows) writer->OnRecord(s, {std::move(cells)});
        writer->OnSectionEnd(s);
    };
    section("tasks", {"ID", "Name", "Start", "Finish"},
            {{Integer(1), Text("Build"), DateTime(2026, 1, 5, 8, 0), DateTime(2026, 1, 30, 17, 0)}});
    section("calendars", {"Unique ID", "Name", "Base Calendar Unique ID"},
            {{Integer(1), Text("Standard"), Missing()},
             {Integer(2), Text("Six days"), Missing()},
             {Integer(3), Text("Site"), Integer(2)}});
    std::vector<std::vector<mppfilter::Cell>> hours;
    for (int64_t day = 1; day <= 7; ++day) {
        hours.push_back({Integer(2), Integer(day), Text(day == 1 ? "Nonworking" : "Working")});
        hours.push_back({Integer(1), Integer(day), Text(day == 1 || day == 7 ? "Nonworking" : "Working")});
    }
    hours.push_back({Integer(3), Integer(4), Text("Nonworking")});  // the site's Wednesdays
    section("calendar_hours", {"Calendar Unique ID", "Day", "Day Type"}, std::move(hours));
    section("calendar_exceptions",
            {"Calendar Unique ID", "Start", "Finish", "Working", "Recurrence", "Period", "Days of Week", "Month Day",
             "Month Position", "Month Item", "Month"},
            {{Integer(3), Date(2026, 1, 12), Date(2026, 1, 13), Flag(false), Text("Daily"), Integer(1), Text(""),
              Missing(), Text(""), Text(""), Text("")},
             {Integer(2), Date(2026, 1, 9), Date(2026, 1, 31), Flag(false), Text("Weekly"), Integer(2), Text("Friday"),
              Missing(), Text(""), Text(""), Text("")},
             {Integer(3), Date(2025, 1, 1), Date(2030, 1, 1), Flag(false), Text("Yearly"), Missing(), Text(""),
              Missing(), Text("Fourth"), Text("Thursday"), Text("January")},
             {Integer(3), Date(2025, 11, 27), Date(2026, 3, 1), Flag(false), Text("Monthly"), Integer(2), Text(""),
              Integer(27), Text(""), Text(""), Text("")},
             {Integer(1), Date(2026, 1, 6), Date(2026, 1, 6), Flag(false), Text(""), Missing(), Text(""), Missing(),
              Text(""), Text(""), Text("")}});
    section("project", {"Status Date", "Current Date", "Calendar", "Week Starts On"},
            {{DateTime(2026, 1, 14, 17, 0), Missing(), Text("Site"), Text("Monday")}});
    writer->OnEnd(true, true);
    const std::string page = out.str();
    std::vector<std::pair<std::string, std::string>> shaded;
    const std::string mark = "<rect class=\"nonworking\" data-from=\"";
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1))
        shaded.emplace_back(page.substr(at + mark.size(), 10), page.substr(at + mark.size() + 21, 10));
    // The scale runs from Monday the 5th to the task's last day.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"2026-01-07", "2026-01-08"},  // Wednesday (not the Standard calendar's Tuesday the 6th)
        {"2026-01-09", "2026-01-10"},  // the first Friday of the weekly exception
        {"2026-01-11", "2026-01-15"},  // Sunday, the two days' holiday, Wednesday
        {"2026-01-18", "2026-01-19"},  // Sunday
        {"2026-01-21", "2026-01-24"},  // Wednesday, the fourth Thursday, the second Friday after the 9th
        {"2026-01-25", "2026-01-26"},  // Sunday
        {"2026-01-27", "2026-01-29"},  // the 27th (two months after November's), Wednesday
    };
    EXPECT_EQ(shaded, expected);
    EXPECT_NE(page.find("<line class=\"status-date\" data-date=\"2026-01-14\""), std::string::npos);
}

// Overlapping exceptions: a calendar's own before its base's; within one calendar a day range
// before a yearly one before a monthly one before a weekly one, whatever their order; of two of
// one kind the first. Friday 2023-05-12 is covered by one of each in the second calendar.
TEST(WorkingDays, OverlappingExceptions) {
    WorkingDays days;
    const auto add = [&](const char* key, std::vector<std::string> columns,
                         std::vector<std::vector<mppfilter::Cell>> rows) {
        const mppfilter::Section s = MakeSection(key, std::move(columns));
        for (auto& cells : rows) days.Add(s, {std::move(cells)});
    };
    add("calendars", {"Unique ID", "Name", "Base Calendar Unique ID"},
        {{Integer(1), Text("Standard"), Missing()}, {Integer(2), Text("Site"), Integer(1)}});
    const auto exception = [](int64_t calendar, mppfilter::Cell start, mppfilter::Cell finish, bool working,
                              const char* recurrence, int64_t period, const char* days_of_week, int64_t month_day,
                              const char* position, const char* item, const char* month) {
        return std::vector<mppfilter::Cell>{Integer(calendar),
                                            start,
                                            finish,
                                            Flag(working),
                                            Text(recurrence),
                                            Integer(period),
                                            Text(days_of_week),
                                            Integer(month_day),
                                            Text(position),
                                            Text(item),
                                            Text(month)};
    };
    add("calendar_exceptions",
        {"Calendar Unique ID", "Start", "Finish", "Working", "Recurrence", "Period", "Days of Week", "Month Day",
         "Month Position", "Month Item", "Month"},
        {
            // The base: the 12th to the 19th off; its derived calendar works the 15th and 16th.
            exception(1, Date(2023, 6, 12), Date(2023, 6, 19), false, "", 1, "", 0, "", "", ""),
            exception(2, Date(2023, 5, 12), Date(2023, 5, 12), false, "Daily", 1, "", 0, "", "", ""),
            exception(2, Date(2023, 5, 12), Date(2044, 5, 27), false, "Weekly", 2, "Friday", 0, "", "", ""),
            exception(2, Date(2023, 5, 12), Date(2023, 12, 12), true, "Monthly", 1, "", 12, "", "", ""),
            exception(2, Date(2023, 5, 12), Date(2028, 5, 12), true, "Yearly", 1, "", 0, "Second", "Friday", "May"),
            exception(2, Date(2023, 6, 15), Date(2023, 6, 16), true, "", 1, "", 0, "", "", ""),
            exception(2, Date(2023, 6, 16), Date(2023, 6, 16), false, "", 1, "", 0, "", "", ""),
            // Mondays and Fridays of every second week from a Wednesday: weeks from its Sunday.
            exception(2, Date(2023, 7, 5), Date(2023, 7, 31), false, "Weekly", 2, "Monday, Friday", 0, "", "", ""),
        });
    const struct {
        int64_t calendar;
        double day;
        bool working;
        const char* why;
    } cases[] = {
        {2, Day(2023, 5, 12), false, "the day range over the yearly, monthly and weekly ones"},
        {2, Day(2024, 5, 10), true, "the yearly one over the weekly one"},
        {2, Day(2023, 8, 12), true, "the monthly one on a Saturday"},
        {2, Day(2023, 5, 26), false, "the weekly one alone"},
        {2, Day(2023, 5, 19), true, "a Friday of the other week"},
        {2, Day(2023, 6, 14), false, "the base's range"},
        {2, Day(2023, 6, 15), true, "the calendar's own over its base's"},
        {2, Day(2023, 6, 16), true, "of two ranges, the first"},
        {1, Day(2023, 6, 15), false, "the base itself"},
        {2, Day(2023, 7, 7), false, "the first week's Friday"},
        {2, Day(2023, 7, 10), true, "the second week's Monday"},
        {2, Day(2023, 7, 17), false, "the third week's Monday"},
        {2, Day(2023, 7, 22), false, "a Saturday of the week"},
        {7, Day(2023, 7, 22), false, "a calendar not held: Monday to Friday"},
        {7, Day(2023, 7, 21), true, "a calendar not held: Monday to Friday"},
    };
    for (const auto& c : cases) EXPECT_EQ(days.Working(c.calendar, static_cast<int64_t>(c.day)), c.working) << c.why;
}

// Saves whose calendar has overlapping exceptions and a task of 1305 days over them: the days
// the rule makes working from the task's start to its finish are the 1305 that Microsoft Project
// counted, the finish one of them.
TEST(WorkingDays, TheTaskFinishesOfTheExceptionPrecedenceSaves) {
    const std::filesystem::path misc = std::filesystem::path(MPP_CORPUS_DIR) / "misc";
    if (!std::filesystem::exists(misc)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    struct Days : mppfilter::Visitor {
        WorkingDays days;
        std::string calendar;
        std::vector<std::pair<double, double>> tasks;  // start and finish of each task of a duration
        void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override {
            const auto cell = [&](const char* column) -> const mppfilter::Cell* {
                const int at = section.ColumnIndex(column);
                return at < 0 || static_cast<size_t>(at) >= row.cells.size() ? nullptr
                                                                             : &row.cells[static_cast<size_t>(at)];
            };
            if (section.key == "project") {
                calendar = cell("Calendar")->text;
            } else if (section.key == "tasks") {
                const mppfilter::Cell *start = cell("Start"), *finish = cell("Finish");
                if (start->type == mppfilter::CellType::kDateTime && finish->type == mppfilter::CellType::kDateTime)
                    tasks.emplace_back(html::DaysFromDate(start->date_time()), html::DaysFromDate(finish->date_time()));
            } else {
                days.Add(section, row);
            }
        }
    };
    const mppfilter::Reader reader(MPP_FILTER_PATH);
    for (const char* name : {"daily", "weekly", "yearly"}) {
        const std::filesystem::path path = misc / ("calendar-exception-precedence-" + std::string(name) + ".mpp");
        Days read;
        reader.Stream(path.string(), read);
        const std::optional<int64_t> calendar = read.days.IdOf(read.calendar);
        ASSERT_TRUE(calendar) << path;
        ASSERT_EQ(read.tasks.size(), 2u) << path;  // the project summary, then the task
        const auto first = static_cast<int64_t>(std::floor(read.tasks[1].first));
        const auto last = static_cast<int64_t>(std::floor(read.tasks[1].second));
        int64_t working = 0;
        for (int64_t d = first; d <= last; ++d) working += read.days.Working(*calendar, d) ? 1 : 0;
        EXPECT_EQ(working, 1305) << path;
        EXPECT_TRUE(read.days.Working(*calendar, last)) << path;
    }
}

TEST(HtmlPage, FileTextsNeverBecomeMarkup) {
    const std::string page = HostilePage();
    // The page's own script, style and title, once each; nothing the file holds opens another.
    EXPECT_EQ(Count(page, "<script"), 1u);
    EXPECT_EQ(Count(page, "<style"), 1u);
    EXPECT_EQ(Count(page, "<title>"), 1u + 2u);  // the page's, and the chart's two name tips
    for (const char* tag : {"<img", "<iframe", "<svg onload", "<b>"}) EXPECT_EQ(Count(page, tag), 0u) << tag;
    for (const char* escaped :
         {"&lt;script&gt;alert(&#39;task&#39;)&lt;/script&gt;",
          "&lt;/title&gt;&lt;script&gt;alert(&#39;title&#39;)&lt;/script&gt;", "&lt;img src=x onerror=alert(1)&gt;",
          "&quot;&gt;&lt;svg onload=alert(2)&gt;", "&lt;iframe src=&quot;http", "&lt;b&gt;plan&lt;/b&gt;.mpp"})
        EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
    // The link of a Predecessors text with markup after its ID is still drawn, from row 0.
    EXPECT_NE(page.find("data-from=\"0\" data-to=\"1\" data-type=\"FS\""), std::string::npos);
}

TEST(HtmlPage, PolicyAdmitsOnlyThePagesOwnStyleAndScript) {
    const std::string page = HostilePage();
    const std::string policy = html::ContentSecurityPolicy();
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">"), std::string::npos);
    EXPECT_EQ(policy.rfind("default-src 'none'; ", 0), 0u);
    const auto body = [&](const std::string& tag) {
        const size_t open = page.find("<" + tag + ">") + tag.size() + 2;
        return page.substr(open, page.find("</" + tag + ">", open) - open);
    };
    EXPECT_NE(policy.find("style-src 'sha256-" + html::Sha256Base64(body("style")) + "'"), std::string::npos);
    EXPECT_NE(policy.find("script-src 'sha256-" + html::Sha256Base64(body("script")) + "'"), std::string::npos);
    // No inline style attributes: the policy would drop them.
    EXPECT_EQ(Count(page, " style="), 0u);
}

TEST(HtmlPage, AFileTheFilterRefusedWritesNoPage) {
    std::ostringstream out;
    Destination destination = Destination::Stdout(out);
    std::unique_ptr<Writer> writer = MakeHtmlWriter(&destination);
    writer->OnBegin({"x.mpp", 0, "unknown version"});
    writer->OnEnd(false, false);
    EXPECT_EQ(out.str(), "");
}

class HtmlCommand : public mpp::testing::TempDirectory {};

// Where the page goes: the file --out names, schedule.html in a directory --out names, or stdout;
// one page, on stdout or in a file, cannot take several files.
TEST_F(HtmlCommand, OutNamesThePageOrItsDirectory) {
    const std::string page = (dir_ / "plan.html").string(), folder = (dir_ / "pages").string();
    const struct {
        std::vector<std::string> args;
        int exit_code;
        std::string written;  // the page's path; "" for stdout, or nothing when the command fails
    } cases[] = {
        {{"--out", page, MPP_SAMPLE_PATH}, 0, page},
        {{"--out", folder, MPP_SAMPLE_PATH}, 0, folder + "/schedule.html"},
        {{MPP_SAMPLE_PATH}, 0, ""},
        {{"--out", page, MPP_SAMPLE_PATH, MPP_SAMPLE_PATH}, 1, ""},
        {{MPP_SAMPLE_PATH, MPP_SAMPLE_PATH}, 1, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {MPPCAT_PATH, "--format", "html"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const mpp::testing::Ran r = mpp::testing::RunProgram(argv);
        SCOPED_TRACE(c.args.size());
        ASSERT_EQ(r.exit_code, c.exit_code) << r.err;
        if (c.exit_code != 0) {
            EXPECT_EQ(r.out, "");
            continue;
        }
        const std::string written = c.written.empty() ? r.out : Read(c.written);
        EXPECT_EQ(written.rfind("<!DOCTYPE html>\n", 0), 0u);
        EXPECT_NE(written.find("<title>mppfilter sample</title>"), std::string::npos);
        EXPECT_NE(written.find("Lay the foundations"), std::string::npos);
        if (!c.written.empty()) {
            EXPECT_EQ(r.out, "");
        }
    }
}

}  // namespace
