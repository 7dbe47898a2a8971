// The HTML schedule: one self-contained page with the document's properties, the task table
// (outline indented, summary rows bold and collapsible), a Gantt chart drawn as inline SVG and
// the resources and assignments below. The page loads nothing: its one style sheet and its one
// script are inline and named by their SHA-256 in a Content-Security-Policy that forbids
// everything else, and every text from the file is escaped, so that no file content can become
// markup, style or script.
//
// The chart needs the whole task list (its time scale spans the project), so the writer keeps
// the few fields it shows and writes the page when the run ends. The task table and the chart
// share their rows, side by side under one sticky header; the project's calendar shades the
// non-working days, its status date and current date are lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "html_page.h"
#include "working_days.h"
#include "writer.h"

namespace mppcat {
namespace {

// The task fields the page uses, by Microsoft Project's column names.
struct TaskRow {
    std::string id, name;
    int level = 0;
    bool summary = false, milestone = false, critical = false, hidden = false, inactive = false, manual = false;
    std::string resources;  // Resource Names, or the assignments' resources where the file has no such column
    std::optional<double> start, finish;  // days since 1970-01-01, with the time of day as a fraction
    std::string predecessors;
    double complete = 0;
    std::vector<std::string> shown;  // the cells of the table's columns
};

// The columns each table shows, those the file has, in this order.
constexpr std::array kTaskColumns = {"ID", "Name", "Duration", "Start", "Finish", "Predecessors", "Resource Names"};
constexpr std::array kResourceColumns = {"ID",    "Resource Name", "Name",          "Type",          "Initials",
                                         "Group", "Max Units",     "Standard Rate", "Overtime Rate", "Cost Per Use",
                                         "Work",  "Cost"};
constexpr std::array kAssignmentColumns = {"ID",   "Name",  "Resource Name", "Assignment Units",
                                           "Work", "Start", "Finish",        "Cost"};

// A table as shown: the chosen columns' names, their positions in the section, and the rows.
struct ShownTable {
    std::vector<std::string> headers;
    std::vector<int> positions;
    std::vector<std::vector<std::string>> rows;

    template <size_t N>
    void Choose(const mppfilter::Section& section, const std::array<const char*, N>& wanted) {
        headers.clear();
        positions.clear();
        for (const char* name : wanted) {
            const int at = section.ColumnIndex(name);
            if (at < 0) continue;
            headers.emplace_back(name);
            positions.push_back(at);
        }
    }
    std::vector<std::string> Pick(const mppfilter::Row& row) const {
        std::vector<std::string> cells;
        for (int at : positions)
            cells.push_back(static_cast<size_t>(at) < row.cells.size() ? row.cells[static_cast<size_t>(at)].text : "");
        return cells;
    }
};

const mppfilter::Cell* CellOf(const mppfilter::Section& section, const mppfilter::Row& row, const char* column) {
    const int at = section.ColumnIndex(column);
    if (at < 0 || static_cast<size_t>(at) >= row.cells.size()) return nullptr;
    return &row.cells[static_cast<size_t>(at)];
}

// A flag column that is set.
bool IsSet(const mppfilter::Cell* cell) {
    return cell != nullptr && cell->type == mppfilter::CellType::kFlag && cell->flag();
}

std::optional<double> DaysOf(const mppfilter::Cell* cell) {
    if (cell == nullptr || cell->type != mppfilter::CellType::kDateTime) return std::nullopt;
    return html::DaysFromDate(cell->date_time());
}

std::string TextOf(const mppfilter::Section& section, const mppfilter::Row& row, const char* column) {
    const mppfilter::Cell* cell = CellOf(section, row, column);
    return cell == nullptr || cell->missing ? std::string() : cell->text;
}

constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

class HtmlWriter : public Writer {
public:
    explicit HtmlWriter(Destination* destination) : destination_(destination) {}

    void OnBegin(const FileInfo& info) override { info_ = info; }
    void OnProperty(const mppfilter::Property& property) override {
        properties_.push_back({property.name, property.text});
    }

