// The calendar list of the FixFix layout: its entries and names, its growth, its lookup by key
// and its release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/frame/entry_points.h"
#include "filter/sections/calendars.h"
#include "host/memory.h"
#include "tests/fixtures/bytes.h"
#include "tests/sections/project_files.h"

namespace {

using mpp::testing::CalendarRecord;
using mpp::testing::Harness;
using mpp::testing::ProjectShape;

// "FixDeferFix   0" with the one-block chain of "Standard" at offset 4 (a chain at 0 could not
// be referred to: its reference would be 0xFFFFFFFF).
constexpr uint32_t kStandardAt = 4;
std::vector<uint8_t> NameChains() {
    mpp::fixtures::Bytes b;
    b.u32(0)                       // not part of any chain
        .at(kStandardAt).u32(0)    // next block: none
        .u32(16)                   // payload length
        .utf16(u"Standard", false)
        .pad_to(kStandardAt + 36);
    return b;
}

ProjectShape WithCalendars(const std::vector<CalendarRecord>& records) {
    ProjectShape shape;
    shape.file_id = MPP_FILEID_PROJECT98;
    shape.calendar_records = mpp::testing::CalendarRecords(records);
    shape.calendar_names = NameChains();
    return shape;
}

std::u16string NameOf(const mpp::CalendarEntry& e) {
    if (e.name.handle == 0) return u"";
    return std::u16string(reinterpret_cast<const char16_t*>(e.name.units), e.name.count);
}

const mpp::CalendarList& List(Harness& h) { return h.ps()->work.sections.calendars; }

TEST(SectionsCalendars, EntriesInFileOrderWithTheirNames) {
    Harness h;
    ASSERT_EQ(h.Open(mpp::testing::ProjectFile(WithCalendars({
                         {1, 0, ~kStandardAt},    // named
                         {2, 1, 0},               // no name reference
                         {3, 1, 0xFFFFFFFFu},     // no name reference either
                     })),
                     MPP_FILEID_PROJECT98),
              0);
    ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
    const mpp::CalendarList& list = List(h);
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.capacity, 10u);
    const uint32_t keys[] = {1, 2, 3}, bases[] = {0, 1, 1};
    const std::u16string names[] = {u"Standard", u"", u""};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.entries[i].key, keys[i]);
        EXPECT_EQ(list.entries[i].base_key, bases[i]);
        EXPECT_EQ(NameOf(list.entries[i]), names[i]);
    }
    EXPECT_TRUE(h.ps()->resume.head.calendars_read);
    // Read once per document.
    ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
    EXPECT_EQ(List(h).count, 3u);
}

TEST(SectionsCalendars, GrowsByTenEntries) {
    for (uint32_t n : {10u, 11u, 25u}) {
        SCOPED_TRACE(n);
        std::vector<CalendarRecord> records;
        for (uint32_t i = 0; i < n; ++i) records.push_back({100 + i, 7, i == n - 1 ? ~kStandardAt : 0});
        Harness h;
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(WithCalendars(records)), MPP_FILEID_PROJECT98), 0);
        ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
        const mpp::CalendarList& list = List(h);
        ASSERT_EQ(list.count, n);
        EXPECT_EQ(list.capacity, (n + 9) / 10 * 10);
        EXPECT_EQ(mpp::host::HandleSize(list.handle), uint64_t{list.capacity} * sizeof(mpp::CalendarEntry));
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(list.entries[i].key, 100 + i) << i;
        EXPECT_EQ(NameOf(list.entries[n - 1]), u"Standard");
    }
}

TEST(SectionsCalendars, LookupAnswersTheFirstEntryOfAKey) {
    std::vector<CalendarRecord> records = {{30, 1, 0}, {10, 2, 0}, {20, 3, 0}, {10, 4, 0}};
    // Enough further keys, in descending order, that a lookup has to search.
    for (uint32_t k = 1000; k > 900; --k) records.push_back({k, k, 0});
    Harness h;
    ASSERT_EQ(h.Open(mpp::testing::ProjectFile(WithCalendars(records)), MPP_FILEID_PROJECT98), 0);
    ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
    ASSERT_TRUE(mpp::HasCalendarList(h.ps()));
    struct Case {
        uint32_t key;
        bool found;
        uint32_t base_key;  // tells the entries of one key apart
    };
    for (Case c : {Case{10, true, 2}, Case{20, true, 3}, Case{30, true, 1}, Case{901, true, 901}, Case{1000, true, 1000},
                   Case{5, false, 0}, Case{900, false, 0}, Case{0xFFFFFFFFu, false, 0}}) {
        SCOPED_TRACE(c.key);
        const mpp::CalendarEntry* e = mpp::FindCalendar(c.key, h.ps());
        ASSERT_EQ(e != nullptr, c.found);
        if (e != nullptr) {
            EXPECT_EQ(e->key, c.key);
            EXPECT_EQ(e->base_key, c.base_key);
        }
    }
}

// The working week: Project's default where no calendar keeps working times of its own.
TEST(SectionsCalendars, TheDefaultWorkingWeekHoldsWhereNoCalendarHasItsOwn) {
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

TEST(SectionsCalendars, NoListWithoutTheCalendarStream) {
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

// Closing frees the entries, their names and the lookup order, also when running out of memory
// while the list grew stopped the document.
TEST(SectionsCalendars, ClosingReleasesTheList) {
    std::vector<CalendarRecord> records;
    for (uint32_t i = 0; i < 11; ++i) records.push_back({i + 1, 0, i == 0 ? ~kStandardAt : 0});
    for (bool fail_growth : {false, true}) {
        SCOPED_TRACE(fail_growth ? "growth fails" : "complete");
        Harness h;
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(WithCalendars(records)), MPP_FILEID_PROJECT98), 0);
        const uint64_t handles = mpp::host::LiveHandleCount();
        // The entries, the first name, then the growth at the eleventh record.
        if (fail_growth) mpp::host::FailAllocationAfter(3);
        // The calendar reader alone, so that the count is not thrown off by the allocations of
        // the driver's other one-time steps.
        bool completed = h.Guard([&] { mpp::ReadCalendars(h.ps()); });
        mpp::host::FailAllocationAfter(0);
        EXPECT_EQ(completed, !fail_growth);
        EXPECT_EQ(h.session().fatal_code, fail_growth ? uint32_t{MPP_FATAL_MEMORY} : 0u);
        EXPECT_GT(mpp::host::LiveHandleCount(), handles);
        if (fail_growth) {
            EXPECT_EQ(List(h).count, 10u);  // stopped at the eleventh record
        }
        h.Close();
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles);
        EXPECT_EQ(List(h).handle, 0u);
        EXPECT_EQ(List(h).order_handle, 0u);
    }
}

}  // namespace
