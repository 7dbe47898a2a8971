// The section driver on small files of every version: which sections are announced, in which
// order, with how many fields, and the calls that announce them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filter/frame/entry_points.h"
#include "filter/tasks/task_state.h"
#include "filter/values/schemas.h"
#include "host/services/storage.h"
#include "host/services/strings.h"
#include "mpp/host.h"
#include "tests/fixtures/bytes.h"
#include "tests/sections/project_files.h"

namespace {

using mpp::testing::Announced;
using mpp::testing::Call;
using mpp::testing::Drive;
using mpp::testing::Harness;
using mpp::testing::OpenProject;
using mpp::testing::ProjectShape;
using mpp::testing::Records;
using mpp::testing::RecordsOf;
using mpp::testing::Shape;

std::vector<std::string> Names(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const Announced& a : mpp::testing::Sections(calls)) out.push_back(a.name);
    return out;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The call that announced the section named name.
const Call* Announcing(const std::vector<Call>& calls, const std::string& name) {
    for (const Call& c : calls)
        for (const std::string& line : c.lines)
            if (line.rfind("102 SectionName", 0) == 0 && line.find("\"" + name + "\"") != std::string::npos) return &c;
    return nullptr;
}

// The handle a "51 Name … -> #n" line registered, as "#n".
std::string HandleOf(const std::string& name_line) { return name_line.substr(name_line.rfind('#')); }

TEST(SectionsDriver, EveryVersionAnnouncesItsColumns) {
    struct Case {
        uint16_t file_id;
        size_t tasks, resources, assignments;
    };
    const Case cases[] = {
        // The smallest schema's lists, then the notes; FileId 1224 also the baselines 1-10, the
        // deadline, the slack, the outline codes, the task calendar, overallocation and the
        // resource type it holds; every FixedMeta schema the assignments' stop and resume.
        {1223, 200, 172, 166}, {1224, 275, 183, 168}, {1225, 200, 172, 166},
        {1226, 342, 239, 248}, {1228, 381, 239, 268}, {1233, 381, 239, 268},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_id);
        Harness h;
        ASSERT_EQ(OpenProject(h, Shape(c.file_id)), 0);
        std::vector<Call> calls = Drive(h);
        EXPECT_EQ(mpp::testing::Sections(calls), (std::vector<Announced>{{"Document Summary", 7},
                                                                         {"Tasks", c.tasks},
                                                                         {"Resources", c.resources},
                                                                         {"Assignments", c.assignments},
                                                                         {"Project", 18}}));
        std::vector<std::string> lines = mpp::testing::AllLines(calls);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "5 Break 2 document");
        EXPECT_EQ(Count(lines, "5 Break 2 document"), 1u);
    }
}

// A record section: the character set, the section and its name, the field list (each field a
// registered name, the name as field name, its kind, the end of its definition), the date
// origin; the kinds of the layout-dependent columns as the host receives them.
TEST(SectionsDriver, RecordSectionProtocol) {
    struct Case {
        uint16_t file_id;
        const char* resource_column_3;
    };
    for (Case c : {Case{1226, "101 FieldKind 0x2 24 0x10004"}, Case{1223, "101 FieldKind 0x20000 168 0x10001"}}) {
        SCOPED_TRACE(c.file_id);
        Harness h;
        ASSERT_EQ(OpenProject(h, Shape(c.file_id)), 0);
        std::vector<Call> calls = Drive(h);
        for (const char* section : {"Tasks", "Resources", "Assignments"}) {
            SCOPED_TRACE(section);
            const Call* call = Announcing(calls, section);
            ASSERT_NE(call, nullptr);
            const std::vector<std::string>& l = call->lines;
            ASSERT_GE(l.size(), 7u);
            EXPECT_EQ(l[0], "90 Charset 0x0");
            EXPECT_EQ(l[1], "18 SectionBegin 2 0 0");
            EXPECT_EQ(l[2].rfind(std::string("51 Name \"") + section + "\" cs=0x14b00000 -> #", 0), 0u) << l[2];
            EXPECT_EQ(l[3], "102 SectionName " + HandleOf(l[2]) + " \"" + section + "\"");
            EXPECT_EQ(l[4], "13 FieldsBegin");
            size_t fields = (l.size() - 7) / 4;
            ASSERT_EQ(l.size(), 7 + 4 * fields);
            for (size_t f = 0; f < fields; ++f) {
                const std::string* d = &l[5 + 4 * f];
                EXPECT_EQ(d[0].rfind("51 Name \"", 0), 0u) << f;
                EXPECT_NE(d[0].find(" cs=0x14b00000 -> #"), std::string::npos) << f;
                EXPECT_EQ(d[1].rfind("100 FieldName " + HandleOf(d[0]), 0), 0u) << f;
                EXPECT_EQ(d[2].rfind("101 FieldKind ", 0), 0u) << f;
                EXPECT_EQ(d[3], "99 Attribute 79 2 0 0") << f;
            }
            EXPECT_EQ(l[l.size() - 2], "17 FieldsEnd");
            EXPECT_EQ(l.back(), "99 Attribute 84 2445700 0 0");
            auto kind = [&](size_t column) { return l[5 + 4 * column + 2]; };
            if (std::string(section) == "Resources") {
                EXPECT_EQ(kind(3), c.resource_column_3);
                if (fields > 234) {
                    EXPECT_EQ(kind(234), c.resource_column_3);
                }
            }
            // The Project 98 schema ends its task and resource fields with the notes column.
            const bool notes_last = c.file_id == 1223 && std::string(section) != "Assignments";
            if (std::string(section) == "Tasks" || notes_last) {
                EXPECT_EQ(kind(fields - 1), notes_last ? "101 FieldKind 0x0 0 0x10014" : "101 FieldKind 0x0 0 0x10000");
            }
        }
        // The task section restarts the outline numbering.
        for (uint16_t counter : h.ps()->resume.head.outline_counters) ASSERT_EQ(counter, 1);
    }
}

