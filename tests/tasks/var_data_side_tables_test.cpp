// The task side readers: the second fixed part (GUID and schedule flags), the calendar slot
// table and the calendar GUID, the outline-code value texts and the subproject file names of
// "Props"; each table freed when the document closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "filter/lookups/outline_codes.h"
#include "filter/values/value_state.h"
#include "tests/tasks/var_data_fixtures.h"

namespace {

using namespace mpp;
using namespace mpp::testing::var_data;
using mpp::fixtures::Bytes;
using mpp::fixtures::Storage;
using mpp::fixtures::Stream;

constexpr const char* kGuidA = "0A0B0C0D-1111-2222-3344-556677889900";
constexpr const char* kGuidB = "F29F85E0-4FF9-1068-AB91-08002B27B3D9";

// A "Fixed2Meta" of count slots of slot_size bytes, at least 8 (slot i: u32 not used, u32 offset
// 64 * i in "Fixed2Data", then the bytes x and y when the slot has room) and the "Fixed2Data" whose entry i holds guids[i].
// The header counts counted slots (default: all), the others being left over from earlier saves.
std::vector<fixtures::Node> Fixed2(uint32_t count, uint32_t slot_size, const std::vector<std::string>& guids,
                                   uint8_t x = 0, uint8_t y = 0, uint32_t counted = UINT32_MAX) {
    Bytes meta;
    meta.u32(0xFADFADBA).u32(4).u32(counted == UINT32_MAX ? count : counted).u32(64 * count);
    for (uint32_t i = 0; i < count; ++i) {
        meta.u32(0).u32(64 * i);
        if (slot_size >= 10)
            meta.u8(x).u8(y).zeros(slot_size - 10);
        else
            meta.zeros(slot_size - 8);  // calendar slots: no flags
    }
    Bytes data;
    for (uint32_t i = 0; i < count; ++i) {
        if (i < guids.size())
            data.guid(guids[i]).zeros(48);
        else
            data.zeros(64);
    }
    return {Stream("Fixed2Meta", meta), Stream("Fixed2Data", data)};
}

std::string GuidText(const GuidSlot& g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%08X%04X", g.part1, g.part2, g.part3, g.part4, g.part5,
                  g.part6);
    return text;
}

// ---- Second fixed part -------------------------------------------------------------------------

TEST(TaskFixed2, TheSlotOfTheItemNumberGivesGuidAndScheduleFlags) {
    struct Case {
        const char* name;
        uint16_t file_id;
        uint32_t slot_size;
        uint8_t x, y, flags;
        uint32_t counted = UINT32_MAX;
    };
    const Case cases[] = {
        {"Project 2007", MPP_FILEID_PROJECT2007, 86, 0x35, 0xFF, 0x35},
        {"Project 2010", MPP_FILEID_PROJECT2010, 92, 0x35, 0xFF, 0x35},
        // 1233: Y & (0xF0 | X >> 4).
        {"Project 2013", MPP_FILEID_PROJECT2013, 93, 0x35, 0xAF, 0xA3},
        {"Project 2019", MPP_FILEID_PROJECT2013, 94, 0x80, 0x7F, 0x78},
        // The bytes after the header over the count would be a 276-byte slot.
        {"slots past the counted ones", MPP_FILEID_PROJECT2010, 92, 0x35, 0xFF, 0x35, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFileShape shape = OneTask(c.file_id);
        shape.task_streams =
            Fixed2(6, c.slot_size, {kGuidB, kGuidB, kGuidB, kGuidB, kGuidB, kGuidA}, c.x, c.y, c.counted);
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.harness().Guard([&] { ReadTaskFixed2(5, doc.ps()); }));
        EXPECT_EQ(GuidText(mpp::StateOf<mpp::ValueState>(doc.ps()).guids[kGuidTask]), kGuidA);
        EXPECT_EQ(doc.task().schedule_flags, c.flags);
    }
}

