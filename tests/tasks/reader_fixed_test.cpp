// The fixed task records: the FixFix record in its two sizes (custom flags, the item list), the
// choice among the "FixedData" layouts, their bounded blocks and the zero rule, and what the
// "FixedMeta" slot contributes (flag bytes, custom flags).
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "filter/io/stream_reader.h"
#include "filter/sections/record_readers.h"
#include "filter/tasks/slot_flags.h"
#include "filter/tasks/task_fixed.h"
#include "filter/tasks/task_reader.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_state.h"
#include "tests/fixtures/bytes.h"
#include "tests/storage/storage_support.h"
#include "tests/tasks/reader_support.h"

namespace {

using namespace mpp;
using namespace mpp::testing;

double Double(const Amount8& a) {
    double v;
    std::memcpy(&v, a.bytes, sizeof v);
    return v;
}
uint32_t Low32(const Amount8& a) {
    uint32_t v;
    std::memcpy(&v, a.bytes, sizeof v);
    return v;
}

TaskSection Read(Harness& h, const FixFixProject& p) {
    return ReadTaskSection(h, FixFixProjectFile(p), MPP_FILEID_PROJECT98);
}
TaskSection Read(Harness& h, const IndexedProject& p) { return ReadTaskSection(h, IndexedProjectFile(p), p.file_id); }

// ---- FixFix ------------------------------------------------------------------------------------

// The bytes of a field bitmap (at 288 in 316-byte records, 338 in 366-byte ones) in which the
// given custom flags are marked as stored: flag i is bit 119 + i.
std::vector<Patch> StoredFlags(uint32_t bitmap_at, const std::vector<int>& flags) {
    std::vector<uint8_t> bitmap(20, 0);
    for (int i : flags) bitmap[(119 + i) / 8] |= static_cast<uint8_t>(1u << ((119 + i) % 8));
    return {{bitmap_at, bitmap}};
}

struct FixFixFlagsCase {
    const char* what;
    uint32_t record_size;
    uint32_t word_268;
    std::vector<int> stored;  // flags marked in the bitmap
    uint32_t custom_flags;
};

void PrintTo(const FixFixFlagsCase& c, std::ostream* os) { *os << c.what; }

class TaskFixFixFlags : public ::testing::TestWithParam<FixFixFlagsCase> {};

TEST_P(TaskFixFixFlags, ComeFromTheWordAndTheBitmap) {
    const FixFixFlagsCase& c = GetParam();
    FixFixProject p;
    p.record_size = c.record_size;
    FixFixTask t{.id = 1, .unique_id = 1, .name = u"A"};
    t.record = StoredFlags(c.record_size == 316 ? 288 : 338, c.stored);
    t.record.push_back({268, U32Bytes(c.word_268)});
    p.tasks.push_back(t);
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), 1u);
    EXPECT_EQ(s.tasks[0].record.custom_flags, c.custom_flags);
}

const FixFixFlagsCase kFixFixFlags[] = {
    // Project 98 stores all twenty flags together, values in the word at 268.
    {"flags 1 and 2 of 316 bytes",
     316,
     0x6,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
     0x6},
    // Where no flag was stored the word holds the template's bytes: 0xFFFFFFFF, "G" (0x47), …
    {"a template's word is no flags", 316, 0xFFFFFFFF, {}, 0},
    {"a template's G is no flags", 316, 0x47, {}, 0},
    // The word's bits count only for the flags stored.
    {"only stored flags count", 316, 0x1FFFFF, {20}, 0x100000},
    // 366 bytes: a flag is Yes where the bitmap marks it (the u32 at 352, flag i in bit i + 7);
    // the word at 268 (6 in real files) is not flags.
    {"flag 3 of 366 bytes", 366, 0x6, {3}, 0x8},
    {"flags 1 and 20 of 366 bytes", 366, 0x6, {1, 20}, 0x100002},
};