// Asked for the column types, every field definition of a record section declares its
// column's type before the end of the definition: a number as the integer or real its field
// kind sends, so the same column may be an integer in one layout and a real in the other.
TEST(SectionsDriver, RecordSectionsDeclareColumnTypesWhenAsked) {
    struct Column {
        const char* section;
        const char* name;
        uint32_t fixed_meta, fixfix;  // MPP_VALUE_TYPE_*
    };
    const Column columns[] = {
        {"Tasks", "Name", MPP_VALUE_TYPE_TEXT, MPP_VALUE_TYPE_TEXT},
        {"Tasks", "Duration", MPP_VALUE_TYPE_DURATION, MPP_VALUE_TYPE_DURATION},
        {"Tasks", "Start", MPP_VALUE_TYPE_DATE, MPP_VALUE_TYPE_DATE},
        {"Tasks", "Baseline Finish", MPP_VALUE_TYPE_DATE, MPP_VALUE_TYPE_DATE},
        {"Tasks", "Cost", MPP_VALUE_TYPE_REAL, MPP_VALUE_TYPE_REAL},
        {"Tasks", "Priority", MPP_VALUE_TYPE_INTEGER, MPP_VALUE_TYPE_INTEGER},
        {"Tasks", "Unique ID", MPP_VALUE_TYPE_INTEGER, MPP_VALUE_TYPE_INTEGER},
        {"Tasks", "% Complete", MPP_VALUE_TYPE_INTEGER, MPP_VALUE_TYPE_INTEGER},
        {"Tasks", "Number1", MPP_VALUE_TYPE_REAL, MPP_VALUE_TYPE_REAL},
        {"Tasks", "Milestone", MPP_VALUE_TYPE_FLAG, MPP_VALUE_TYPE_FLAG},
        {"Tasks", "Total Slack", MPP_VALUE_TYPE_DURATION, MPP_VALUE_TYPE_DURATION},
        {"Tasks", "Notes", MPP_VALUE_TYPE_TEXT, MPP_VALUE_TYPE_TEXT},
        {"Resources", "Max Units", MPP_VALUE_TYPE_REAL, MPP_VALUE_TYPE_INTEGER},
        {"Resources", "Standard Rate", MPP_VALUE_TYPE_REAL, MPP_VALUE_TYPE_REAL},
        {"Resources", "Work", MPP_VALUE_TYPE_DURATION, MPP_VALUE_TYPE_DURATION},
        {"Resources", "Accrue At", MPP_VALUE_TYPE_TEXT, MPP_VALUE_TYPE_TEXT},
        {"Resources", "Can Level", MPP_VALUE_TYPE_FLAG, MPP_VALUE_TYPE_FLAG},
        {"Assignments", "Start", MPP_VALUE_TYPE_DATE, MPP_VALUE_TYPE_DATE},
        {"Assignments", "Actual Start", MPP_VALUE_TYPE_DATE, MPP_VALUE_TYPE_DATE},
        {"Assignments", "Priority", MPP_VALUE_TYPE_INTEGER, MPP_VALUE_TYPE_INTEGER},
        {"Assignments", "Assignment Units", MPP_VALUE_TYPE_REAL, MPP_VALUE_TYPE_INTEGER},
        {"Assignments", "Work", MPP_VALUE_TYPE_DURATION, MPP_VALUE_TYPE_DURATION},
    };
    struct Reset {
        ~Reset() { mpp::host::SetValueForms(0); }
    } reset;
    mpp::host::SetValueForms(MPP_VALUE_FORM_COLUMN_TYPES);
    for (uint16_t file_id : {uint16_t{1228}, uint16_t{1223}}) {
        SCOPED_TRACE(file_id);
        Harness h;
        ASSERT_EQ(OpenProject(h, Shape(file_id)), 0);
        std::vector<Call> calls = Drive(h);
        size_t matched = 0;
        for (const char* section : {"Tasks", "Resources", "Assignments"}) {
            SCOPED_TRACE(section);
            const Call* call = Announcing(calls, section);
            ASSERT_NE(call, nullptr);
            const std::vector<std::string>& l = call->lines;
            // Five calls a field between FieldsBegin and FieldsEnd, the type the fourth.
            const size_t fields = (l.size() - 7) / 5;
            ASSERT_EQ(l.size(), 7 + 5 * fields);
            for (size_t f = 0; f < fields; ++f) {
                const std::string* d = &l[5 + 5 * f];
                EXPECT_EQ(d[2].rfind("101 FieldKind ", 0), 0u) << f;
                EXPECT_EQ(d[3].rfind("99 Attribute 86 ", 0), 0u) << d[3];
                EXPECT_EQ(d[4], "99 Attribute 79 2 0 0") << f;
                const size_t quote = d[0].find('"');
                const std::string name = d[0].substr(quote + 1, d[0].find('"', quote + 1) - quote - 1);
                for (const Column& c : columns) {
                    if (section != std::string(c.section) || name != c.name) continue;
                    const uint32_t type = file_id == 1228 ? c.fixed_meta : c.fixfix;
                    EXPECT_EQ(d[3], "99 Attribute 86 " + std::to_string(type) + " 0 0") << name;
                    ++matched;
                }
            }
        }
        EXPECT_EQ(matched, std::size(columns));
    }
}

