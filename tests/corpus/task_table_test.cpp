// The task table of every generated corpus file against Microsoft Project's XML export of the
// same project. Differences are reported per file and column; the test fails on any that is
// neither fixed nor listed below with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "filter/tasks/task_state.h"
#include "tests/corpus/mspdi.h"
#include "tests/corpus/tables.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

// Differences understood and accepted, each with its reason.
const std::vector<KnownDifference> kKnownTaskDifferences = {
    {"^task-[a-z]+-project201[03]-mpp14\\.mpp$", "Task Mode",
     "these exports were made after the project had been saved in an older format, which turns manually "
     "scheduled tasks into automatically scheduled ones; the 2010-format file keeps them manual (its task "
     "records and flags are, but for their dates, byte for byte those of the Project 2016 save, whose export "
     "shows them manual)"},
    {"^task-links-project201[03]-mpp14\\.mpp$", "Constraint Type",
     "as Task Mode: the export is of the tasks made automatic, each held at its start by a Start No Earlier "
     "Than constraint; the file keeps them manual, without a constraint"},
    {"^task-links-project201[03]-mpp14\\.mpp$", "Constraint Date", "as Constraint Type"},
    {".*", "Constraint Type (manual task, older format)",
     "Project 2010 and later save a manually scheduled task into the 2007 and 2000 formats, which cannot "
     "schedule manually, as an automatically scheduled task held at its start by a Start No Earlier Than "
     "constraint: the file holds that constraint, the export the manual task"},
    {".*", "Constraint Date (manual task, older format)", "as Constraint Type: the date of that constraint"},
    {"^assignment-[a-z]+-project(2016|2019)-mpp12\\.mpp$", "Estimated",
     "the project summary task's duration format is byte for byte that of the Project 2013 save (not "
     "estimated), whose export says not estimated; the 2016 and 2019 exports say estimated"},
    {"^task-links-project2000-", "Start",
     "the only export is Project 2003's, of a revision scheduled from 17 October; the 2000 save starts on 29 October"},
    {"^task-links-project2000-", "Finish", "as Start: the export is of another revision's schedule"},
    {"^assignment-[a-z]+-project(2016|2019)-mpp12\\.mpp$", "Duration (estimated mark)", "as Estimated"},
    {"^(calendar-calendars|resource-[a-z]+)-project\\d+-mpp(9|12|14)\\.mpp$", "Duration (estimated mark)",
     "the only row of a project without tasks is its summary task, of zero duration, which the work form "
     "writes as \"0 hrs\" without the estimated mark that Estimated shows"},
    {".*", "Total Slack (another schedule)",
     "the file holds early and late dates other than the export's (one of a year's two saves, or a save in an "
     "older format), and its slack is that of its own dates"},
    {".*", "Start Slack (another schedule)", "as Total Slack: the slack of the file's own early and late dates"},
    {".*", "Finish Slack (another schedule)", "as Total Slack: the slack of the file's own early and late dates"},
};

// How the XML writes an amount of time: a duration ("PT80H0M0S"), a number of thousandths of a
// minute (the work variance) or of tenths of a minute (slack).
enum class XmlTime { kDuration, kThousandths, kTenths };

std::optional<double> XmlTimeMinutes(const std::string& xml, XmlTime form) {
    if (form == XmlTime::kDuration) return XmlMinutes(xml);
    char* end = nullptr;
    const double v = std::strtod(xml.c_str(), &end);
    if (xml.empty() || *end != '\0') return std::nullopt;
    return v / (form == XmlTime::kThousandths ? 1000 : 10);
}

// The work and slack columns, written in hours, and the XML elements they show.
struct HoursColumn {
    std::string column, xml;
    XmlTime form;
    bool slack;
};

