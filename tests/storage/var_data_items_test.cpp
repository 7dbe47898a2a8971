// The variable-data item engine of the FixedMeta layout: every form over a probe record of its
// own, the bounds of an item (its size word, the bytes its form reads, the end of "Var2Data"),
// the fill-while-empty rules, and the kinds' tables where they must agree (outline-code value
// tags, hyperlinks bounded by their item).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_var_items.h"
#include "filter/frame/memory.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/storage/var_data_items.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_items.h"
#include "tests/filter/harness.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using mpp::testing::FixedMetaStreams;
using mpp::testing::Harness;
using mpp::testing::KindStorage;
using mpp::testing::ProjectFile;

// A record with a field of every type the forms fill.
struct Probe {
    // Filled by two rules, type 1 which overwrites and type 15 which fills only when empty. The
    // buffer holds a handle that FreeProbe has to release.
    HandleBuffer text;
    double number;
    // The eight-byte form writes the value and must leave the cell's zero member as it was.
    ValueCell cell;
    uint32_t amount, amount_copy;
    uint16_t word;
    uint8_t byte;
    // ApplyToProbe starts both at kNoDay, so an item that was not applied shows as 65535 and not
    // as a plausible 0.
    uint16_t day, day_copy;
    DayTime date;
    uint16_t date_copy;
    uint32_t duration;
    uint16_t unit;
    // Offsets into "Var2Data", not a copy of the note: the first item's size word is at 4, so its
    // data begins at 8.
    uint32_t begin, end;
    uint32_t count;
    HyperlinkTexts link;
    uint32_t outline;
    uint32_t flags;
    // The series fills indexes 1 to 3. Index 0 belongs to no type.
    uint16_t days[4];
};

using enum VarForm;
using P = Probe;

// The types are numbers of this table alone. A second member in the template arguments also
// receives a value: a copy, a unit or the end of a range. Three fields have two rules, so that two
// ways of filling them can be compared: text (1 and 15), number (2 and 30) and date (8 and 16). In
// the series, a type's index is 1 + (type - 20) / 2, so 24 fills days[3], while 21 falls between
// the steps.
constexpr VarItemRule kProbeRules[] = {
    VarSingle<&P::text, kText>(1),
    VarSingle<&P::number, kEight>(2),
    VarSingle<&P::cell, kEight>(3),
    VarSingle<&P::amount, kLong, &P::amount_copy>(4),
    VarSingle<&P::word, kWord>(5),
    VarSingle<&P::byte, kByte>(6),
    VarSingle<&P::day, kDay, &P::day_copy>(7),
    VarSingle<&P::date, kDayTime, &P::date_copy>(8),
    VarSingle<&P::duration, kDuration, &P::unit>(9),
    VarSingle<&P::begin, kRange, &P::end>(10),
    VarSingle<&P::count, kCount>(11),
    VarSingle<&P::link, kHyperlink>(12),
    VarSingle<&P::outline, kOutlineValue>(13),
    VarSingle<&P::flags, kFlagWordA>(14),
    VarSingle<&P::text, kText>(15, 0, VarFill::kWhenEmpty),
    VarSingle<&P::date, kDay>(16),            // a day form over a DayTime: its day
    VarSeries<&P::days, kDay>(20, 24, 2, 1),  // 20, 22, 24: days 1-3
    VarSingle<&P::number, kEight>(30, 0, VarFill::kWhenEmpty),
};
static_assert(TypesAreClaimedOnce(kProbeRules));
constexpr VarItemTable kProbeTable = {kProbeRules, static_cast<uint32_t>(std::size(kProbeRules))};

// Shows a 0 unit as '|', which makes the terminator visible and tells a text of only its 0 unit
// ("|") from a buffer that was never filled ("(none)"). Units are narrowed to char, so test texts
// have to be ASCII.
std::string Units(const HandleBuffer& b) {
    if (b.handle == 0) return "(none)";
    std::string out;
    for (uint32_t i = 0; i < b.count; ++i) out += b.units[i] == 0 ? '|' : static_cast<char>(b.units[i]);
    return out;
}
std::string Num(uint64_t v) { return std::to_string(v); }
// Copies the bytes instead of casting the pointer, because a value cell's bytes need not be a
// double object. Six decimals are printed, so 2.5 gives "2.500000".
std::string Dbl(const void* eight) {
    double d;
    std::memcpy(&d, eight, sizeof d);
    return std::to_string(d);
}
std::string Link(const HyperlinkTexts& h) {
    return Units(h.text) + " " + Units(h.address) + " " + Units(h.sub_address);
}