TEST(SectionsDriver, DocumentSummaryAloneWithoutRecordStreams) {
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1228}}) {
        SCOPED_TRACE(file_id);
        Harness h;
        ASSERT_EQ(OpenProject(h, Shape(file_id, Records::kAbsent, Records::kAbsent, Records::kAbsent)), 0);
        std::vector<Call> calls = Drive(h);
        EXPECT_EQ(mpp::testing::Sections(calls), (std::vector<Announced>{{"Document Summary", 7}}));
        // Summary section, its record, then a section call that announces nothing and the read
        // that ends the document.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_TRUE(calls[2].lines.empty());
        EXPECT_EQ(calls[3].lines, std::vector<std::string>{"5 Break 2 document"});
    }
}

TEST(SectionsDriver, SectionsWithoutRecordsArePassedOver) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        ProjectShape shape;
        V sections;
    };
    auto fixfix = [](uint16_t file_id, uint32_t resource_bytes) {
        ProjectShape s = Shape(file_id);
        s.fixfix_resource_bytes = resource_bytes;
        return s;
    };
    const Records one = Records::kOne, none = Records::kNone, absent = Records::kAbsent;
    const Case cases[] = {
        {"no usable task slot: no tasks, no assignments", Shape(1226, none, one, one),
         V{"Document Summary", "Resources", "Project"}},
        {"no task VarMeta: no task index", Shape(1228, Records::kNoVarMeta, one, one),
         V{"Document Summary", "Resources", "Project"}},
        {"no task storage: the assignments stay", Shape(1228, absent, one, one),
         V{"Document Summary", "Resources", "Assignments"}},
        {"no usable resource slot: the assignments stay", Shape(1226, one, none, one),
         V{"Document Summary", "Tasks", "Assignments", "Project"}},
        {"no resource storage (FixedMeta)", Shape(1228, one, absent, one),
         V{"Document Summary", "Tasks", "Assignments", "Project"}},
        {"no usable assignment slot", Shape(1233, one, one, none),
         V{"Document Summary", "Tasks", "Resources", "Project"}},
        {"FixFix resource stream of 784 bytes", fixfix(1223, 784),
         V{"Document Summary", "Tasks", "Assignments", "Project"}},
        {"FixFix resource stream of 785 bytes", fixfix(1225, 785),
         V{"Document Summary", "Tasks", "Resources", "Assignments", "Project"}},
        {"no FixFix resource storage", Shape(1223, one, absent, one),
         V{"Document Summary", "Tasks", "Assignments", "Project"}},
        {"neither resources nor assignments", Shape(1228, one, none, none), V{"Document Summary", "Tasks", "Project"}},
        {"no FixFix task in the index", Shape(1223, none, one, one), V{"Document Summary", "Resources", "Project"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_EQ(OpenProject(h, c.shape), 0);
        std::vector<Call> calls = Drive(h);
        EXPECT_EQ(Names(calls), c.sections);
        std::vector<std::string> lines = mpp::testing::AllLines(calls);
        EXPECT_EQ(Count(lines, "5 Break 2 document"), 1u);
        EXPECT_EQ(Count(lines, "5 Break 3 section"), c.sections.size());
        EXPECT_EQ(h.session().fatal_code, 0u);
    }
}

// A task without resources keeps an assignment record with the resource unique ID masked; a file
// with no resource records (or no resource storage) still delivers it, as an unassigned row with
// every field and empty resource columns.
TEST(SectionsDriver, AssignmentsOfAProjectWithoutResources) {
    struct Case {
        const char* what;
        ProjectShape shape;
        size_t fields;
    };
    auto unassigned = [](ProjectShape s) {
        s.assignment_resource_uid = 0xFFFF0001u;
        return s;
    };
    ProjectShape fixfix_784 = Shape(1223);
    fixfix_784.fixfix_resource_bytes = 784;
    const Case cases[] = {
        {"FixedMeta, no usable resource slot", unassigned(Shape(1228, Records::kOne, Records::kNone)), 268},
        {"FixedMeta, no resource storage", unassigned(Shape(1226, Records::kOne, Records::kAbsent)), 248},
        {"FixFix, a resource stream without records", unassigned(fixfix_784), 166},
        {"FixFix, no resource storage", unassigned(Shape(1225, Records::kOne, Records::kAbsent)), 166},
    };
    constexpr size_t kResourceId = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_EQ(OpenProject(h, c.shape), 0);
        const std::vector<Call> calls = Drive(h);
        EXPECT_EQ(Names(calls), (std::vector<std::string>{"Document Summary", "Tasks", "Assignments", "Project"}));
        const auto records = RecordsOf(calls, "Assignments");
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].size(), c.fields);
        EXPECT_EQ(records[0][0], std::vector<std::string>{"9 Value u32 1"});  // the task's ID
        EXPECT_TRUE(records[0][kResourceId].empty());
        EXPECT_EQ(Count(mpp::testing::AllLines(calls), "5 Break 2 document"), 1u);
        EXPECT_EQ(h.session().fatal_code, 0u);
    }
    // An assignment naming a resource that is not there is not delivered as one without.
    Harness h;
    ASSERT_EQ(OpenProject(h, Shape(1228, Records::kOne, Records::kNone)), 0);
    const auto records = RecordsOf(Drive(h), "Assignments");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].empty());
}