    void OnSectionBegin(const mppfilter::Section& section) override {
        calendar_section_ = section.key.rfind("calendar", 0) == 0 || section.key == "project";
        current_ = section.key == "tasks"         ? &tasks_table_
                   : section.key == "resources"   ? &resources_
                   : section.key == "assignments" ? &assignments_
                                                  : nullptr;
        if (current_ == &tasks_table_) tasks_table_.Choose(section, kTaskColumns);
        if (current_ == &resources_) resources_.Choose(section, kResourceColumns);
        if (current_ == &assignments_) assignments_.Choose(section, kAssignmentColumns);
    }

    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override {
        if (calendar_section_) {
            if (section.key == "project") {
                status_date_ = DaysOf(CellOf(section, row, "Status Date"));
                current_date_ = DaysOf(CellOf(section, row, "Current Date"));
                project_calendar_ = TextOf(section, row, "Calendar");
                const std::string week = TextOf(section, row, "Week Starts On");
                for (size_t d = 0; d < kWeekdays.size(); ++d)
                    if (week == kWeekdays[d]) week_start_ = static_cast<int>(d);
            } else {
                calendars_.Add(section, row);
            }
            return;
        }
        if (current_ == nullptr) return;
        if (current_ == &assignments_) {
            // Each task's resources, for a file whose tasks do not name them in Resource Names.
            const std::string task = TextOf(section, row, "ID"), resource = TextOf(section, row, "Resource Name");
            if (!resource.empty()) assigned_[task] += (assigned_[task].empty() ? "" : ", ") + resource;
        }
        if (current_ != &tasks_table_) {
            current_->rows.push_back(current_->Pick(row));
            return;
        }
        TaskRow task;
        const auto text = [&](const char* column) {
            const mppfilter::Cell* cell = CellOf(section, row, column);
            return cell == nullptr ? std::string() : cell->text;
        };
        task.id = text("ID");
        // The name as stored: the outline level indents it.
        task.name = text("Name");
        const mppfilter::Cell* level = CellOf(section, row, "Outline Level");
        if (level != nullptr && level->type == mppfilter::CellType::kInteger)
            task.level = static_cast<int>(std::clamp<int64_t>(level->integer(), 0, 100));
        task.summary = IsSet(CellOf(section, row, "Summary"));
        task.milestone = IsSet(CellOf(section, row, "Milestone"));
        task.critical = IsSet(CellOf(section, row, "Critical"));
        task.hidden = IsSet(CellOf(section, row, "Hide Bar"));
        const mppfilter::Cell* active = CellOf(section, row, "Active");
        task.inactive = active != nullptr && active->type == mppfilter::CellType::kFlag && !active->flag();
        task.manual = TextOf(section, row, "Task Mode") == "Manually Scheduled";
        task.resources = TextOf(section, row, "Resource Names");
        const mppfilter::Cell* start = CellOf(section, row, "Start");
        const mppfilter::Cell* finish = CellOf(section, row, "Finish");
        task.start = DaysOf(start);
        task.finish = DaysOf(finish);
        const mppfilter::Cell* duration = CellOf(section, row, "Duration");
        if (duration != nullptr && duration->type == mppfilter::CellType::kDuration && duration->duration().hours == 0)
            task.milestone = true;
        // A finish without a time of day is a calendar date: the task works through that day. A
        // date-time is drawn at its hour (a milestone at 17:00 at 17:00 of its day).
        if (task.finish && !task.milestone && !finish->date_time().has_time) *task.finish += 1;
        task.predecessors = text("Predecessors");
        if (const mppfilter::Cell* complete = CellOf(section, row, "% Complete")) {
            if (complete->type == mppfilter::CellType::kInteger)
                task.complete = static_cast<double>(complete->integer());
            if (complete->type == mppfilter::CellType::kReal) task.complete = complete->real();
        }
        task.shown = tasks_table_.Pick(row);
        // The Name cell shows the name as the page indents it.
        for (size_t i = 0; i < tasks_table_.headers.size(); ++i)
            if (tasks_table_.headers[i] == "Name") task.shown[i] = task.name;
        tasks_.push_back(std::move(task));
    }

    void OnSectionEnd(const mppfilter::Section&) override { current_ = nullptr; }