TEST(TaskFixed2, WhatIsNotThereIsNotRead) {
    struct Case {
        const char* name;
        uint16_t file_id;
        std::vector<fixtures::Node> streams;
        uint32_t slot;
        std::string guid;
        uint8_t flags;
    };
    const std::vector<fixtures::Node> two = Fixed2(2, 92, {kGuidA, kGuidA}, 1, 1);
    const std::string none = "00000000-0000-0000-0000-000000000000";
    const Case cases[] = {
        {"no Fixed2Data", MPP_FILEID_PROJECT2010, {two[0]}, 1, none, 0},
        {"a slot past the stream", MPP_FILEID_PROJECT2010, two, 2, none, 0},
        {"a GUID past Fixed2Data",
         MPP_FILEID_PROJECT2010,
         {two[0], Stream("Fixed2Data", Bytes().guid(kGuidA).zeros(48))},
         1,
         none,
         1},
        {"the first slot of the same file",
         MPP_FILEID_PROJECT2010,
         {two[0], Stream("Fixed2Data", Bytes().guid(kGuidA).zeros(48))},
         0,
         kGuidA,
         1},
        {"FileId 1224 has none", MPP_FILEID_PROJECT2000, two, 1, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFileShape shape = OneTask(c.file_id);
        shape.task_streams = c.streams;
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.harness().Guard([&] { ReadTaskFixed2(c.slot, doc.ps()); }));
        EXPECT_EQ(GuidText(mpp::StateOf<mpp::ValueState>(doc.ps()).guids[kGuidTask]), c.guid);
        EXPECT_EQ(doc.task().schedule_flags, c.flags);
    }
}

TEST(TaskFixed2, ASlotCountOfZeroIsDamage) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.task_streams = Fixed2(0, 92, {});
    TaskDocument doc;
    doc.Open(shape);
    EXPECT_FALSE(doc.harness().Guard([&] { ReadTaskFixed2(0, doc.ps()); }));
    EXPECT_EQ(doc.harness().session().fatal_code, static_cast<uint32_t>(MPP_FATAL_DATA));
}

// ---- Calendars -----------------------------------------------------------------------------------

// TBkndCal with four records of the project's own first (16 bytes, second u16 0xFFFF), then one
// 12-byte record per calendar unique ID in the layout of the FileId; Fixed2 entries hold a GUID
// per slot (kGuidA for the slot of the calendar with unique ID guid_for).
fixtures::Node Calendars(uint16_t file_id, const std::vector<uint32_t>& unique_ids, uint32_t fixed2_slot_size,
                         uint32_t guid_for) {
    Bytes data, meta;
    const auto count = static_cast<uint32_t>(4 + unique_ids.size());
    meta.u32(0xFADFADBA).u32(4).u32(count).u32(0);
    std::vector<std::string> guids;
    for (uint16_t i = 0; i < 4; ++i) {
        meta.u32(4).u32(static_cast<uint32_t>(data.size())).u16(0x10);
        data.u16(i).u16(0xFFFF).zeros(12);
        guids.push_back(kGuidB);
    }
    for (uint32_t id : unique_ids) {
        meta.u32(0x10000).u32(static_cast<uint32_t>(data.size())).u16(0x4F);
        if (file_id == MPP_FILEID_PROJECT2013)
            data.u32(0).u32(0xFFFFFFFF).u32(id);  // base calendar, resource, unique ID
        else
            data.u32(id).u32(0xFFFFFFFF).u32(0xFFFFFFFF);  // unique ID, base calendar, resource
        guids.push_back(id == guid_for ? kGuidA : kGuidB);
    }
    std::vector<fixtures::Node> streams = {Stream("FixedMeta", meta), Stream("FixedData", data)};
    for (const fixtures::Node& n : Fixed2(count, fixed2_slot_size, guids)) streams.push_back(n);
    return Storage("TBkndCal", streams);
}