// A project of resources or calendars only keeps its project summary task: the FixedMeta layout
// delivers it as the task section's one row, its record's size measured to the end of the
// records as no task record follows it. A summary task without a name of its own (as Project
// 2000 and 2002 save it) is named by the document's title.
TEST(SectionsDriver, AProjectWithOnlyItsSummaryTask) {
    struct Case {
        uint16_t file_id;
        std::vector<std::string> sections;
        size_t fields;  // of the summary row
    };
    using V = std::vector<std::string>;
    const Case cases[] = {
        {1226, V{"Document Summary", "Tasks", "Resources", "Assignments", "Project"}, 342},
        {1228, V{"Document Summary", "Tasks", "Resources", "Assignments", "Project"}, 381},
        {1233, V{"Document Summary", "Tasks", "Resources", "Assignments", "Project"}, 381},
        {1224, V{"Document Summary", "Tasks", "Resources", "Assignments", "Project"}, 275},
    };
    constexpr size_t kUniqueId = 10, kId = 11;
    for (const auto& [own_name, name] : {std::pair<std::u16string, std::string>{u"Summary", "Summary"}, {u"", "Plan"}})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.file_id) + " " + name);
            Harness h;
            ProjectShape shape = Shape(c.file_id, Records::kSummaryOnly);
            shape.summary_name = own_name;
            ASSERT_EQ(OpenProject(h, shape), 0);
            const std::vector<Call> calls = Drive(h);
            EXPECT_EQ(Names(calls), c.sections);
            EXPECT_EQ(h.session().fatal_code, 0u);
            EXPECT_EQ(mpp::StateOf<mpp::TaskState>(h.ps()).record_size, c.file_id == 1228   ? 206u
                                                                        : c.file_id == 1233 ? 202u
                                                                                            : 264u);
            const auto records = RecordsOf(calls, "Tasks");
            ASSERT_EQ(records.size(), 1u);
            ASSERT_EQ(records[0].size(), c.fields);
            EXPECT_EQ(records[0][kUniqueId], std::vector<std::string>{"9 Value u32 0"});
            EXPECT_EQ(records[0][kId], std::vector<std::string>{"9 Value u32 0"});
            std::string written;  // characters one by one, or a run of them
            for (const std::string& line : records[0][0]) {
                if (line.rfind("1 Char '", 0) == 0) written += line[8];
                if (line.rfind("129 Run \"", 0) == 0) written += line.substr(9, line.find('"', 9) - 9);
            }
            EXPECT_EQ(written, name) << ::testing::PrintToString(records[0][0]);
        }
}

