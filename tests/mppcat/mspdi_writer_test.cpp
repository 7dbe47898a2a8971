// Microsoft Project XML from documents made up in the library's public types, delivered to the
// writer as a reading delivers them: the sections after the records (project settings,
// calendars) still land in the document's head, predecessors and calendars named before their
// tasks are known are resolved, and every value is in the exports' encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mppcat/run.h"
#include "tools/mppcat/writer.h"

namespace {

using mppfilter::Cell;
using mppfilter::CellType;

Cell Text(std::string text) {
    Cell c;
    c.type = text.empty() ? CellType::kEmpty : CellType::kText;
    c.text = std::move(text);
    return c;
}
Cell Integer(int64_t v) {
    Cell c;
    c.type = CellType::kInteger;
    c.text = std::to_string(v);
    c.bare_number = true;
    c.value = v;
    return c;
}
Cell Real(double v, std::string text) {
    Cell c;
    c.type = CellType::kReal;
    c.text = std::move(text);
    c.value = v;
    return c;
}
Cell Flag(bool v) {
    Cell c;
    c.type = CellType::kFlag;
    c.text = v ? "Yes" : "No";
    c.value = v;
    return c;
}
Cell Missing() {
    Cell c;
    c.text = "NA";
    c.missing = true;
    return c;
}
Cell When(int y, unsigned mo, unsigned d, unsigned h, unsigned mi, bool has_time = true) {
    Cell c;
    c.type = CellType::kDateTime;
    mppfilter::DateTime t{y, mo, d, h, mi, 0, 0, has_time};
    c.text = t.ToString();
    c.value = t;
    return c;
}
Cell Hours(double amount, std::string unit, double hours, bool estimated = false) {
    Cell c;
    c.type = CellType::kDuration;
    c.text = std::to_string(amount) + " " + unit + (estimated ? "?" : "");
    c.value = mppfilter::Duration{amount, unit, hours, estimated, unit.starts_with("e")};
    return c;
}

struct Table {
    std::string key;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
};

// The document through the writer, as mppcat's reading delivers it.
std::string Write(const std::vector<Table>& tables, bool complete = true) {
    std::ostringstream out;
    mppcat::Destination destination = mppcat::Destination::Stdout(out);
    std::unique_ptr<mppcat::Writer> writer = mppcat::MakeMspdiWriter(&destination);
    writer->OnBegin({"plan.mpp", 1228, "Microsoft Project 2010"});
    mppfilter::Property title;
    title.code = 6;
    title.name = "Title";
    title.value = std::string("Plan <A & B>");
    title.text = "Plan <A & B>";
    writer->OnProperty(title);
    size_t index = 0;
    for (const Table& t : tables) {
        mppfilter::Section section;
        section.index = index++;
        section.key = t.key;
        for (const std::string& c : t.columns) section.columns.push_back({c, CellType::kEmpty});
        writer->OnSectionBegin(section);
        for (const auto& cells : t.rows) writer->OnRecord(section, mppfilter::Row{cells});
        writer->OnSectionEnd(section);
    }
    writer->OnEnd(true, complete);
    return out.str();
}

// Two tasks, the first a successor of the second (its predecessor's ID comes later), with a
// calendar by name; a resource with its own calendar and a daily rate; an assignment of the second
// task to no resource; the project's settings and calendars after them.
std::vector<Table> Plan() {
    return {
        {"tasks",
         {"Unique ID", "ID", "Name", "Duration", "Start", "Predecessors", "Task Calendar", "Total Slack", "Cost",
          "Constraint Type", "Milestone", "Text1", "Flag1", "Baseline Start", "Baseline Cost"},
         {{Integer(10), Integer(1), Text("Design \x01<phase>\xFF"), Hours(2, "days", 16, true),
           When(2014, 10, 17, 8, 0), Text("2SS+1 day,2FF-50%,9"), Text("Night"), Hours(1, "day", 8),
           Real(12.5,
                "\xC2\xA3"
                "12.50"),
           Text("Start No Earlier Than"), Flag(false), Text("Risk"), Flag(true), When(2014, 10, 17, 8, 0),
           Real(0,
                "\xC2\xA3"
                "0.00")},
          {Integer(20), Integer(2), Text("Build"), Hours(0.5, "hrs", 0.5), Missing(), Text(""), Text("None"),
           Hours(0, "days", 0),
           Real(0,
                "\xC2\xA3"
                "0.00"),
           Text("As Soon As Possible"), Flag(true), Text(""), Flag(false), Missing(),
           Real(0,
                "\xC2\xA3"
                "0.00")}}},
        {"resources",
         {"Unique ID", "ID", "Resource Name", "Type", "Standard Rate", "Max Units"},
         {{Integer(7), Integer(1), Text("Ann"), Text("Work"),
           Real(80,
                "\xC2\xA3"
                "80.00/day"),
           Integer(100)}}},
        {"assignments",
         {"ID", "Resource ID", "Work", "Assignment Units"},
         {{Integer(2), Text(""), Hours(8, "hrs", 8), Integer(100)}}},
        {"calendars",
         {"Unique ID", "Name", "Base Calendar Unique ID", "Is Base Calendar", "Resource Unique ID"},
         {{Integer(1), Text("Standard"), Text(""), Flag(true), Text("")},
          {Integer(3), Text("Night"), Text(""), Flag(true), Text("")},
          {Integer(5), Text("Ann"), Integer(1), Flag(false), Integer(7)}}},
        {"calendar_hours",
         {"Calendar Unique ID", "Day", "Day Type", "Working", "From 1", "To 1", "From 2", "To 2"},
         {{Integer(1), Integer(1), Text("Nonworking"), Flag(false), Text(""), Text(""), Text(""), Text("")},
          {Integer(1), Integer(2), Text("Working"), Flag(true), Text("08:00"), Text("12:00"), Text("13:00"),
           Text("17:00")},
          {Integer(5), Integer(2), Text("Default"), Text(""), Text(""), Text(""), Text(""), Text("")}}},
        {"calendar_exceptions",
         {"Calendar Unique ID", "Name", "Start", "Finish", "Working", "Recurrence", "Recurrence Type", "Period",
          "Days of Week", "Occurrences", "By Occurrences"},
         {{Integer(1), Text("Weekly"), When(2001, 1, 1, 0, 0, false), When(2001, 1, 15, 0, 0, false), Flag(false),
           Text("Weekly"), Integer(6), Integer(1), Text("Monday, Wednesday"), Integer(3), Flag(true)}}},
        {"project",
         {"Start", "Finish", "Schedule From", "Calendar", "Currency Symbol", "Currency Symbol Position",
          "Minutes per Day", "Week Starts On", "Default Start Time", "Status Date"},
         {{When(2014, 10, 17, 8, 0), When(2014, 11, 3, 17, 0), Text("Start"), Text("Standard"), Text("\xC2\xA3"),
           Text("Before"), Integer(480), Text("Monday"), Text("08:00"), Missing()}}},
    };
}

// The text of the first element of that tag from a position on, "" when there is none.
std::string ElementText(const std::string& xml, const std::string& tag, size_t from = 0) {
    const size_t open = xml.find("<" + tag + ">", from);
    if (open == std::string::npos) return "";
    const size_t start = open + tag.size() + 2;
    return xml.substr(start, xml.find("</" + tag + ">", start) - start);
}

TEST(MspdiWriter, HeadBeforeTheRecordsWithWhatCameAfterThem) {
    const std::string xml = Write(Plan());
    ASSERT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                        "\t<SaveVersion>14</SaveVersion>\n",
                        0),
              0u)
        << xml;
    EXPECT_EQ(xml.substr(xml.size() - 11), "</Project>\n");
    // The settings, in the exports' order, before the definitions, the calendars and the records.
    const std::vector<std::string> order = {"<Title>Plan &lt;A &amp; B&gt;</Title>",
                                            "<ScheduleFromStart>1</ScheduleFromStart>",
                                            "<StartDate>2014-10-17T08:00:00</StartDate>",
                                            "<FinishDate>2014-11-03T17:00:00</FinishDate>",
                                            "<CurrencySymbol>\xC2\xA3</CurrencySymbol>",
                                            "<CurrencySymbolPosition>0</CurrencySymbolPosition>",
                                            "<CalendarUID>1</CalendarUID>",
                                            "<DefaultStartTime>08:00:00</DefaultStartTime>",
                                            "<MinutesPerDay>480</MinutesPerDay>",
                                            "<WeekStartDay>1</WeekStartDay>",
                                            "<ExtendedAttributes>",
                                            "<Calendars>",
                                            "<Tasks>",
                                            "<Resources>",
                                            "<Assignments>"};
    size_t at = 0;
    for (const std::string& piece : order) {
        const size_t found = xml.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after position " << at << " in\n" << xml;
        at = found;
    }
    EXPECT_EQ(xml.find("<StatusDate>"), std::string::npos) << "a missing setting is left out";
}