TEST(TaskCalendars, TheSlotOfACalendarByItsUniqueId) {
    struct Case {
        const char* name;
        uint16_t file_id;
        uint32_t wanted;
        uint32_t slot;
    };
    const Case cases[] = {
        {"the first calendar", MPP_FILEID_PROJECT2010, 1, 4},
        {"not confused with the project's own records", MPP_FILEID_PROJECT2010, 3, 6},
        {"a unique ID above 65535", MPP_FILEID_PROJECT2010, 70000, 7},
        {"no such calendar", MPP_FILEID_PROJECT2010, 9, 0},
        {"Project 2013 keeps the unique ID third", MPP_FILEID_PROJECT2013, 2, 5},
        {"Project 2013, no such calendar", MPP_FILEID_PROJECT2013, 4, 0},
        {"Project 2007", MPP_FILEID_PROJECT2007, 2, 5},
        {"FileId 1224 has no calendar slots", MPP_FILEID_PROJECT2000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFileShape shape = OneTask(c.file_id);
        shape.storages = {Calendars(c.file_id, {1, 2, 3, 70000}, 9, 0)};
        TaskDocument doc;
        doc.Open(shape);
        uint32_t slot = 0xDEAD;
        ASSERT_TRUE(doc.harness().Guard([&] { slot = FindCalendarIndex(c.wanted, doc.ps()); }));
        EXPECT_EQ(slot, c.slot);
    }
}

// Many tasks naming few calendars: every lookup after the first is answered from the table,
// without allocating anything more.
TEST(TaskCalendars, ManyTasksFewCalendars) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.storages = {Calendars(shape.file_id, {5, 6, 7}, 9, 0)};
    TaskDocument doc;
    doc.Open(shape);
    uint32_t slots[3] = {};
    ASSERT_TRUE(doc.harness().Guard([&] { slots[0] = FindCalendarIndex(6, doc.ps()); }));
    const uint64_t handles = host::LiveHandleCount();
    ASSERT_TRUE(doc.harness().Guard([&] {
        for (uint32_t task = 0; task < 20000; ++task) {
            slots[0] = FindCalendarIndex(6, doc.ps());
            slots[1] = FindCalendarIndex(task % 2 == 0 ? 5 : 7, doc.ps());
            slots[2] = FindCalendarIndex(100 + task, doc.ps());
        }
    }));
    EXPECT_EQ(host::LiveHandleCount(), handles);
    EXPECT_EQ(slots[0], 5u);
    EXPECT_EQ(slots[1], 6u);
    EXPECT_EQ(slots[2], 0u);
}

TEST(TaskCalendars, ACalendarLookupWithoutCalendarRecordsIsDamage) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    TaskDocument doc;
    doc.Open(shape);
    EXPECT_FALSE(doc.harness().Guard([&] { FindCalendarIndex(1, doc.ps()); }));
    EXPECT_EQ(doc.harness().session().fatal_code, static_cast<uint32_t>(MPP_FATAL_DATA));
}

TEST(TaskCalendars, TheCalendarGuidFromItsSlot) {
    for (uint32_t fixed2_slot_size : {9u, 10u, 28u}) {
        SCOPED_TRACE(fixed2_slot_size);
        TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2013);
        shape.storages = {Calendars(shape.file_id, {1, 2, 3}, fixed2_slot_size, 2)};
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.harness().Guard([&] { ReadCalendarGuid(FindCalendarIndex(2, doc.ps()), doc.ps()); }));
        EXPECT_EQ(GuidText(mpp::StateOf<mpp::ValueState>(doc.ps()).guids[kGuidCalendar]), kGuidA);
    }
}

// ---- Outline-code values -------------------------------------------------------------------------