// The view directory's entry count comes from the file: a count far beyond the stream's entries
// must not make the one-time view step read on past the end for billions of entries.
TEST(SectionsDriver, ViewDirectoryIsWalkedOnlyAsFarAsItsStream) {
    for (uint16_t file_id : {uint16_t{1224}, uint16_t{1228}}) {
        SCOPED_TRACE(file_id);
        ProjectShape shape = Shape(file_id, Records::kAbsent, Records::kAbsent, Records::kAbsent);
        shape.view_var_meta = mpp::fixtures::Bytes()
                                  .u32(0)
                                  .u32(0)
                                  .u32(0xFFFFFFFFu)  // header: the entry count
                                  .u32(0)
                                  .u32(0)
                                  .u32(0)
                                  .zeros(36);  // a few entries of no type that holds items
        mpp::host::CallCounts counts;
        mpp::host::WrapOptions wrap;
        wrap.counts = &counts;
        Harness h;
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(shape), file_id, &wrap), 0);
        ASSERT_NE(h.ps()->doc.streams[mpp::kStorageView][mpp::kStreamVarMeta].reader, nullptr);
        std::vector<Call> calls = Drive(h);
        EXPECT_TRUE(h.ps()->doc.view_scanned);
        EXPECT_TRUE(h.session().document_ended);
        EXPECT_LT(counts.read, 100u);
    }
}

// The document summary's fields are named and typed as the task columns that show the same
// values (Start, Finish, Duration, Work, Cost, % Complete, % Work Complete) in the file's layout,
// whatever the slots' labels say, and its dates count from the task section's origin.
TEST(SectionsDriver, SummaryFieldsAreTheTaskColumnsOfTheirValues) {
    for (const uint16_t file_id : {uint16_t{MPP_FILEID_PROJECT2010}, uint16_t{MPP_FILEID_PROJECT98}}) {
        SCOPED_TRACE(file_id);
        const bool fixed_meta = mpp::testing::IsFixedMeta(file_id);
        Harness h;
        ASSERT_EQ(OpenProject(h, Shape(file_id, Records::kAbsent, Records::kAbsent, Records::kAbsent)), 0);
        std::memcpy(h.ps()->doc.summary[0].label, "Scheduled Start", 16);
        ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
        const std::vector<std::string>& l = h.trace().lines();
        auto begin = std::find(l.begin(), l.end(), "13 FieldsBegin");
        ASSERT_NE(begin, l.end());
        ASSERT_GE(l.end() - begin, 1 + 7 * 4 + 2);
        struct Field {
            const char* name;
            uint32_t task_column;
        };
        const Field fields[] = {{"Start", 2}, {"Finish", 3},     {"Duration", 1},       {"Work", 5},
                                {"Cost", 6},  {"% Complete", 8}, {"% Work Complete", 9}};
        for (size_t i = 0; i < std::size(fields); ++i) {
            SCOPED_TRACE(fields[i].name);
            const auto at = begin + 1 + static_cast<std::ptrdiff_t>(4 * i);
            EXPECT_EQ(at[0].rfind(std::string("51 Name \"") + fields[i].name + "\" cs=", 0), 0u) << at[0];
            const mpp::FieldKindCodes codes = mpp::CodesOfKind(
                mpp::ColumnKindInLayout(mpp::kRecordTask, fields[i].task_column, fixed_meta), fixed_meta);
            char kind[64];
            std::snprintf(kind, sizeof kind, "101 FieldKind 0x%x %u 0x%x", codes.first, codes.second, codes.third);
            EXPECT_EQ(at[2], kind);
        }
        EXPECT_EQ(begin[1 + 7 * 4], "17 FieldsEnd");
        EXPECT_EQ(begin[2 + 7 * 4], "99 Attribute 84 2445700 0 0");
    }
}