INSTANTIATE_TEST_SUITE_P(Records, TaskFixFixFlags, ::testing::ValuesIn(kFixFixFlags), [](const auto& param_info) {
    std::string name = param_info.param.what;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// The item list's chain reference is at 312 in 316-byte records and at 362 in 366-byte ones,
// where the word at 312 is a small number that points nowhere.
TEST(TaskFixFixRecord, TheItemListIsFoundInBothSizes) {
    for (uint32_t size : {316u, 366u}) {
        FixFixProject p;
        p.record_size = size;
        FixFixTask t{.id = 1, .unique_id = 7, .name = u"A", .item_type = 148, .item_value = 39};
        if (size == 366) t.record.push_back({312, U32Bytes(4)});
        p.tasks.push_back(t);
        Harness h;
        const TaskSection s = Read(h, p);
        ASSERT_EQ(s.tasks.size(), 1u) << size;
        EXPECT_EQ(s.tasks[0].record.custom_duration_unit[0], 39u) << size;
        EXPECT_EQ(s.tasks[0].record.unique_id, 7u);
        EXPECT_EQ(Utf8(s.tasks[0].name), "A");
    }
}

// Work and cost are 48-bit amounts kept as their low 32 bits; percentages are hundredths, 0 when
// there is no total; overtime and regular work are derived.
TEST(TaskFixFixRecord, AmountsAndDerivedValues) {
    FixFixProject p;
    FixFixTask t{.id = 1, .unique_id = 1, .name = u"A"};
    t.record = {
        {68, U32Bytes(4800)},                       // duration
        {74, U32Bytes(1200)},                       // actual duration
        {168, fixtures::Bytes().u32(6000).u16(0)},  // work
        {180, fixtures::Bytes().u32(1500).u16(0)},  // actual work
        {192, fixtures::Bytes().u32(100).u16(0)},   // actual overtime work
        {198, fixtures::Bytes().u32(200).u16(0)},   // remaining overtime work
        {222, fixtures::Bytes().u32(5).u16(1)},     // cost, past 32 bits
    };
    p.tasks.push_back(t);
    FixFixTask zero{.id = 2, .unique_id = 2, .name = u"B", .record = {{74, U32Bytes(600)}}};  // no duration
    p.tasks.push_back(zero);
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), 2u);
    const TaskRecord& r = s.tasks[0].record;
    EXPECT_EQ(r.percent_complete, 2500u);
    EXPECT_EQ(r.percent_work_complete, 2500u);
    EXPECT_EQ(Low32(r.overtime_work), 300u);
    EXPECT_EQ(Low32(r.regular_work), 5700u);
    EXPECT_EQ(Low32(r.cost), 5u);
    EXPECT_EQ(s.tasks[1].record.percent_complete, 0u);
}

// The 366-byte records keep no total slack: it is the smaller of late start - early start and
// late finish - early finish in working time, where the calendars keep Project's default week
// (Monday to Friday, 8:00-12:00 and 13:00-17:00); not known where a calendar has working times of
// its own, where there is no calendar list or where a date is missing. Day 11699 is a Monday.
TEST(TaskFixFixRecord, TheTotalSlackOfTheLongRecordsIsWorkedOut) {
    struct Dates {
        uint16_t es_day, es_time, ef_day, ef_time, ls_day, ls_time, lf_day, lf_time;
    };
    struct Case {
        const char* what;
        Dates d;
        uint32_t working_times_ref;  // of the project's calendar
        bool calendars;
        bool known;
        uint32_t slack;
    };
    constexpr uint16_t k8 = 4800, k10 = 6000, k12 = 7200, k16 = 9600, k17 = 10200;
    const Case cases[] = {
        {"two days", {11699, k8, 11699, k17, 11701, k8, 11701, k17}, 0, true, true, 9600},
        {"over a weekend", {11703, k8, 11703, k17, 11706, k8, 11706, k17}, 0, true, true, 4800},
        {"the smaller, without the lunch hour", {11699, k8, 11699, k12, 11699, k10, 11699, k16}, 0, true, true, 1200},
        {"negative", {11700, k8, 11700, k17, 11699, k8, 11699, k17}, 0, true, true, static_cast<uint32_t>(-4800)},
        {"a calendar of its own", {11699, k8, 11699, k17, 11701, k8, 11701, k17}, ~76u, true, false, 0},
        {"no calendar list", {11699, k8, 11699, k17, 11701, k8, 11701, k17}, 0, false, false, 0},
        {"no late finish", {11699, k8, 11699, k17, 11701, k8, kNoDay, 0}, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixFixProject p;
        p.record_size = 366;
        FixFixTask t{.id = 1, .unique_id = 1, .name = u"A"};
        t.record = {{20, fixtures::Bytes().u16(c.d.ef_time).u16(c.d.ef_day).u16(c.d.ls_time).u16(c.d.ls_day)},
                    {156, fixtures::Bytes().u16(c.d.es_time).u16(c.d.es_day).u16(c.d.lf_time).u16(c.d.lf_day)},
                    {40, U32Bytes(32)}};  // the word every record of such a file holds there
        p.tasks.push_back(t);
        if (c.calendars)
            p.calendar_records = fixtures::Bytes()
                                     .u32(1)
                                     .u32(0xFFFFFFFF)
                                     .zeros(12)
                                     .u32(0)
                                     .zeros(8)
                                     .u32(c.working_times_ref)
                                     .u32(2)
                                     .u32(1)
                                     .zeros(12)
                                     .u32(0)
                                     .zeros(12);
        Harness h;
        const TaskSection s = Read(h, p);
        ASSERT_EQ(s.tasks.size(), 1u);
        EXPECT_EQ(s.tasks[0].record.total_slack_known, c.known ? 1u : 0u);
        EXPECT_EQ(s.tasks[0].record.total_slack, c.slack);
    }
    // The 316-byte records keep it at 40, whatever the calendars.
    FixFixProject p;
    p.tasks.push_back({.id = 1, .unique_id = 1, .name = u"A", .record = {{40, U32Bytes(4800)}}});
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), 1u);
    EXPECT_EQ(s.tasks[0].record.total_slack_known, 1u);
    EXPECT_EQ(s.tasks[0].record.total_slack, 4800u);
}