    void OnEnd(bool opened, bool complete) override {
        if (!opened) return;
        complete_ = complete;
        // A task is a summary when the file says so or when the next task is inside it; a
        // summary is drawn as its bar also when it lasts no time.
        for (size_t i = 0; i + 1 < tasks_.size(); ++i)
            if (tasks_[i + 1].level > tasks_[i].level) tasks_[i].summary = true;
        for (TaskRow& task : tasks_) {
            if (task.summary) task.milestone = false;
            if (task.resources.empty()) task.resources = assigned_[task.id];
        }
        std::ostream* out = destination_->Open("schedule", ".html");
        if (out == nullptr) return;
        *out << Page();
        destination_->Close();
    }

    std::string error() const override { return destination_->error(); }

private:
    std::string Page() const;
    std::string TaskTable() const;
    html::ChartParts Chart() const;

    Destination* destination_;
    FileInfo info_;
    std::vector<std::pair<std::string, std::string>> properties_;
    std::vector<TaskRow> tasks_;
    ShownTable tasks_table_, resources_, assignments_;
    ShownTable* current_ = nullptr;
    bool calendar_section_ = false;  // the project's settings or a calendar section
    WorkingDays calendars_;
    std::string project_calendar_;
    int week_start_ = 1;
    std::optional<double> status_date_, current_date_;
    std::map<std::string, std::string> assigned_;  // task ID to its assignments' resources
    bool complete_ = true;                         // the reading went to the end
};

// The class of a task table column, for its width: "name", "start", "resource-names".
std::string ColumnClass(const std::string& header) {
    std::string css;
    for (const char c : header) {
        if (c >= 'A' && c <= 'Z')
            css += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            css += c;
        else if (!css.empty() && css.back() != '-')
            css += '-';
    }
    return css;
}

// A table of rows of texts, every text escaped.
std::string PlainTable(const std::string& css_class, const ShownTable& table) {
    if (table.rows.empty()) return "<p class=\"empty\">None in the file.</p>\n";
    std::string s = "<table class=\"grid " + css_class + "\"><thead><tr>";
    for (const std::string& h : table.headers) s += "<th>" + html::Escape(h) + "</th>";
    s += "</tr></thead><tbody>\n";
    for (const auto& row : table.rows) {
        s += "<tr>";
        for (const std::string& cell : row) s += "<td>" + html::Escape(cell) + "</td>";
        s += "</tr>\n";
    }
    return s + "</tbody></table>\n";
}

std::string HtmlWriter::TaskTable() const {
    std::string s = "<table class=\"grid tasks\"><thead><tr>";
    for (const std::string& h : tasks_table_.headers)
        s += "<th class=\"" + ColumnClass(h) + "\">" + html::Escape(h) + "</th>";
    s += "</tr></thead><tbody>\n";
    for (const TaskRow& task : tasks_) {
        s += "<tr data-level=\"" + std::to_string(task.level) + "\"";
        std::string css;
        for (const auto& [on, name] : {std::pair{task.summary, "summary"}, std::pair{task.critical, "critical"},
                                       std::pair{task.inactive, "inactive"}, std::pair{task.manual, "manual"}})
            if (on) css += css.empty() ? name : std::string(" ") + name;
        if (!css.empty()) s += " class=\"" + css + "\"";
        s += ">";
        for (size_t i = 0; i < task.shown.size(); ++i) {
            // The full text as the cell's tooltip: a narrow column cuts it short.
            const std::string text = html::Escape(task.shown[i]);
            s += "<td class=\"" + ColumnClass(tasks_table_.headers[i]) + "\" title=\"" + text + "\">";
            if (tasks_table_.headers[i] == "Name" && task.summary)
                s += "<button type=\"button\" class=\"toggle\" aria-expanded=\"true\">&#9662;</button>";
            s += text + "</td>";
        }
        s += "</tr>\n";
    }
    return s + "</tbody></table>\n";
}

html::ChartParts HtmlWriter::Chart() const {
    html::Chart chart;
    for (const TaskRow& task : tasks_) {
        html::ChartTask c;
        c.name = task.name;
        c.level = task.level;
        c.start = task.start;
        c.finish = task.finish;
        c.summary = task.summary;
        c.milestone = task.milestone;
        c.predecessors = task.predecessors;
        c.complete = std::isfinite(task.complete) ? std::clamp(task.complete, 0.0, 100.0) : 0;
        c.critical = task.critical;
        c.hidden = task.hidden;
        c.inactive = task.inactive;
        c.manual = task.manual;
        c.resources = task.resources;
        chart.row_of_id.emplace(task.id, chart.tasks.size());
        chart.tasks.push_back(std::move(c));
    }
    // The calendar over the days the chart can show: the tasks' and the status date's, and the
    // units the scale rounds them out to.
    double first = 0, last = 0;
    bool any = false;
    for (const TaskRow& task : tasks_)
        for (const std::optional<double>& d : {task.start, task.finish, status_date_})
            if (d && std::isfinite(*d)) {
                first = any ? std::min(first, *d) : *d;
                last = any ? std::max(last, *d) : *d;
                any = true;
            }
    constexpr double kScaleRoom = 400;  // days: the scale ends at whole units, a year at most
    // A calendar the file does not hold: Monday to Friday.
    if (const std::optional<int64_t> calendar = calendars_.IdOf(project_calendar_); any && calendar) {
        const auto to = static_cast<int64_t>(std::ceil(last + kScaleRoom));
        for (auto d = static_cast<int64_t>(std::floor(first - kScaleRoom)); d < to; ++d)
            chart.calendar.Set(d, d + 1, calendars_.Working(*calendar, d));
    }
    chart.calendar.week_start = week_start_;
    chart.status_date = status_date_;
    chart.current_date = current_date_;
    return html::GanttChart(chart);
}

std::string HtmlWriter::Page() const {
    std::string title;
    for (const auto& [name, value] : properties_)
        if (name == "Title" && !value.empty()) title = value;
    if (title.empty()) title = std::filesystem::path(info_.path).filename().string();

    // A reading that stopped part way says so above everything else, in the page's own markup
    // (its style sheet stays that of every page).
    std::string body =
        complete_ ? ""
                  : "<p class=\"incomplete\" role=\"alert\"><strong>Incomplete:</strong> the reading of this file "
                    "stopped part way (the file is damaged or memory ran out), and this page shows only what was "
                    "read before it.</p>\n";
    body += "<header><h1>" + html::Escape(title) + "</h1><p class=\"file\">" + html::Escape(info_.path) + " &middot; " +
            html::Escape(info_.format_name) + " (" + std::to_string(info_.file_id) + ")</p></header>\n";
    body += "<section id=\"properties\"><h2>Properties</h2><table class=\"props\"><tbody>\n";
    for (const auto& [name, value] : properties_)
        body += "<tr><th>" + html::Escape(name) + "</th><td>" + html::Escape(value) + "</td></tr>\n";
    body += "</tbody></table></section>\n";
    // The task table and the chart side by side, row beside row, in one pane that scrolls under
    // their sticky heads.
    const html::ChartParts chart = Chart();
    body +=
        "<section id=\"tasks\"><h2>Tasks and Gantt chart</h2><p class=\"controls\">"
        "<button type=\"button\" data-all=\"collapse\">Collapse all</button> "
        "<button type=\"button\" data-all=\"expand\">Expand all</button></p>\n"
        "<div class=\"schedule\"><div class=\"table-pane\">" +
        TaskTable() + "</div><div class=\"chart-pane\" id=\"gantt\">" +
        (chart.head.empty() ? "" : "<div class=\"chart-head\">" + chart.head + "</div>") + chart.body +
        "</div></div></section>\n";
    body += "<section id=\"resources\"><h2>Resources</h2>\n" + PlainTable("resources", resources_) + "</section>\n";
    body += "<section id=\"assignments\"><h2>Assignments</h2>\n" + PlainTable("assignments", assignments_) +
            "</section>\n";
    return html::Document(title, body, complete_);
}

}  // namespace

std::unique_ptr<Writer> MakeHtmlWriter(Destination* destination) { return std::make_unique<HtmlWriter>(destination); }

}  // namespace mppcat