std::vector<HoursColumn> HoursColumns() {
    std::vector<HoursColumn> c = {
        {"Work", "Work", XmlTime::kDuration, false},
        {"Baseline Work", "Baseline0.Work", XmlTime::kDuration, false},
        {"Actual Work", "ActualWork", XmlTime::kDuration, false},
        {"Remaining Work", "RemainingWork", XmlTime::kDuration, false},
        {"Overtime Work", "OvertimeWork", XmlTime::kDuration, false},
        {"Actual Overtime Work", "ActualOvertimeWork", XmlTime::kDuration, false},
        {"Remaining Overtime Work", "RemainingOvertimeWork", XmlTime::kDuration, false},
        {"Regular Work", "RegularWork", XmlTime::kDuration, false},
        {"Work Variance", "WorkVariance", XmlTime::kThousandths, false},
        {"Free Slack", "FreeSlack", XmlTime::kTenths, true},
        {"Total Slack", "TotalSlack", XmlTime::kTenths, true},
        {"Start Slack", "StartSlack", XmlTime::kTenths, true},
        {"Finish Slack", "FinishSlack", XmlTime::kTenths, true},
    };
    for (int n = 1; n <= 10; ++n)
        c.push_back({"Baseline" + std::to_string(n) + " Work", "Baseline" + std::to_string(n) + ".Work",
                     XmlTime::kDuration, false});
    return c;
}

// Minutes to the nearest whole hour, halves away from zero: what a column of whole hours holds.
double NearestHour(double minutes) { return std::round(minutes / 60) * 60; }

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::string YesNo(const std::string& xml_flag) { return xml_flag == "1" ? "Yes" : "No"; }

// "2010" of "task-text-project2010-mpp14.mpp" or "task-text-project2010-mspdi.xml".
std::string SavingYear(const std::string& name) {
    std::smatch m;
    return std::regex_search(name, m, std::regex(R"(-project(\d+)-)")) ? m[1].str() : "";
}

class TaskTable : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(MPP_CORPUS_DIR) / "generated")) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
        std::string error;
        filter_ = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
        ASSERT_TRUE(filter_) << error;
    }
    std::unique_ptr<mpp::host::FilterLibrary> filter_;
};

