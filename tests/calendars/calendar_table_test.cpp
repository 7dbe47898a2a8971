// The calendar table of the FixedMeta layout: task rows and resource rows read a calendar's
// name, base calendar and GUID from the same table; which record and which "VarMeta" entry of
// a unique ID decide, per format; and the damaged calendar directories.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "filter/calendars/calendar_table.h"
#include "filter/frame/memory.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/values/value_state.h"
#include "tests/fixtures/bytes.h"
#include "tests/tasks/row_support.h"

namespace {

using namespace mpp;
using mpp::fixtures::Bytes;
using mpp::fixtures::Node;
using mpp::fixtures::Storage;
using mpp::fixtures::Stream;
using mpp::testing::TaskRows;

constexpr uint32_t kTaskCalendarName = 337;
constexpr uint32_t kTaskCalendarGuid = 339;

// One calendar record: its "FixedMeta" slot flags and the record's words.
struct Record {
    uint32_t unique_id;
    uint32_t base_id;
    uint32_t slot_flags = 0;
    bool outside = false;  // the slot points past "FixedData"
};

// One calendar "VarMeta" entry and its item's text (FileId 1224: type is the type code).
struct NameEntry {
    uint32_t unique_id;
    uint16_t type;
    std::u16string text;
};

struct Calendars {
    uint16_t file_id;
    std::vector<Record> records;
    std::vector<NameEntry> names;
    int64_t stated_names = -1;            // the "VarMeta" count; -1: as many as there are
    int64_t stated_slots = -1;            // the "FixedMeta" count; -1: as many as there are
    std::vector<std::string> guids = {};  // "Fixed2Data" GUID of each slot; none: no Fixed2 streams
};

uint32_t Stated(int64_t stated, size_t count) {
    return static_cast<uint32_t>(stated < 0 ? static_cast<int64_t>(count) : stated);
}

// TBkndCal of the FixedMeta layout, the records in the word order of the FileId.
Node CalendarStorage(const Calendars& c) {
    const bool old_form = c.file_id == MPP_FILEID_PROJECT2000;
    Bytes meta, data, var_meta, var2_data;
    if (old_form)
        meta.pad_to(56);
    else
        meta.pad_to(8).u32(Stated(c.stated_slots, c.records.size())).pad_to(16);
    for (const Record& r : c.records) {
        meta.u32(r.slot_flags).u32(r.outside ? 0x100000 : static_cast<uint32_t>(data.size())).u16(0);
        if (old_form)
            data.u32(r.unique_id).u32(r.base_id);
        else if (c.file_id == MPP_FILEID_PROJECT2013)
            data.u32(r.base_id).u32(0xFFFFFFFF).u32(r.unique_id);
        else
            data.u32(r.unique_id).u32(r.base_id).u32(0xFFFFFFFF);
    }
    var_meta.pad_to(8).u32(Stated(c.stated_names, c.names.size())).pad_to(24);
    var2_data.u32(0);  // nothing at offset 0
    for (const NameEntry& n : c.names) {
        const auto at = static_cast<uint32_t>(var2_data.size());
        var2_data.u32(static_cast<uint32_t>(2 * (n.text.size() + 1))).utf16(n.text);
        if (old_form)
            var_meta.u16(static_cast<uint16_t>(n.unique_id)).u16(n.type).u32(at);
        else
            var_meta.u32(n.unique_id).u32(at).u16(n.type).u16(0);
    }
    std::vector<Node> streams = {Stream("FixedMeta", meta), Stream("FixedData", data), Stream("VarMeta", var_meta),
                                 Stream("Var2Data", var2_data)};
    if (!c.guids.empty()) {
        // 20-byte slots with the GUID's offset at 4.
        Bytes fixed2_meta, fixed2_data;
        fixed2_meta.pad_to(8).u32(static_cast<uint32_t>(c.guids.size())).pad_to(16);
        for (const std::string& guid : c.guids) {
            fixed2_meta.u32(0).u32(static_cast<uint32_t>(fixed2_data.size())).zeros(12);
            fixed2_data.guid(guid);
        }
        streams.push_back(Stream("Fixed2Meta", fixed2_meta));
        streams.push_back(Stream("Fixed2Data", fixed2_data));
    }
    return Storage("TBkndCal", streams);
}

std::vector<uint8_t> CalendarFile(const Calendars& c) {
    return mpp::testing::ProjectWith(c.file_id, {CalendarStorage(c), Storage("TBkndTask", {})});
}

std::string GuidText(const GuidSlot& g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%08X%04X", g.part1, g.part2, g.part3, g.part4, g.part5,
                  g.part6);
    return text;
}

std::string Utf8Of(const HandleBuffer& text) {
    std::string out;
    for (uint32_t i = 0; text.handle != 0 && i < text.count && text.units[i] != 0; ++i)
        out += static_cast<char>(text.units[i]);
    return out;
}