// ---- FixedData ---------------------------------------------------------------------------------

TEST(TaskFixedDataLayout, ChosenByFileIdAndMeasuredSize) {
    struct Case {
        uint16_t file_id;
        uint32_t measured, layout;
    };
    const Case cases[] = {
        {MPP_FILEID_PROJECT2000, 264, 264}, {MPP_FILEID_PROJECT2000, 206, 206}, {MPP_FILEID_PROJECT2000, 202, 264},
        {MPP_FILEID_PROJECT2000, 528, 264}, {MPP_FILEID_PROJECT2007, 264, 264}, {MPP_FILEID_PROJECT2007, 206, 206},
        {MPP_FILEID_PROJECT2007, 202, 0},   {MPP_FILEID_PROJECT2010, 206, 206}, {MPP_FILEID_PROJECT2010, 0, 0},
        {MPP_FILEID_PROJECT2013, 202, 202}, {MPP_FILEID_PROJECT2013, 206, 0},   {MPP_FILEID_PROJECT2013, 264, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedDataLayout(c.file_id, c.measured), c.layout) << c.file_id << " " << c.measured;
}

// The task records' size is what the document's field map ("Props") says: where the last field it
// places in the record ends. Where Project 2007 saved over a project whose records were 206
// bytes, the summary task's record keeps 206 bytes and the tasks' 264-byte records follow it: the
// slots measure 206, the map says 264, and the summary's fields beyond its 206 bytes (its costs
// from 200 on) are the next record's, left unread. Without a map the slots' measure holds.
TEST(TaskFixedDataLayout, TheFieldMapGivesTheRecordSize) {
    for (const bool map : {true, false}) {
        SCOPED_TRACE(map ? "the map says 264" : "no map: the slots measure 206");
        IndexedProject p{.file_id = MPP_FILEID_PROJECT2007, .record_size = 264, .summary_space = 206};
        if (map) p.props = FieldMapProps(0x03000014, {{0x0B400056, 0, 4}, {0x0B4001E0, 256, 8}});
        p.summary_record = {{60, U32Bytes(9600)}, {88, fixtures::Bytes().u16(4800).u16(10990)}};
        // Bytes 10-17 of the task's record are where the summary's actual cost (216) would be.
        p.tasks.push_back({.id = 1,
                           .unique_id = 5,
                           .record = {{10, F64Bytes(77.0)},
                                      {60, U32Bytes(4800)},
                                      {88, fixtures::Bytes().u16(4800).u16(11000)},
                                      {200, F64Bytes(12.5)}}});
        Harness h;
        const TaskSection s = Read(h, p);
        ASSERT_EQ(s.tasks.size(), 1u);
        const TaskRecord& t = s.tasks[0].record;
        EXPECT_EQ(mpp::StateOf<mpp::TaskState>(h.ps()).record_size, map ? 264u : 206u);
        if (!map) {
            EXPECT_EQ(t.duration, 0u);  // read at 42, as the 206-byte records keep it
            continue;
        }
        EXPECT_EQ(t.duration, 4800u);
        EXPECT_EQ(t.start.day, 11000u);
        EXPECT_EQ(Double(t.cost), 12.5);
        const std::vector<std::string> summary = TaskRowFields(h, 0);
        ASSERT_GT(summary.size(), 39u);
        EXPECT_EQ(summary[2], "9 Value i32 10990");                                  // Start
        EXPECT_EQ(summary[39].rfind("9 Value f64 0.000000", 0), 0u) << summary[39];  // Actual Cost
    }
}

// Each layout puts the same task's fields at its own offsets.
struct LayoutCase {
    uint16_t file_id;
    uint32_t size;
    uint32_t level, duration, start, cost;  // offsets
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.size << "-byte record"; }

class TaskFixedDataFields : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TaskFixedDataFields, LandInTheTaskRecord) {
    const LayoutCase& c = GetParam();
    IndexedProject p{.file_id = c.file_id, .record_size = c.size};
    IndexedTask t{.id = 1, .unique_id = 5};
    t.record = {{c.level, U16Bytes(2)},
                {c.duration, U32Bytes(10)},  // one minute: bit 1 set, kept
                {c.start, fixtures::Bytes().u16(4800).u16(11000)},
                {c.cost, F64Bytes(12.5)}};
    p.tasks.push_back(t);
    IndexedTask none{.id = 2, .unique_id = 6, .record = {{c.duration, U32Bytes(0xFFFF0000)}}};  // the zero rule
    p.tasks.push_back(none);
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), 2u);
    const TaskRecord& r = s.tasks[0].record;
    EXPECT_EQ(r.unique_id, 5u);
    EXPECT_EQ(r.outline_level, 2u);
    EXPECT_EQ(r.duration, 10u);
    EXPECT_EQ(r.start.day, 11000u);
    EXPECT_EQ(r.start.time, 4800u);
    EXPECT_EQ(Double(r.cost), 12.5);
    EXPECT_EQ(s.tasks[1].record.duration, 0u);
    EXPECT_EQ(mpp::StateOf<mpp::TaskState>(h.ps()).record_size, c.size);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TaskFixedDataFields,
                         ::testing::Values(LayoutCase{MPP_FILEID_PROJECT2007, 264, 40, 60, 88, 200},
                                           LayoutCase{MPP_FILEID_PROJECT2010, 206, 40, 42, 64, 150},
                                           LayoutCase{MPP_FILEID_PROJECT2013, 202, 172, 84, 96, 32}),
                         [](const auto& param_info) { return "size" + std::to_string(param_info.param.size); });

