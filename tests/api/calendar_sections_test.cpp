// The calendar sections of files written in code (the 2010 format's calendar storage): a
// calendar's working week and exceptions, recurring ones included, as rows; and every impossible
// value of a calendar's working times reported as damage with its fields written empty, never
// printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mppfilter/mppfilter.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"

namespace {

using mpp::fixtures::Bytes;
using mppfilter::ErrorCategory;

// A day of the calendar block: default (the base calendar's), or its working times as
// (start, length) in tenths of a minute; total: the stated sum (-1: the true one).
struct Day {
    // The defaults make a bare Day{} a default day, so Block can fill out a short week with it.
    bool is_default = true;
    std::vector<std::pair<uint32_t, uint32_t>> times = {};
    int64_t total = -1;
};

// Appends one day as a record of exactly 60 bytes in either form. Days and exceptions are laid end
// to end, so one record of another size would shift everything after it.
void PutDay(Bytes& b, const Day& d) {
    // Kept because pad_to takes a position in the whole buffer, not a count of bytes to add.
    const size_t start = b.size();
    if (d.is_default) {
        b.u16(1).zeros(58);
        return;
    }
    // The sum and the count run over all the times given, even those beyond the five slots written
    // below. A day of six times of 600 thus states a count of 6 and a total of 3600, while its
    // slots hold lengths that add up to 3000.
    uint32_t sum = 0;
    for (const auto& t : d.times) sum += t.second;
    b.u16(0).u16(static_cast<uint16_t>(d.times.size())).u32(d.total < 0 ? sum : static_cast<uint32_t>(d.total));
    // Five 16-bit starts come first, then, after a filler word, five 32-bit lengths. Unused slots
    // are zero, which brings the written part to 40 bytes before the padding.
    for (size_t i = 0; i < 5; ++i) b.u16(i < d.times.size() ? static_cast<uint16_t>(d.times[i].first) : 0);
    b.u16(0);
    for (size_t i = 0; i < 5; ++i) b.u32(i < d.times.size() ? d.times[i].second : 0);
    b.pad_to(start + 60);
}

// One exception record. Tests fill it by position, so the order of the fields matters. The meaning
// of byte4, byte5 and word6 depends on type: for type 6 they give a weekday mask in byte4 and the
// period in word6, while for type 2 they give a month counted from zero in byte4 and a day in
// byte5.
struct Exception {
    uint16_t first_day, last_day;
    Day day;
    uint32_t type = 1;
    uint8_t byte4 = 0, byte5 = 0;
    uint16_t word6 = 0;
    uint32_t occurrences = 1;
    std::u16string name = u"";
};

// The block of the 2007 format and later: seven days, the exceptions, the work weeks' count;
// stated: the exception count it states (-1: as many as there are).
std::vector<uint8_t> Block(const std::vector<Day>& week, const std::vector<Exception>& exceptions, int stated = -1) {
    Bytes b;
    // A week of fewer than seven days is completed with default days, so the exception count sits
    // at offset 420 whatever the caller passes.
    for (size_t d = 0; d < 7; ++d) PutDay(b, d < week.size() ? week[d] : Day{});
    // A stated count above the real one makes a reader run past the end of the block, which one of
    // the damage cases relies on.
    b.u16(static_cast<uint16_t>(stated < 0 ? exceptions.size() : static_cast<size_t>(stated))).u16(0);
    for (const Exception& e : exceptions) {
        b.u16(e.first_day).u16(e.last_day).u32(e.occurrences).u32(1);
        PutDay(b, e.day);
        b.u32(e.type).u8(e.byte4).u8(e.byte5).u16(e.word6).zeros(8);
        // The stated size is in bytes and includes the two-byte terminator but not the padding:
        // "Holiday" gives 2 * (7 + 1) = 16, and "Leap day" gives 18. An unnamed exception states 0
        // and writes no text.
        const size_t name_size = e.name.empty() ? 0 : 2 * (e.name.size() + 1);
        b.u32(static_cast<uint32_t>(name_size));
        if (!e.name.empty()) b.utf16(e.name).align(4);
    }
    b.u32(0);  // no work weeks
    return b;
}

// A 2010-format project whose calendar storage holds "Standard" (unique ID 1) with the block.
std::vector<uint8_t> ProjectWithCalendar(const std::vector<uint8_t>& block) {
    using namespace mpp::fixtures;
    // Four streams describe one calendar: a fixed record carrying its unique ID, and a variable
    // part where VarMeta points into Var2Data. The offsets have to be taken from var2_data just
    // before each value is appended, or VarMeta would point elsewhere.
    Bytes meta, data, var_meta, var2_data;
    meta.pad_to(8).u32(1).pad_to(16).u32(0).u32(0).u16(0);
    data.u32(1).u32(0xFFFFFFFF).u32(0xFFFFFFFF);
    // Four leading bytes put the name at offset 4 rather than 0. With its length word and 18 bytes
    // of text, the block then starts at 26.
    var2_data.u32(0);
    const auto name_at = static_cast<uint32_t>(var2_data.size());
    var2_data.u32(18).utf16(u"Standard");
    const auto block_at = static_cast<uint32_t>(var2_data.size());
    // Each value is preceded by its length in bytes. A truncated block is therefore stored with
    // its own true length, and the damage lies in the block, not in the storage around it.
    var2_data.u32(static_cast<uint32_t>(block.size())).raw(block);
    // The count of 2 must match the entries that follow. Each takes 12 bytes: the calendar's
    // unique ID, the offset, the key (1 for the name, 8 for the block) and a zero word.
    var_meta.pad_to(8).u32(2).pad_to(24);
    var_meta.u32(1).u32(name_at).u16(1).u16(0);
    var_meta.u32(1).u32(block_at).u16(8).u16(0);
    return WriteCompound(
        Root({SummaryInformationStream({}),
              Storage("   114", {Storage("TBkndCal", {Stream("FixedMeta", meta), Stream("FixedData", data),
                                                      Stream("VarMeta", var_meta), Stream("Var2Data", var2_data)}),
                                 Storage("TBkndTask", {})})}));
}

// The outcome of one reading: the tables collected, and the error if there was one. Both can be
// filled at once, since rows delivered before a failure are kept.
struct Read {
    mppfilter::Project project;
    bool damaged = false;
    std::string error;
    // Copies the cell texts of a table. A missing table gives the same empty result as one without
    // rows, so callers check the size before they index.
    std::vector<std::vector<std::string>> Rows(std::string_view key) const {
        std::vector<std::vector<std::string>> out;
        if (const mppfilter::Table* t = project.Find(key))
            for (const mppfilter::Row& r : t->rows()) {
                out.emplace_back();
                for (const mppfilter::Cell& c : r.cells) out.back().push_back(c.text);
            }
        return out;
    }
};

// Reads a project built around the block and turns a library error into data. An error of another
// category leaves damaged false but still sets error, which is why the test of a good file checks
// both.
Read ReadCalendar(const std::vector<uint8_t>& block) {
    const mppfilter::Reader reader(MPP_FILTER_PATH);
    Read r;
    // The collector writes through a pointer into r, so r has to be declared before it and outlive
    // the reading.
    mppfilter::Collector collector(&r.project);
    try {
        reader.Stream(ProjectWithCalendar(block), "calendar.mpp", collector);
    } catch (const mppfilter::Error& e) {
        r.damaged = e.category() == ErrorCategory::kDamaged;
        r.error = e.what();
    }
    return r;
}

using Cells = std::vector<std::string>;

// Day 9 is Saturday 9 January 1984 (day 1 is Sunday 1 January 1984).
constexpr uint16_t kJanuary7 = 7, kJanuary9 = 9, kMarch30 = 90;

// Times are tenths of a minute, so 600 make an hour. Monday's 5400 + 2400 runs from 09:00 to 13:00
// and 8400 + 1800 from 14:00 to 17:00, 4200 in all, or 7 hrs. Sunday states its own day with no
// times, which makes it nonworking.
TEST(CalendarSections, AWeekAndItsExceptionsRecurringOrNot) {
    const std::vector<Day> week = {Day{false, {}}, Day{false, {{5400, 2400}, {8400, 1800}}}};  // Sunday, Monday
    // One exception for each kind of recurrence. The weekly mask 0x22 has bits 1 and 5 set, Monday
    // and Friday. In the monthly one, 4 is "Last" and item 9 is Saturday; in the yearly one, month
    // 11 is December, 4 is "Last" and item 8 is Friday. The odd values in the daily, weekly and
    // leap day entries sit in fields that must not affect the row.
    const std::vector<Exception> exceptions = {
        {kJanuary7, kJanuary7, Day{false, {}}, 1, 0x67, 0x65, 0, 1, u"Holiday"},
        {kJanuary9, kMarch30, Day{false, {{4800, 2400}}}, 6, 0x22, 0x58, 2, 6, u"Fortnightly"},
        {kJanuary9, kMarch30, Day{false, {}}, 5, 4, 9, 1, 3, u""},
        {kJanuary9, kMarch30, Day{false, {}}, 3, 11, 4, 8, 1, u"Last Friday of December"},
        {kJanuary9, kMarch30, Day{false, {}}, 2, 1, 29, 0x7474, 1, u"Leap day"},
    };
    const Read r = ReadCalendar(Block(week, exceptions));
    ASSERT_FALSE(r.damaged) << r.error;
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.Rows("calendars"), (std::vector<Cells>{{"1", "Standard", "", "", "Yes", "", ""}}));
    const std::vector<Cells> hours = r.Rows("calendar_hours");
    ASSERT_EQ(hours.size(), 7u);
    EXPECT_EQ(hours[0],
              (Cells{"1", "1", "Sunday", "Nonworking", "No", "0 hrs", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(hours[1], (Cells{"1", "2", "Monday", "Working", "Yes", "7 hrs", "09:00", "13:00", "14:00", "17:00", "",
                               "", "", "", "", ""}));
    // A base calendar's default day is Project's.
    EXPECT_EQ(hours[2], (Cells{"1", "3", "Tuesday", "Working", "Yes", "8 hrs", "08:00", "12:00", "13:00", "17:00", "",
                               "", "", "", "", ""}));
    // A default Saturday is nonworking, unlike the default Tuesday above.
    EXPECT_EQ(hours[6][3], "Nonworking");
    const std::vector<Cells> rows = r.Rows("calendar_exceptions");
    ASSERT_EQ(rows.size(), exceptions.size());
    // Columns 17 to 24 hold the recurrence: kind, type number, period, weekdays, day of the month,
    // position, item and month. Those a kind does not use stay empty. The damage cases below refer
    // to these indexes.
    const std::vector<Cells> expected = {
        // A daily range keeps no period: its words are not read.
        {"1", "1", "Holiday", "1984-01-07", "1984-01-07", "No", "0 hrs", "", "", "", "", "",  "",   "",
         "",  "",  "",        "Daily",      "1",          "",   "",      "", "", "", "", "1", "Yes"},
        // Weekly: the weekdays, a bit each from Sunday, and the period.
        {"1",          "2",          "Fortnightly",
         "1984-01-09", "1984-03-30", "Yes",
         "4 hrs",      "08:00",      "12:00",
         "",           "",           "",
         "",           "",           "",
         "",           "",           "Weekly",
         "6",          "2",          "Monday, Friday",
         "",           "",           "",
         "",           "6",          "Yes"},
        {"1", "3", "", "1984-01-09", "1984-03-30", "No", "0 hrs", "", "",     "",         "", "",  "",   "",
         "",  "",  "", "Monthly",    "5",          "1",  "",      "", "Last", "Saturday", "", "3", "Yes"},
        {"1",          "4",          "Last Friday of December",
         "1984-01-09", "1984-03-30", "No",
         "0 hrs",      "",           "",
         "",           "",           "",
         "",           "",           "",
         "",           "",           "Yearly",
         "3",          "",           "",
         "",           "Last",       "Friday",
         "December",   "1",          "Yes"},
        {"1", "5", "Leap day", "1984-01-09", "1984-03-30", "No", "0 hrs", "",   "", "", "",         "",  "",   "",
         "",  "",  "",         "Yearly",     "2",          "",   "",      "29", "", "", "February", "1", "Yes"},
    };
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << i;
}

// Each impossible value of a block: the reading ends damaged, and what it touches is empty.
TEST(CalendarSections, ImpossibleWorkingTimesAreDamageNotValues) {
    // These six times are in order, apart and within the day, so their number is the one thing
    // wrong with them.
    const Day six_times{false, {{0, 600}, {1200, 600}, {2400, 600}, {3600, 600}, {4800, 600}, {6000, 600}}};
    // 14000 + 1000 = 15000, beyond the 14400 tenths of a minute in a day.
    const Day past_midnight{false, {{14000, 1000}}};
    // The first time ends at 7200, after the second has started at 6000.
    const Day overlapping{false, {{4800, 2400}, {6000, 600}}};
    const Day wrong_total{false, {{4800, 2400}}, 100};
    const Exception off{kJanuary7, kJanuary7, Day{false, {}}};
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        // The value 8 stands for all seven days, for a block that cannot hold its week.
        size_t hours_row;      // the day row that must be empty, or 7: none
        size_t exceptions;     // exception rows
        size_t exception_row;  // the exception row whose range or recurrence is empty, or 9: none
        size_t empty_from;     // its first empty column
    };
    // Each case breaks one rule and leaves the rest valid. The short block has 200 bytes where the
    // week alone needs 420; three whole day records would fit in it, yet no day is expected to
    // show values.
    const Case cases[] = {
        {"six working times", Block({Day{}, six_times}, {}), 1, 0, 9, 0},
        {"a working time past midnight", Block({Day{}, Day{}, past_midnight}, {}), 2, 0, 9, 0},
        {"working times that overlap", Block({Day{}, overlapping}, {}), 1, 0, 9, 0},
        {"a total that is not the times' sum", Block({wrong_total}, {}), 0, 0, 9, 0},
        {"an exception that ends before it starts", Block({}, {{kMarch30, kJanuary9, Day{false, {}}}}), 7, 1, 0, 3},
        {"an exception's day with six times", Block({}, {{kJanuary9, kJanuary9, six_times}}), 7, 1, 0, 3},
        {"a recurrence of no kind", Block({}, {{kJanuary9, kJanuary9, Day{false, {}}, 9}}), 7, 1, 0, 17},
        {"a weekly recurrence on no weekday", Block({}, {{kJanuary9, kJanuary9, Day{false, {}}, 6, 0, 0, 1}}), 7, 1, 0,
         20},
        {"a month item past Saturday", Block({}, {{kJanuary9, kJanuary9, Day{false, {}}, 5, 0, 10, 1}}), 7, 1, 0, 23},
        {"a month past December", Block({}, {{kJanuary9, kJanuary9, Day{false, {}}, 2, 12, 1}}), 7, 1, 0, 24},
        {"more exceptions stated than the block holds", Block({}, {off}, 3), 7, 1, 9, 0},
        {"a block too short for its week", std::vector<uint8_t>(200, 0), 8, 0, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadCalendar(c.block);
        EXPECT_TRUE(r.damaged) << r.error;
        // The message has to name the storage where the damage was found.
        EXPECT_NE(r.error.find("TBkndCal"), std::string::npos) << r.error;
        const std::vector<Cells> hours = r.Rows("calendar_hours");
        // All seven rows are still written when a day is damaged. Being fatal, this check ends the
        // whole test, later cases included.
        ASSERT_EQ(hours.size(), 7u);
        for (size_t d = 0; d < 7; ++d) {
            const bool empty = d == c.hours_row || c.hours_row == 8;
            // Sound days must keep their values, so damage in one day may not blank its
            // neighbours.
            EXPECT_EQ(hours[d][3].empty(), empty) << d;
            if (empty) {
                for (size_t k = 3; k < hours[d].size(); ++k) EXPECT_EQ(hours[d][k], "") << d << " " << k;
            }
        }
        const std::vector<Cells> rows = r.Rows("calendar_exceptions");
        ASSERT_EQ(rows.size(), c.exceptions);
        // The value 9 is beyond the one row a case can have, so it skips these checks.
        if (c.exception_row < rows.size()) {
            const Cells& row = rows[c.exception_row];
            EXPECT_EQ(row[c.empty_from], "");
            // A bad range or bad working times empty everything from the start date on, leaving
            // the IDs and the name. For a bad recurrence, just the one affected column is checked.
            if (c.empty_from == 3) {
                for (size_t k = 3; k < row.size(); ++k) EXPECT_EQ(row[k], "") << k;
            }
        }
    }
}

}  // namespace
