// The values of a task row's columns as the host renders them: durations and work, dates and
// their missing-date words, the variances, slack, flags, value texts, the inherited flag, the
// hyperlink, GUIDs and the document's file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "filter/tasks/task_record.h"
#include "filter/values/value_state.h"
#include "tests/tasks/row_support.h"

namespace {

using namespace mpp;
using mpp::testing::TaskRows;

using Fill = std::function<void(TaskRecord&)>;

// One expected cell: fill changes a zeroed record without dates, the row is written for file_id,
// and the rendered text of column must equal cell.
struct ColumnCase {
    const char* what;
    uint16_t file_id;
    Fill fill;
    uint32_t column;
    std::string cell;
};

// Builds a new TaskRows for each case, so nothing carried from one row to the next can affect
// another case. The name is needed because a task without one has no fields, and Cell() would then
// return its "<no field ...>" text.
void ExpectCells(const std::vector<ColumnCase>& cases) {
    for (const ColumnCase& c : cases) {
        TaskRows rows(c.file_id);
        rows.Name(u"t");
        c.fill(rows.task());
        EXPECT_EQ(rows.Cell(c.column), c.cell) << c.what << " (FileId " << c.file_id << ", column " << c.column << ")";
    }
}

// Fills all eight bytes of an amount with a double, the form in which the FixedMeta layouts hold
// work and cost.
Amount8 Double(double v) {
    Amount8 a{};
    std::memcpy(a.bytes, &v, sizeof v);
    return a;
}

// Sets the first four bytes and leaves the rest zero, the form of the 32-bit FixFix amounts. A
// negative number is passed as its two's complement.
Amount8 Low32(uint32_t v) {
    Amount8 a{};
    std::memcpy(a.bytes, &v, sizeof v);
    return a;
}

// Durations are in tenths of a minute and the unit code picks the divisor: 900 is 90 minutes or
// 1.5 hours, and 7,200 is 12 hours or 1.5 days of 8 hours. 72,000 is 120 hours, which makes 3
// weeks of 40 hours, while an elapsed day has 24 hours, so 28,800 is 2 edays.
TEST(TaskRowValues, DurationsAndWork) {
    // Unit codes 37 and 39 are 5 and 7 with 32 added, and they show the same unit followed by a
    // question mark. The cases also fix which unit field goes with which duration: the actual
    // duration uses the duration's unit, the baseline duration has its own, and the estimated copy
    // of baseline 1 uses that baseline's unit.
    ExpectCells({
        {"no duration", 1228, [](TaskRecord& t) { t.duration_unit = 7; }, 1, "0 days"},
        {"fractional hours", 1228, [](TaskRecord& t) { t.duration = 900, t.duration_unit = 5; }, 1, "1.5 hrs"},
        {"days of the working day", 1228, [](TaskRecord& t) { t.duration = 7200, t.duration_unit = 7; }, 1, "1.5 days"},
        {"minutes", 1228, [](TaskRecord& t) { t.duration = 25, t.duration_unit = 3; }, 1, "2.5 mins"},
        {"estimated", 1228, [](TaskRecord& t) { t.duration = 4800, t.duration_unit = 39, t.estimated = 1; }, 1,
         "1 day?"},
        {"FixFix weeks", 1223, [](TaskRecord& t) { t.duration = 72000, t.duration_unit = 9; }, 1, "3 wks"},
        {"actual duration in the duration's unit", 1226,
         [](TaskRecord& t) { t.actual_duration = 300, t.duration_unit = 5, t.baseline_duration_unit = 7; }, 19,
         "0.5 hrs"},
        {"baseline duration in its own unit", 1226,
         [](TaskRecord& t) { t.baseline_duration = 300, t.duration_unit = 7, t.baseline_duration_unit = 5; }, 18,
         "0.5 hrs"},
        {"custom duration 10", 1228, [](TaskRecord& t) { t.custom_duration[9] = 900, t.custom_duration_unit[9] = 5; },
         108, "1.5 hrs"},
        {"baseline 3 duration", 1228,
         [](TaskRecord& t) { t.baseline_n_duration[2] = 900, t.baseline_n_duration_unit[2] = 5; }, 212, "1.5 hrs"},
        {"baseline copies in the baseline's unit", 1228,
         [](TaskRecord& t) { t.baseline_n_estimated_duration[0] = 900, t.baseline_n_duration_unit[0] = 5; }, 342,
         "1.5 hrs"},
        {"duration copy in the duration's unit", 1228,
         [](TaskRecord& t) { t.scheduled_duration = 1200, t.duration_unit = 37; }, 375, "2 hrs?"},
        {"leveling delay", 1228, [](TaskRecord& t) { t.leveling_delay = 28800, t.leveling_delay_unit = 8; }, 28,
         "2 edays"},
    });
}

// Work is kept in thousandths of a minute (60,000 an hour) in every layout. The FixedMeta columns
// hold doubles, so fractions of an hour stay; the FixFix columns hold 32-bit integers, so the
// hours are whole, the nearest, halves away from zero.
TEST(TaskRowValues, WorkInHours) {
    // For the doubles, 15,000 / 60,000 stays 0.25. For the FixFix integers, 90,000 / 60,000 = 1.5
    // becomes 2, 89,999 becomes 1, and 0xFFFFFFFF, read as unsigned, is 71,582.79 and so 71,583.
    // Regular work is computed in the FixedMeta layout, (960,000 - 60,000) / 60,000 = 15, but
    // taken from its own field in the FixFix layout, where the work of 960,000 does not matter.
    ExpectCells({
        {"work", 1228, [](TaskRecord& t) { t.work = Double(4'800'000); }, 5, "80 hrs"},
        {"work of a Project 2000 file", 1224, [](TaskRecord& t) { t.work = Double(4'800'000); }, 5, "80 hrs"},
        {"fractional work", 1226, [](TaskRecord& t) { t.work = Double(90'000); }, 5, "1.5 hrs"},
        {"a quarter of an hour", 1228, [](TaskRecord& t) { t.work = Double(15'000); }, 5, "0.25 hrs"},
        {"baseline work", 1228, [](TaskRecord& t) { t.baseline_work = Double(3'060'000); }, 29, "51 hrs"},
        {"actual work", 1228, [](TaskRecord& t) { t.actual_work = Double(1'200'000); }, 30, "20 hrs"},
        {"remaining work", 1233, [](TaskRecord& t) { t.remaining_work = Double(3'600'000); }, 31, "60 hrs"},
        {"actual overtime work", 1228, [](TaskRecord& t) { t.actual_overtime_work = Double(60'000); }, 33, "1 hrs"},
        {"a negative work variance", 1228, [](TaskRecord& t) { t.work_variance = Double(-3'060'000); }, 36, "-51 hrs"},
        {"baseline 1 work", 1228, [](TaskRecord& t) { t.baseline_n_work[0] = 30'000; }, 240, "0.5 hrs"},
        {"baseline 10 work", 1226, [](TaskRecord& t) { t.baseline_n_work[9] = 3'660'000; }, 249, "61 hrs"},
        {"regular work is work minus overtime in the FixedMeta layout", 1228,
         [](TaskRecord& t) { t.work = Double(960'000), t.overtime_work = Double(60'000); }, 35, "15 hrs"},
        {"FixFix work, low four bytes", 1223, [](TaskRecord& t) { t.work = Low32(4'800'000); }, 5, "80 hrs"},
        {"FixFix half an hour rounds up", 1223, [](TaskRecord& t) { t.work = Low32(90'000); }, 5, "2 hrs"},
        {"FixFix just under half an hour rounds down", 1225, [](TaskRecord& t) { t.work = Low32(89'999); }, 5, "1 hrs"},
        {"FixFix work is unsigned", 1223, [](TaskRecord& t) { t.work = Low32(0xFFFFFFFF); }, 5, "71583 hrs"},
        {"FixFix remaining overtime work", 1223, [](TaskRecord& t) { t.remaining_overtime_work = Low32(120'000); }, 34,
         "2 hrs"},
        {"regular work as stored in the FixFix layout", 1223,
         [](TaskRecord& t) { t.work = Low32(960'000), t.regular_work = Low32(600'000); }, 35, "10 hrs"},
    });
}

// Slack is kept in tenths of a minute (600 an hour), signed, in every layout. Its columns hold
// the hours as a float and show them in the project's duration format (days of 8 hours here,
// the defaults of a file without its "Props"), as Microsoft Project shows a slack.
TEST(TaskRowValues, SlackInTheProjectsFormat) {
    // 48,000 / 600 = 80 hours, or 10 days of 8 hours. Half an hour is 0.0625 days and is shown
    // with two decimals as 0.06. The record field is unsigned, so a negative slack is stored
    // wrapped and must be read back as signed: -4,800 is -8 hours or -1 day.
    ExpectCells({
        {"free slack", 1228, [](TaskRecord& t) { t.free_slack = 48'000; }, 26, "10 days"},
        {"half an hour", 1228, [](TaskRecord& t) { t.free_slack = 300; }, 26, "0.06 days"},
        {"start slack", 1233, [](TaskRecord& t) { t.start_slack = 43'200; }, 276, "9 days"},
        {"finish slack", 1226, [](TaskRecord& t) { t.finish_slack = 52'800; }, 277, "11 days"},
        {"FixFix free slack", 1223, [](TaskRecord& t) { t.free_slack = 24'000; }, 26, "5 days"},
        {"a negative FixFix slack", 1223, [](TaskRecord& t) { t.free_slack = static_cast<uint32_t>(-4'800); }, 26,
         "-1 day"},
        {"a negative FixedMeta slack", 1228, [](TaskRecord& t) { t.free_slack = static_cast<uint32_t>(-4'800); }, 26,
         "-1 day"},
        {"a negative Project 2000 slack", 1224, [](TaskRecord& t) { t.free_slack = static_cast<uint32_t>(-300); }, 26,
         "-0.06 days"},
    });
    // The typed value is the signed number of hours, not the u32 that holds it.
    struct Typed {
        uint16_t file_id;
        uint32_t stored;
        // The value expected in the field itself, before it is formatted as days: stored / 600, so
        // -300 gives -0.5.
        float hours;
    };
    for (const Typed& c : {Typed{1228, static_cast<uint32_t>(-4'800), -8.0f}, Typed{1223, 48'000, 80.0f},
                           Typed{1224, static_cast<uint32_t>(-300), -0.5f}}) {
        TaskRows rows(c.file_id);
        rows.Name(u"t");
        rows.task().free_slack = c.stored;
        ASSERT_TRUE(rows.Emit());
        const std::optional<mpp::host::TypedValue>& v = rows.fields()[26].value;
        // std::get throws when the variant holds another type, so the alternative is asserted
        // before it is read.
        ASSERT_TRUE(v.has_value() && std::holds_alternative<float>(*v)) << c.file_id;
        // An exact comparison works because -8, 80 and -0.5 have exact float representations.
        EXPECT_EQ(std::get<float>(*v), c.hours) << c.file_id;
    }
}

// The value of each hours column has the width and form that its column declares to the host.
TEST(TaskRowValues, HoursKeepTheirColumnsKinds) {
    // The alternatives of the host's typed value that an hours column may use: double, int32_t and
    // float.
    enum class Form { kDouble, kSigned, kFloat };
    struct Case {
        uint16_t file_id;
        uint32_t column;
        Form form;
    };
    // Work columns are doubles in the FixedMeta layouts and signed 32-bit integers in the FixFix
    // ones. The slack columns 26, 27 and 276 and the date variances 14 and 17 are floats in both.
    const std::vector<Case> cases = {
        {1228, 5, Form::kDouble},   {1228, 29, Form::kDouble}, {1228, 31, Form::kDouble}, {1228, 35, Form::kDouble},
        {1228, 240, Form::kDouble}, {1226, 36, Form::kDouble}, {1228, 26, Form::kFloat},  {1228, 27, Form::kFloat},
        {1233, 276, Form::kFloat},  {1228, 14, Form::kFloat},  {1223, 5, Form::kSigned},  {1223, 31, Form::kSigned},
        {1223, 35, Form::kSigned},  {1223, 36, Form::kSigned}, {1225, 26, Form::kFloat},  {1223, 27, Form::kFloat},
        {1223, 17, Form::kFloat},
    };
    for (const Case& c : cases) {
        TaskRows rows(c.file_id);
        rows.Name(u"t");
        // The same hour of work has to be stored in the form its layout reads; a double's bytes
        // would be taken for a 32-bit integer in the FixFix layout.
        rows.task().work = mpp::testing::FixedMetaFileId(c.file_id) ? Double(60'000) : Low32(60'000);
        // Without this the FixFix total slack in column 27 is an empty field with no typed value,
        // and the assertion below would fail.
        rows.task().total_slack_known = 1;
        ASSERT_TRUE(rows.Emit());
        const std::optional<mpp::host::TypedValue>& v = rows.fields()[c.column].value;
        ASSERT_TRUE(v.has_value()) << c.file_id << " column " << c.column;
        const bool right = c.form == Form::kDouble   ? std::holds_alternative<double>(*v)
                           : c.form == Form::kSigned ? std::holds_alternative<int32_t>(*v)
                                                     : std::holds_alternative<float>(*v);
        EXPECT_TRUE(right) << c.file_id << " column " << c.column << " holds variant " << v->index();
    }
}

// Day 1 is 1984-01-01, so 11272 lies 11,271 days later, on 2014-11-10. A missing date is either
// empty (start, early finish, the finish day copy) or "NA" (baseline and custom dates), depending
// on the column.
TEST(TaskRowValues, DatesAndTheirMissingWords) {
    ExpectCells({
        {"start without a date", 1228, [](TaskRecord&) {}, 2, ""},
        {"baseline start without a date", 1228, [](TaskRecord&) {}, 12, "NA"},
        {"early finish without a date", 1228, [](TaskRecord&) {}, 23, ""},
        {"custom date 3", 1228, [](TaskRecord&) {}, 91, "NA"},
        {"custom date 4", 1228, [](TaskRecord&) {}, 92, "NA"},
        {"custom date 5", 1228, [](TaskRecord&) {}, 93, "NA"},
        {"baseline deliverable start", 1228, [](TaskRecord&) {}, 251, "NA"},
        {"finish day copy", 1228, [](TaskRecord&) {}, 377, ""},
        {"start", 1228,
         [](TaskRecord& t) {
             // The second number is the time of day. It does not show in the cell here because the
             // host has not asked for times.
             t.start = {11272, 4800};
         },
         2, "2014-11-10"},
        {"custom date 4 with a date", 1228,
         [](TaskRecord& t) {
             t.custom_date[3] = {1, 0};
         },
         92, "1984-01-01"},
        {"custom date 5 is the fifth", 1228,
         [](TaskRecord& t) {
             // Custom dates 4 and 5 are indexes 3 and 4 and fill the neighbouring columns 92 and
             // 93; testing both catches an index that is off by one.
             t.custom_date[4] = {1, 0};
         },
         93, "1984-01-01"},
        {"custom finish 10", 1228,
         [](TaskRecord& t) {
             t.custom_finish[9] = {2, 0};
         },
         118, "1984-01-02"},
        {"baseline 10 start copy", 1228, [](TaskRecord& t) { t.baseline_n_estimated_start[9] = 1; }, 361, "1984-01-01"},
    });
}

// With the value forms asked for, the dates of a task row carry their time of day (a day-only
// date none), its missing dates and its flags their marks.
TEST(TaskRowValues, DatesAndFlagsInTheValueFormsAskedFor) {
    struct Case {
        const char* what;
        Fill fill;
        uint32_t column;
        std::string cell;
        // Looked for anywhere in the row's trace, so it shows that the call was made, not which
        // column made it.
        std::string call;  // a trace line of the field, or "" for none of the forms' calls
    };
    // Times are tenths of a minute since midnight: 4,800 is 480 minutes or 08:00, 10,200 is 17:00,
    // and 780 is 78 minutes or 01:18. The Attribute call carries the stored number unchanged. The
    // baseline copy holds a day without a time, so no call is expected for it.
    const Case cases[] = {
        {"start at 08:00",
         [](TaskRecord& t) {
             t.start = {11272, 4800};
         },
         2, "2014-11-10T08:00", "99 Attribute 85 4800 0 0"},
        {"finish at 17:00",
         [](TaskRecord& t) {
             t.finish = {11272, 10200};
         },
         3, "2014-11-10T17:00", "99 Attribute 85 10200 0 0"},
        {"scheduled start",
         [](TaskRecord& t) {
             t.scheduled_start = {11272, 780};
         },
         376, "2014-11-10T01:18", "99 Attribute 85 780 0 0"},
        {"a custom date",
         [](TaskRecord& t) {
             t.custom_date[3] = {1, 7200};
         },
         92, "1984-01-01T12:00", "99 Attribute 85 7200 0 0"},
        {"a baseline start",
         [](TaskRecord& t) {
             t.baseline_n_start[9] = {1, 4800};
         },
         239, "1984-01-01T08:00", "99 Attribute 85 4800 0 0"},
        {"a baseline copy is a day", [](TaskRecord& t) { t.baseline_n_estimated_start[9] = 1; }, 361, "1984-01-01", ""},
        {"no start", [](TaskRecord&) {}, 2, "", "2 Special 0x202"},
        {"no baseline start", [](TaskRecord&) {}, 12, "NA", "2 Special 0x202"},
        {"a flag", [](TaskRecord& t) { t.milestone = 1; }, 65, "Yes", "2 Special 0x203"},
        {"the inherited flag", [](TaskRecord&) {}, 275, "No", "2 Special 0x203"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs each case twice, first with no forms, to show that such a host gets none of the
        // extra calls, and then with both.
        for (const uint8_t forms : {uint8_t{0}, uint8_t{MPP_VALUE_FORM_TIME_OF_DAY | MPP_VALUE_FORM_MARKS}}) {
            TaskRows rows(1228);
            // Has to be set before Cell() below, which is what writes the row.
            StateOf<ValueState>(rows.ps()).value_forms = forms;
            rows.Name(u"t");
            c.fill(rows.task());
            // Cell() emits the row and so replaces the trace; the trace must be read after this
            // call.
            const std::string cell = rows.Cell(c.column);
            const std::vector<std::string>& trace = rows.trace();
            // Counts time attributes and marks over the whole row, not just in the column under
            // test, so with no forms asked for, a single one from any field fails the case.
            const size_t times =
                static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [](const std::string& l) {
                    return l.rfind("99 Attribute 85 ", 0) == 0 || l == "2 Special 0x202" || l == "2 Special 0x203";
                }));
            if (forms == 0) {
                EXPECT_EQ(times, 0u) << "a host that does not ask gets none of the forms' calls";
                continue;
            }
            EXPECT_EQ(cell, c.cell);
            // An empty call marks the case for which there is nothing to look for; its cell has
            // been checked above.
            if (!c.call.empty()) {
                EXPECT_NE(std::find(trace.begin(), trace.end(), c.call), trace.end());
            }
        }
    }
}

// A variance is the current value less the baseline, shown in the duration's unit: 6,000 - 4,800 =
// 1,200 tenths is 2 hours or 120 minutes, and the reverse is -2 hours or -0.25 days. Unit 39 would
// put a question mark after a duration, but a variance drops it.
TEST(TaskRowValues, Variances) {
    ExpectCells({
        {"duration variance in hours", 1228,
         [](TaskRecord& t) { t.duration = 6000, t.baseline_duration = 4800, t.duration_unit = 5; }, 21, "2 hrs"},
        {"duration variance in minutes", 1228,
         [](TaskRecord& t) { t.duration = 6000, t.baseline_duration = 4800, t.duration_unit = 3; }, 21, "120 mins"},
        {"a negative duration variance", 1228,
         [](TaskRecord& t) { t.duration = 4800, t.baseline_duration = 6000, t.duration_unit = 7; }, 21, "-0.25 days"},
        {"a variance is not estimated", 1228,
         [](TaskRecord& t) { t.duration = 9600, t.baseline_duration = 4800, t.duration_unit = 39; }, 21, "1 day"},
        {"start variance: a day later", 1228,
         [](TaskRecord& t) {
             // Both times are 08:00 and the days differ by one, which gives one day of variance.
             t.start = {11273, 4800}, t.baseline_start = {11272, 4800};
         },
         14, "1 day"},
        {"start variance: half a day earlier", 1228,
         [](TaskRecord& t) {
             // 4,800 - 7,800 is five clock hours, from 08:00 to 13:00, yet the result is half of
             // an 8-hour day. The variance counts working time, not the plain difference of the
             // times.
             t.start = {11272, 4800}, t.baseline_start = {11272, 7800};
         },
         14, "-0.5 days"},
        {"FixFix finish variance: two days later", 1223,
         [](TaskRecord& t) {
             t.finish = {11274, 10200}, t.baseline_finish = {11272, 10200};
         },
         17, "2 days"},
        {"finish variance without a baseline", 1228,
         [](TaskRecord& t) {
             // The baseline finish still has the "no date" day here. The variance must be 0
             // instead of a difference taken from that marker.
             t.finish = {11273, 4800};
         },
         17, "0 days"},
        // Work and cost less their baselines, negative below them, in every layout.
        {"a negative FixFix work variance", 1223,
         [](TaskRecord& t) { t.work_variance = Low32(static_cast<uint32_t>(-3'060'000)); }, 36, "-51 hrs"},
    });
}

// The FixedMeta layouts work out total slack as the smaller of start and finish slack: 4,800 / 600
// = 8 hours or 1 day. Zero is not treated alike on the two sides: a start slack of 0 leaves the
// finish slack to be shown, while a finish slack of 0 gives 0 days.
TEST(TaskRowValues, TotalSlack) {
    ExpectCells({
        {"the smaller slack", 1228, [](TaskRecord& t) { t.start_slack = 4'800, t.finish_slack = 9'600; }, 27, "1 day"},
        {"no start slack", 1228, [](TaskRecord& t) { t.finish_slack = 9'600; }, 27, "2 days"},
        {"no finish slack", 1228, [](TaskRecord& t) { t.start_slack = 4'800; }, 27, "0 days"},
        // Slack is signed: -8 hours is smaller than 16.
        {"a negative start slack", 1228,
         [](TaskRecord& t) { t.start_slack = static_cast<uint32_t>(-4'800), t.finish_slack = 9'600; }, 27, "-1 day"},
        {"FixFix stores the total slack", 1223,
         [](TaskRecord& t) {
             // The smaller of the other two slacks would be 600, or one hour. The expected 3,000 /
             // 600 = 5 hours, 0.625 days shown as 0.63, can come only from the stored field.
             t.total_slack = 3'000, t.total_slack_known = 1, t.start_slack = 600, t.finish_slack = 1'200;
         },
         27, "0.63 days"},
    });
}

// A FixFix total slack that is not known (a 366-byte record whose calendars the decoder cannot
// work with) is an empty field, begun once, rather than a number the record does not hold.
TEST(TaskRowValues, AFixFixTotalSlackNotKnownIsEmpty) {
    struct Case {
        // 0 makes the stored total slack count as unknown, even though the field holds a number.
        uint8_t known;
        std::string total_slack;
    };
    for (const Case& c : {Case{1, "10 days"}, Case{0, ""}}) {
        TaskRows rows(1223);
        rows.Name(u"t");
        // The same 48,000 is stored in both cases, so the known flag alone decides between "10
        // days" and an empty cell.
        rows.task().total_slack = 48'000;
        rows.task().total_slack_known = c.known;
        rows.task().free_slack = 4'800;
        ASSERT_TRUE(rows.Emit());
        EXPECT_EQ(rows.cells()[27], c.total_slack) << int{c.known};
        // The free slack next to it does not depend on the flag: 4,800 / 600 = 8 hours, or 1 day,
        // either way.
        EXPECT_EQ(rows.cells()[26], "1 day") << int{c.known};
        // Even without a value the field must be begun, so that the row keeps one begun field per
        // column.
        EXPECT_EQ(rows.FieldBegins()[27], 1) << int{c.known};
    }
}

// The cases pair a value that sets the tested bit with one that sets others, so a test for "not
// zero" would fail where a single bit counts. Critical is bit 0, so 2 is "No"; column 59 is bit 3,
// so 1 is "No"; column 61 accepts any bit.
TEST(TaskRowValues, Flags) {
    // Column 63 is bit 0x80000 of its word, and 0x7FFFF sets all the bits below it. Column 51
    // stays "No" with the whole word set, so it does not depend on that word. For column 380, 0x08
    // means manual; 0x24 lacks that bit and gives "Auto Scheduled".
    ExpectCells({
        {"critical bit 0", 1228, [](TaskRecord& t) { t.critical = 1; }, 58, "Yes"},
        {"critical other bits", 1228, [](TaskRecord& t) { t.critical = 2; }, 58, "No"},
        {"F59 is bit 3", 1228, [](TaskRecord& t) { t.effort_driven = 8; }, 59, "Yes"},
        {"F59 bit 0 is not it", 1228, [](TaskRecord& t) { t.effort_driven = 1; }, 59, "No"},
        {"F61 any bit", 1228, [](TaskRecord& t) { t.level_assignments = 0x40; }, 61, "Yes"},
        {"flag word A", 1228, [](TaskRecord& t) { t.flag_word_a = 0x80000; }, 63, "Yes"},
        {"flag word A other bits", 1228, [](TaskRecord& t) { t.flag_word_a = 0x7FFFF; }, 63, "No"},
        {"column 51", 1228, [](TaskRecord& t) { t.flag_word_a = 0xFFFFFFFF; }, 51, "No"},
        {"estimated", 1228, [](TaskRecord& t) { t.estimated = 1; }, 272, "Yes"},
        {"F341", 1228, [](TaskRecord& t) { t.overallocated = 4; }, 341, "Yes"},
        {"schedule flag 0x04", 1228, [](TaskRecord& t) { t.schedule_flags = 0x04; }, 378, "Yes"},
        {"schedule flag 0x20", 1228, [](TaskRecord& t) { t.schedule_flags = 0x04; }, 379, "No"},
        {"manually scheduled", 1233, [](TaskRecord& t) { t.schedule_flags = 0x08; }, 380, "Manually Scheduled"},
        {"auto scheduled", 1233, [](TaskRecord& t) { t.schedule_flags = 0x24; }, 380, "Auto Scheduled"},
        {"earned value method", 1228, [](TaskRecord& t) { t.earned_value_method = 1; }, 278, "Physical % Complete"},
        {"earned value method 0", 1228, [](TaskRecord&) {}, 278, "% Complete"},
    });
}

TEST(TaskRowValues, CustomFlagsAreBitsOneToTwentyOfTheWord) {
    // Bits 0 and 21 lie just outside the twenty flags and must leave all their columns at "No",
    // which catches a shift by one in either direction.
    for (uint32_t bit = 0; bit <= 21; ++bit) {
        TaskRows rows(1228);
        rows.Name(u"t");
        // A single bit is set per row, so two flags that read the same bit would show up as an
        // extra "Yes".
        rows.task().custom_flags = 1u << bit;
        const std::vector<std::string> cells = rows.Row();
        // Bit 1 belongs to column 119 and bit 20 to column 138, which is column - 118.
        for (uint32_t c = 119; c <= 138; ++c)
            EXPECT_EQ(cells[c], c - 118 == bit ? "Yes" : "No") << "bit " << bit << ", column " << c;
    }
}

// A code past the end of its table gives an empty cell, not a neighbouring text or a bare number.
// Constraint type 7 is the last one with a text and 8 is the first without; task type 3 is already
// past its own.
TEST(TaskRowValues, ValueTextsAndCodesOutsideTheirTables) {
    // A FixFix priority level becomes (level + 1) x 100: 0 gives 100, 4 gives 500, 9 gives 1,000,
    // and 10 is out of range and empty. The FixedMeta layouts write the stored number as it is.
    // Columns 44 and 280 both show the same accrual field.
    ExpectCells({
        {"constraint type", 1228, [](TaskRecord& t) { t.constraint_type = 2; }, 54, "Must Start On"},
        {"constraint type 7", 1223, [](TaskRecord& t) { t.constraint_type = 7; }, 54, "Finish No Later Than"},
        {"constraint type past its texts: damage, written empty", 1223, [](TaskRecord& t) { t.constraint_type = 8; },
         54, ""},
        {"task type", 1228, [](TaskRecord& t) { t.task_type = 1; }, 76, "Fixed Duration"},
        {"task type past its texts", 1228, [](TaskRecord& t) { t.task_type = 3; }, 76, ""},
        // The FixFix layout's priority levels, 0 (Lowest) to 9 (Do Not Level), are the numbers
        // 100 to 1,000 of the later layouts.
        {"FixFix lowest priority", 1223, [](TaskRecord& t) { t.priority = 0; }, 7, "100"},
        {"FixFix medium priority", 1223, [](TaskRecord& t) { t.priority = 4; }, 7, "500"},
        {"FixFix high priority", 1225, [](TaskRecord& t) { t.priority = 5; }, 7, "600"},
        {"FixFix do not level", 1223, [](TaskRecord& t) { t.priority = 9; }, 7, "1000"},
        {"FixFix priority past its levels", 1225, [](TaskRecord& t) { t.priority = 10; }, 7, ""},
        {"FixedMeta priority is a number", 1226, [](TaskRecord& t) { t.priority = 500; }, 7, "500"},
        {"accrual start", 1228, [](TaskRecord& t) { t.fixed_cost_accrual = 1; }, 44, "Start"},
        {"accrual end, again", 1228, [](TaskRecord& t) { t.fixed_cost_accrual = 2; }, 280, "End"},
        {"accrual prorated", 1228, [](TaskRecord& t) { t.fixed_cost_accrual = 3; }, 44, "Prorated"},
        {"baseline 10 accrual", 1228, [](TaskRecord& t) { t.baseline_n_fixed_cost_accrual[9] = 1; }, 310, "Start"},
        {"numeric code 273", 1228, [](TaskRecord& t) { t.task_numeric_code = 0xFFFF; }, 273, "65535"},
        {"no outline-code value", 1228, [](TaskRecord&) {}, 281, ""},
        {"notes of a task without notes", 1228, [](TaskRecord&) {}, 199, ""},
    });
}

// Money is divided by 100, so 1,225 gives 12.25, whereas a custom number such as -3.5 is sent
// without scaling.
TEST(TaskRowValues, NumbersAsHeld) {
    // The FixFix cost variance is read as signed: 0xFFFFFF9C is -100 hundredths, or -1. FixFix
    // percentages are cut, not rounded: 9,999 / 100 gives 99 and 1,350 / 100 gives 13. In the
    // FixedMeta layout, 50 already means 50 percent.
    ExpectCells({
        // Money is kept in hundredths (the custom costs too) and sent in currency units.
        {"cost", 1228, [](TaskRecord& t) { t.cost = Double(1225); }, 6, "12.25"},
        {"FixFix cost", 1223, [](TaskRecord& t) { t.cost = Low32(1234); }, 6, "12.34"},
        {"a negative FixFix cost variance", 1223, [](TaskRecord& t) { t.cost_variance = Low32(0xFFFFFF9C); }, 45, "-1"},
        {"custom number 20", 1228, [](TaskRecord& t) { t.custom_number[19] = Double(-3.5); }, 158, "-3.5"},
        {"FixFix custom cost 1, a 48-bit amount of hundredths", 1223,
         [](TaskRecord& t) { t.custom_cost[0] = Low32(9950); }, 79, "99.5"},
        {"baseline 10 fixed cost", 1228, [](TaskRecord& t) { t.baseline_n_fixed_cost[9] = 500; }, 300, "5"},
        {"custom cost 1", 1228, [](TaskRecord& t) { t.custom_cost[0] = Double(1100); }, 79, "11"},
        {"custom cost 10", 1233, [](TaskRecord& t) { t.custom_cost[9] = Double(-250); }, 88, "-2.5"},
        {"percent complete", 1228, [](TaskRecord& t) { t.percent_complete = 50; }, 8, "50"},
        // The FixFix layout keeps percentages in hundredths; they are whole percent, the
        // hundredths dropped (99.99% is not yet done).
        {"FixFix percent complete", 1223, [](TaskRecord& t) { t.percent_complete = 7'500; }, 8, "75"},
        {"FixFix percent complete done", 1223, [](TaskRecord& t) { t.percent_complete = 10'000; }, 8, "100"},
        {"FixFix percent complete not yet done", 1223, [](TaskRecord& t) { t.percent_complete = 9'999; }, 8, "99"},
        {"FixFix percent work complete", 1225, [](TaskRecord& t) { t.percent_work_complete = 1'350; }, 9, "13"},
        {"unique ID", 1228, [](TaskRecord& t) { t.unique_id = 77; }, 10, "77"},
        {"ID", 1228, [](TaskRecord& t) { t.id = 12; }, 11, "12"},
        {"outline level", 1228, [](TaskRecord& t) { t.outline_level = 3; }, 67, "3"},
        {"item count", 1228, [](TaskRecord& t) { t.item_count = 4; }, 66, "4"},
    });
}

TEST(TaskRowValues, TextsAndTheHyperlink) {
    struct Case {
        // A null pointer leaves the record's text unset, with no handle, while u"" below allocates
        // a text of length zero. Both must give the same cells.
        const char16_t* address;
        const char16_t* sub_address;
        std::string target, sub_address_cell;
    };
    // The target is the address, then "#" and the sub-address if that is not empty: "a.htm" and
    // "b" give "a.htm#b". An empty sub-address must not leave a trailing "#", and a missing
    // address leaves "#b".
    for (const Case& c : {Case{u"a.htm", u"b", "a.htm#b", "b"}, Case{u"a.htm", nullptr, "a.htm", ""},
                          Case{u"a.htm", u"", "a.htm", ""}, Case{nullptr, u"b", "#b", "b"}}) {
        TaskRows rows(1228);
        rows.Name(u"t");
        HyperlinkTexts& h = rows.task().hyperlink;
        if (c.address) h.address = mpp::testing::HostText(rows.ps(), c.address);
        if (c.sub_address) h.sub_address = mpp::testing::HostText(rows.ps(), c.sub_address);
        h.text = mpp::testing::HostText(rows.ps(), u"Spec");
        rows.task().custom_text[0] = mpp::testing::HostText(rows.ps(), u"first");
        const std::vector<std::string> cells = rows.Row();
        EXPECT_EQ(cells[47], c.target);
        EXPECT_EQ(cells[48], "Spec");
        EXPECT_EQ(cells[50], c.sub_address_cell);
        EXPECT_EQ(cells[169], "first");
        // Column 170 is the next custom text and was never set, so it must not repeat the first.
        EXPECT_EQ(cells[170], "");
    }
}

// A task shows "Yes" when its own flag is set or when it lies below a task whose flag is. Tasks 1
// to 3 are deeper than the flagged task 0 and inherit from it; task 4 is back at level 1 without a
// flag, which ends that, and task 6 starts a new range that covers task 7.
TEST(TaskRowValues, TheInheritedFlagCoversTheTasksBelow) {
    struct Task {
        uint32_t level;
        uint8_t own;
        std::string cell;
    };
    // The order matters, because the result depends on the tasks written before. Task 5 at level 2
    // is "No", while the same level and flag in task 3 gave "Yes".
    const std::vector<Task> tasks = {{1, 1, "Yes"}, {2, 0, "Yes"}, {3, 0, "Yes"}, {2, 0, "Yes"},
                                     {1, 0, "No"},  {2, 0, "No"},  {2, 1, "Yes"}, {3, 0, "Yes"}};
    // One TaskRows serves the whole list, since the inheritance is carried from row to row outside
    // the task record. A new one per task would lose it.
    TaskRows rows(1228);
    for (size_t i = 0; i < tasks.size(); ++i) {
        // Resets the record alone, so the carried inheritance survives while the previous task's
        // own flag does not.
        rows.Clear();
        rows.Name(u"t");
        rows.task().outline_level = tasks[i].level;
        rows.task().inherited_flag = tasks[i].own;
        EXPECT_EQ(rows.Cell(275), tasks[i].cell) << "task " << i;
    }
}

TEST(TaskRowValues, GuidsAreWrittenAndCleared) {
    TaskRows rows(1228);
    rows.Name(u"t");
    const uint8_t bytes[16] = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56,
                               0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78};
    // The GUID is kept in the ValueState, not in the task record. Its first three groups are
    // stored with the low byte first, so 78 56 34 12 is written as 12345678; the last eight bytes
    // keep their order.
    SetGuid(&mpp::StateOf<mpp::ValueState>(rows.ps()).guids[kGuidTask], bytes);
    std::vector<std::string> cells = rows.Row();
    EXPECT_EQ(cells[338], "12345678-1234-5678-9ABC-DEF012345678");
    // This column has a GUID of its own that was not set, and an unset one is written as zeros,
    // not as an empty cell.
    EXPECT_EQ(cells[339], "00000000-0000-0000-0000-000000000000");
    // Clear() does not touch the ValueState, so the zeros in the second row show that writing the
    // first row cleared the GUID. Otherwise a task without one would show that of the task before.
    rows.Clear();
    rows.Name(u"u");
    EXPECT_EQ(rows.Cell(338), "00000000-0000-0000-0000-000000000000");
}

TEST(TaskRowValues, NotesAreHandedOverAndTheirRangeConsumed) {
    // No support filter can open a range of an absent "Var2Data": the field holds nothing, begun
    // without a value, and the note's range and text are gone after the row.
    TaskRows rows(1228);
    rows.Name(u"t");
    // A begin and an end offset mark where the note lies; the text itself is not in the record.
    rows.task().notes_begin = 4;
    rows.task().notes_end = 40;
    ASSERT_TRUE(rows.Emit());
    EXPECT_EQ(rows.cells()[199], "");
    // Being marked as embedded tells this field apart from an ordinary empty one, since the cell
    // text is "" for both.
    EXPECT_TRUE(rows.fields()[199].embedded);
    EXPECT_EQ(rows.FieldBegins()[199], 1);
    // The range is used up by the row, so a later task without notes cannot pick up this one's.
    EXPECT_EQ(rows.task().notes_begin, 0u);
    EXPECT_EQ(rows.task().notes_text.handle, 0u);
}

// The name comes from the document state and is read when the row is written, so it can be set
// here after the section has begun. It does not depend on anything in the task record.
TEST(TaskRowValues, TheDocumentFileName) {
    TaskRows rows(1226);
    rows.Name(u"t");
    std::snprintf(rows.ps()->doc.file_name, sizeof rows.ps()->doc.file_name, "plan.mpp");
    EXPECT_EQ(rows.Cell(340), "plan.mpp");
}

}  // namespace
