// The calendar list of the FixFix layout: its calendars and names, the lookup by unique ID
// (the first record of an ID answers), the default working week and the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/calendars/calendar_state.h"
#include "filter/calendars/calendar_table.h"
#include "filter/frame/entry_points.h"
#include "filter/frame/memory.h"
#include "host/services/memory.h"
#include "tests/fixtures/bytes.h"
#include "tests/sections/project_files.h"

namespace {

using mpp::testing::CalendarRecord;
using mpp::testing::Harness;
using mpp::testing::ProjectShape;

// "FixDeferFix   0" with the one-block chains of "Standard" at offset 4 and "Night" after it (a
// chain at 0 could not be referred to: its reference would be 0xFFFFFFFF).
constexpr uint32_t kStandardAt = 4;
constexpr uint32_t kNightAt = kStandardAt + 36;
std::vector<uint8_t> NameChains() {
    mpp::fixtures::Bytes b;
    b.u32(0)  // not part of any chain
        .at(kStandardAt)
        .u32(0)   // next block: none
        .u32(16)  // payload length
        .utf16(u"Standard", false)
        .pad_to(kNightAt)
        .u32(0)
        .u32(10)
        .utf16(u"Night", false)
        .pad_to(kNightAt + 36);
    return b;
}

ProjectShape WithCalendars(const std::vector<CalendarRecord>& records) {
    ProjectShape shape;
    shape.file_id = MPP_FILEID_PROJECT98;
    shape.calendar_records = mpp::testing::CalendarRecords(records);
    shape.calendar_names = NameChains();
    return shape;
}

// The calendar's name as the rows read it ("-" when the table has no such calendar).
std::u16string NameOf(uint32_t unique_id, Harness& h) {
    if (mpp::FindCalendar(unique_id, h.ps()) == nullptr) return u"-";
    mpp::HandleBuffer name{};
    std::u16string text;
    EXPECT_TRUE(h.Guard([&] { mpp::ReadCalendarName(unique_id, &name, h.ps()); }));
    if (name.handle != 0) text.assign(reinterpret_cast<const char16_t*>(name.units), name.count);
    mpp::FreeHandleBuffer(&name);
    return text;
}

TEST(CalendarList, TheFirstRecordOfAUniqueIdGivesItsBaseAndName) {
    std::vector<CalendarRecord> records = {
        {1, 0xFFFFFFFFu, ~kStandardAt},  // named
        {2, 1, 0},                       // no name reference
        {3, 1, 0xFFFFFFFFu},             // no name reference either
        {4, 2, ~kNightAt},
        {4, 9, ~kStandardAt},  // a second record of 4: neither its base nor its name
        {2, 7, ~kNightAt},     // nor a later record's name where the first had none
    };
    // Enough further IDs, in descending order, that a lookup has to search.
    for (uint32_t k = 1000; k > 900; --k) records.push_back({k, k, 0});
    Harness h;
    ASSERT_EQ(h.Open(mpp::testing::ProjectFile(WithCalendars(records)), MPP_FILEID_PROJECT98), 0);
    ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
    EXPECT_TRUE(h.ps()->resume.head.calendars_read);
    ASSERT_TRUE(mpp::HasCalendarList(h.ps()));
    struct Case {
        uint32_t unique_id;
        uint32_t base_id;
        std::u16string name;  // "-": not in the list
        std::u16string base_name;
    };
    const Case cases[] = {
        {1, 0xFFFFFFFFu, u"Standard", u""},
        {2, 1, u"", u"Standard"},
        {3, 1, u"", u"Standard"},
        {4, 2, u"Night", u""},
        {901, 901, u"", u""},
        {1000, 1000, u"", u""},
        {5, 0, u"-", u""},
        {900, 0, u"-", u""},
        {0xFFFFFFFFu, 0, u"-", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unique_id);
        const mpp::CalendarInfo* e = nullptr;
        ASSERT_TRUE(h.Guard([&] { e = mpp::FindCalendar(c.unique_id, h.ps()); }));
        ASSERT_EQ(e != nullptr, c.name != u"-");
        if (e != nullptr) {
            EXPECT_EQ(e->base_id, c.base_id);
        }
        EXPECT_EQ(NameOf(c.unique_id, h), c.name);
        mpp::HandleBuffer base{};
        ASSERT_TRUE(h.Guard([&] { mpp::ReadBaseCalendarName(c.unique_id, &base, h.ps()); }));
        EXPECT_EQ(base.handle == 0 ? u"" : std::u16string(reinterpret_cast<const char16_t*>(base.units), base.count),
                  c.base_name);
        mpp::FreeHandleBuffer(&base);
    }
    // Read once per document: the next section call keeps the table.
    const mpp::CalendarInfo* first = mpp::FindCalendar(1, h.ps());
    ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
    EXPECT_EQ(mpp::FindCalendar(1, h.ps()), first);
}

// The working week: Project's default where no calendar keeps working times of its own.
TEST(CalendarList, TheDefaultWorkingWeekHoldsWhereNoCalendarHasItsOwn) {
    struct Case {
        const char* what;
        std::vector<CalendarRecord> records;
        bool default_week;
    };
    const Case cases[] = {
        {"the base calendar and a resource's", {{1, 0xFFFFFFFFu, ~kStandardAt}, {2, 1, 0}}, true},
        {"a base calendar with working times", {{1, 0xFFFFFFFFu, ~kStandardAt}, {2, 0xFFFFFFFFu, 0, ~76u}}, false},
        {"a resource calendar with exceptions", {{1, 0xFFFFFFFFu, ~kStandardAt}, {2, 1, 0, ~120u}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(WithCalendars(c.records)), MPP_FILEID_PROJECT98), 0);
        ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
        EXPECT_EQ(mpp::KeepsDefaultWorkingWeek(h.ps()), c.default_week);
    }
}

TEST(CalendarList, NoListWithoutTheCalendarStream) {
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1228}}) {
        SCOPED_TRACE(file_id);
        Harness h;
        ASSERT_EQ(mpp::testing::OpenProject(h, mpp::testing::Shape(file_id)), 0);
        ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
        EXPECT_FALSE(mpp::HasCalendarList(h.ps()));
        EXPECT_EQ(mpp::FindCalendar(0, h.ps()), nullptr);
        EXPECT_FALSE(mpp::KeepsDefaultWorkingWeek(h.ps()));
    }
}

