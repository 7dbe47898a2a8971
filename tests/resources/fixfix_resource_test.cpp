// FixFix resources (FileId 1223, 1225) through the shipped filter: which record an ID is read
// from, the end of the list, percent work complete, the base calendar through the calendar list
// and the custom flags of the flags word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/services/support_filters.h"
#include "tests/fixtures/bytes.h"
#include "tests/resources/resource_files.h"

namespace {

using mpp::fixtures::Bytes;
using namespace mpp::testing;

// Two records share ID 2: a record without an item list (0 at offset 192) is read only when no
// other record of the ID has one; otherwise the first of them is.
TEST(FixFixResources, TheRecordOfADuplicateIdIsTheFirstWithAnItemList) {
    struct Case {
        const char* what;
        bool first_list, second_list;
        const char* delivered;
    };
    const Case cases[] = {
        {"only the second has a list", false, true, "second"},
        {"neither has one: the last", false, false, "second"},
        {"both have one: the first", true, true, "first"},
        {"only the first has one", true, false, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FfProject p;
        p.resources = {NamedFfResource(1, 10, u"one"), NamedFfResource(2, 20, u"first"),
                       NamedFfResource(2, 21, u"second"), NamedFfResource(3, 30, u"three")};
        p.resources[1].item_list = c.first_list;
        p.resources[2].item_list = c.second_list;
        ReadBytes read = ReadProject(FixFixFile(p), p.file_id);
        ASSERT_EQ(read.run.fatal_code, 0u);
        TableView t = Resources(read);
        EXPECT_EQ(Column(t, "Resource Name"), (std::vector<std::string>{"one", c.delivered, "three"}));
    }
}

// The list ends at a missing ID or at a unique ID of 0xFFFFFFFF, and a paused host receives the
// same rows; records need not be in ID order.
TEST(FixFixResources, TheListEndsAtAMissingIdOrTheEndMarker) {
    struct Case {
        const char* what;
        std::vector<uint32_t> ids;  // 0: the end marker (unique ID 0xFFFFFFFF)
        std::vector<std::string> delivered;
    };
    const Case cases[] = {
        {"IDs 1, 2, 4: the section ends after 2", {1, 2, 4}, {"1", "2"}},
        {"out of order", {3, 1, 2}, {"1", "2", "3"}},
        {"the end marker hides what follows", {1, 2, 0, 3}, {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FfProject p;
        for (uint32_t id : c.ids) p.resources.push_back(NamedFfResource(id, id == 0 ? 0xFFFFFFFFu : 100 + id, u"r"));
        std::vector<uint8_t> bytes = FixFixFile(p);
        for (uint64_t pause : {uint64_t{0}, uint64_t{1}}) {
            ReadBytes read = ReadProject(bytes, p.file_id, pause);
            ASSERT_EQ(read.run.fatal_code, 0u);
            EXPECT_EQ(Column(Resources(read), "ID"), c.delivered) << "pause " << pause;
        }
    }
}

// The layout keeps its percentages in hundredths: % Work Complete worked out so from the 48-bit
// work amounts, the maximum units stored so (10,000 for 100%, as the later layouts store them).
// Both are shown in whole percent, % Work Complete with the hundredths dropped.
TEST(FixFixResources, PercentagesInWholePercent) {
    struct Case {
        uint32_t work, actual, units;
        const char* work_complete;
        const char* max_units;
    };
    const Case cases[] = {
        {480, 120, 10000, "25", "100%"}, {0, 120, 5000, "0", "50%"},  {480, 480, 25000, "100", "250%"},
        {3, 1, 0, "33", "0%"},           {3, 2, 10000, "66", "100%"},
    };
    FfProject p;
    for (size_t i = 0; i < std::size(cases); ++i) {
        FfResource r = NamedFfResource(static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i + 1), u"r");
        r.work = cases[i].work;
        r.actual_work = cases[i].actual;
        r.units = cases[i].units;
        p.resources.push_back(r);
    }
    ReadBytes read = ReadProject(FixFixFile(p), p.file_id);
    TableView t = Resources(read);
    ASSERT_EQ(t.rows(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(t.Cell(i, "% Work Complete"), cases[i].work_complete) << i;
        EXPECT_EQ(t.Cell(i, "Max Units"), cases[i].max_units) << i;
    }
}

// The base calendar column: the calendar of the resource, then the calendar it is based on;
// "NA" without a calendar list.
TEST(FixFixResources, BaseCalendarThroughTheCalendarList) {
    FfProject p;
    p.calendar_list = true;
    p.calendars = {{1, 0, u"Standard"}, {7, 1, u""}, {8, 99, u""}};
    for (uint32_t calendar : {7u, 8u, 42u}) {
        FfResource r = NamedFfResource(static_cast<uint32_t>(p.resources.size() + 1), calendar, u"r");
        r.calendar_id = calendar;
        p.resources.push_back(r);
    }
    ReadBytes read = ReadProject(FixFixFile(p), p.file_id);
    TableView t = Resources(read);
    EXPECT_EQ(Column(t, "Base Calendar"), (std::vector<std::string>{"Standard", "", ""}));

    p.calendar_list = false;
    ReadBytes without = ReadProject(FixFixFile(p), p.file_id);
    EXPECT_EQ(Column(Resources(without), "Base Calendar"), (std::vector<std::string>{"NA", "NA", "NA"}));
}

// Custom flags 1-10 are bits 6-15 of the flags word and 11-20 bits 21-30; bit 0x800 (flag 6's)
// is also Can Level.
TEST(FixFixResources, CustomFlagsAndTheSlotFlagFromTheFlagsWord) {
    FfProject p;
    FfResource r = NamedFfResource(1, 1, u"flags");
    r.flags_word = 1u << 6 | 1u << 15 | 1u << 21 | 1u << 30 | 1u << 31 | 1u << 20;
    FfResource slot = NamedFfResource(2, 2, u"slot flag");
    slot.flags_word = 0x800;
    p.resources = {r, slot};
    ReadBytes read = ReadProject(FixFixFile(p), p.file_id);
    TableView t = Resources(read);
    std::vector<std::string> yes;
    for (int flag = 1; flag <= 20; ++flag)
        if (t.Cell(0, "Flag" + std::to_string(flag)) == "Yes") yes.push_back("Flag" + std::to_string(flag));
    EXPECT_EQ(yes, (std::vector<std::string>{"Flag1", "Flag10", "Flag11", "Flag20"}));
    EXPECT_EQ(Column(t, "Can Level"), (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(Column(t, "Flag6"), (std::vector<std::string>{"No", "Yes"}));
}

// The row: 172 columns in both FixFix versions (the last the notes), the name from its chain, the
// items of the item list, missing dates.
TEST(FixFixResources, TheRowOfARecordAndItsItemList) {
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1225}}) {
        SCOPED_TRACE(file_id);
        FfProject p;
        p.file_id = file_id;
        FfResource r = NamedFfResource(1, 5, u"Resource name");
        r.items = {{64, {}, u"custom text 1"},            // text 1 of the custom texts
                   {96, Bytes().u16(0).u16(0xFFFF), {}},  // start 3: none
                   {95, Bytes().u16(0).u16(100), {}},     // start 2: day 100
                   {250, Bytes().u32(7), {}},             // not a resource type
                   {63, {}, u"text 4"}};
        p.resources = {r};
        ReadBytes read = ReadProject(FixFixFile(p), p.file_id);
        ASSERT_NE(read.resources(), nullptr);
        EXPECT_EQ(read.resources()->section.columns.size(), 172u);
        TableView t = Resources(read);
        EXPECT_EQ(t.Cell(0, "Resource Name"), "Resource name");
        EXPECT_EQ(t.Cell(0, "Text1"), "custom text 1");
        EXPECT_EQ(t.Cell(0, "E-Mail Address"), "text 4");
        EXPECT_EQ(t.Cell(0, "Start3"), "NA");
        EXPECT_EQ(t.Cell(0, "Start2"), "1984-04-09");  // day 100 after 31 December 1983
        EXPECT_EQ(t.Cell(0, "Resource Date 1"), "NA");
        EXPECT_EQ(t.Cell(0, "Unique ID"), "5");
    }
}

// A note's RTF lies in a chain of its own, named by item 169, across as many blocks as it needs;
// the notes column shows its text (or, with RTF notes, the RTF itself).
TEST(FixFixResources, NotesAreConvertedFromTheirChain) {
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252 Resource note over several blocks\\par\r\n}\r\n";
    for (const std::string& stored : {rtf + std::string(1, '\0'), rtf + "x" + std::string(1, '\0')}) {
        for (auto format : {mpp::host::NotesFormat::kPlainText, mpp::host::NotesFormat::kRtf}) {
            SCOPED_TRACE(stored.size());
            FfProject p;
            FfResource with = NamedFfResource(1, 5, u"With a note");
            with.items = {{169, {}, {}, stored}, {64, {}, u"custom text 1"}};
            p.resources = {with, NamedFfResource(2, 6, u"Without")};
            mpp::host::SetNotesFormat(format);
            ReadBytes read = ReadProject(FixFixFile(p), p.file_id);
            mpp::host::SetNotesFormat(mpp::host::NotesFormat::kPlainText);
            TableView t = Resources(read);
            const std::string as_stored = stored.substr(0, stored.find('\0'));
            EXPECT_EQ(
                Column(t, "Notes"),
                (std::vector<std::string>{
                    format == mpp::host::NotesFormat::kRtf ? as_stored : "Resource note over several blocks", ""}));
            EXPECT_EQ(t.Cell(0, "Text1"), "custom text 1");
        }
    }
}

}  // namespace