// The task row's calendar name and calendar GUID for a task of the calendar, the GUID found as
// the task reader finds it.
struct TaskCells {
    std::string name, guid;
};
TaskCells TaskCalendar(TaskRows& rows, uint32_t calendar) {
    rows.Clear();
    rows.Name(u"t");
    rows.task().calendar_unique_id = calendar;
    StateOf<ValueState>(rows.ps()).guids[kGuidCalendar] = GuidSlot{};  // as the read loop leaves it
    EXPECT_TRUE(rows.harness().Guard([&] { ReadGuidOfCalendar(calendar, rows.ps()); }));
    const std::vector<std::string> cells = rows.Row();
    if (cells.size() <= kTaskCalendarGuid) return {"<no row>", ""};
    return {cells[kTaskCalendarName], cells[kTaskCalendarGuid]};
}

// The resource reader's base calendar name and calendar GUID for a resource of the calendar.
struct ResourceCalendar {
    std::string base_name, guid;
};
ResourceCalendar ResourceOf(TaskRows& rows, uint32_t calendar) {
    ProcState* ps = rows.ps();
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    FreeHandleBuffer(&rec.base_calendar_name);
    rec.calendar_id = calendar;
    StateOf<ValueState>(ps).guids[kGuidCalendar] = GuidSlot{};
    EXPECT_TRUE(rows.harness().Guard([&] {
        FindBaseCalendarName(ps);
        ReadGuidOfCalendar(calendar, ps);
    }));
    ResourceCalendar got{Utf8Of(rec.base_calendar_name), GuidText(StateOf<ValueState>(ps).guids[kGuidCalendar])};
    FreeHandleBuffer(&rec.base_calendar_name);
    StateOf<ValueState>(ps).guids[kGuidCalendar] = GuidSlot{};
    return got;
}

constexpr const char* kOther = "0F0F0F0F-0F0F-0F0F-0F0F-0F0F0F0F0F0F";
constexpr const char* kStandardGuid = "11111111-2222-3333-4444-555555555555";
constexpr const char* kNightGuid = "F29F85E0-4FF9-1068-AB91-08002B27B3D9";
constexpr const char* kCraneGuid = "0A0B0C0D-1111-2222-3344-556677889900";

// Two base calendars and the calendar of resource "Crane", based on the second, after four
// records of another kind as Project writes them first (their words never give a calendar's ID).
Calendars TwoBasesAndAResourceCalendar(uint16_t file_id) {
    const uint32_t base = file_id == MPP_FILEID_PROJECT2013 ? 0 : 0xFFFFFFFF;
    Calendars c{file_id, {}, {}};
    for (uint32_t i = 0; i < 4; ++i) c.records.push_back({0xFFFF0000u + i, 0, 4});
    c.records.push_back({1, base});
    c.records.push_back({2, base});
    c.records.push_back({3, 2});
    c.names = {{2, 1, u"Night Shift"}, {1, 1, u"Standard"}, {3, 1, u"Crane"}};
    c.guids = {kOther, kOther, kOther, kOther, kStandardGuid, kNightGuid, kCraneGuid};
    return c;
}

TEST(CalendarTable, TaskAndResourceRowsReadTheSameCalendars) {
    for (uint16_t file_id :
         {uint16_t{MPP_FILEID_PROJECT2007}, uint16_t{MPP_FILEID_PROJECT2010}, uint16_t{MPP_FILEID_PROJECT2013}}) {
        SCOPED_TRACE(file_id);
        TaskRows rows(file_id, CalendarFile(TwoBasesAndAResourceCalendar(file_id)));
        ASSERT_EQ(rows.open_result(), 0);
        struct Case {
            uint32_t calendar;
            const char* name;
            const char* guid;
        };
        for (Case c :
             {Case{1, "Standard", kStandardGuid}, Case{2, "Night Shift", kNightGuid}, Case{3, "Crane", kCraneGuid}}) {
            SCOPED_TRACE(c.calendar);
            const TaskCells task = TaskCalendar(rows, c.calendar);
            EXPECT_EQ(task.name, c.name);
            EXPECT_EQ(task.guid, c.guid);
        }
        // The resource of calendar 3 names the base calendar a task of calendar 2 shows, and the
        // GUID a task of calendar 3 shows.
        const ResourceCalendar crane = ResourceOf(rows, 3);
        EXPECT_EQ(crane.base_name, TaskCalendar(rows, 2).name);
        EXPECT_EQ(crane.guid, TaskCalendar(rows, 3).guid);
        // Base calendars have none of their own.
        for (uint32_t calendar : {1u, 2u}) EXPECT_EQ(ResourceOf(rows, calendar).base_name, "") << calendar;
        // A calendar the table does not hold: "None" and no GUID (not that of the record in slot
        // 0, which is not a calendar) for the task, nothing for the resource.
        const TaskCells unknown = TaskCalendar(rows, 9);
        EXPECT_EQ(unknown.name, "None");
        EXPECT_EQ(unknown.guid, "00000000-0000-0000-0000-000000000000");
        EXPECT_EQ(ResourceOf(rows, 9).base_name, "");
    }
}