// The 264-byte record's extra dates A (day at 138) and B (day at 142): 0xFFFF and day 0 (which
// Project 2010 and later write in the 2007 format where Project 2007 writes 0xFFFF) are no date.
TEST(TaskFixedDataFields, ExtraDatesOfThe264ByteRecord) {
    struct Case {
        uint16_t stored_a, stored_b;
        uint16_t a, b;
    };
    const Case cases[] = {{0xFFFF, 0xFFFF, kNoDay, kNoDay}, {0, 0, kNoDay, kNoDay}, {11000, 1, 11000, 1}};
    IndexedProject p{.file_id = MPP_FILEID_PROJECT2007, .record_size = 264};
    for (uint32_t i = 0; i < std::size(cases); ++i)
        p.tasks.push_back({.id = i + 1,
                           .unique_id = i + 1,
                           .record = {{138, U16Bytes(cases[i].stored_a)}, {142, U16Bytes(cases[i].stored_b)}}});
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(s.tasks[i].record.extra_date_a, cases[i].a) << i;
        EXPECT_EQ(s.tasks[i].record.extra_date_b, cases[i].b) << i;
    }
}

// The stop (time and day) and the duration's unit code, whose bit 0x20 marks an estimated
// duration, in each layout; the 202-byte record keeps the unit at 164 and the leveling delay's
// at 162.
struct StopCase {
    uint16_t file_id;
    uint32_t size;
    uint32_t stop, resume_day, unit;  // offsets
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.size << "-byte record"; }