// In a file without tasks, the slots' texts read as the values they show, each in its field's
// form: a date as its day, a duration as float hours and work as double hours with the text that
// shows them, money as a double with its text, a percentage as a number; a text that shows no
// value of its slot stays its text, its lead bytes joined with their trail bytes.
TEST(SectionsDriver, SummaryValuesAreReadFromTheirTexts) {
    constexpr uint32_t kShiftJis = 0x13A40000;
    struct Case {
        const char* what;
        size_t slot;
        std::string text;  // up to 20 bytes
        uint32_t charset;
        std::vector<std::string> field;  // the lines of the field in the trace
    };
    const Case cases[] = {
        {"a date with its weekday", 0, "Thu 20/11/08 09:00", 0, {"9 Value i32 9091"}},
        {"a date of another order", 1, "11/20/2008", 0, {"9 Value i32 9091"}},
        {"no date", 0, "TBD", 0, {"1 Char 'T'", "1 Char 'B'", "1 Char 'D'"}},
        {"a duration",
         2,
         "1.5d?",
         0,
         {"9 Value f32 12.000000", "2 Special 0x201", "1 Char '1'", "1 Char '.'", "1 Char '5'", "1 Char 'd'",
          "1 Char '?'"}},
        {"work",
         3,
         "3,175h",
         0,
         {"9 Value f64 3175.000000", "2 Special 0x201", "1 Char '3'", "1 Char ','", "1 Char '1'", "1 Char '7'",
          "1 Char '5'", "1 Char 'h'"}},
        {"money",
         4,
         "($2.50)",
         0,
         {"9 Value f64 -2.500000", "2 Special 0x200", "1 Char '('", "1 Char '$'", "1 Char '2'", "1 Char '.'",
          "1 Char '5'", "1 Char '0'", "1 Char ')'"}},
        {"a percentage", 5, "25%", 0, {"9 Value i32 25"}},
        {"a lead byte and its trail byte",
         4,
         "\x82\xA0"
         "A",
         kShiftJis,
         {"1 Char 0x82a0", "1 Char 'A'"}},
        {"no lead bytes in the character set",
         4,
         "\x82\xA0"
         "A",
         0,
         {"1 Char 0x0082", "1 Char 0x00a0", "1 Char 'A'"}},
        {"a lead byte in the last of the 20 bytes", 6, std::string(19, 'a') + "\x82", kShiftJis, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_EQ(OpenProject(h, Shape(MPP_FILEID_PROJECT2010, Records::kAbsent, Records::kAbsent, Records::kAbsent)),
                  0);
        ASSERT_LE(c.text.size(), sizeof h.ps()->doc.summary[0].value);
        h.ps()->doc.charset = c.charset;
        std::memcpy(h.ps()->doc.summary[c.slot].value, c.text.data(), c.text.size());
        const auto records = RecordsOf(Drive(h), "Document Summary");
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].size(), 7u);
        if (c.field.empty()) {
            // 19 characters and the lone lead byte as one of its own.
            ASSERT_EQ(records[0][c.slot].size(), 20u);
            EXPECT_EQ(records[0][c.slot].back(), "1 Char 0x0082");
        } else {
            EXPECT_EQ(records[0][c.slot], c.field);
        }
    }
}

}  // namespace