TEST(MspdiWriter, RecordsInTheExportsEncodings) {
    const std::string xml = Write(Plan());
    const size_t task = xml.find("<Task>");
    // A control character is left out, a byte that is no UTF-8 is U+FFFD, markup is escaped.
    EXPECT_EQ(ElementText(xml, "Name", task), "Design &lt;phase&gt;\xEF\xBF\xBD");
    EXPECT_EQ(ElementText(xml, "Duration", task), "PT16H0M0S");
    EXPECT_EQ(ElementText(xml, "DurationFormat", task), "39");  // days, estimated
    EXPECT_EQ(ElementText(xml, "TotalSlack", task), "4800");    // tenths of a minute
    EXPECT_EQ(ElementText(xml, "Cost", task), "1250");          // hundredths
    EXPECT_EQ(ElementText(xml, "ConstraintType", task), "4");
    EXPECT_EQ(ElementText(xml, "Milestone", task), "0");
    EXPECT_EQ(ElementText(xml, "CalendarUID", task), "3");  // "Night", known only after the tasks
    const size_t second = xml.find("<Task>", task + 1);
    const std::string build = xml.substr(second, xml.find("</Task>", second) - second);
    EXPECT_EQ(ElementText(build, "CalendarUID"), "-1");  // "None"
    EXPECT_EQ(build.find("<Start>"), std::string::npos) << "a missing date is left out";
    // A baseline with what is set of it, a custom field's value only where it is set.
    const std::string baseline = ElementText(xml, "Baseline", task);
    EXPECT_NE(baseline.find("<Number>0</Number>"), std::string::npos) << baseline;
    EXPECT_NE(baseline.find("<Start>2014-10-17T08:00:00</Start>"), std::string::npos) << baseline;
    EXPECT_EQ(baseline.find("<Cost>"), std::string::npos) << baseline;
    EXPECT_NE(xml.find("<FieldID>188743731</FieldID>\n\t\t\t\t<Value>Risk</Value>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<FieldID>188743752</FieldID>\n\t\t\t\t<Value>1</Value>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<FieldID>188743731</FieldID>", xml.find("</Task>", task)),
              xml.find("<FieldID>188743731</FieldID>", xml.find("<Resources>")))
        << "the second task sets no Text1";
    // A rate per hour, the format of its unit; units as a fraction.
    const size_t resource = xml.find("<Resource>");
    EXPECT_EQ(ElementText(xml, "StandardRate", resource), "10");
    EXPECT_EQ(ElementText(xml, "StandardRateFormat", resource), "3");
    EXPECT_EQ(ElementText(xml, "MaxUnits", resource), "1");
    EXPECT_EQ(ElementText(xml, "CalendarUID", resource), "5");  // the calendar that names the resource
    // An assignment by its task's unique ID, -65535 for no resource.
    const size_t assignment = xml.find("<Assignment>");
    EXPECT_EQ(ElementText(xml, "TaskUID", assignment), "20");
    EXPECT_EQ(ElementText(xml, "ResourceUID", assignment), "-65535");
    EXPECT_EQ(ElementText(xml, "Work", assignment), "PT8H0M0S");
}