class TaskFixedDataStopAndUnit : public ::testing::TestWithParam<StopCase> {};

TEST_P(TaskFixedDataStopAndUnit, LandInTheTaskRecord) {
    const StopCase& c = GetParam();
    IndexedProject p{.file_id = c.file_id, .record_size = c.size};
    // Stopped on a Friday at 17:00, resumed on Monday at 8:00; one estimated day.
    p.tasks.push_back({.id = 1,
                       .unique_id = 5,
                       .record = {{c.stop, fixtures::Bytes().u16(10200).u16(11696)},
                                  {c.resume_day, U16Bytes(11699)},
                                  {c.unit, U16Bytes(0x27)}}});
    p.tasks.push_back({.id = 2, .unique_id = 6, .record = {{c.unit, U16Bytes(7)}}});
    if (c.size == 202) p.tasks[1].record.push_back({162, U16Bytes(8)});
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), 2u);
    const TaskRecord& r = s.tasks[0].record;
    EXPECT_EQ(r.stop.day, 11696u);
    EXPECT_EQ(r.stop.time, 10200u);
    EXPECT_EQ(r.resume.day, 11699u);
    EXPECT_EQ(r.duration_unit, 0x27u);
    EXPECT_EQ(r.estimated, 1u);
    EXPECT_EQ(s.tasks[1].record.duration_unit, 7u);
    EXPECT_EQ(s.tasks[1].record.estimated, 0u);
    if (c.size == 202) {
        EXPECT_EQ(s.tasks[1].record.leveling_delay_unit, 8u);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TaskFixedDataStopAndUnit,
                         ::testing::Values(StopCase{MPP_FILEID_PROJECT2000, 264, 16, 118, 64},
                                           StopCase{MPP_FILEID_PROJECT2010, 206, 16, 86, 46},
                                           StopCase{MPP_FILEID_PROJECT2013, 202, 136, 134, 164}),
                         [](const auto& param_info) { return "size" + std::to_string(param_info.param.size); });

// A manually scheduled task shows the manual start, finish and duration of its second fixed
// part; the scheduled ones stay in the copies (Scheduled Start, Finish, Duration). An
// auto-scheduled task, and a Project 2007 file, whose entries hold no manual values, keep the
// record's.
TEST(TaskManualSchedule, ReplacesTheScheduledDatesOfManualTasksOnly) {
    struct Case {
        const char* what;
        uint16_t file_id;
        uint32_t size, duration, start;  // record size and offsets
        uint8_t x, y;                    // the second fixed part's schedule bytes
        bool manual;
    };
    const Case cases[] = {
        {"manual, Project 2010", MPP_FILEID_PROJECT2010, 206, 42, 64, 0xCF, 0x3F, true},
        {"auto, Project 2010", MPP_FILEID_PROJECT2010, 206, 42, 64, 0xC7, 0x3F, false},
        {"manual, Project 2013", MPP_FILEID_PROJECT2013, 202, 84, 96, 0xFF, 0xCF, true},
        {"auto, Project 2013", MPP_FILEID_PROJECT2013, 202, 84, 96, 0x7F, 0x4F, false},
        {"Project 2007", MPP_FILEID_PROJECT2007, 206, 42, 64, 0xCF, 0x3F, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedProject p{.file_id = c.file_id, .record_size = c.size};
        IndexedTask t{.id = 1, .unique_id = 5};
        t.record = {{c.duration, U32Bytes(4800)},
                    {c.start, fixtures::Bytes().u16(4800).u16(11750).u16(10200).u16(11750)}};
        t.fixed2_slot = {{8, {c.x, c.y}}};
        // Manual start Monday 8:00, finish Friday 17:00, 40 hours in days.
        t.fixed2_entry = {{50, fixtures::Bytes().u16(4800).u16(11699).u16(10200).u16(11703).u32(24000).u16(7)}};
        p.tasks.push_back(t);
        Harness h;
        const TaskSection s = Read(h, p);
        ASSERT_EQ(s.tasks.size(), 1u);
        const TaskRecord& r = s.tasks[0].record;
        EXPECT_EQ(r.start.day, c.manual ? 11699u : 11750u);
        EXPECT_EQ(r.finish.day, c.manual ? 11703u : 11750u);
        EXPECT_EQ(r.finish.time, 10200u);
        EXPECT_EQ(r.duration, c.manual ? 24000u : 4800u);
        EXPECT_EQ(r.duration_unit, c.manual ? 7u : 0u);
        EXPECT_EQ(r.scheduled_start.day, 11750u);
        EXPECT_EQ(r.scheduled_finish.day, 11750u);
        EXPECT_EQ(r.scheduled_duration, 4800u);
    }
}

// A 1233 file whose records do not measure 202 bytes gets no fixed fields: no dates, no amounts.
TEST(TaskFixedDataFields, An2013RecordOfAnotherSizeIsNotDecoded) {
    IndexedProject p{.file_id = MPP_FILEID_PROJECT2013, .record_size = 206};
    p.tasks.push_back(
        {.id = 1, .unique_id = 5, .record = {{84, U32Bytes(4800)}, {96, fixtures::Bytes().u16(0).u16(11000)}}});
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), 1u);
    EXPECT_EQ(s.tasks[0].record.unique_id, 5u);
    EXPECT_EQ(s.tasks[0].record.duration, 0u);
    EXPECT_EQ(s.tasks[0].record.start.day, kNoDay);
}

