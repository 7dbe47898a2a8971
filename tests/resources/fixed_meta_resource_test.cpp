// FixedMeta resources (FileId 1224, 1226, 1228, 1233) through the shipped filter: the walk along
// the index with its empty rows, the fixed records of both layouts, the variable data of both
// directory forms, the second fixed part and the base calendar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/bytes.h"
#include "tests/resources/resource_files.h"

namespace {

using mpp::fixtures::Bytes;
using namespace mpp::testing;

// The stored scales: work in thousandths of a minute, units in hundredths of a percent.
constexpr double kStoredPerHour = 60000;
constexpr double kStoredPerPercent = 100;

FmResource Resource(uint32_t id, uint32_t unique_id) {
    FmResource r;
    r.id = id;
    r.unique_id = unique_id;
    r.items = {TextItem(1, u"R" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10)))};
    return r;
}

// One resource per case, IDs and unique IDs numbered on from the project's last, each set up by
// fill (case, resource).
template <typename Cases, typename Fill>
void AddResourcePerCase(FmProject* p, const Cases& cases, Fill fill) {
    for (const auto& c : cases) {
        const auto next = static_cast<uint32_t>(p->resources.size() + 1);
        FmResource r = Resource(next, next);
        fill(c, r);
        p->resources.push_back(r);
    }
}

ReadBytes Read(const FmProject& p, uint64_t pause_every = 0) {
    ReadBytes read = ReadProject(FixedMetaFile(p), p.file_id, pause_every);
    EXPECT_EQ(read.run.fatal_code, 0u);
    return read;
}

bool AllEmpty(const ReadBytes& read, size_t row) {
    for (const mpp::host::Field& f : read.resources()->records[row].fields)
        if (mpp::host::RenderCell(f).kind != mpp::host::Cell::Kind::kEmpty) return false;
    return true;
}

// An index of IDs 1, 2, 5 gives rows 1, 2, two empty rows and 5, whatever the host answers; an
// index entry of ID 0 is passed over rather than met as a gap again and again; an ID beyond what
// the slots can number is damage, and its record is not preceded by millions of empty rows.
TEST(FixedMetaResources, MissingIdsGiveEmptyRows) {
    struct Case {
        const char* what;
        std::vector<uint32_t> ids;
        std::vector<std::string> id_column;
    };
    const Case cases[] = {
        {"1, 2, 5", {1, 2, 5}, {"1", "2", "", "", "5"}},
        {"0, 1, 3", {0, 1, 3}, {"1", "", "3"}},
        {"starting at 3", {3}, {"", "", "3"}},
        // A damaged ID beyond what the resource "FixedMeta" can number is delivered at once.
        {"an ID far beyond the slots", {1, 2, 5000000}, {"1", "2", "5000000"}},
    };
    for (uint16_t file_id : {uint16_t{1224}, uint16_t{1228}, uint16_t{1233}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(file_id) + ": " + c.what);
            FmProject p;
            p.file_id = file_id;
            for (uint32_t id : c.ids) p.resources.push_back(Resource(id, 40 + id));
            for (uint64_t pause : {uint64_t{0}, uint64_t{1}}) {
                ReadBytes read = Read(p, pause);
                TableView t = Resources(read);
                EXPECT_EQ(Column(t, "ID"), c.id_column) << "pause " << pause;
                for (size_t row = 0; row < t.rows(); ++row) {
                    if (!t.Cell(row, "ID").empty()) continue;
                    EXPECT_EQ(read.resources()->records[row].fields.size(), file_id == 1224 ? 183u : 239u);
                    EXPECT_TRUE(AllEmpty(read, row)) << row;
                }
            }
        }
    }
}

// The budget bit of the kind flags is 0x40 in FileId 1233 and 0x20 before: a budget resource
// leaves its amounts empty and says so in the Budget column.
TEST(FixedMetaResources, TheBudgetBitOfEachVersion) {
    struct Case {
        uint16_t file_id;
        uint8_t kind_flags;
        bool budget;
    };
    const Case cases[] = {
        {1233, 0x40, true}, {1233, 0x20, false}, {1228, 0x20, true}, {1228, 0x40, false}, {1226, 0x20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_id) + " kind flags " + std::to_string(c.kind_flags));
        FmProject p;
        p.file_id = c.file_id;
        FmResource r = Resource(1, 1);
        r.kind_flags = c.kind_flags;
        r.work = 4800 * kStoredPerHour;
        r.cost = 25;
        r.standard_rate = 10;
        p.resources = {r};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        EXPECT_EQ(t.Cell(0, "Budget"), c.budget ? "Yes" : "No");
        for (const char* column : {"Max Units", "Standard Rate", "Overtime Rate", "Cost Per Use", "Work", "Cost",
                                   "Baseline Cost", "Overtime Cost", "Cost Variance", "Baseline Work",
                                   "Remaining Overtime Work", "Work Variance", "Regular Work"})
            EXPECT_EQ(t.Cell(0, column).empty(), c.budget) << column;
        EXPECT_EQ(t.Cell(0, "Work"), c.budget ? "" : "4800 hrs");
    }
}