TEST_F(TaskTable, MatchesTheXmlExport) {
    std::vector<Difference> all;
    size_t compared_files = 0, compared_tasks = 0;
    size_t moments = 0, moments_matched = 0;  // starts and finishes, and those equal to the minute
    for (const std::string& path : ExportedCorpusFiles(MPP_CORPUS_DIR)) {
        std::string xml = PairedMspdi(path);
        if (xml.empty()) continue;
        std::optional<MspdiProject> project = ReadMspdi(xml);
        ASSERT_TRUE(project) << xml;
        std::string file = fs::path(path).filename().string();
        ReadFile read = ReadTables(*filter_, path);
        ASSERT_EQ(read.run.open_result, 0) << file;
        EXPECT_EQ(read.run.fatal_code, 0u) << file;
        TableView tasks(read.document.Find("tasks"));
        bool xml_has_tasks = false;
        for (const MspdiRecord& t : project->tasks) xml_has_tasks = xml_has_tasks || t.Get("UID") != "0";
        // The project summary task is a row in every format; in the FixedMeta layout also in a
        // project of no other task (the FixFix layout of such a project has no task section).
        if (!tasks.present()) {
            if (xml_has_tasks || (read.file_id != 1223 && read.file_id != 1225))
                all.push_back(
                    {file, "(section)", "", "no task section", std::to_string(project->tasks.size()) + " tasks"});
            continue;
        }
        const bool fixfix = read.file_id == 1223 || read.file_id == 1225;
        // A pair saved from another revision of the project: use it only where the tasks agree.
        bool agree = true;
        for (const MspdiRecord& t : project->tasks) {
            auto row = tasks.RowWhere("Unique ID", t.Get("UID"));
            if (row && t.Get("IsNull") != "1" && tasks.Cell(*row, "Name") != t.Get("Name")) agree = false;
        }
        if (!agree && SavingYear(file) != SavingYear(fs::path(xml).filename().string())) continue;
        ++compared_files;
        for (const MspdiRecord& t : project->tasks) {
            const std::string uid = t.Get("UID");
            auto row = tasks.RowWhere("Unique ID", uid);
            if (!row) {
                all.push_back({file, "(row)", "UID " + uid, "", t.Get("Name")});
                continue;
            }
            // A blank row carries its ID and unique ID, and nothing else.
            if (t.Get("IsNull") == "1") {
                if (tasks.Cell(*row, "ID") != t.Get("ID"))
                    all.push_back({file, "ID", "UID " + uid, tasks.Cell(*row, "ID"), t.Get("ID")});
                continue;
            }
            ++compared_tasks;
            auto differ = [&](const std::string& column, const std::string& ours, const std::string& theirs) {
                all.push_back({file, column, "UID " + uid, ours, theirs});
            };
            auto text = [&](const std::string& column, const std::string& xml_name) {
                if (!t.fields.count(xml_name)) return;
                std::string ours = tasks.Cell(*row, column);
                if (ours != t.Get(xml_name) && !SameNumber(ours, t.Get(xml_name)))
                    differ(column, ours, t.Get(xml_name));
            };
            text("ID", "ID");
            {
                // The name as stored: no indentation before it.
                std::string ours = tasks.Cell(*row, "Name");
                // The project summary task is named after the file; a year's two saves share one export.
                static const std::regex kSave(R"(-mpp\d+$)");
                bool other_save = uid == "0" &&
                                  std::regex_replace(ours, kSave, "") == std::regex_replace(t.Get("Name"), kSave, "");
                if (t.fields.count("Name") && ours != t.Get("Name") && !other_save) differ("Name", ours, t.Get("Name"));
            }
            text("Outline Level", "OutlineLevel");
            text("Outline Number", "OutlineNumber");
            text("WBS", "WBS");
            // Start and finish to the minute.
            for (std::string date : {"Start", "Finish"}) {
                if (!t.fields.count(date)) continue;
                const std::string ours = tasks.Cell(*row, date);
                ++moments;
                if (ours == XmlMinute(t.Get(date)))
                    ++moments_matched;
                else
                    differ(date, ours, t.Get(date));
            }
            // Dates that may be missing ("NA"), and the constraint, whose type and date a manual
            // task saved in a format without manual scheduling does not keep.
            const bool manual_in_older_format = t.Get("Manual") == "1" && !tasks.HasColumn("Task Mode");
            for (std::string date : {"Stop", "Resume", "Constraint Date"}) {
                std::string xml_name = date;
                xml_name.erase(std::remove(xml_name.begin(), xml_name.end(), ' '), xml_name.end());
                const std::string theirs = t.fields.count(xml_name) ? t.Get(xml_name) : "NA";
                const std::string ours = Trim(tasks.Cell(*row, date));
                if (SameDate(ours, theirs)) continue;
                const bool constraint = date == "Constraint Date";
                differ(constraint && manual_in_older_format ? date + " (manual task, older format)" : date, ours,
                       theirs);
            }
            if (t.fields.count("ConstraintType")) {
                static const char* kConstraints[] = {
                    "As Soon As Possible",   "As Late As Possible", "Must Start On",          "Must Finish On",
                    "Start No Earlier Than", "Start No Later Than", "Finish No Earlier Than", "Finish No Later Than"};
                const int type = std::stoi(t.Get("ConstraintType"));
                const std::string theirs = type >= 0 && type < 8 ? kConstraints[type] : t.Get("ConstraintType");
                const std::string ours = tasks.Cell(*row, "Constraint Type");
                if (ours != theirs)
                    differ(manual_in_older_format ? "Constraint Type (manual task, older format)" : "Constraint Type",
                           ours, theirs);
            }
            if (t.fields.count("Manual") && tasks.HasColumn("Task Mode")) {
                const std::string theirs = t.Get("Manual") == "1" ? "Manually Scheduled" : "Auto Scheduled";
                if (tasks.Cell(*row, "Task Mode") != theirs) differ("Task Mode", tasks.Cell(*row, "Task Mode"), theirs);
            }
            // The estimated mark, a column of the later formats; every format's duration shows it
            // as "?", but the Project 98 records do not keep it.
            if (t.fields.count("Estimated")) {
                const std::string theirs = YesNo(t.Get("Estimated"));
                if (tasks.HasColumn("Estimated") && tasks.Cell(*row, "Estimated") != theirs)
                    differ("Estimated", tasks.Cell(*row, "Estimated"), theirs);
                const bool marked = !tasks.Cell(*row, "Duration").empty() && tasks.Cell(*row, "Duration").back() == '?';
                if (!fixfix && marked != (theirs == "Yes"))
                    differ("Duration (estimated mark)", tasks.Cell(*row, "Duration"), theirs);
            }
            if (t.fields.count("Duration")) {
                std::string ours = tasks.Cell(*row, "Duration");
                auto a = CellMinutes(ours);
                auto b = XmlMinutes(t.Get("Duration"));
                if (!a || !b || std::fabs(*a - *b) >= 0.5) differ("Duration", ours, t.Get("Duration"));
            }
            if (t.fields.count("Summary") && tasks.Cell(*row, "Summary") != YesNo(t.Get("Summary")))
                differ("Summary", tasks.Cell(*row, "Summary"), t.Get("Summary"));
            for (const auto& [column, xml_links] :
                 {std::pair<std::string, std::string>{"Predecessors", XmlPredecessorsText(*project, t)},
                  {"Successors", XmlSuccessorsText(*project, t)}})
                if (Trim(tasks.Cell(*row, column)) != xml_links) differ(column, tasks.Cell(*row, column), xml_links);
            // Work and slack in hours: slack, and work in the Project 98 layout, in whole hours.
            bool own_schedule = false;
            for (std::string date : {"Early Start", "Early Finish", "Late Start", "Late Finish"}) {
                std::string xml_name = date;
                xml_name.erase(xml_name.find(' '), 1);
                if (t.fields.count(xml_name) && !SameDate(Trim(tasks.Cell(*row, date)), t.Get(xml_name)))
                    own_schedule = true;
            }
            for (const HoursColumn& h : HoursColumns()) {
                if (!t.fields.count(h.xml) || !tasks.HasColumn(h.column)) continue;
                std::string ours = tasks.Cell(*row, h.column);
                auto a = CellMinutes(ours);
                auto b = XmlTimeMinutes(t.Get(h.xml), h.form);
                if (a && b && std::fabs(*a - (h.slack || fixfix ? NearestHour(*b) : *b)) < 0.5) continue;
                std::string column = h.column;
                if (h.slack && own_schedule) column += " (another schedule)";
                differ(column, ours, t.Get(h.xml));
            }
            for (const auto& [name, value] : t.custom) {
                if (name.rfind("FieldID ", 0) == 0) continue;  // a field the export does not name
                if (!tasks.HasColumn(name)) {
                    differ(name, "(no column)", value);
                    continue;
                }
                std::string ours = tasks.Cell(*row, name);
                if (SameCustomValue(CustomFamily(name), ours, value)) continue;
                differ(name, ours, value);
            }
        }
    }
    Report("tasks", all, kKnownTaskDifferences);
    std::cout << "starts and finishes equal to the minute: " << moments_matched << " of " << moments << "\n";
    std::vector<Difference> unexplained = Unexplained(all, kKnownTaskDifferences);
    EXPECT_GT(compared_files, 50u);
    EXPECT_GT(compared_tasks, 500u);
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences (see the report above)";
}