// A hyperlink structure of the three texts (each with its 0 unit; an empty one has no entry), its
// size first; address_claims, when given, is the address entry's stated length.
std::vector<uint8_t> LinkData(std::u16string_view text, std::u16string_view address, std::u16string_view sub,
                              uint32_t address_claims = 0) {
    Bytes b;
    // Room for the 12-byte header. Its first word, the total size, is filled in at the end, when
    // the entries' lengths are known.
    b.zeros(12);
    uint32_t kind = 0;
    for (std::u16string_view part : {text, address, sub}) {
        if (!part.empty()) {
            // Only the stated length changes, not the bytes that follow, so a large claim reaches
            // into whatever comes after the entry. Without a claim, "a.htm" has 5 units and a
            // terminator, 12 bytes.
            const uint32_t n = kind == 1 && address_claims != 0 ? address_claims
                                                                : static_cast<uint32_t>(2 * (part.size() + 1));
            b.u32(n).u32(kind).u32(12).utf16(part);
        }
        // Counts skipped texts too, so the address is entry kind 1 and the sub-address kind 2 even
        // when the display text is empty.
        ++kind;
    }
    // The size covers the header: texts "x" and "y" give 12 + 16 + 16 = 44.
    return b.put_u32_at(0, static_cast<uint32_t>(b.size()));
}

// "Var2Data" of 4 bytes of nothing, the items in order (each its size word and data, the size
// word stated_size when given), then a long text item that a read past the last item would reach.
// (A constructor rather than a plain aggregate: GCC 12 at -O3 takes the cleanup of a half-built
// table of aggregate cases for a read of members it cannot prove set, a false maybe-uninitialized.)
struct Item {
    Item(std::vector<uint8_t> bytes, int64_t size = -1) : data(std::move(bytes)), stated_size(size) {}
    std::vector<uint8_t> data;
    // A negative value means the data's own size. The 64-bit type leaves room for every 32-bit
    // size to be stated.
    int64_t stated_size = -1;
};
// Offset of the first item's size word, just after the leading zeros. Its data starts 4 bytes
// later.
constexpr uint32_t kFirstItem = 4;
std::vector<uint8_t> Var2Data(const std::vector<Item>& items) {
    Bytes b;
    b.zeros(kFirstItem);
    for (const Item& item : items)
        b.u32(item.stated_size < 0 ? static_cast<uint32_t>(item.data.size()) : static_cast<uint32_t>(item.stated_size))
            .raw(item.data);
    // 200 letters and a terminator make 402 bytes of valid data. A read that overruns the last
    // item would therefore pick up z's and fail the comparison, instead of being stopped by the
    // end of the stream.
    std::u16string tail(200, u'z');
    return b.u32(static_cast<uint32_t>(2 * (tail.size() + 1))).utf16(tail);
}