// Work, material and cost resources: which amounts each shows and in what unit.
TEST(FixedMetaResources, MaterialAndCostResources) {
    struct Case {
        const char* type;
        uint8_t non_work;
        uint8_t kind_flags;
        const char* max_units;
        const char* standard_rate;
        const char* overtime_rate;
        const char* cost_per_use;
        const char* work;
        const char* overtime_cost;
        const char* peak;
        const char16_t* label;  // null: no label item
        const char* remaining_overtime_work;
    };
    // A material resource's work and peak are quantities of its label, stored as hours and as
    // percent are (one unit for an hour, for 100%); without a label they are bare numbers.
    const Case cases[] = {
        // Rates as their numbers (currency units an hour); money kept in hundredths.
        {"Work", 0, 0, "100%", "10", "15", "0.03", "600 hrs", "0", "50%", nullptr, "0 hrs"},
        {"Material", 1, 0, "", "10", "", "0.03", "600 t", "", "50 t/day", u"t", "0 t"},
        {"Material", 1, 0, "", "10", "", "0.03", "600", "", "50/day", u"", "0"},
        // A cost resource has no quantities: its (empty) work in hours.
        {"Cost", 1, 0x10, "", "", "", "", "600 hrs", "0", "50 t/day", u"t", "0 hrs"},
    };
    FmProject p;
    p.file_id = 1226;
    for (const Case& c : cases) {
        const auto next = static_cast<uint32_t>(p.resources.size() + 1);
        FmResource r = Resource(next, next);
        r.non_work = c.non_work;
        r.kind_flags = c.kind_flags;
        r.standard_rate = 10;
        r.overtime_rate = 15;
        r.cost_per_use = 3;
        r.units = 100 * kStoredPerPercent;
        r.work = 600 * kStoredPerHour;
        r.peak = (c.non_work != 0 ? 50 * 100 : 50) * kStoredPerPercent;
        if (c.label != nullptr) r.items.push_back(TextItem(299, c.label));
        p.resources.push_back(r);
    }
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    ASSERT_EQ(t.rows(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        EXPECT_EQ(t.Cell(i, "Type"), c.type);
        EXPECT_EQ(t.Cell(i, "Max Units"), c.max_units);
        EXPECT_EQ(t.Cell(i, "Standard Rate"), c.standard_rate);
        EXPECT_EQ(t.Cell(i, "Overtime Rate"), c.overtime_rate);
        EXPECT_EQ(t.Cell(i, "Cost Per Use"), c.cost_per_use);
        EXPECT_EQ(t.Cell(i, "Work"), c.work);
        EXPECT_EQ(t.Cell(i, "Overtime Cost"), c.overtime_cost);
        EXPECT_EQ(t.Cell(i, "Peak"), c.peak);
        EXPECT_EQ(t.Cell(i, "Remaining Overtime Work"), c.remaining_overtime_work);
        EXPECT_EQ(t.Cell(i, "Material Label"), c.label != nullptr && c.label[0] != 0 ? "t" : "");
    }
}

// FileId 1224 has no kind flags: a non-work resource whose FixedData byte 8 lacks bit 0x08
// (which every material resource of the format has) is a cost resource. The 171 columns of the
// version tell them apart by the rate, cost per use and overtime columns.
TEST(FixedMetaResources, CostResourcesOfProject2000Files) {
    struct Case {
        uint8_t non_work, kind_word;
        const char* standard_rate;
        const char* cost_per_use;
        const char* overtime_cost;
    };
    const Case cases[] = {
        {1, 0x08, "10", "0.03", ""},  // material
        {1, 0x02, "", "", "0"},       // cost
        {0, 0x02, "10", "0.03", "0"},
        {0, 0x08, "10", "0.03", "0"},
    };
    FmProject p;
    p.file_id = 1224;
    AddResourcePerCase(&p, cases, [](const Case& c, FmResource& r) {
        r.non_work = c.non_work;
        r.kind_word = c.kind_word;
        r.standard_rate = 10;
        r.cost_per_use = 3;
    });
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    ASSERT_EQ(t.rows(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.Cell(i, "Standard Rate"), cases[i].standard_rate);
        EXPECT_EQ(t.Cell(i, "Cost Per Use"), cases[i].cost_per_use);
        EXPECT_EQ(t.Cell(i, "Overtime Cost"), cases[i].overtime_cost);
    }
}

// Project 2013 and later leave the baselines out of the 172-byte records they write in the older
// formats (and number the FileId 1224 codes 0x200 higher): their resources read as those of
// another save, the baselines coming from the variable data. Read as 188-byte records, regular
// work would show the remaining overtime work and the cost per use the remaining work.
TEST(FixedMetaResources, RecordsWithoutBaselines) {
    struct Codes {
        uint16_t name, initials, text1, baseline_work;
    };
    for (uint16_t file_id : {uint16_t{1224}, uint16_t{1226}, uint16_t{1228}}) {
        const Codes codes = file_id == 1224 ? Codes{0x0100, 0x0300, 0x0A00, 0} : Codes{1, 2, 8, 15};
        for (bool saved_by_2013 : {false, true}) {
            SCOPED_TRACE(std::to_string(file_id) + (saved_by_2013 ? " saved by 2013" : ""));
            FmProject p;
            p.file_id = file_id;
            p.saved_by_2013 = saved_by_2013;
            for (uint32_t id = 1; id <= 2; ++id) {
                FmResource r = Resource(id, id);
                r.items = {TextItem(codes.name, id == 1 ? u"R1" : u"R2"), TextItem(codes.initials, u"IN"),
                           TextItem(codes.text1, u"text 1")};
                r.work = 600 * kStoredPerHour;
                r.remaining_work = 450 * kStoredPerHour;
                r.regular_work = 550 * kStoredPerHour;
                r.peak = 100;
                r.remaining_overtime_cost = 7;
                r.baseline_work = saved_by_2013 ? 0 : 600 * kStoredPerHour;
                if (saved_by_2013 && codes.baseline_work != 0)
                    r.items.push_back(DoubleItem(codes.baseline_work, 500 * kStoredPerHour));
                p.resources.push_back(r);
            }
            ReadBytes read = Read(p);
            TableView t = Resources(read);
            EXPECT_EQ(Column(t, "Resource Name"), (std::vector<std::string>{"R1", "R2"}));
            EXPECT_EQ(Column(t, "Initials"), (std::vector<std::string>{"IN", "IN"}));
            EXPECT_EQ(Column(t, "Text1"), (std::vector<std::string>{"text 1", "text 1"}));
            EXPECT_EQ(Column(t, "Remaining Work"), (std::vector<std::string>{"450 hrs", "450 hrs"}));
            EXPECT_EQ(Column(t, "Regular Work"), (std::vector<std::string>{"550 hrs", "550 hrs"}));
            EXPECT_EQ(Column(t, "Remaining Overtime Cost"), (std::vector<std::string>{"0.07", "0.07"}));
            const char* variance = !saved_by_2013 ? "0 hrs" : codes.baseline_work != 0 ? "100 hrs" : "600 hrs";
            EXPECT_EQ(Column(t, "Work Variance"), (std::vector<std::string>(2, variance)));
        }
    }
}

// A work resource whose record keeps a peak of 0 (as the saves of Project 2007 and later often
// do) shows the most units its assignments ask of it at one time; a stored peak stands, and a
// resource without assignments keeps 0. In every format with a Peak column.
TEST(FixedMetaResources, PeakFromTheAssignmentsWhereTheRecordKeepsNone) {
    constexpr uint16_t kMon = 11692;  // Monday 4 January 2016
    constexpr uint16_t k8 = 4800, k12 = 7200, k13 = 7800, k17 = 10200, kNoDay = 0xFFFF;
    // An assignment of the resource: percent, start day and time, finish day and time.
    struct Span {
        double percent;
        uint16_t start_day, start_time, finish_day, finish_time;
        uint32_t task_uid = 1;
    };
    struct Case {
        const char* what;
        double stored_peak;
        std::vector<Span> spans;
        const char* peak;
        const char* overallocated;
    };
    const Case cases[] = {
        {"one assignment", 0, {{100, kMon, k8, kMon + 9, k17}}, "100%", "No"},
        {"two that overlap", 0, {{100, kMon, k8, kMon + 4, k17}, {50, kMon + 2, k8, kMon + 6, k17}}, "150%", "Yes"},
        {"one ends as the next starts", 0, {{100, kMon, k8, kMon, k12}, {100, kMon, k12, kMon, k17}}, "100%", "No"},
        {"a third across the two",
         0,
         {{100, kMon, k8, kMon + 1, k17}, {100, kMon + 2, k8, kMon + 3, k17}, {25, kMon + 1, k13, kMon + 2, k12}},
         "125%",
         "Yes"},
        {"no assignment", 0, {}, "0%", "No"},
        {"a stored peak stands", 605, {{100, kMon, k8, kMon + 9, k17}}, "605%", "Yes"},
        {"no finish, no time between start and finish",
         0,
         {{100, kMon, k8, kNoDay, 0}, {100, kMon, k8, kMon, k8}},
         "0%",
         "No"},
        {"the project summary task's", 0, {{100, kMon, k8, kMon + 9, k17, 0}}, "0%", "No"},
    };
    for (uint16_t file_id : {uint16_t{1226}, uint16_t{1228}, uint16_t{1233}}) {
        SCOPED_TRACE(file_id);
        FmProject p;
        p.file_id = file_id;
        AddResourcePerCase(&p, cases, [](const Case& c, FmResource& r) {
            r.units = 100 * kStoredPerPercent;
            r.peak = c.stored_peak * kStoredPerPercent;
        });
        uint32_t unique_id = 1;
        for (size_t i = 0; i < std::size(cases); ++i) {
            for (const Span& s : cases[i].spans) {
                FmAssignment a{unique_id++, static_cast<uint32_t>(i + 1)};
                a.units = s.percent * kStoredPerPercent;
                a.start_day = s.start_day, a.start_time = s.start_time;
                a.finish_day = s.finish_day, a.finish_time = s.finish_time;
                a.task_uid = s.task_uid;
                p.assignments.push_back(a);
            }
        }
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        ASSERT_EQ(t.rows(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            EXPECT_EQ(t.Cell(i, "Peak"), cases[i].peak);
            EXPECT_EQ(t.Cell(i, "Overallocated"), cases[i].overallocated);
        }
    }
}

// FileId 1233 does not keep a resource's work up to date in its record: Microsoft Project shows
// the sums over its assignments, and the record's own figures only for a resource without any.
TEST(FixedMetaResources, WorkOfProject2013ResourcesFromTheirAssignments) {
    FmProject p;
    p.file_id = 1233;
    for (uint32_t id = 1; id <= 3; ++id) {
        FmResource r = Resource(id, 10 + id);
        r.work = id == 3 ? 30 * kStoredPerHour : 0;  // resource 3 has no assignment
        r.remaining_work = r.work;
        p.resources.push_back(r);
    }
    p.assignments = {{1, 11, 80 * kStoredPerHour, 20 * kStoredPerHour},
                     {2, 12, 40 * kStoredPerHour, 0},
                     {3, 11, 40 * kStoredPerHour, 10 * kStoredPerHour},
                     {4, 0xFFFF0001u, 8 * kStoredPerHour, 0}};  // without a resource
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    EXPECT_EQ(Column(t, "Work"), (std::vector<std::string>{"120 hrs", "40 hrs", "30 hrs"}));
    EXPECT_EQ(Column(t, "Actual Work"), (std::vector<std::string>{"30 hrs", "0 hrs", "0 hrs"}));
    EXPECT_EQ(Column(t, "Remaining Work"), (std::vector<std::string>{"90 hrs", "40 hrs", "30 hrs"}));
    EXPECT_EQ(Column(t, "Regular Work"), (std::vector<std::string>{"120 hrs", "40 hrs", "0 hrs"}));
    EXPECT_EQ(Column(t, "% Work Complete"), (std::vector<std::string>{"25", "0", "0"}));
}

// The hyperlink item's three texts, and the target column that joins address and sub-address.
TEST(FixedMetaResources, HyperlinkColumns) {
    struct Case {
        uint16_t file_id, type;
        std::u16string sub_address;
        const char* target;
    };
    const Case cases[] = {{1228, 136, u"Sheet1", "http://x.org/a#Sheet1"},
                          {1228, 136, u"", "http://x.org/a"},
                          {1224, 0x7B00, u"B2", "http://x.org/a#B2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        FmProject p;
        p.file_id = c.file_id;
        FmResource r = Resource(1, 1);
        r.items.push_back(HyperlinkItem(c.type, u"Link", u"http://x.org/a", c.sub_address));
        p.resources = {r};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        EXPECT_EQ(t.Cell(0, "Hyperlink"), "Link");
        EXPECT_EQ(t.Cell(0, "Hyperlink Address"), "http://x.org/a");
        EXPECT_EQ(t.Cell(0, "Hyperlink SubAddress"), std::string(c.sub_address.begin(), c.sub_address.end()));
        EXPECT_EQ(t.Cell(0, "Hyperlink Href"), c.target);
    }
}

// Each form of item of both directory forms, into its column.
TEST(FixedMetaResources, VariableDataItems) {
    struct Case {
        uint16_t file_id;
        Item item;
        const char* column;
        const char* cell;
    };
    const Case cases[] = {
        {1228, TextItem(2, u"RI"), "Initials", "RI"},
        {1228, TextItem(3, u"Group A"), "Group", "Group A"},
        {1228, TextItem(10, u"C-1"), "Code", "C-1"},
        {1228, TextItem(35, u"a@b.c"), "E-Mail Address", "a@b.c"},
        {1228, TextItem(8, u"one"), "Text1", "one"},
        {1228, TextItem(32, u"five"), "Text5", "five"},
        {1228, TextItem(97, u"six"), "Text6", "six"},
        {1228, TextItem(244, u"thirty"), "Text30", "thirty"},
        {1228, TextItem(311, u"t5"), "Resource Text 5", "t5"},
        {1228, DoubleItem(112, 2.5), "Number1", "2.5"},
        {1228, DoubleItem(218, 19), "Number19", "19"},
        {1228, DoubleItem(219, 20), "Number20", "20"},
        {1233, DoubleItem(219, -2), "Number20", "-2"},
        {1228, DoubleItem(123, 725), "Cost1", "7.25"},
        {1228, DoubleItem(172, 900), "Cost10", "9"},
        {1228, DayItem(173, 100, 10200), "Date1", "1984-04-09T17:00"},
        {1228, DayItem(107, 100), "Finish1", "1984-04-09"},
        {1228, DayItem(194, 100), "Finish10", "1984-04-09"},
        {1228, DayItem(104, 0xFFFF), "Start3", "NA"},
        {1228, DayItem(220, 100), "Start6", "1984-04-09"},
        {1228, U32Item(117, 6000), "Duration1", "1.25 days"},
        {1228, {87, Bytes().zeros(36)}, "Item Count", "3"},
        {1228, DoubleItem(343, 12), "Baseline1 Cost", "0.12"},
        {1228, DoubleItem(432, 360000), "Baseline10 Work", "6 hrs"},
        {1224, TextItem(0x0100, u"Old name"), "Resource Name", "Old name"},
        {1224, TextItem(0x0300, u"ON"), "Initials", "ON"},
        {1224, TextItem(0x0A00, u"one"), "Text1", "one"},
        {1224, TextItem(0x2700, u"thirty"), "Text30", "thirty"},
        {1224, DayItem(0x2A00, 100), "Start3", "1984-04-09"},
        {1224, DayItem(0x3B00, 100), "Finish10", "1984-04-09"},
        {1224, DoubleItem(0x4F00, 20), "Number20", "20"},
        {1224, U32Item(0x5000, 4800), "Duration1", "1 day"},
        {1224, DayItem(0x6700, 100), "Date1", "1984-04-09T00:00"},
        {1224, DoubleItem(0x7D00, 400), "Cost1", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_id) + " " + c.column);
        FmProject p;
        p.file_id = c.file_id;
        FmResource r = Resource(1, 1);
        r.items.push_back(c.item);
        p.resources = {r};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        ASSERT_TRUE(t.HasColumn(c.column));
        EXPECT_EQ(t.Cell(0, c.column), c.cell);
    }
}

// The unit codes of custom durations 4 and 10 (types 245 and 251) and their amounts (183, 189).
TEST(FixedMetaResources, CustomDurationUnits) {
    FmProject p;
    p.file_id = 1226;
    FmResource r = Resource(1, 1);
    r.items.push_back(U32Item(183, 9000));
    r.items.push_back({245, Bytes().u16(5).u16(0)});
    r.items.push_back(U32Item(189, 30));
    r.items.push_back({251, Bytes().u16(3).u16(0)});
    p.resources = {r};
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    EXPECT_EQ(t.Cell(0, "Duration4"), "15 hrs");
    EXPECT_EQ(t.Cell(0, "Duration10"), "3 mins");
}

// FileId 1233 has no baseline in its fixed record: without a type-15 item the work variance is
// the whole work. The other versions take it from the record.
TEST(FixedMetaResources, VariancesAgainstTheBaseline) {
    struct Case {
        uint16_t file_id;
        bool baseline_item;
        const char* work_variance;
        const char* cost_variance;
    };
    const Case cases[] = {
        {1233, false, "600 hrs", "0.5"}, {1233, true, "450 hrs", "0.3"}, {1228, false, "500 hrs", "0.4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_id) + (c.baseline_item ? " with items" : ""));
        FmProject p;
        p.file_id = c.file_id;
        FmResource r = Resource(1, 1);
        r.work = 600 * kStoredPerHour;
        r.actual_work = 150 * kStoredPerHour;
        r.cost = 50;
        r.baseline_work = 100 * kStoredPerHour;  // the fixed record's (not in 1233's)
        r.baseline_cost = 10;
        if (c.baseline_item) r.items.insert(r.items.end(), {DoubleItem(15, 150 * kStoredPerHour), DoubleItem(17, 20)});
        p.resources = {r};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        EXPECT_EQ(t.Cell(0, "Work Variance"), c.work_variance);
        EXPECT_EQ(t.Cell(0, "Cost Variance"), c.cost_variance);
        EXPECT_EQ(t.Cell(0, "% Work Complete"), "25");
    }
}

// The base calendar: the resource's calendar record names its base calendar, whose name is the
// calendar's text. Work resources only. FileId 1233 keeps the record's words in another order:
// read as the other formats', a resource's calendar would be its base calendar's key and find none.
TEST(FixedMetaResources, BaseCalendarName) {
    for (uint16_t file_id : {uint16_t{1224}, uint16_t{1226}, uint16_t{1228}, uint16_t{1233}}) {
        SCOPED_TRACE(file_id);
        FmProject p;
        p.file_id = file_id;
        p.calendars = {{1, 0, u"Standard", ""}, {2, 1, u"", ""}, {3, 0, u"", ""}, {4, 9, u"", ""}};
        std::vector<std::pair<uint32_t, uint8_t>> calendars = {{2, 0}, {3, 0}, {4, 0}, {77, 0}, {2, 1}};
        for (auto [calendar, non_work] : calendars) {
            const auto next = static_cast<uint32_t>(p.resources.size() + 1);
            FmResource r = Resource(next, next);
            r.calendar_id = calendar;
            r.non_work = non_work;
            p.resources.push_back(r);
        }
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        // Based on Standard; a base calendar itself; a base without a name; no such calendar; a
        // material resource's calendar, based on Standard like a work resource's.
        EXPECT_EQ(Column(t, "Base Calendar"), (std::vector<std::string>{"Standard", "", "", "", "Standard"}));
    }
}

// A resource naming a calendar in a file without calendar streams is damaged; one naming none is
// read without a base calendar.
TEST(FixedMetaResources, CalendarStreamsAreNeededOnlyForACalendar) {
    FmProject p;
    p.calendar_streams = false;
    p.resources = {Resource(1, 1)};
    EXPECT_EQ(ReadProject(FixedMetaFile(p), p.file_id).run.fatal_code, 0u);
    p.resources[0].calendar_id = 3;
    EXPECT_EQ(ReadProject(FixedMetaFile(p), p.file_id).run.fatal_code, 9u);
}

// The GUID of the second fixed part, in both GUID columns; the booking flags beside it.
TEST(FixedMetaResources, GuidAndBookingFromTheSecondFixedPart) {
    FmProject p;
    p.file_id = 1233;
    FmResource r = Resource(1, 1);
    r.guid = "96D0112A-3706-41A4-9EA5-59AD06728986";
    r.booking_flags = 0x08 | 0x04;
    FmResource plain = Resource(2, 2);
    p.resources = {r, plain};
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    EXPECT_EQ(t.Cell(0, "GUID"), "96D0112A-3706-41A4-9EA5-59AD06728986");
    EXPECT_EQ(t.Cell(0, "Calendar GUID"), "96D0112A-3706-41A4-9EA5-59AD06728986");
    EXPECT_EQ(t.Cell(0, "Booking Type"), "Proposed");
    EXPECT_EQ(t.Cell(0, "Resource Flag 0x04"), "Yes");
    EXPECT_EQ(t.Cell(1, "GUID"), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(t.Cell(1, "Booking Type"), "Committed");
}

// The second fixed part's slots are as long as the saving build makes them, and the stream may
// hold slots past the counted ones: every resource reads its own slot (kind flags, booking flags
// and GUID) whatever the slot size and the slots left over.
TEST(FixedMetaResources, SecondFixedPartSlotsOfEveryBuild) {
    struct Case {
        uint16_t file_id;
        uint32_t slot_size;  // 0: the format's
        uint32_t leftover;
    };
    const Case cases[] = {
        {1226, 0, 0},  {1228, 0, 0}, {1233, 0, 0}, {1233, 51, 0},  // Project 2016 builds from 16.0.17830 on
        {1228, 0, 19},                                             // a count of 7 over 26 slots (sf248)
        {1233, 51, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_id) + ", slot size " + std::to_string(c.slot_size) + ", leftover " +
                     std::to_string(c.leftover));
        FmProject p;
        p.file_id = c.file_id;
        p.fixed2_slot = c.slot_size;
        p.fixed2_leftover = c.leftover;
        const uint8_t budget = c.file_id == 1233 ? 0x40 : 0x20;
        FmResource labour = Resource(1, 1);
        labour.kind_flags = budget;
        labour.guid = "5030FB92-2529-F111-97D5-080027C4B287";
        FmResource plain = Resource(2, 2);
        plain.guid = "5230FB92-2529-F111-97D5-080027C4B287";
        plain.booking_flags = 0x08;
        FmResource cost = Resource(3, 3);
        cost.non_work = 1;
        cost.kind_flags = static_cast<uint8_t>(budget | 0x10);
        cost.guid = "5330FB92-2529-F111-97D5-080027C4B287";
        p.resources = {labour, plain, cost};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        ASSERT_EQ(t.rows(), 3u);
        EXPECT_EQ(Column(t, "Budget"), (std::vector<std::string>{"Yes", "No", "Yes"}));
        EXPECT_EQ(Column(t, "Type"), (std::vector<std::string>{"Work", "Work", "Cost"}));
        EXPECT_EQ(Column(t, "Booking Type"), (std::vector<std::string>{"Committed", "Proposed", "Committed"}));
        EXPECT_EQ(Column(t, "GUID"), (std::vector<std::string>{labour.guid, plain.guid, cost.guid}));
    }
}

// The calendar GUID column shows the GUID of the resource's own calendar, which some files make
// the resource's and others give one of its own; a resource whose calendar is not found keeps its
// own GUID there.
TEST(FixedMetaResources, CalendarGuidIsTheResourceCalendars) {
    for (uint16_t file_id : {uint16_t{1226}, uint16_t{1228}, uint16_t{1233}}) {
        SCOPED_TRACE(file_id);
        FmProject p;
        p.file_id = file_id;
        p.calendars = {{1, 0, u"Standard", "11111111-1111-1111-1111-111111111111"},
                       {2, 1, u"", "AAC5C6A6-F285-4A83-82DF-49F1B7ACA1E1"}};
        FmResource own = Resource(1, 1);
        own.calendar_id = 2;
        own.guid = "1CD77CD5-0A83-4948-9368-EE5EDCB36F85";
        FmResource unknown = Resource(2, 2);
        unknown.calendar_id = 77;
        unknown.guid = "61FF5A8C-3958-4A8D-86AB-A7EA3E5BAB46";
        p.resources = {own, unknown};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        EXPECT_EQ(Column(t, "GUID"), (std::vector<std::string>{own.guid, unknown.guid}));
        EXPECT_EQ(Column(t, "Calendar GUID"), (std::vector<std::string>{p.calendars[1].guid, unknown.guid}));
    }
}

// Custom flags lie in the resource's "FixedMeta" slot, one bit each. FileId 1224, 1226 and 1228
// keep flags 1-9 at bits 6-14 of the u32 at 28, flag 10 at bit 5, flags 11-20 at bits 15-24;
// FileId 1233 flags 1-9 from bit 7 of byte 19 on, flag 10 at its bit 6, flags 11-20 from bit 7 of
// byte 24 on (as the saves of real projects with one flag set per resource place them).
TEST(FixedMetaResources, CustomFlagsFromTheSlot) {
    const std::vector<std::pair<uint32_t, uint8_t>> older = {{28, 0x60}, {29, 0xC0}, {31, 0x01}};
    const std::vector<std::pair<uint32_t, uint8_t>> in1233 = {{19, 0xC0}, {20, 0x80}, {24, 0x80}, {26, 0x01}};
    struct Case {
        uint16_t file_id;
        std::vector<std::pair<uint32_t, uint8_t>> bytes;
    };
    const Case cases[] = {{1224, older}, {1226, older}, {1228, older}, {1233, in1233}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_id);
        FmProject p;
        p.file_id = c.file_id;
        FmResource r = Resource(1, 1);
        r.slot_bytes = c.bytes;
        p.resources = {r, Resource(2, 2)};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        for (size_t row = 0; row < 2; ++row) {
            std::vector<std::string> yes;
            for (int flag = 1; flag <= 20; ++flag)
                if (t.Cell(row, "Flag" + std::to_string(flag)) == "Yes") yes.push_back("Flag" + std::to_string(flag));
            const std::vector<std::string> expected = {"Flag1", "Flag9", "Flag10", "Flag11", "Flag20"};
            EXPECT_EQ(yes, row == 0 ? expected : std::vector<std::string>());
        }
    }
}

// Index flags: Can Level is bit 0x1000 of flags2, in FileId 1233 bit 0x10 of flags3 (where
// flags2 has bit 0x1000 for every resource); bit 0x4000 of flags3 is the flags2 word's bit
// 0x80000.
TEST(FixedMetaResources, FlagsOfTheIndexEntry) {
    struct Case {
        uint16_t file_id;
        uint32_t flags2;
        uint16_t flags3;
        const char* can_level;
    };
    const Case cases[] = {
        {1228, 0x1000, 0, "Yes"},
        {1228, 0, 0x10, "No"},
        {1233, 0x1000, 0, "No"},
        {1233, 0x1000, 0x10, "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file_id << " flags2 " << c.flags2 << " flags3 " << c.flags3);
        FmProject p;
        p.file_id = c.file_id;
        FmResource r = Resource(1, 1);
        r.flags2 = c.flags2;
        r.flags3 = c.flags3;
        p.resources = {r};
        ReadBytes read = Read(p);
        TableView t = Resources(read);
        EXPECT_EQ(Column(t, "Can Level"), std::vector<std::string>{c.can_level});
    }
    FmProject p;
    FmResource r = Resource(1, 1);
    r.flags3 = 0x4000;
    p.resources = {r, Resource(2, 2)};
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    EXPECT_EQ(Column(t, "Flag Bit 0x80000"), (std::vector<std::string>{"Yes", "No"}));
}

// Dates: a date-time with its time, a missing day "NA", and so does day 0 (the day before
// 1 January 1984, kept where no date was set); the per-day column "NA" when there is nothing per
// day.
TEST(FixedMetaResources, MissingValues) {
    FmProject p;
    FmResource r = Resource(1, 1);
    r.date1 = 100;
    r.date2 = 0;
    p.resources = {r};
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    EXPECT_EQ(t.Cell(0, "Resource Date 1"), "1984-04-09T00:00");
    EXPECT_EQ(t.Cell(0, "Resource Date 2"), "NA");
    EXPECT_EQ(t.Cell(0, "Start3"), "NA");
    EXPECT_EQ(t.Cell(0, "Actual Start"), "NA");
}

// Peak in percent, stored as the maximum units are; Overallocated when the peak passes them, and
// "No" (never "NA") for a resource that has no peak.
TEST(FixedMetaResources, PeakAndOverallocation) {
    struct Case {
        double units, peak;
        const char* peak_cell;
        const char* overallocated;
    };
    const Case cases[] = {
        {100, 0, "0%", "No"},
        {100, 100, "100%", "No"},
        {100, 150, "150%", "Yes"},
        {100, 100.0000098, "100%", "No"},          // a stored peak a rounding above the units, shown as 100%
        {100, 12.499998779296876, "12.5%", "No"},  // shown with two decimals at most
    };
    FmProject p;
    p.file_id = 1233;
    AddResourcePerCase(&p, cases, [](const Case& c, FmResource& r) {
        r.units = c.units * kStoredPerPercent;
        r.peak = c.peak * kStoredPerPercent;
    });
    ReadBytes read = Read(p);
    TableView t = Resources(read);
    ASSERT_EQ(t.rows(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.Cell(i, "Peak"), cases[i].peak_cell);
        EXPECT_EQ(t.Cell(i, "Overallocated"), cases[i].overallocated);
    }
}

}  // namespace