// TBkndOutlCode "VarMeta" entries of (value ID, type) pointing at texts "v<ID>" (a second text of
// an ID is "v<ID>b").
fixtures::Node OutlineCodes(const std::vector<std::pair<uint32_t, uint16_t>>& entries, uint32_t stated = 0xFFFF) {
    VarMetaBuilder b;
    std::vector<uint32_t> seen;
    for (const auto& [id, type] : entries) {
        std::u16string text = u"v" + std::u16string(1, static_cast<char16_t>(u'0' + id));
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) text += u"b";
        seen.push_back(id);
        b.Item(id, type, Bytes().utf16(text, false));
    }
    Bytes counted(b.Meta());
    if (stated != 0xFFFF) counted.put_u32_at(8, stated);
    return Storage("TBkndOutlCode", {Stream("VarMeta", counted), Stream("Var2Data", b.Data())});
}

TEST(TaskOutlineCodes, TheFirstTextOfAValueId) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.storages = {OutlineCodes({{3, 23}, {2, 22}, {1, 22}, {2, 22}, {3, 24}, {9, 22}})};
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.harness().Guard([&] { LoadOutlineCodeValues(doc.ps()); }));
    auto text = [&](uint32_t id) {
        const HandleBuffer* b = FindOutlineCodeValue(id, doc.ps());
        return b == nullptr ? std::optional<std::u16string>() : Text(*b);
    };
    EXPECT_EQ(text(1), u"v1");
    EXPECT_EQ(text(2), u"v2");
    EXPECT_EQ(text(9), u"v9");
    EXPECT_EQ(text(3), std::nullopt);  // no text entry (type 22)
    EXPECT_EQ(text(4), std::nullopt);
    // Loaded once: a second load changes nothing.
    const uint64_t handles = host::LiveHandleCount();
    ASSERT_TRUE(doc.harness().Guard([&] { LoadOutlineCodeValues(doc.ps()); }));
    EXPECT_EQ(host::LiveHandleCount(), handles);
    EXPECT_EQ(text(2), u"v2");
}