// The fields section's aliases: on the definition of a field the records set, and a definition of
// their own for fields no record sets, also those the records' columns do not show (an outline
// code), named as the section names them; a field without an alias has none.
TEST(MspdiWriter, CustomFieldDefinitionsWithTheirAliases) {
    std::vector<Table> tables = Plan();
    tables.push_back({"fields",
                      {"Table", "Field ID", "Field", "Alias"},
                      {{Text("Tasks"), Integer(188743731), Text("Text1"), Text("Risk")},
                       {Text("Tasks"), Integer(188743734), Text("Text2"), Text("Owner")},
                       {Text("Tasks"), Integer(188744097), Text("Outline Code1"), Text("Phase")},
                       {Text("Resources"), Integer(205520904), Text("Text1"), Text("")}}});
    const std::string xml = Write(tables);
    const size_t head = xml.find("<ExtendedAttributes>");
    ASSERT_NE(head, std::string::npos) << xml;
    const std::string definitions = xml.substr(head, xml.find("</ExtendedAttributes>") - head);
    auto definition = [&](const std::string& id) {
        const size_t at = definitions.find("<FieldID>" + id + "</FieldID>");
        if (at == std::string::npos) return std::string();
        return definitions.substr(at, definitions.find("</ExtendedAttribute>", at) - at);
    };
    struct Case {
        const char* id;
        const char* name;
        const char* alias;  // "" for none
    };
    for (const Case& c : {Case{"188743731", "Text1", "Risk"}, Case{"188743734", "Text2", "Owner"},
                          Case{"188744097", "Outline Code1", "Phase"}, Case{"188743752", "Flag1", ""}}) {
        SCOPED_TRACE(c.id);
        const std::string d = definition(c.id);
        ASSERT_FALSE(d.empty()) << definitions;
        EXPECT_EQ(ElementText(d, "FieldName"), c.name);
        EXPECT_EQ(ElementText(d, "Alias"), c.alias);
    }
    // A field with an empty alias and no values is not defined.
    EXPECT_EQ(definition("205520904"), "") << definitions;
}