// No Project 98 file of the corpus with work has an XML export. One project saved by Project 2003
// as a Project 98 file and by Project 2013 in the 2007 and 2013 formats has the same work in each,
// which holds the Project 98 layout to the scale of the later ones (thousandths of a minute) that
// the exports confirm.
TEST_F(TaskTable, Project98WorkMatchesTheSameProjectInLaterFormats) {
    const fs::path misc = fs::path(MPP_CORPUS_DIR) / "misc";
    const std::string stem = "assignment__assignment-deletion__assigned-resources-";
    const fs::path project98 = misc / (stem + "mpp8-project2003.mpp");
    if (!fs::exists(project98)) GTEST_SKIP() << "no " << project98;
    ReadFile old = ReadTables(*filter_, project98.string());
    ASSERT_EQ(old.run.open_result, 0);
    ASSERT_EQ(old.file_id, 1223);
    TableView old_tasks(old.document.Find("tasks"));
    ASSERT_TRUE(old_tasks.present());
    for (const char* later : {"mpp12-project2013.mpp", "mpp14-project2013.mpp"}) {
        SCOPED_TRACE(later);
        ReadFile now = ReadTables(*filter_, (misc / (stem + later)).string());
        ASSERT_EQ(now.run.open_result, 0);
        TableView tasks(now.document.Find("tasks"));
        size_t with_work = 0;
        for (size_t r = 0; r < old_tasks.rows(); ++r) {
            const std::string uid = old_tasks.Cell(r, "Unique ID");
            auto row = tasks.RowWhere("Unique ID", uid);
            ASSERT_TRUE(row) << "UID " << uid;
            for (const char* column : {"Work", "Actual Work", "Remaining Work", "Regular Work", "Baseline Work"}) {
                auto ours = CellMinutes(old_tasks.Cell(r, column));
                auto theirs = CellMinutes(tasks.Cell(*row, column));
                ASSERT_TRUE(ours && theirs) << column << " of UID " << uid;
                EXPECT_LT(std::fabs(*ours - NearestHour(*theirs)), 0.5)
                    << column << " of UID " << uid << ": " << old_tasks.Cell(r, column) << " against "
                    << tasks.Cell(*row, column);
                if (*theirs != 0) ++with_work;
            }
        }
        EXPECT_GT(with_work, 0u) << "the project has work to compare";
    }
}

}  // namespace