class VarDataItems : public ::testing::Test {
protected:
    // A FileId 1228 project whose kind storage holds var2_data.
    void Open(RecordKind kind, const std::vector<uint8_t>& var2_data) {
        // The probe's buffers were filled while the previous project was open, so they are
        // released before it is closed.
        FreeProbe();
        h_.Close();
        // One slot with one record is enough for the project to open. No "VarMeta" is written,
        // since the tests pass item types and offsets to the engine themselves.
        auto streams = FixedMetaStreams(kind, {{1, 7, 1}});
        streams.push_back(Stream("Var2Data", var2_data));
        ASSERT_EQ(
            h_.Open(ProjectFile(MPP_FILEID_PROJECT2010, {Storage(KindStorage(kind), streams)}), MPP_FILEID_PROJECT2010),
            0);
    }
    // Applies the items at offsets by the probe's table, types[i] for the item at offsets[i].
    void ApplyToProbe(const std::vector<uint32_t>& types, const std::vector<uint32_t>& offsets) {
        // Has to come before the reset, which would otherwise overwrite the handles and lose the
        // buffers.
        FreeProbe();
        probe_ = Probe{};
        // The remaining fields, date_copy among them, start at zero.
        probe_.day = probe_.day_copy = kNoDay;
        probe_.date.day = kNoDay;
        for (uint16_t& d : probe_.days) d = kNoDay;
        // Items go into the same probe in list order, which the fill-while-empty cases depend on.
        // Both lists must have the same length.
        ASSERT_TRUE(h_.Guard([&] {
            for (size_t i = 0; i < types.size(); ++i)
                ApplyVarItemOfTable(kProbeTable, types[i], offsets[i], kRecordTask, &probe_, h_.ps());
        }));
    }
    void TearDown() override { FreeProbe(); }
    void FreeProbe() {
        // A HandleBuffer added to Probe must be added here as well. Open, ApplyToProbe and
        // TearDown call this one after the other, so FreeHandleBuffer has to accept buffers that
        // are empty or already freed.
        for (HandleBuffer* b : {&probe_.text, &probe_.link.text, &probe_.link.address, &probe_.link.sub_address})
            FreeHandleBuffer(b);
    }
    Harness h_;
    // Zeroed at construction, because the first Open frees the probe before anything has filled
    // it.
    Probe probe_{};
};

struct FormCase {
    const char* name;
    uint32_t type;
    Item item;
    // Turns the fields a case is about into text, so that one loop can compare forms of different
    // types.
    std::function<std::string(const Probe&)> field;
    std::string expected;
};