TEST(MspdiWriter, PredecessorsByUniqueIdWithTheirLags) {
    const std::string xml = Write(Plan());
    const std::string task = xml.substr(xml.find("<Task>"), xml.find("</Task>") - xml.find("<Task>"));
    // "2SS+1 day,2FF-50%,9": task 2 comes after this one; there is no task 9.
    EXPECT_EQ(task.find("<PredecessorUID>9</PredecessorUID>"), std::string::npos);
    size_t at = task.find("<PredecessorLink>");
    ASSERT_NE(at, std::string::npos) << task;
    EXPECT_EQ(ElementText(task, "PredecessorUID", at), "20");
    EXPECT_EQ(ElementText(task, "Type", at), "3");
    EXPECT_EQ(ElementText(task, "LinkLag", at), "4800");
    EXPECT_EQ(ElementText(task, "LagFormat", at), "7");
    at = task.find("<PredecessorLink>", at + 1);
    ASSERT_NE(at, std::string::npos) << task;
    EXPECT_EQ(ElementText(task, "Type", at), "0");
    EXPECT_EQ(ElementText(task, "LinkLag", at), "-500");
    EXPECT_EQ(ElementText(task, "LagFormat", at), "19");
    EXPECT_EQ(task.find("<PredecessorLink>", at + 1), std::string::npos);
    // In its place among the task's elements.
    EXPECT_LT(task.find("<ConstraintType>"), task.find("<PredecessorLink>"));
    EXPECT_LT(task.find("</PredecessorLink>"), task.find("<Baseline>"));
}

