// The task row's calendar column: the name of the task's calendar from TBkndCal "VarMeta" and
// "Var2Data", "None" without one, and the damaged file whose calendar records are missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/services/memory.h"
#include "tests/fixtures/bytes.h"
#include "tests/tasks/row_support.h"

namespace {

using namespace mpp;
using mpp::fixtures::Bytes;
using mpp::fixtures::Node;
using mpp::fixtures::Storage;
using mpp::fixtures::Stream;
using mpp::testing::TaskRows;

constexpr uint32_t kCalendarColumn = 337;

struct Entry {
    uint32_t unique_id;
    uint16_t type;
    std::u16string text;  // the item's text in "Var2Data"
    uint32_t offset = 0;  // 0: where the text is put; otherwise this offset
};

// TBkndCal with "FixedMeta" and "FixedData" (not read for names) and, unless told otherwise,
// "VarMeta" (stating `stated` entries, -1: as many as there are) and "Var2Data".
std::vector<uint8_t> CalendarFile(const std::vector<Entry>& entries, int64_t stated = -1, bool records = true) {
    Bytes var_meta, var2data;
    var_meta.u32(0)
        .u32(0)                                                                                   // 0: not used
        .u32(stated < 0 ? static_cast<uint32_t>(entries.size()) : static_cast<uint32_t>(stated))  // 8
        .u32(0)
        .u32(0)
        .u32(0);      // 12: not used
    var2data.u32(0);  // nothing at offset 0
    for (const Entry& e : entries) {
        const uint32_t at = e.offset != 0 ? e.offset : static_cast<uint32_t>(var2data.size());
        if (e.offset == 0) var2data.u32(static_cast<uint32_t>(2 * (e.text.size() + 1))).utf16(e.text);
        var_meta.u32(e.unique_id).u32(at).u16(e.type).u16(0);
    }
    std::vector<Node> calendar = {Stream("VarMeta", var_meta), Stream("Var2Data", var2data)};
    if (records) {
        calendar.push_back(Stream("FixedMeta", Bytes().zeros(16)));
        calendar.push_back(Stream("FixedData", Bytes().zeros(16)));
    }
    return mpp::testing::ProjectWith(1228, {Storage("TBkndCal", calendar), Storage("TBkndTask", {})});
}

std::string CalendarCell(TaskRows& rows, uint32_t calendar) {
    rows.Clear();
    rows.Name(u"t");
    rows.task().calendar_unique_id = calendar;
    return rows.Cell(kCalendarColumn);
}

TEST(TaskRowCalendar, TheFirstNameItemOfTheCalendar) {
    TaskRows rows(1228, CalendarFile({
                            {3, 2, u"not a name"},
                            {3, 1, u"Night shift"},
                            {3, 1, u"a second name item"},
                            {5, 1, u"Standard"},
                            {4, 1, u"Weekends"},
                        }));
    ASSERT_EQ(rows.open_result(), 0);
    EXPECT_EQ(CalendarCell(rows, 3), "Night shift");
    EXPECT_EQ(CalendarCell(rows, 4), "Weekends");
    EXPECT_EQ(CalendarCell(rows, 5), "Standard");
    EXPECT_EQ(CalendarCell(rows, 6), "None") << "a calendar without a name item";
    EXPECT_EQ(CalendarCell(rows, 0), "None");
    EXPECT_EQ(CalendarCell(rows, 0xFFFFFFFF), "None");
    const uint64_t handles = mpp::host::LiveHandleCount();
    EXPECT_EQ(CalendarCell(rows, 3), "Night shift");
    EXPECT_EQ(mpp::host::LiveHandleCount(), handles) << "the name is released after the row";
}

TEST(TaskRowCalendar, EntriesAndNamesOutsideTheirStreams) {
    // "VarMeta" states more entries than it holds; the item of calendar 8 lies past "Var2Data".
    TaskRows rows(1228, CalendarFile({{7, 1, u"Shift"}, {8, 1, u"", 0x100000}}, 1000000));
    ASSERT_EQ(rows.open_result(), 0);
    EXPECT_EQ(CalendarCell(rows, 7), "Shift");
    EXPECT_EQ(CalendarCell(rows, 8), "None");
}

TEST(TaskRowCalendar, WithoutTheCalendarNamesAnyCalendarHasNone) {
    std::vector<Node> records = {Stream("FixedMeta", Bytes().zeros(16)), Stream("FixedData", Bytes().zeros(16))};
    TaskRows rows(1228, mpp::testing::ProjectWith(1228, {Storage("TBkndCal", records), Storage("TBkndTask", {})}));
    ASSERT_EQ(rows.open_result(), 0);
    EXPECT_EQ(CalendarCell(rows, 7), "None");
}

TEST(TaskRowCalendar, ACalendarWithoutTheCalendarRecordsIsDamagedData) {
    TaskRows rows(1228, CalendarFile({{7, 1, u"Shift"}}, -1, false));
    ASSERT_EQ(rows.open_result(), 0);
    EXPECT_EQ(CalendarCell(rows, 0xFFFFFFFF), "None") << "a task without a calendar needs none";
    rows.Clear();
    rows.Name(u"t");
    rows.task().calendar_unique_id = 7;
    EXPECT_FALSE(rows.Emit());
    EXPECT_EQ(rows.fatal_code(), 9u);
}

}  // namespace