TEST(TaskOutlineCodes, WhatHoldsNoValueText) {
    struct Case {
        const char* name;
        uint16_t file_id;
        std::vector<fixtures::Node> storages;
    };
    const Case cases[] = {
        {"no TBkndOutlCode", MPP_FILEID_PROJECT2010, {}},
        {"no type 22", MPP_FILEID_PROJECT2010, {OutlineCodes({{1, 23}, {2, 23}})}},
        {"the count stops before the text", MPP_FILEID_PROJECT2010, {OutlineCodes({{1, 23}, {1, 22}}, 1)}},
        {"FileId 1224", MPP_FILEID_PROJECT2000, {OutlineCodes({{1, 22}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFileShape shape = OneTask(c.file_id);
        shape.storages = c.storages;
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.harness().Guard([&] { LoadOutlineCodeValues(doc.ps()); }));
        EXPECT_EQ(FindOutlineCodeValue(1, doc.ps()), nullptr);
    }
}

// ---- Subprojects ---------------------------------------------------------------------------------

// The body of a subprojects block with an entry per (unique ID, file name); every entry of type 1
// except the second, of type 8. The layout follows the offsets that the entries give.
std::vector<uint8_t> SubprojectsBody(const std::vector<std::pair<uint32_t, std::u16string>>& entries) {
    const auto n = static_cast<uint32_t>(entries.size());
    const uint32_t table_end = 12 + 16 * n;
    Bytes b;
    b.u32(0).u32(0).u32(28 + 16 * (n - 1));  // N: the counter reaches it at the last entry
    // Data after the entry table: the type bytes, the unique IDs, then the name structures.
    const uint32_t types_at = table_end;
    const uint32_t ids_at = types_at + 4 * n;
    uint32_t names_at = ids_at + 4 * n;
    std::vector<uint32_t> name_offsets;
    for (uint32_t i = 0; i < n; ++i) {
        name_offsets.push_back(names_at);
        names_at += 18 + 28 + 10 + 2 * static_cast<uint32_t>(entries[i].second.size() + 1);
    }
    for (uint32_t i = 0; i < n; ++i)
        b.u32(types_at + 4 * i - 16)  // H: the type byte at R + 16 + H
            .u32(ids_at + 4 * i)      // U: the unique ID at R + U
            .u32(name_offsets[i])     // V: S = R + V + 18
            .u32(0);
    for (uint32_t i = 0; i < n; ++i) b.u32(i == 1 ? 8 : 1);
    for (const auto& e : entries) b.u32(e.first);
    for (const auto& e : entries) {
        b.zeros(18)
            .u32(0)                                                     // S: the u32 there is 0
            .zeros(24)                                                  // T = S + 0 + 28
            .u32(static_cast<uint32_t>(2 * (e.second.size() + 1) + 6))  // M
            .zeros(6)                                                   // the text at T + 10
            .utf16(e.second);
    }
    return b;
}

// "Props": a 16-byte header, then blocks of (length, property ID, word) and their bytes.
std::vector<uint8_t> Props(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blocks) {
    Bytes b;
    b.zeros(16);
    for (const auto& [id, body] : blocks) b.u32(static_cast<uint32_t>(body.size())).u32(id).u32(0).raw(body);
    return b;
}

TEST(TaskSubprojects, TheFileNameOfASubprojectTask) {
    for (uint16_t file_id : {MPP_FILEID_PROJECT2000, MPP_FILEID_PROJECT2010}) {
        SCOPED_TRACE(file_id);
        TaskFileShape shape = OneTask(file_id);
        const std::vector<uint8_t> other = Bytes().u32(1).u32(2).u32(3);
        shape.storages = {Stream("Props", Props({{0x11111111, other},
                                                 {0x024000A2, SubprojectsBody({{2, u"C:\\A.mpp"}, {3, u"B.mpp"}})},
                                                 {0x22222222, other}}))};
        TaskDocument doc;
        doc.Open(shape);
        for (const auto& [unique_id, name] :
             std::vector<std::pair<uint32_t, std::string>>{{2, "C:\\A.mpp|"}, {3, "B.mpp|"}, {4, "(none)"}}) {
            doc.Clear();
            doc.task().unique_id = unique_id;
            ASSERT_TRUE(doc.harness().Guard([&] { FindSubprojectFile(doc.ps()); }));
            std::string got = "(none)";
            if (auto t = Text(doc.task().subproject_file)) {
                got.clear();
                for (char16_t ch : *t) got += ch == 0 ? '|' : static_cast<char>(ch);
            }
            EXPECT_EQ(got, name) << "unique ID " << unique_id;
        }
        EXPECT_EQ(doc.ps()->resume.head.no_subproject_data, 0);
    }
}

TEST(TaskSubprojects, APropsStreamWithoutSubprojectsIsScannedOnce) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.storages = {Stream("Props", Props({{0x11111111, Bytes().u32(1)}, {0x024000A1, Bytes().u32(2)}}))};
    TaskDocument doc;
    doc.Open(shape);
    doc.task().unique_id = 2;
    ASSERT_TRUE(doc.harness().Guard([&] { FindSubprojectFile(doc.ps()); }));
    EXPECT_EQ(doc.ps()->resume.head.no_subproject_data, 1);
    EXPECT_EQ(doc.task().subproject_file.handle, 0u);
}

// A block length that would lead past the end, and an entry count far beyond the block: the walk
// ends with the stream.
TEST(TaskSubprojects, LengthsAndCountsFromTheFileAreBounded) {
    Bytes long_body(SubprojectsBody({{2, u"A.mpp"}}));
    long_body.put_u32_at(8, 0xFFFFFFF0);  // N
    std::vector<uint8_t> props = Props({{0x024000A2, long_body}});
    Bytes tail(props);
    tail.u32(0xFFFFFFF0).u32(0x33333333).u32(0);  // a block said to be nearly 4 GB long
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.storages = {Stream("Props", tail)};
    TaskDocument doc;
    doc.Open(shape);
    doc.task().unique_id = 2;
    ASSERT_TRUE(doc.harness().Guard([&] { FindSubprojectFile(doc.ps()); }));
    EXPECT_EQ(Text(doc.task().subproject_file), std::u16string(u"A.mpp\0", 6));
}

}  // namespace