TEST(MspdiWriter, CalendarsWithTheirWeeksAndExceptions) {
    const std::string xml = Write(Plan());
    const std::string calendars = ElementText(xml, "Calendars");
    ASSERT_FALSE(calendars.empty()) << xml;
    const size_t standard = calendars.find("<UID>1</UID>");
    EXPECT_EQ(ElementText(calendars, "BaseCalendarUID", standard), "-1");
    EXPECT_NE(calendars.find("<DayType>2</DayType>\n\t\t\t\t\t<DayWorking>1</DayWorking>\n\t\t\t\t\t<WorkingTimes>"),
              std::string::npos)
        << calendars;
    EXPECT_NE(calendars.find("<FromTime>13:00:00</FromTime>\n\t\t\t\t\t\t\t<ToTime>17:00:00</ToTime>"),
              std::string::npos)
        << calendars;
    const std::string exception = ElementText(calendars, "Exception");
    EXPECT_EQ(ElementText(exception, "FromDate"), "2001-01-01T00:00:00");
    EXPECT_EQ(ElementText(exception, "ToDate"), "2001-01-15T23:59:00");
    EXPECT_EQ(ElementText(exception, "Type"), "6");
    EXPECT_EQ(ElementText(exception, "DaysOfWeek"), "10");  // Monday and Wednesday
    EXPECT_EQ(ElementText(exception, "Occurrences"), "3");
    EXPECT_EQ(ElementText(exception, "EnteredByOccurrences"), "1");
    // The exception's days also as days of type 0 of the week, one period each run of days: three
    // occurrences of Monday and Wednesday from Monday 1 January 2001.
    std::vector<std::string> days;
    for (size_t at = calendars.find("<DayType>0</DayType>"); at != std::string::npos;
         at = calendars.find("<DayType>0</DayType>", at + 1))
        days.push_back(ElementText(calendars, "FromDate", at) + " " + ElementText(calendars, "ToDate", at));
    EXPECT_EQ(days, (std::vector<std::string>{"2001-01-01T00:00:00 2001-01-01T23:59:00",
                                              "2001-01-03T00:00:00 2001-01-03T23:59:00",
                                              "2001-01-08T00:00:00 2001-01-08T23:59:00"}));
    // The resource's calendar keeps its base calendar's days: no week of its own.
    const size_t ann = calendars.find("<UID>5</UID>");
    EXPECT_EQ(ElementText(calendars, "BaseCalendarUID", ann), "1");
    EXPECT_EQ(calendars.find("<WeekDays>", ann), std::string::npos) << calendars;
}

// Where a calendar's exceptions overlap, a day is written once, with the exception that wins it:
// the daily one over the others, the yearly one over the monthly and weekly ones. Friday
// 2023-05-12 is non-working in each save; Saturday 2023-08-12 works by the monthly one.
TEST(MspdiWriter, OverlappingExceptionDaysWithTheirWinner) {
    const std::filesystem::path misc = std::filesystem::path(MPP_CORPUS_DIR) / "misc";
    if (!std::filesystem::exists(misc)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    const struct {
        const char* save;
        std::map<std::string, std::string> working;  // of the days of type 0, by date
    } cases[] = {
        {"daily", {{"2023-05-12", "0"}, {"2023-08-12", "1"}}},
        {"weekly", {{"2023-05-12", "0"}, {"2023-05-26", "0"}}},
        {"yearly", {{"2023-05-12", "0"}, {"2023-08-12", "1"}, {"2024-05-10", "0"}}},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = misc / ("calendar-exception-precedence-" + std::string(c.save) + ".mpp");
        const mpp::testing::Ran r = mpp::testing::RunProgram({MPPCAT_PATH, "--format", "mspdi", path.string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::map<std::string, std::string> seen;
        for (size_t at = r.out.find("<DayType>0</DayType>"); at != std::string::npos;
             at = r.out.find("<DayType>0</DayType>", at + 1)) {
            const std::string from = ElementText(r.out, "FromDate", at).substr(0, 10);
            EXPECT_EQ(ElementText(r.out, "ToDate", at).substr(0, 10), from) << c.save << ": a run of one day";
            EXPECT_TRUE(seen.emplace(from, ElementText(r.out, "DayWorking", at)).second) << c.save << " " << from;
        }
        for (const auto& [day, working] : c.working) EXPECT_EQ(seen[day], working) << c.save << " " << day;
    }
}

TEST(MspdiWriter, RefusedFileWritesNothing) {
    std::ostringstream out;
    mppcat::Destination destination = mppcat::Destination::Stdout(out);
    std::unique_ptr<mppcat::Writer> writer = mppcat::MakeMspdiWriter(&destination);
    writer->OnEnd(false, false);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