namespace {

// The blank rows of the real files with null tasks and deleted tasks, as "ID:unique ID": each has
// its ID and the unique ID of its null task, and nothing else; every other row has its ID too.
TEST_F(TaskTable, BlankRowsCarryTheirIdAndUniqueId) {
    struct Case {
        const char* file;
        std::vector<std::string> blank_rows;
    };
    using V = std::vector<std::string>;
    const V nulltasks = {"2:2", "5:5", "7:7"}, deletion1 = {"1:1", "3:3", "7:7", "8:8"}, deletion2 = {"4:8"};
    const Case cases[] = {
        {"misc/mpp9nulltasks.mpp", nulltasks},
        {"misc/mpp12nulltasks.mpp", nulltasks},
        {"misc/mpp14nulltasks.mpp", nulltasks},
        {"misc/task__task-deletion__task-deletion1-project2007-mpp9.mpp", deletion1},
        {"misc/task__task-deletion__task-deletion1-project2007-mpp12.mpp", deletion1},
        {"misc/task__task-deletion__task-deletion1-project2010-mpp14.mpp", deletion1},
        {"misc/task__task-deletion__task-deletion2-project2003-mpp9.mpp", deletion2},
        {"misc/task__task-deletion__task-deletion2-project2007-mpp12.mpp", deletion2},
        {"misc/task__task-deletion__task-deletion2-project2010-mpp12.mpp", deletion2},
        {"misc/task__task-deletion__task-deletion2-project2013-mpp12.mpp", deletion2},
        {"misc/task__task-deletion__task-deletion2-project2013-mpp14.mpp", deletion2},
        {"next/misc/task__task-deletion__task-deletion2-project2010-mpp14.mpp", deletion2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(MPP_CORPUS_DIR) / c.file;
        if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
        ReadFile read = ReadTables(*filter_, path.string());
        ASSERT_EQ(read.run.open_result, 0);
        EXPECT_EQ(read.run.fatal_code, 0u);
        TableView tasks(read.document.Find("tasks"));
        ASSERT_TRUE(tasks.present());
        V blank;
        for (size_t i = 0; i < tasks.rows(); ++i) {
            EXPECT_NE(tasks.Cell(i, "ID"), "") << "row " << i;
            if (tasks.Cell(i, "Name").find_first_not_of(' ') != std::string::npos) continue;
            blank.push_back(tasks.Cell(i, "ID") + ":" + tasks.Cell(i, "Unique ID"));
            EXPECT_EQ(tasks.Cell(i, "Duration"), "") << "row " << i;
            EXPECT_EQ(tasks.Cell(i, "Start"), "") << "row " << i;
        }
        EXPECT_EQ(blank, c.blank_rows);
    }
}

// The real files whose deleted records once came back as rows, every row as "ID:unique ID:name"
// (the name without its indentation), and how many resources and assignments they have: a
// deleted record is no row, a null task is one at its ID, and each task row has the ID that
// Microsoft Project gives it (its saves in the other formats, or the assignments' work, say so).
TEST_F(TaskTable, DeletedRecordsAreNoRows) {
    struct Case {
        const char* file;
        std::vector<std::string> tasks;
        size_t resources, assignments;
    };
    using V = std::vector<std::string>;
    // T3 and the null tasks 1, 3 and 7 deleted from the nine rows of task-deletion1; the 2007 and
    // 2010 format saves keep the IDs the task records had before (2, 4, 6 and 9).
    const V deletion2 = {"1:2:T1", "2:4:T2", "3:6:T4", "4:8:", "5:9:T5"};
    const Case cases[] = {
        {"misc/task__task-deletion__task-deletion2-project2003-mpp9.mpp", deletion2, 0, 4},
        {"misc/task__task-deletion__task-deletion2-project2013-mpp9.mpp", deletion2, 0, 4},
        {"misc/task__task-deletion__task-deletion2-project2007-mpp12.mpp", deletion2, 0, 4},
        {"misc/task__task-deletion__task-deletion2-project2010-mpp12.mpp", deletion2, 0, 4},
        {"misc/task__task-deletion__task-deletion2-project2013-mpp12.mpp", deletion2, 0, 4},
        {"next/misc/task__task-deletion__task-deletion2-project2010-mpp14.mpp", deletion2, 0, 4},
        {"misc/task__task-deletion__task-deletion2-project2013-mpp14.mpp", deletion2, 0, 4},
        // Six task slots counted of 42, seven resource slots of 26, two assignment slots of 47: the
        // others are left over from earlier saves. The two assignments of 24 hours each are the
        // project's 48 hours of work (its summary information).
        {"misc/assignment__assignment-deletion__sf248.mpp", {"1:86:Task1", "2:41:Task2"}, 3, 2},
        // Every other resource's assignment deleted: the resources stay.
        {"misc/assignment__assignment-deletion__deleted-resource-assignments-mpp9-project2003.mpp",
         {"1:1:Task 1"},
         10,
         5},
        {"misc/assignment__assignment-deletion__deleted-resource-assignments-mpp12-project2007.mpp",
         {"1:1:Task 1"},
         10,
         5},
        {"misc/assignment__assignment-deletion__deleted-resource-assignments-mpp14-project2010.mpp",
         {"1:1:Task 1"},
         10,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(MPP_CORPUS_DIR) / c.file;
        if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
        ReadFile read = ReadTables(*filter_, path.string());
        ASSERT_EQ(read.run.open_result, 0);
        EXPECT_EQ(read.run.fatal_code, 0u);
        TableView tasks(read.document.Find("tasks"));
        ASSERT_TRUE(tasks.present());
        V rows;
        for (size_t i = 0; i < tasks.rows(); ++i) {
            if (tasks.Cell(i, "ID") == "0") continue;  // the project summary task
            const std::string name = tasks.Cell(i, "Name");
            const size_t start = name.find_first_not_of(' ');
            rows.push_back(tasks.Cell(i, "ID") + ":" + tasks.Cell(i, "Unique ID") + ":" +
                           (start == std::string::npos ? "" : name.substr(start)));
        }
        EXPECT_EQ(rows, c.tasks);
        TableView resources(read.document.Find("resources"));
        TableView assignments(read.document.Find("assignments"));
        EXPECT_EQ(resources.present() ? resources.rows() : 0, c.resources);
        EXPECT_EQ(assignments.present() ? assignments.rows() : 0, c.assignments);
    }
}

}  // namespace