// For each unique ID: the base calendar, the slot and the name the table keeps, and the base
// calendar's name a resource of it reads.
TEST(CalendarTable, WhichRecordAndWhichEntryOfAUniqueIdDecide) {
    struct Expect {
        uint32_t unique_id;
        bool recorded;  // a record carries the ID (otherwise at most a name entry)
        uint32_t base_id;
        uint32_t slot;
        const char* name;
        const char* base_name;
    };
    struct Case {
        const char* what;
        Calendars calendars;
        std::vector<Expect> expect;
    };
    const std::vector<NameEntry> names = {
        {1, 2, u"not a name"}, {1, 1, u"Standard"}, {1, 1, u"a second name"}, {2, 1, u"Night"}};
    const Case cases[] = {
        {"FileId 1228: the first record with a base, the last slot, the first name entry",
         {MPP_FILEID_PROJECT2010, {{5, 0}, {5, 2}, {5, 1}, {1, 0xFFFFFFFF}, {2, 0xFFFFFFFF}}, names},
         {{5, true, 2, 2, "", "Night"},
          {1, true, 0xFFFFFFFF, 3, "Standard", ""},
          {2, true, 0xFFFFFFFF, 4, "Night", ""}}},
        {"FileId 1233: the same in its word order",
         {MPP_FILEID_PROJECT2013, {{5, 0}, {5, 2}, {5, 1}, {1, 0}, {2, 0}}, names},
         {{5, true, 2, 2, "", "Night"}, {1, true, 0, 3, "Standard", ""}}},
        {"FileId 1224: the first record even with base 0; slots flagged 0x100 passed over",
         {MPP_FILEID_PROJECT2000,
          {{7, 1, 0x100}, {5, 0}, {5, 2}, {6, 2}},
          {{1, 0x0001, u"no name bit"}, {1, 0x0101, u"Standard"}, {2, 0x0100, u"Night"}}},
         {{5, true, 0, 2, "", ""},
          {6, true, 2, 3, "", "Night"},
          {7, false, 0, 0, "", ""},
          {1, false, 0, 0, "Standard", ""}}},
        {"name entries past the stated count are left over from earlier saves",
         {MPP_FILEID_PROJECT2010, {{5, 2}}, {{1, 1, u"Standard"}, {2, 1, u"Night"}}, 1},
         {{1, false, 0, 0, "Standard", ""}, {2, false, 0, 0, "", ""}, {5, true, 2, 0, "", ""}}},
        {"a slot pointing past the records is no record",
         {MPP_FILEID_PROJECT2010, {{5, 2, 0, true}, {6, 2}}, {{2, 1, u"Night"}}},
         {{5, false, 0, 0, "", ""}, {6, true, 2, 1, "", "Night"}}},
        {"slots past the stated count are not read",
         {MPP_FILEID_PROJECT2010, {{5, 2}, {6, 2}}, {{2, 1, u"Night"}}, -1, 1},
         {{5, true, 2, 0, "", "Night"}, {6, false, 0, 0, "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskRows rows(c.calendars.file_id, CalendarFile(c.calendars));
        ASSERT_EQ(rows.open_result(), 0);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.unique_id);
            const CalendarInfo* info = nullptr;
            ASSERT_TRUE(rows.harness().Guard([&] { info = FindCalendar(e.unique_id, rows.ps()); }));
            const bool recorded = info != nullptr && (info->flags & kCalendarRecorded) != 0;
            EXPECT_EQ(recorded, e.recorded);
            if (recorded) {
                EXPECT_EQ(info->base_id, e.base_id);
                EXPECT_EQ(info->slot, e.slot);
            }
            HandleBuffer name{};
            ASSERT_TRUE(rows.harness().Guard([&] { ReadCalendarName(e.unique_id, &name, rows.ps()); }));
            EXPECT_EQ(Utf8Of(name), e.name);
            FreeHandleBuffer(&name);
            EXPECT_EQ(ResourceOf(rows, e.unique_id).base_name, e.base_name);
        }
    }
}

// A calendar "FixedMeta" that states no slots: a resource naming a calendar is damaged data,
// while a task's calendar simply has no slot and so no GUID.
TEST(CalendarTable, NoSlotsStoppsTheResourcesBaseCalendarOnly) {
    Calendars c = TwoBasesAndAResourceCalendar(MPP_FILEID_PROJECT2010);
    c.stated_slots = 0;
    TaskRows rows(c.file_id, CalendarFile(c));
    ASSERT_EQ(rows.open_result(), 0);
    uint32_t slot = 1;
    ASSERT_TRUE(rows.harness().Guard([&] { slot = FindCalendarIndex(3, rows.ps()); }));
    EXPECT_EQ(slot, 0u);
    StateOf<ResourceRecord>(rows.ps()).calendar_id = 3;
    EXPECT_FALSE(rows.harness().Guard([&] { FindBaseCalendarName(rows.ps()); }));
    EXPECT_EQ(rows.fatal_code(), static_cast<uint32_t>(MPP_FATAL_DATA));
}

}  // namespace