// A stream holding the header only is no list; a last record cut short still counts.
TEST(CalendarList, RecordsAsFarAsTheStreamGoes) {
    struct Case {
        const char* what;
        size_t size;
        bool list;
    };
    for (Case c : {Case{"the header only", 108, false}, Case{"a record cut short", 108 + 8, true}}) {
        SCOPED_TRACE(c.what);
        ProjectShape shape = WithCalendars({{6, 1, 0}});
        shape.calendar_records.resize(c.size);
        Harness h;
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(shape), MPP_FILEID_PROJECT98), 0);
        ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
        EXPECT_EQ(mpp::HasCalendarList(h.ps()), c.list);
        const mpp::CalendarInfo* e = mpp::FindCalendar(6, h.ps());
        ASSERT_EQ(e != nullptr, c.list);
        if (e != nullptr) {
            EXPECT_EQ(e->base_id, 1u);
        }
    }
}

// Closing frees the table and any name being written, also when running out of memory while the
// table was read stopped the document.
TEST(CalendarList, ClosingReleasesTheTable) {
    std::vector<CalendarRecord> records;
    for (uint32_t i = 0; i < 11; ++i) records.push_back({i + 1, 0, i == 0 ? ~kStandardAt : 0});
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the table's allocation fails" : "complete");
        Harness h;
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(WithCalendars(records)), MPP_FILEID_PROJECT98), 0);
        const uint64_t handles = mpp::host::LiveHandleCount();
        if (fail) mpp::host::FailAllocationAfter(1);
        // The calendar reader alone, so that the count is not thrown off by the allocations of
        // the driver's other one-time steps.
        bool completed = h.Guard([&] { mpp::ReadCalendars(h.ps()); });
        mpp::host::FailAllocationAfter(0);
        EXPECT_EQ(completed, !fail);
        EXPECT_EQ(h.session().fatal_code, fail ? uint32_t{MPP_FATAL_MEMORY} : 0u);
        if (!fail) {
            EXPECT_GT(mpp::host::LiveHandleCount(), handles);
            EXPECT_EQ(NameOf(1, h), u"Standard");
        }
        h.Close();
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles);
        EXPECT_EQ(mpp::StateOf<mpp::CalendarTable>(h.ps()).handle, 0u);
        EXPECT_EQ(mpp::StateOf<mpp::CalendarTable>(h.ps()).count, 0u);
    }
}

}  // namespace