// A 206-byte record whose stream ends inside it: its bounded blocks from 158 on are read up to
// the first that does not lie within the stream (block 1: fixed, actual and remaining cost;
// blocks 2 and 3: nothing read, the cost variance taken once block 3 lies within; block 4: the
// baseline fixed cost). The fields before 158 and the scheduled values are read all the same.
TEST(TaskFixedDataBounds, A206ByteRecordCutShortReadsItsBlocksUpToTheCut) {
    struct Case {
        uint32_t cut;  // bytes of the last record in the stream
        double actual_cost, remaining_cost, fixed_cost, baseline_fixed_cost, cost_variance;
    };
    const Case cases[] = {
        {158, 0, 0, 0, 0, 0},  // right after the cost: no block
        {182, 1, 4, 2, 0, 0},
        {190, 1, 4, 2, 0, 0},
        {198, 1, 4, 2, 0, 5},
    };
    const std::vector<Patch> fields = {{42, U32Bytes(4800)}, {64, fixtures::Bytes().u16(0).u16(11000)},
                                       {150, F64Bytes(5.0)}, {158, F64Bytes(2.0)},
                                       {166, F64Bytes(1.0)}, {174, F64Bytes(4.0)},
                                       {198, F64Bytes(3.0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        IndexedProject p{.file_id = MPP_FILEID_PROJECT2010, .record_size = 206};
        p.tasks.push_back({.id = 1, .unique_id = 5, .record = fields});
        p.tasks.push_back({.id = 2, .unique_id = 6, .record = fields});
        p.last_record_bytes = c.cut;
        Harness h;
        const TaskSection s = Read(h, p);
        ASSERT_EQ(s.tasks.size(), 2u);
        const TaskRecord& whole = s.tasks[0].record;
        EXPECT_EQ(Double(whole.actual_cost), 1.0);
        EXPECT_EQ(Double(whole.remaining_cost), 4.0);
        EXPECT_EQ(Double(whole.fixed_cost), 2.0);
        EXPECT_EQ(whole.baseline_fixed_cost, 3.0);
        EXPECT_EQ(Double(whole.cost_variance), 5.0);
        const TaskRecord& cut = s.tasks[1].record;
        EXPECT_EQ(Double(cut.cost), 5.0);
        EXPECT_EQ(Double(cut.actual_cost), c.actual_cost);
        EXPECT_EQ(Double(cut.remaining_cost), c.remaining_cost);
        EXPECT_EQ(Double(cut.fixed_cost), c.fixed_cost);
        EXPECT_EQ(cut.baseline_fixed_cost, c.baseline_fixed_cost);
        EXPECT_EQ(Double(cut.cost_variance), c.cost_variance);
        EXPECT_EQ(cut.scheduled_duration, 4800u);
        EXPECT_EQ(cut.scheduled_start.day, 11000u);
    }
}

// The 206- and 202-byte records carry no baselines: their variances are taken against the
// baseline work and cost of the variable data, read before the record (a task 51 hours below
// its baseline work has a work variance of -51 hours, not its work).
TEST(TaskFixedDataBounds, VariancesAreTakenAgainstTheVariableDataBaselines) {
    for (const auto& [file_id, size, work_at, cost_at] :
         {std::tuple<uint16_t, uint32_t, uint32_t, uint32_t>{MPP_FILEID_PROJECT2010, 206, 126, 150},
          {MPP_FILEID_PROJECT2013, 202, 8, 32}}) {
        IndexedProject p{.file_id = file_id, .record_size = size};
        p.tasks.push_back({.id = 1, .unique_id = 5, .record = {{work_at, F64Bytes(600.0)}, {cost_at, F64Bytes(10.0)}}});
        Harness h;
        ASSERT_TRUE(AnnounceTasks(h, IndexedProjectFile(p), file_id));
        ProcState* ps = h.ps();
        ASSERT_TRUE(h.Guard([&] {
            ClearTaskRecord(ps);
            BeginTaskSection(ps);
            ASSERT_EQ(NextIndexedTask(1, ps), 1u);
            ReadU16(ps->doc.streams[kStorageTasks][kStreamFixedData].reader);
            double baseline_work = 3660.0, baseline_cost = 25.0;
            std::memcpy(mpp::StateOf<mpp::TaskRecord>(ps).baseline_work.bytes, &baseline_work, 8);
            std::memcpy(mpp::StateOf<mpp::TaskRecord>(ps).baseline_cost.bytes, &baseline_cost, 8);
            DecodeFixedDataTask(ps);
        }));
        EXPECT_EQ(Double(mpp::StateOf<mpp::TaskRecord>(ps).work_variance), -3060.0) << size;
        EXPECT_EQ(Double(mpp::StateOf<mpp::TaskRecord>(ps).cost_variance), -15.0) << size;
    }
}

// A constraint type is kept as stored: one beyond the list (0-7) is damage that the row reports
// (impossible_values_test.cpp), not the last type of the list.
TEST(TaskFixedDataBounds, ConstraintTypesAreKeptAsStored) {
    IndexedProject p{.file_id = MPP_FILEID_PROJECT2007, .record_size = 264};
    p.tasks.push_back({.id = 1, .unique_id = 5, .record = {{80, U16Bytes(9)}}});
    p.tasks.push_back({.id = 2, .unique_id = 6, .record = {{80, U16Bytes(4)}}});
    Harness h;
    const TaskSection s = Read(h, p);
    ASSERT_EQ(s.tasks.size(), 2u);
    EXPECT_EQ(s.tasks[0].record.constraint_type, 9u);
    EXPECT_EQ(s.tasks[1].record.constraint_type, 4u);
}

// ---- The slot ----------------------------------------------------------------------------------

enum Word { kFlags2, kFlags3, kWord14 };

struct SlotFlagCase {
    Word word;
    uint32_t bit;
    uint8_t TaskRecord::*field;
    uint8_t value;
};

// Each bit of a FileId's table sets its one field and nothing else.
void ExpectSlotFlags(uint16_t file_id, const std::vector<SlotFlagCase>& cases) {
    const std::vector<uint8_t TaskRecord::*> fields = {&TaskRecord::critical,
                                                       &TaskRecord::effort_driven,
                                                       &TaskRecord::hide_bar,
                                                       &TaskRecord::level_assignments,
                                                       &TaskRecord::leveling_can_split,
                                                       &TaskRecord::marked,
                                                       &TaskRecord::milestone,
                                                       &TaskRecord::rollup,
                                                       &TaskRecord::task_flag_f73,
                                                       &TaskRecord::overallocated,
                                                       &TaskRecord::summary,
                                                       &TaskRecord::estimated,
                                                       &TaskRecord::blank_row};
    Harness h;
    ProcState* ps = h.ps();
    for (const SlotFlagCase& c : cases) {
        std::memset(static_cast<void*>(&mpp::StateOf<mpp::TaskRecord>(ps)), 0,
                    sizeof mpp::StateOf<mpp::TaskRecord>(ps));
        const uint32_t words[3] = {c.word == kFlags2 ? c.bit : 0, c.word == kFlags3 ? c.bit : 0,
                                   c.word == kWord14 ? c.bit : 0};
        ApplySlotFlags(file_id, words[0], words[1], words[2], ps);
        for (uint8_t TaskRecord::*f : fields)
            EXPECT_EQ(mpp::StateOf<mpp::TaskRecord>(ps).*f, f == c.field ? c.value : 0)
                << file_id << " word " << c.word << " bit " << c.bit;
    }
}

TEST(TaskSlotFlags, The1233Table) {
    ExpectSlotFlags(MPP_FILEID_PROJECT2013, {
                                                {kFlags2, 0x4000, &TaskRecord::critical, 1},
                                                {kFlags2, 0x20000, &TaskRecord::milestone, 1},
                                                {kFlags3, 0x2, &TaskRecord::marked, 1},
                                                {kFlags3, 0x4, &TaskRecord::rollup, 1},
                                                {kFlags3, 0x8, &TaskRecord::summary, 1},
                                                {kFlags3, 0x80, &TaskRecord::hide_bar, 1},
                                                {kFlags3, 0x800, &TaskRecord::effort_driven, 8},
                                                {kWord14, 0x8000, &TaskRecord::task_flag_f73, 1},
                                                {kWord14, 0x20000, &TaskRecord::leveling_can_split, 1},
                                                {kWord14, 0x40000, &TaskRecord::level_assignments, 1},
                                                // bits of the earlier table mean nothing here
                                                {kFlags2, 0x4, nullptr, 0},
                                                {kFlags2, 0x400, nullptr, 0},
                                                {kFlags3, 0x2000, nullptr, 0},
                                            });
}

TEST(TaskSlotFlags, TheTableOfEarlierVersions) {
    ExpectSlotFlags(MPP_FILEID_PROJECT2010, {
                                                {kFlags2, 0x4, &TaskRecord::blank_row, 1},
                                                {kFlags2, 0x20, &TaskRecord::milestone, 1},
                                                {kFlags2, 0x40, &TaskRecord::critical, 1},
                                                {kFlags2, 0x400, &TaskRecord::summary, 1},
                                                {kFlags2, 0x4000, &TaskRecord::marked, 1},
                                                {kFlags2, 0x80000, &TaskRecord::rollup, 1},
                                                {kFlags2, 0x800000, &TaskRecord::hide_bar, 1},
                                                {kFlags2, 0x10000000, &TaskRecord::effort_driven, 8},
                                                {kFlags3, 0x20, &TaskRecord::overallocated, 1},
                                                {kFlags3, 0x40, &TaskRecord::task_flag_f73, 1},
                                                {kFlags3, 0x200, &TaskRecord::leveling_can_split, 1},
                                                {kFlags3, 0x400, &TaskRecord::level_assignments, 1},
                                                {kFlags3, 0x2000, &TaskRecord::estimated, 1},
                                                {kWord14, 0x8000, nullptr, 0},
                                            });
}

// Custom flags live in different slot bytes per version; the extra word at 37 is 0 in 1228 and
// 1233 files.
TEST(TaskSlotFlags, CustomFlagsPerVersion) {
    struct Case {
        uint16_t file_id;
        std::vector<Patch> slot;
        uint32_t flags;
    };
    const Case cases[] = {
        {MPP_FILEID_PROJECT2007, {{37, U32Bytes(0x2 << 4 | 0x100000 << 4)}}, 0x100002},
        {MPP_FILEID_PROJECT2010, {{35, U32Bytes(0x8 << 5)}}, 0x8},
        // 1228 reads the u32 at 35: the byte at 37 is its third, so 0x20 there is flag 16.
        {MPP_FILEID_PROJECT2010, {{37, U32Bytes(0x20)}}, 0x10000},
        {MPP_FILEID_PROJECT2013, {{24, U16Bytes(0x402)}, {33, U16Bytes(0x4)}}, 0x402 | 0x4 << 10},
    };
    for (const Case& c : cases) {
        IndexedProject p{.file_id = c.file_id, .record_size = c.file_id == MPP_FILEID_PROJECT2013 ? 202u : 264u};
        p.tasks.push_back({.id = 1, .unique_id = 5, .slot = c.slot});
        Harness h;
        const TaskSection s = Read(h, p);
        ASSERT_EQ(s.tasks.size(), 1u);
        EXPECT_EQ(s.tasks[0].record.custom_flags, c.flags) << c.file_id;
    }
}

}  // namespace
