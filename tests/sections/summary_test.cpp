// The document summary's values: the project summary task's record in every layout, whatever the
// summary slots' texts say, written as the task row writes the same columns; the project's dates
// in "Props" and the slots' texts where the file holds no such record; a text whose day and month
// could stand either way stays its text. The task section after it reads as it would without it,
// whether the host pauses after every record or not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter/values/value_state.h"
#include "tests/fixtures/bytes.h"
#include "tests/sections/project_files.h"
#include "tests/tasks/reader_support.h"

namespace {

using mpp::testing::Call;
using mpp::testing::FieldLines;
using mpp::testing::Harness;
using mpp::testing::Patch;
using mpp::testing::RecordsOf;
using mpp::testing::U16Bytes;
using mpp::testing::U32Bytes;
using Bytes = mpp::fixtures::Bytes;

// The project summary task's values in every case: from 31 October 2014 08:00 to 3 November 2014
// 17:00, 3 days of 8 hours, 24 hours of work, £1,234.50, 50% complete and 25% of its work done.
constexpr uint16_t kStartDay = 11262, kStartTime = 4800, kFinishDay = 11265, kFinishTime = 10200;
constexpr uint32_t kDuration = 14400;  // tenths of a minute
constexpr uint16_t kDays = 7;          // the duration's format
constexpr double kWork = 1440000;      // thousandths of a minute
constexpr uint32_t kCost = 123450;     // hundredths
constexpr uint8_t kPercent = 50, kWorkPercent = 25;

std::vector<uint8_t> TimeDay(uint16_t day, uint16_t time) { return Bytes().u16(time).u16(day); }

// Where each layout's record keeps them.
struct Offsets {
    uint32_t start, finish, duration, unit, work, cost;
    uint32_t percent, work_percent;  // FixedMeta: the bytes; FixFix: 0 (worked out from the actuals)
};
constexpr Offsets kFixFix = {96, 100, 68, 72, 168, 222, 0, 0};
constexpr Offsets kRecord264 = {88, 92, 60, 64, 168, 200, 122, 124};
constexpr Offsets kRecord206 = {64, 68, 42, 46, 126, 150, 90, 92};
constexpr Offsets kRecord202 = {96, 100, 84, 164, 8, 32, 92, 94};
// FixFix: the actual duration and work, which the percentages are worked out from.
constexpr uint32_t kFixFixActualDuration = 74, kFixFixActualWork = 180;

std::vector<Patch> SummaryRecord(const Offsets& o, bool fixed_meta) {
    std::vector<Patch> p = {
        {o.start, TimeDay(kStartDay, kStartTime)},
        {o.finish, TimeDay(kFinishDay, kFinishTime)},
        {o.duration, U32Bytes(kDuration)},
        {o.unit, U16Bytes(kDays)},
    };
    if (fixed_meta) {
        p.push_back({o.work, Bytes().f64(kWork)});
        p.push_back({o.cost, Bytes().f64(kCost)});
        p.push_back({o.percent, {kPercent}});
        p.push_back({o.work_percent, {kWorkPercent}});
    } else {
        p.push_back({o.work, U32Bytes(static_cast<uint32_t>(kWork))});
        p.push_back({o.cost, U32Bytes(kCost)});
        p.push_back({kFixFixActualDuration, U32Bytes(kDuration * kPercent / 100)});
        p.push_back({kFixFixActualWork, U32Bytes(static_cast<uint32_t>(kWork) * kWorkPercent / 100)});
    }
    return p;
}

std::vector<uint8_t> FixFixFile(uint32_t record_size, std::vector<Patch> summary, std::vector<uint8_t> props = {}) {
    mpp::testing::FixFixProject p;
    p.record_size = record_size;
    p.tasks = {{.id = 1, .unique_id = 1, .level = 1, .name = u"T1"}};
    p.summary_record = std::move(summary);
    p.props = std::move(props);
    return mpp::testing::FixFixProjectFile(p);
}

std::vector<uint8_t> IndexedFile(uint16_t file_id, uint32_t record_size, std::vector<Patch> summary,
                                 std::vector<uint8_t> props = {}) {
    mpp::testing::IndexedProject p;
    p.file_id = file_id;
    p.record_size = record_size;
    p.tasks = {{.id = 1, .unique_id = 1, .name = u"T1"}};
    p.summary_record = std::move(summary);
    p.props = std::move(props);
    return mpp::testing::IndexedProjectFile(p);
}

// "Props" with the project's start and finish (time of day, day) and the date it is scheduled
// from, before the run of the project's formats (its currency symbol's block).
std::vector<uint8_t> Props(bool from_start) {
    Bytes b;
    b.zeros(16);
    b.u32(4).u32(0x02400002).u32(4).u16(kStartTime).u16(kStartDay);
    b.u32(4).u32(0x02400003).u32(4).u16(kFinishTime).u16(kFinishDay);
    b.u32(2).u32(0x02400004).u32(2).u16(from_start ? 1 : 0);
    b.u32(6).u32(0x02400010).u32(0).u16(0xA3).u16(0).u16(0);
    return b;
}

// The slots' texts, which the record's values go before: none of them is the record's.
const char* const kMisleadingTexts[7] = {"Mon 01/01/01", "TBD", "9 days", "99h", "$1.00", "99%", "99%"};

// Opens the file, sets the slots' texts, asks for the time of day and the marks of missing values,
// and reads the document, the host answering every record break with answer.
std::vector<Call> ReadDocument(Harness& h, const std::vector<uint8_t>& file, uint16_t file_id,
                               const char* const (&texts)[7], int32_t answer) {
    if (h.Open(file, file_id) != 0) return {};
    mpp::StateOf<mpp::ValueState>(h.ps()).value_forms = MPP_VALUE_FORM_TIME_OF_DAY | MPP_VALUE_FORM_MARKS;
    for (size_t i = 0; i < 7; ++i) std::strncpy(h.ps()->doc.summary[i].value, texts[i], 20);
    h.trace().set_record_answer(answer);
    return mpp::testing::Drive(h);
}

// The task columns of the summary's fields, in their order.
constexpr uint32_t kTaskColumns[7] = {2, 3, 1, 5, 6, 8, 9};

TEST(DocumentSummary, ValuesAreTheProjectSummaryTasksInEveryLayout) {
    struct Case {
        const char* what;
        uint16_t file_id;
        std::vector<uint8_t> file;
        const char* work;  // the work's value as its column declares it
    };
    const Case cases[] = {
        {"Project 98, 316-byte records", 1223, FixFixFile(316, SummaryRecord(kFixFix, false)), "9 Value i32 24"},
        {"Project 98 format of a later version, 366-byte records", 1223, FixFixFile(366, SummaryRecord(kFixFix, false)),
         "9 Value i32 24"},
        {"FileId 1224, 264-byte records", 1224, IndexedFile(1224, 264, SummaryRecord(kRecord264, true)),
         "9 Value f64 24.000000"},
        {"FileId 1226, 206-byte records", 1226, IndexedFile(1226, 206, SummaryRecord(kRecord206, true)),
         "9 Value f64 24.000000"},
        {"FileId 1228, 264-byte records", 1228, IndexedFile(1228, 264, SummaryRecord(kRecord264, true)),
         "9 Value f64 24.000000"},
        {"FileId 1233, 202-byte records", 1233, IndexedFile(1233, 202, SummaryRecord(kRecord202, true)),
         "9 Value f64 24.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<FieldLines>> task_rows_unpaused;
        for (int32_t answer : {0, 1}) {
            SCOPED_TRACE(answer);
            Harness h;
            const std::vector<Call> calls = ReadDocument(h, c.file, c.file_id, kMisleadingTexts, answer);
            EXPECT_EQ(h.session().fatal_code, 0u);
            const auto summary = RecordsOf(calls, "Document Summary", true);
            const auto tasks = RecordsOf(calls, "Tasks", true);
            ASSERT_EQ(summary.size(), 1u);
            ASSERT_EQ(summary[0].size(), 7u);
            // The project summary row and the one task, which the early reading left as they are.
            ASSERT_EQ(tasks.size(), 2u);
            EXPECT_EQ(tasks[1][11], FieldLines{"9 Value u32 1"});
            if (answer == 0)
                task_rows_unpaused = tasks;
            else
                EXPECT_EQ(tasks, task_rows_unpaused);

            const std::vector<FieldLines>& s = summary[0];
            EXPECT_EQ(s[0], (FieldLines{"9 Value i32 11262", "99 Attribute 85 4800 0 0"}));
            EXPECT_EQ(s[1], (FieldLines{"9 Value i32 11265", "99 Attribute 85 10200 0 0"}));
            ASSERT_FALSE(s[2].empty());
            EXPECT_EQ(s[2][0], "9 Value f32 24.000000");
            ASSERT_FALSE(s[3].empty());
            EXPECT_EQ(s[3][0], c.work);
            ASSERT_FALSE(s[4].empty());
            EXPECT_EQ(s[4][0], "9 Value f64 1234.500000");
            EXPECT_EQ(s[5], FieldLines{"9 Value i32 50"});
            EXPECT_EQ(s[6], FieldLines{"9 Value i32 25"});
            // Each field as the project summary row writes its column.
            for (size_t i = 0; i < 7; ++i) EXPECT_EQ(s[i], tasks[0][kTaskColumns[i]]) << "field " << i;
        }
    }
}

// Where the file holds no project summary task with fields to decode (a FixFix record before the
// first task that is not unique ID 0 and ID 0; a FixedMeta record of a size whose layout is not
// known), the date that "Props" keeps as the schedule's, else the slot's text.
TEST(DocumentSummary, WithoutTheRecordThePropsDatesAndTheTexts) {
    const FieldLines start = {"9 Value i32 11262", "99 Attribute 85 4800 0 0"};
    const FieldLines finish = {"9 Value i32 11265", "99 Attribute 85 10200 0 0"};
    const std::vector<Patch> not_the_summary = {{4, U32Bytes(7)}};  // ID 7
    struct Case {
        const char* what;
        uint16_t file_id;
        std::vector<uint8_t> file;
        const char* texts[7];
        FieldLines start, finish, work;
    };
    const Case cases[] = {
        {"scheduled from its start: the finish is the schedule's",
         1233,
         IndexedFile(1233, 206, {}, Props(true)),
         {"Fri 31/10/14", "", "", "", "", "", ""},
         {"9 Value i32 11262"},
         finish,
         {"2 Special 0x202"}},
        {"scheduled from its finish: the start is the schedule's",
         1233,
         IndexedFile(1233, 206, {}, Props(false)),
         {"", "Mon 03/11/14 17:00", "", "", "", "", ""},
         start,
         finish,
         {"2 Special 0x202"}},
        {"no Props: the texts",
         1226,
         IndexedFile(1226, 190, {}),
         {"Fri 31/10/14", "Mon 03/11/14 17:00", "", "3,175h", "", "", ""},
         {"9 Value i32 11262"},
         finish,
         {"9 Value f64 3175.000000", "2 Special 0x201", "1 Char '3'", "1 Char ','", "1 Char '1'", "1 Char '7'",
          "1 Char '5'", "1 Char 'h'"}},
        {"a FixFix file: work in whole hours, as its column declares",
         1223,
         FixFixFile(316, not_the_summary),
         {"", "", "", "3,175.4h", "", "", ""},
         {"2 Special 0x202"},
         {"2 Special 0x202"},
         {"9 Value i32 3175", "2 Special 0x201", "1 Char '3'", "1 Char ','", "1 Char '1'", "1 Char '7'", "1 Char '5'",
          "1 Char '.'", "1 Char '4'", "1 Char 'h'"}},
        {"day and month either way: the texts stay texts",
         1233,
         IndexedFile(1233, 206, {}),
         {"08/03/17", "08/03/17", "", "", "", "", ""},
         {"1 Char '0'", "1 Char '8'", "1 Char '/'", "1 Char '0'", "1 Char '3'", "1 Char '/'", "1 Char '1'",
          "1 Char '7'"},
         {"1 Char '0'", "1 Char '8'", "1 Char '/'", "1 Char '0'", "1 Char '3'", "1 Char '/'", "1 Char '1'",
          "1 Char '7'"},
         {"2 Special 0x202"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const auto summary = RecordsOf(ReadDocument(h, c.file, c.file_id, c.texts, 0), "Document Summary", true);
        ASSERT_EQ(summary.size(), 1u);
        ASSERT_EQ(summary[0].size(), 7u);
        EXPECT_EQ(summary[0][0], c.start);
        EXPECT_EQ(summary[0][1], c.finish);
        EXPECT_EQ(summary[0][3], c.work);
    }
}

}  // namespace