TEST_F(VarDataItems, EachFormDecodesItsItem) {
    // Some expected values, traced: the note's 9 characters start at 8 and end at 17. 40 bytes
    // hold three whole 12-byte entries, and the 4 left over are not counted. The shortened
    // hyperlink states 12 + 12 + 4 = 28 bytes, the header and the entry of "x", so "y" is ignored
    // although the item holds it. Flag word A sets 524288, which is 0x80000, from an item without
    // data. Type 21 lies between the series' steps, so both days stay at 65535.
    const FormCase cases[] = {
        {"a text, with its 0 unit", 1, {Bytes().utf16(u"abc")}, [](const P& p) { return Units(p.text); }, "abc|"},
        {"a text stops after its first 0 unit",
         1,
         {Bytes().utf16(u"ab").utf16(u"cd")},
         [](const P& p) { return Units(p.text); },
         "ab|"},
        {"eight bytes into a double", 2, {Bytes().f64(2.5)}, [](const P& p) { return Dbl(&p.number); }, "2.500000"},
        {"eight bytes into a value cell, its zero word untouched",
         3,
         {Bytes().f64(-4)},
         [](const P& p) { return Dbl(p.cell.value) + " " + Num(p.cell.zero); },
         "-4.000000 0"},
        {"a long and its copy",
         4,
         {Bytes().u32(52800)},
         [](const P& p) { return Num(p.amount) + " " + Num(p.amount_copy); },
         "52800 52800"},
        {"a word", 5, {Bytes().u16(39).u16(0xFFFF)}, [](const P& p) { return Num(p.word); }, "39"},
        {"a byte", 6, {{2, 9}}, [](const P& p) { return Num(p.byte); }, "2"},
        {"a day: the second word of the pair, and its copy",
         7,
         {Bytes().u16(480).u16(9000)},
         [](const P& p) { return Num(p.day) + " " + Num(p.day_copy); },
         "9000 9000"},
        {"a time and day, and the day's copy",
         8,
         {Bytes().u16(480).u16(9001)},
         [](const P& p) { return Num(p.date.time) + " " + Num(p.date.day) + " " + Num(p.date_copy); },
         "480 9001 9001"},
        {"a day into a time and day fills only the day",
         16,
         {Bytes().u16(480).u16(9002)},
         [](const P& p) { return Num(p.date.time) + " " + Num(p.date.day); },
         "0 9002"},
        {"a duration with its unit",
         9,
         {Bytes().u32(1200).u16(5)},
         [](const P& p) { return Num(p.duration) + " " + Num(p.unit); },
         "1200 5"},
        {"a duration without a unit leaves the unit",
         9,
         {Bytes().u32(1200)},
         [](const P& p) { return Num(p.duration) + " " + Num(p.unit); },
         "1200 0"},
        {"a note's range is the item's data",
         10,
         {Bytes().ascii("{\\rtf1 x}", false)},
         [](const P& p) { return Num(p.begin) + " " + Num(p.end); },
         "8 17"},
        {"a note item of no data is no note",
         10,
         {{}},
         [](const P& p) { return Num(p.begin) + " " + Num(p.end); },
         "0 0"},
        {"a count of 12-byte entries", 11, {Bytes().zeros(40)}, [](const P& p) { return Num(p.count); }, "3"},
        {"a hyperlink",
         12,
         {LinkData(u"Home", u"a.htm", u"b")},
         [](const P& p) { return Link(p.link); },
         "Home| a.htm| b|"},
        {"a hyperlink without a display text",
         12,
         {LinkData(u"", u"a.htm", u"")},
         [](const P& p) { return Link(p.link); },
         "(none) a.htm| (none)"},
        {"a hyperlink's size ends it before the item does",
         12,
         {Bytes(LinkData(u"x", u"y", u"")).put_u32_at(0, 12 + 12 + 4)},
         [](const P& p) { return Link(p.link); },
         "x| (none) (none)"},
        {"an outline value of Project 2010",
         13,
         {Bytes().u16(0x0701).u32(11)},
         [](const P& p) { return Num(p.outline); },
         "11"},
        {"an outline value of Project 2013",
         13,
         {Bytes().u16(0x0401).u32(12)},
         [](const P& p) { return Num(p.outline); },
         "12"},
        {"an outline code of another tag",
         13,
         {Bytes().u16(0x0601).u32(13)},
         [](const P& p) { return Num(p.outline); },
         "0"},
        {"flag word A reads nothing", 14, {{}}, [](const P& p) { return Num(p.flags); }, "524288"},
        {"a series fills from its base, step apart",
         24,
         {Bytes().u16(0).u16(7)},
         [](const P& p) { return Num(p.days[1]) + " " + Num(p.days[3]); },
         "65535 7"},
        {"a type between the steps of a series names no field",
         21,
         {Bytes().u16(0).u16(7)},
         [](const P& p) { return Num(p.days[1]) + " " + Num(p.days[2]); },
         "65535 65535"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case, with the case's item as the first one, so its offset is
        // known to be kFirstItem.
        Open(kRecordTask, Var2Data({c.item}));
        ApplyToProbe({c.type}, {kFirstItem});
        EXPECT_EQ(c.field(probe_), c.expected);
    }
}

// An item is applied only when its size covers what its form reads and it lies wholly inside
// "Var2Data"; the long text after it is never reached.
TEST_F(VarDataItems, ItemsOutsideTheirBoundsAreNotApplied) {
    // The expected values are the probe's starting values: 0, 65535 for a day, "(none)" for a
    // text. A day needs 4 bytes although it uses just the second word, and an outline value needs
    // its tag and the 4-byte ID. The last case differs: the display text before the oversized
    // address is kept, while the address and the sub-address after it are both dropped.
    const FormCase cases[] = {
        {"eight bytes from a 4-byte item", 2, {Bytes().u32(1)}, [](const P& p) { return Dbl(&p.number); }, "0.000000"},
        {"a day from a 2-byte item", 7, {Bytes().u16(9)}, [](const P& p) { return Num(p.day); }, "65535"},
        {"an outline value without its ID", 13, {Bytes().u16(0x0701)}, [](const P& p) { return Num(p.outline); }, "0"},
        {"a text said to run past the stream",
         1,
         {Bytes().utf16(u"cut"), 0x7FFFFFFF},
         [](const P& p) { return Units(p.text); },
         "(none)"},
        {"a long said to run past the stream",
         4,
         {Bytes().u32(5), 0x7FFFFFFF},
         [](const P& p) { return Num(p.amount); },
         "0"},
        {"a note said to run past the stream",
         10,
         {Bytes().zeros(8), 0x7FFFFFFF},
         [](const P& p) { return Num(p.begin) + " " + Num(p.end); },
         "0 0"},
        {"a hyperlink said to run past the stream",
         12,
         {LinkData(u"x", u"y", u""), 0x7FFFFFFF},
         [](const P& p) { return Link(p.link); },
         "(none) (none) (none)"},
        // The address claims 400 bytes: the bytes after the item (the long text) would cover them.
        {"a hyperlink text that claims more than its item holds",
         12,
         {LinkData(u"x", u"addr", u"sub", 400)},
         [](const P& p) { return Link(p.link); },
         "x| (none) (none)"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kRecordTask, Var2Data({c.item}));
        ApplyToProbe({c.type}, {kFirstItem});
        EXPECT_EQ(c.field(probe_), c.expected);
    }
    // An offset whose size word lies past the end, or at the very end.
    const std::vector<uint8_t> stream = Var2Data({{Bytes().u32(5)}});
    // The stream has 4 + 8 + 406 = 418 bytes. Offset 416 leaves 2 bytes for a 4-byte size word.
    // 0xFFFFFFF0 is 16 below the 32-bit limit, so an end computed from it in 32 bits could wrap
    // round to a small number and seem to lie inside.
    Open(kRecordTask, stream);
    ApplyToProbe({4, 4}, {static_cast<uint32_t>(stream.size()) - 2, 0xFFFFFFF0u});
    // Both items would write the same field, so one check covers the two offsets.
    EXPECT_EQ(probe_.amount, 0u);
}

// A fill-while-empty rule passes over a field that shows something, in either order of the items;
// a text of only its 0 unit shows nothing.
TEST_F(VarDataItems, FillWhileEmptyRules) {
    struct Case {
        const char* name;
        std::vector<uint32_t> types;
        std::vector<Item> items;
        // Both fields are checked in each case, so the one its items do not name must keep its
        // starting value.
        std::string text, number;
    };
    // Types 1 and 2 overwrite, 15 and 30 fill only an empty field. In "before it" the text is
    // first filled with "second" and then replaced by "first". In "over an empty text" the 2-byte
    // item leaves a buffer with nothing but its terminator, which counts as empty, and a number of
    // 0 counts as empty likewise.
    const Case cases[] = {
        {"after the overwriting rule",
         {1, 15},
         {{Bytes().utf16(u"first")}, {Bytes().utf16(u"second")}},
         "first|",
         "0.000000"},
        {"before it", {15, 1}, {{Bytes().utf16(u"second")}, {Bytes().utf16(u"first")}}, "first|", "0.000000"},
        {"alone", {15}, {{Bytes().utf16(u"second")}}, "second|", "0.000000"},
        {"over an empty text", {1, 15}, {{Bytes().utf16(u"")}, {Bytes().utf16(u"second")}}, "second|", "0.000000"},
        {"over a number", {2, 30}, {{Bytes().f64(1)}, {Bytes().f64(2)}}, "(none)", "1.000000"},
        {"over a zero number", {2, 30}, {{Bytes().f64(0)}, {Bytes().f64(2)}}, "(none)", "2.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> stream = Var2Data(c.items);
        std::vector<uint32_t> offsets;
        uint32_t at = kFirstItem;
        for (const Item& item : c.items) {
            offsets.push_back(at);
            // Follows the layout of Var2Data, a size word and then the data: "first" takes 12
            // bytes, so the second item is at 4 + 4 + 12 = 20.
            at += 4 + static_cast<uint32_t>(item.data.size());
        }
        Open(kRecordTask, stream);
        ApplyToProbe(c.types, offsets);
        EXPECT_EQ(Units(probe_.text), c.text);
        EXPECT_EQ(Dbl(&probe_.number), c.number);
    }
}

// The kinds' own tables: every kind takes the outline-code values of both tags, and reads its
// hyperlink only from its item.
TEST_F(VarDataItems, TheKindsAgreeOnOutlineValuesAndHyperlinks) {
    // What differs between the kinds: the item types and the functions that find the record and
    // its two fields. The outline type has to be the one that fills element 0, the element read
    // back.
    struct Kind {
        const char* name;
        RecordKind kind;
        const VarItemTables* tables;
        uint16_t outline_type;  // the first outline code's value item
        uint16_t hyperlink_type;
        // Functions rather than pointers, because the record lives in the state of the open
        // project and has to be looked up again after each Open.
        void* (*record)(ProcState*);
        const uint32_t* (*outline)(ProcState*);
        const HyperlinkTexts* (*link)(ProcState*);
    };
    const Kind kinds[] = {
        {"tasks", kRecordTask, &kTaskVarItems, 417, 215,
         [](ProcState* ps) -> void* { return &mpp::StateOf<mpp::TaskRecord>(ps); },
         [](ProcState* ps) -> const uint32_t* { return &mpp::StateOf<mpp::TaskRecord>(ps).outline_code_value[0]; },
         [](ProcState* ps) -> const HyperlinkTexts* { return &mpp::StateOf<mpp::TaskRecord>(ps).hyperlink; }},
        {"resources", kRecordResource, &kResourceVarItems, 279, 136,
         [](ProcState* ps) -> void* { return &mpp::StateOf<mpp::ResourceRecord>(ps); },
         [](ProcState* ps) -> const uint32_t* { return &mpp::StateOf<mpp::ResourceRecord>(ps).outline_value[0]; },
         [](ProcState* ps) -> const HyperlinkTexts* { return &mpp::StateOf<mpp::ResourceRecord>(ps).hyperlink; }},
        {"assignments", kRecordAssignment, &kAssignmentVarItems, 16464, 150,
         [](ProcState* ps) -> void* { return &mpp::StateOf<mpp::AssignmentRecord>(ps); },
         [](ProcState* ps) -> const uint32_t* { return &mpp::StateOf<mpp::AssignmentRecord>(ps).outline_code_key[0]; },
         [](ProcState* ps) -> const HyperlinkTexts* { return &mpp::StateOf<mpp::AssignmentRecord>(ps).hyperlink; }},
    };
    struct Case {
        const char* name;
        // Chooses both the item type to apply and the field to show.
        bool hyperlink;
        Item item;
        std::string expected;
    };
    // Tag 0x0702 is one off an accepted tag and must still leave the value at 0. The claim of 300
    // bytes fits inside the long text after the item, so it is the item's end that has to stop the
    // read, not the stream's.
    const Case cases[] = {
        {"value tag 0x0701", false, {Bytes().u16(0x0701).u32(21)}, "21"},
        {"value tag 0x0401", false, {Bytes().u16(0x0401).u32(22)}, "22"},
        {"another tag", false, {Bytes().u16(0x0702).u32(23)}, "0"},
        {"a hyperlink", true, {LinkData(u"Shown", u"http://x", u"part")}, "Shown| http://x| part|"},
        {"a hyperlink whose address claims more than the item",
         true,
         {LinkData(u"Shown", u"http://x", u"part", 300)},
         "Shown| (none) (none)"},
    };
    for (const Kind& k : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.name) + ": " + c.name);
            // There is no reset like the one in ApplyToProbe here. The expected "0" and "(none)"
            // rely on the reopened project starting with an empty record, because the cases before
            // them filled the same fields.
            Open(k.kind, Var2Data({c.item}));
            std::string seen;
            ASSERT_TRUE(h_.Guard([&] {
                ProcState* ps = h_.ps();
                ApplyVarItemOfTable(k.tables->current, c.hyperlink ? k.hyperlink_type : k.outline_type, kFirstItem,
                                    k.kind, k.record(ps), ps);
                // Rendered inside the guarded call, while the record is at hand, so that just a
                // string is carried out to the comparison.
                seen = c.hyperlink ? Link(*k.link(ps)) : Num(*k.outline(ps));
            }));
            EXPECT_EQ(seen, c.expected);
        }
    }
}

}  // namespace
