// The variable data of an assignment in the FixedMeta layout: the item types of both "VarMeta"
// forms, what each fills, which set wins where two sets of types hold the same field, and the
// scan of each form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/sections/record_readers.h"
#include "filter/assignments/assignment_kind.h"
#include "filter/sections/sections.h"
#include "host/services/memory.h"
#include "tests/assignments/assignment_files.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using namespace mpp::testing;

// Stops at the first zero unit or at count, whichever comes first, so a text reads the same with
// or without its terminator, and a buffer with a count of 0 gives an empty string.
std::u16string Text(const HandleBuffer& b) {
    std::u16string s;
    for (uint32_t i = 0; i < b.count && b.units[i] != 0; ++i) s.push_back(static_cast<char16_t>(b.units[i]));
    return s;
}

std::vector<uint8_t> F64(double v) { return Bytes().f64(v); }
// The time comes before the day, 16 bits each. Fields that keep a day alone, such as custom_date,
// still come from an item of these four bytes.
std::vector<uint8_t> TimeDay(uint16_t time, uint16_t day) { return Bytes().u16(time).u16(day); }

// One assignment (unique ID 4, its record 142 bytes with work 8 and baseline work 2 at the
// offsets of FileId 1226) and a record after it (unique ID 5), with the given items of record 4
// and one item of record 5.
struct Item {
    uint16_t type;
    std::vector<uint8_t> data;
    // Handed to Item along with the data. The bounds test sets it to 0x7FFFFFFF, so that the item
    // claims far more bytes than are stored.
    int64_t stated_size = -1;
};

// Open builds a small document around the given items and reads its first record; a() then gives
// the record as the reader left it. Each Open replaces the document, so a reference taken from a()
// must not be used after the next one.
class AssignmentVarData : public ::testing::Test {
protected:
    void Open(uint16_t file_id, const std::vector<Item>& items) {
        Var2Data v2;
        std::vector<VarMetaEntry> entries;
        // Item stores the data and returns where it lies in "Var2Data"; the directory entry joins
        // that position to the record and the type. The entries keep the order of items, which the
        // test of the two sets relies on.
        for (const Item& item : items) entries.push_back({4, v2.Item(item.data, item.stated_size), item.type});
        // Type 16 is baseline work, so an item taken from the wrong record would show as 99 in
        // place of the 2 that record 4 holds.
        entries.push_back({5, v2.Item(F64(99.0)), 16});  // the next record's: never applied to 4
        Bytes record;
        // The two leading words take 8 bytes and the zeros fill the record to 142. The amounts are
        // then written over the zeros, work at 62 and baseline work at 94, so that the tests can
        // tell a value of the record from one that an item has replaced.
        record.u32(4).u32(1).zeros(142 - 8).put_u64_at(62, Bits(8.0)).put_u64_at(94, Bits(2.0));
        auto streams = FixedDataStreams({record, Bytes().u32(5).u32(1).zeros(134)});
        streams.push_back(Stream("VarMeta", VarMetaBytes(static_cast<uint32_t>(entries.size()), entries)));
        streams.push_back(Stream("Var2Data", v2.bytes()));
        h_ = std::make_unique<Harness>();
        OpenAssignments(*h_, file_id, streams);
        // The ASSERT macros leave the function with a plain return, so Open has to be void.
        // Reading the record is part of opening, as a() has nothing to show before it.
        ASSERT_EQ(ReadNext(*h_), 4u);
    }
    // Copies the bytes of the double into an integer of the same size, which put_u64_at needs; a
    // cast would convert 8.0 to the number 8.
    static uint64_t Bits(double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    const AssignmentRecord& a() { return mpp::StateOf<mpp::AssignmentRecord>(h_->ps()); }
    // Keeps the document open between Open and the checks, since a() refers to state inside it.
    std::unique_ptr<Harness> h_;
};

struct Expectation {
    const char* what;
    Item item;
    // A predicate over the whole record, because some items change more than one field: a new
    // baseline work also moves the work variance.
    std::function<bool(const AssignmentRecord&)> holds;
};

double D(const ValueCell& c) { return cells::Double(c); }

// The types of one family of fields need not be adjacent: text 10 is 97 but text 11 is 218, and
// cost 3 is 121 but cost 4 is 159. The cases therefore take types from both sides of such gaps,
// where a mistake in the arithmetic from type to index would show.
TEST_F(AssignmentVarData, EachTypeFillsItsField) {
    // The variance of the first case is 8 - 3 = 5, which means it is worked out after the items
    // are applied; from the record's own baseline of 2 it would be 6. The last cases are those
    // that must change nothing: a type of no field leaves baseline work at 2, four bytes are too
    // few for a number, and an outline code counts only behind the tag 0x0701. A duration of the
    // second set carries its unit behind its four bytes, while in the first set the unit is an
    // item of its own.
    const std::vector<Expectation> cases = {
        {"baseline work, and the variance from it",
         {16, F64(3.0)},
         [](const AssignmentRecord& r) { return D(r.baseline_work) == 3.0 && D(r.work_variance) == 5.0; }},
        {"baseline cost", {32, F64(7.5)}, [](const AssignmentRecord& r) { return D(r.baseline_cost) == 7.5; }},
        {"text 1",
         {88, Bytes().utf16(u"one")},
         [](const AssignmentRecord& r) { return Text(r.custom_text[0]) == u"one"; }},
        {"text 10",
         {97, Bytes().utf16(u"ten")},
         [](const AssignmentRecord& r) { return Text(r.custom_text[9]) == u"ten"; }},
        {"text 11",
         {218, Bytes().utf16(u"x")},
         [](const AssignmentRecord& r) { return Text(r.custom_text[10]) == u"x"; }},
        {"text 30",
         {237, Bytes().utf16(u"y")},
         [](const AssignmentRecord& r) { return Text(r.custom_text[29]) == u"y"; }},
        {"start 1",
         {98, TimeDay(4800, 9863)},
         [](const AssignmentRecord& r) { return r.custom_start[0].day == 9863 && r.custom_start[0].time == 4800; }},
        {"start 10",
         {217, TimeDay(4800, 9872)},
         [](const AssignmentRecord& r) { return r.custom_start[9].day == 9872; }},
        {"finish 1",
         {103, TimeDay(10200, 9922)},
         [](const AssignmentRecord& r) { return r.custom_finish[0].day == 9922 && r.custom_finish[0].time == 10200; }},
        {"finish 6",
         {183, TimeDay(10200, 9927)},
         [](const AssignmentRecord& r) { return r.custom_finish[5].day == 9927; }},
        {"date 1", {166, TimeDay(4800, 9983)}, [](const AssignmentRecord& r) { return r.custom_date[0] == 9983; }},
        {"date 10", {175, TimeDay(4800, 9992)}, [](const AssignmentRecord& r) { return r.custom_date[9] == 9992; }},
        {"number 5", {112, F64(5.0)}, [](const AssignmentRecord& r) { return D(r.custom_number[4]) == 5.0; }},
        {"number 6", {198, F64(6.0)}, [](const AssignmentRecord& r) { return D(r.custom_number[5]) == 6.0; }},
        {"number 20", {212, F64(20.0)}, [](const AssignmentRecord& r) { return D(r.custom_number[19]) == 20.0; }},
        {"duration 1", {113, Bytes().u32(600)}, [](const AssignmentRecord& r) { return r.custom_duration[0] == 600; }},
        {"duration 4",
         {176, Bytes().u32(2400)},
         [](const AssignmentRecord& r) { return r.custom_duration[3] == 2400; }},
        {"unit of duration 1",
         {116, Bytes().u16(7)},
         [](const AssignmentRecord& r) { return r.custom_duration_unit[0] == 7; }},
        {"unit of duration 10",
         {244, Bytes().u16(5)},
         [](const AssignmentRecord& r) { return r.custom_duration_unit[9] == 5; }},
        {"cost 3", {121, F64(3.0)}, [](const AssignmentRecord& r) { return D(r.custom_cost[2]) == 3.0; }},
        {"cost 4", {159, F64(4.0)}, [](const AssignmentRecord& r) { return D(r.custom_cost[3]) == 4.0; }},
        {"baseline start",
         {146, TimeDay(4800, 10047)},
         [](const AssignmentRecord& r) { return r.baseline_start.day == 10047; }},
        {"baseline finish",
         {147, TimeDay(10200, 10063)},
         [](const AssignmentRecord& r) { return r.baseline_finish.day == 10063; }},
        {"baseline 1 work",
         {289, F64(60000.0)},
         [](const AssignmentRecord& r) { return D(r.baseline_n_work[0]) == 60000.0; }},
        {"baseline 10 cost",
         {371, F64(1000.0)},
         [](const AssignmentRecord& r) { return D(r.baseline_n_cost[9]) == 1000.0; }},
        {"baseline 2 start",
         {304, TimeDay(4800, 9499)},
         [](const AssignmentRecord& r) { return r.baseline_n_start_day[1] == 9499; }},
        {"baseline 10 finish",
         {377, TimeDay(10200, 9142)},
         [](const AssignmentRecord& r) { return r.baseline_n_finish_day[9] == 9142; }},
        {"budget work", {669, F64(1.5)}, [](const AssignmentRecord& r) { return D(r.budget_work) == 1.5; }},
        {"budget cost", {670, F64(2.5)}, [](const AssignmentRecord& r) { return D(r.budget_cost) == 2.5; }},
        {"baseline budget work",
         {673, F64(3.5)},
         [](const AssignmentRecord& r) { return D(r.baseline_budget_work) == 3.5; }},
        {"baseline budget cost",
         {674, F64(4.5)},
         [](const AssignmentRecord& r) { return D(r.baseline_budget_cost) == 4.5; }},
        {"baseline 10 budget work",
         {713, F64(5.5)},
         [](const AssignmentRecord& r) { return D(r.baseline_n_budget_work[9]) == 5.5; }},
        {"baseline 1 budget cost",
         {678, F64(6.5)},
         [](const AssignmentRecord& r) { return D(r.baseline_n_budget_cost[0]) == 6.5; }},
        {"flag 1", {16394, Bytes().u16(1)}, [](const AssignmentRecord& r) { return r.custom_flag[0] == 1; }},
        // Flags 11-20 are kept like the others: the files hold them (a flag 11 set in a real
        // Project 2010 file would read "No" otherwise).
        {"flag 11", {16404, Bytes().u16(1)}, [](const AssignmentRecord& r) { return r.custom_flag[10] == 1; }},
        {"flag 20", {16413, Bytes().u16(1)}, [](const AssignmentRecord& r) { return r.custom_flag[19] == 1; }},
        {"outline code 1",
         {16464, Bytes().u16(0x0701).u32(77)},
         [](const AssignmentRecord& r) { return r.outline_code_key[0] == 77; }},
        {"an outline code of another tag",
         {16473, Bytes().u16(0x0702).u32(77)},
         [](const AssignmentRecord& r) { return r.outline_code_key[9] == 0; }},
        {"a duration of the second set with its unit",
         {16425, Bytes().u32(1200).u16(5)},
         [](const AssignmentRecord& r) { return r.custom_duration[1] == 1200 && r.custom_duration_unit[1] == 5; }},
        {"a text of the second set, alone",
         {16513, Bytes().utf16(u"t30")},
         [](const AssignmentRecord& r) { return Text(r.custom_text[29]) == u"t30"; }},
        {"a type of no field",
         {634, Bytes().u32(0x27252ad2)},
         [](const AssignmentRecord& r) { return D(r.baseline_work) == 2.0; }},
        {"a number shorter than eight bytes",
         {108, Bytes().u32(1)},
         [](const AssignmentRecord& r) { return D(r.custom_number[0]) == 0.0; }},
    };
    for (const Expectation& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened anew for each case, with its one item for record 4, so that a field cannot owe
        // its value to an earlier case.
        Open(MPP_FILEID_PROJECT2007, {c.item});
        EXPECT_TRUE(c.holds(a()));
    }
}

// Text 1 is type 88 in the first set and 16484 in the second, cost 1 is 119 and 16414, start 1 is
// 98 and 16474. The second set counts where the first has no item for the field, as its text 30
// showed alone above.
TEST_F(AssignmentVarData, TheFirstSetOfCustomTypesWinsOverTheSecondInEitherOrder) {
    for (bool second_first : {false, true}) {
        SCOPED_TRACE(second_first);
        std::vector<Item> items = {{88, Bytes().utf16(u"first")}, {119, F64(1.0)}, {98, TimeDay(4800, 100)}};
        std::vector<Item> second = {{16484, Bytes().utf16(u"second")}, {16414, F64(2.0)}, {16474, TimeDay(4800, 200)}};
        // Puts the second set before or after the first. A reader that let the last item win would
        // fail one of the two passes, and one that kept the first it met would fail the other.
        items.insert(second_first ? items.begin() : items.end(), second.begin(), second.end());
        Open(MPP_FILEID_PROJECT2007, items);
        EXPECT_EQ(Text(a().custom_text[0]), u"first");
        EXPECT_EQ(D(a().custom_cost[0]), 1.0);
        EXPECT_EQ(a().custom_start[0].day, 100);
    }
}

TEST_F(AssignmentVarData, NotesHyperlinkAndTheirBounds) {
    // The note is 12 bytes long, from the opening to the closing brace, and the range must come to
    // just that number: with the size word counted in, it would be longer.
    Open(MPP_FILEID_PROJECT2013,
         {{71, Bytes().ascii("{\\rtf1 note}", false)}, {150, HyperlinkData(u"Shown", u"http://x", u"part")}});
    // The note's range covers the item's data, after its size word.
    EXPECT_EQ(a().notes_end - a().notes_begin, 12u);
    EXPECT_EQ(Text(a().hyperlink.text), u"Shown");
    EXPECT_EQ(Text(a().hyperlink.address), u"http://x");
    EXPECT_EQ(Text(a().hyperlink.sub_address), u"part");

    // An empty display text still has its entry: the address is found after it.
    Open(MPP_FILEID_PROJECT2010, {{150, HyperlinkData(u"", u"addr", u"")}});
    EXPECT_EQ(Text(a().hyperlink.text), u"");
    // A reader that skipped the empty display text without its entry would take the texts one
    // place off, and the address would land in another field.
    EXPECT_EQ(Text(a().hyperlink.address), u"addr");

    // An item whose size runs past the end of "Var2Data" is not applied.
    Open(MPP_FILEID_PROJECT2010, {{16, Bytes().f64(3.0)}, {88, Bytes().utf16(u"cut"), 0x7FFFFFFF}});
    // The damaged item does not take the sound one before it along: baseline work has the 3.0 of
    // its item.
    EXPECT_EQ(D(a().baseline_work), 3.0);
    // Handle 0 means that no text was kept, not even the part that is stored.
    EXPECT_EQ(a().custom_text[0].handle, 0u);
}

TEST(AssignmentVarDataScan, ARecordWithoutDirectoryEntriesHasNoVariableData) {
    // The header's words from offset 8 read like an entry of unique ID 4 naming a baseline work
    // item: a scan for the record from the start of "VarMeta" would apply it.
    Var2Data v2;
    // A sound item that holds a baseline work of 3.0, so that nothing but the missing directory
    // entry keeps it from being applied.
    const uint32_t item = v2.Item(F64(3.0));
    Bytes var_meta;
    // These 24 bytes are the header and the whole stream; no entry follows. The 4 at offset 8
    // equals the record's unique ID, the next word is the item's position and the 16 is its type,
    // which is the order of an entry.
    var_meta.u32(0).u32(0).u32(4).u32(item).u16(16).u16(0).u32(0);  // header; count 4
    auto streams = FixedDataStreams({Bytes().u32(4).u32(1).zeros(134)});
    streams.push_back(Stream("VarMeta", var_meta));
    streams.push_back(Stream("Var2Data", v2.bytes()));
    Harness h;
    OpenAssignments(h, MPP_FILEID_PROJECT2007, streams);
    // A record without variable data is still read as usual.
    ASSERT_EQ(ReadNext(h), 4u);
    // The record's own bytes are zeros, so 0 is its stored value; 3 would mean that the header had
    // been taken for an entry.
    EXPECT_EQ(D(mpp::StateOf<mpp::AssignmentRecord>(h.ps()).baseline_work), 0.0);
}

// FileId 1224: 8-byte entries under the low half of the unique ID.
TEST(AssignmentVarDataOld, TextsAndHyperlinkOfTheFirstRunOfTheRecord) {
    Var2Data v2;
    const uint32_t text1 = v2.Text(u"Text1");
    const uint32_t text30 = v2.Text(u"Text30");
    const uint32_t link = v2.Item(HyperlinkData(u"Shown", u"addr", u""));
    const uint32_t later = v2.Text(u"later run");
    const uint32_t other = v2.Text(u"other record");
    // Parentheses, not braces: 68 bytes of the value 1. The item has a code that fills no field
    // checked here, and the reader has to pass over it to reach the texts behind it.
    const std::vector<uint8_t> contour(68, 1);
    const uint32_t unknown = v2.Item(contour);
    // The low half of 0x10007 is 7, which is what its entries are filed under; the high half does
    // not appear in the directory.
    auto streams = FixedDataStreams({Bytes().u32(0x10007).u32(1).zeros(134), Bytes().u32(8).u32(1).zeros(134)});
    // Both records have two separate runs here, and a record takes its first. Text 1 is code
    // 0x0F00 and each later text is 0x100 further, so text 30 is 0x0F00 + 29 * 0x100 = 0x2C00. The
    // late runs use 0x1000, text 2, a field that the first runs leave empty: if they were applied,
    // it would show.
    streams.push_back(Stream("VarMeta", OldVarMetaBytes({
                                            {8, 0x0F00, other},
                                            {7, 0x0700, unknown},
                                            {7, 0x0F00, text1},
                                            {7, 0x2C00, text30},
                                            {7, 0x7F00, link},
                                            {8, 0x1000, other},
                                            {7, 0x1000, later},  // a second run of 7: not the record's
                                        })));
    streams.push_back(Stream("Var2Data", v2.bytes()));
    Harness h;
    // Counted before the document is opened, as the figure to return to once it is closed.
    const uint64_t handles = host::LiveHandleCount();
    OpenAssignments(h, MPP_FILEID_PROJECT2000, streams);
    // The record of unique ID 8 is read first although it is stored second. Its directory run lies
    // before that of 7, so the search for the next record must not depend on the two orders
    // matching.
    ASSERT_EQ(ReadNext(h), 8u);
    const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
    EXPECT_EQ(Text(a.custom_text[0]), u"other record");
    // The reference a stays valid and now shows the second record, since both are read into the
    // same state. The text of the record before must give way to the new one.
    ASSERT_EQ(ReadNext(h), 0x10007u);
    EXPECT_EQ(Text(a.custom_text[0]), u"Text1");
    EXPECT_EQ(Text(a.custom_text[29]), u"Text30");
    // Empty because "later run" belongs to the second run of 7.
    EXPECT_EQ(Text(a.custom_text[1]), u"");
    EXPECT_EQ(Text(a.hyperlink.text), u"Shown");
    EXPECT_EQ(Text(a.hyperlink.address), u"addr");
    // Closing the document frees the table of first entries with everything else.
    ASSERT_TRUE(h.Guard([&] { ClearAssignmentRecord(h.ps()); }));
    // Closed after the record has been cleared, because clearing needs the state that ps() gives.
    // The texts of the current record have to be released first if the count below is to match.
    h.Close();
    EXPECT_EQ(host::LiveHandleCount(), handles);
}

// FileId 1224 saves whose assignment directory has no code 0x8A00 but 0x8F00 (the item every
// assignment carries) number every code 0x500 higher: text 1 is 0x1400 there.
TEST(AssignmentVarDataOld, ADirectoryOf0x500HigherCodes) {
    // Runs the plain numbering as well, so that recognising the higher codes cannot break the
    // ordinary files.
    for (bool shifted : {false, true}) {
        SCOPED_TRACE(shifted);
        const uint16_t shift = shifted ? 0x500 : 0;
        Var2Data v2;
        // Its content does not matter to the test. Its code, 0x8A00 or 0x8F00, is what tells the
        // reader which numbering the directory uses.
        const uint32_t common = v2.Item(Bytes().u32(0));
        const uint32_t text1 = v2.Text(u"one");
        const uint32_t text3 = v2.Text(u"three");
        auto streams = FixedDataStreams({Bytes().u32(7).u32(1).zeros(134)});
        // Text 1 moves with the shift, from 0x0F00 to 0x1400. Text 3 stays at 0x1100 in both
        // passes, so the same code has to be read in two ways.
        streams.push_back(Stream("VarMeta", OldVarMetaBytes({{7, static_cast<uint16_t>(0x8A00 + shift), common},
                                                             {7, static_cast<uint16_t>(0x0F00 + shift), text1},
                                                             {7, 0x1100, text3}})));
        streams.push_back(Stream("Var2Data", v2.bytes()));
        Harness h;
        OpenAssignments(h, MPP_FILEID_PROJECT2000, streams);
        ASSERT_EQ(ReadNext(h), 7u);
        const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
        EXPECT_EQ(Text(a.custom_text[0]), u"one");
        // Code 0x1100 is text 3 as it stands, nothing where the codes are 0x500 higher (0x0C00).
        EXPECT_EQ(Text(a.custom_text[2]), shifted ? u"" : u"three");
    }
}

// FileId 1224 saves with a field map ("Props"): the codes name the fields the map gives them. The
// saves of Project 2010 whose records are the 110-byte ones keep the baselines as items (codes
// 0x0100 to 0x0400) and number the custom texts and the hyperlink 0x500 higher; without the map,
// 0x1400 is custom text 6 and the baseline codes name nothing.
TEST(AssignmentVarDataOld, CodesByTheDocumentsFieldMap) {
    // A map entry names its field as kField with the field's number in the low bits. The numbers
    // are those of the item types in the other layout: 146 and 147 are the baseline's start and
    // finish, 16 its work, 32 its cost, 88 is text 1 and 150 the hyperlink.
    constexpr uint32_t kAssignmentMap = 0x03000017, kField = 0x0F400000;
    // The last value of an entry is the high byte of the code that carries the field: 0x01 stands
    // for code 0x0100 and 0x84 for 0x8400.
    const std::vector<FieldMapEntry> map = {{kField | 146, 0xFFFF, 0, 0x01}, {kField | 147, 0xFFFF, 0, 0x02},
                                            {kField | 16, 0xFFFF, 0, 0x03},  {kField | 32, 0xFFFF, 0, 0x04},
                                            {kField | 88, 0xFFFF, 0, 0x14},  {kField | 150, 0xFFFF, 0, 0x84}};
    for (bool mapped : {true, false}) {
        SCOPED_TRACE(mapped);
        Var2Data v2;
        const uint32_t start = v2.Item(TimeDay(4800, 8272)), finish = v2.Item(TimeDay(10200, 8276));
        const uint32_t work = v2.Item(F64(1440000.0)), cost = v2.Item(F64(8800.0));
        const uint32_t text = v2.Text(u"one"), link = v2.Item(HyperlinkData(u"Shown", u"addr", u""));
        // 8 bytes of leading words and 102 zeros make the record of 110 bytes.
        auto streams = FixedDataStreams({Bytes().u32(7).u32(1).zeros(102)});
        // The same directory serves both passes; the map alone decides what its codes mean. It has
        // neither 0x8A00 nor 0x8F00, so without the map the codes are taken as they stand.
        streams.push_back(Stream("VarMeta", OldVarMetaBytes({{7, 0x0100, start},
                                                             {7, 0x0200, finish},
                                                             {7, 0x0300, work},
                                                             {7, 0x0400, cost},
                                                             {7, 0x1400, text},
                                                             {7, 0x8400, link}})));
        streams.push_back(Stream("Var2Data", v2.bytes()));
        Harness h;
        // An empty "Props" stands for a document without a field map.
        OpenAssignments(h, MPP_FILEID_PROJECT2000, streams,
                        mapped ? FieldMapProps(kAssignmentMap, map) : std::vector<uint8_t>{});
        ASSERT_EQ(ReadNext(h), 7u);
        const AssignmentRecord& a = mpp::StateOf<mpp::AssignmentRecord>(h.ps());
        if (mapped) {
            EXPECT_EQ(a.baseline_start.day, 8272);
            EXPECT_EQ(a.baseline_start.time, 4800);
            EXPECT_EQ(a.baseline_finish.day, 8276);
        }
        // The amounts can come from the items alone, as the record is zeros after its first two
        // words; without the map they stay 0.
        EXPECT_EQ(D(a.baseline_work), mapped ? 1440000.0 : 0.0);
        EXPECT_EQ(D(a.baseline_cost), mapped ? 8800.0 : 0.0);
        EXPECT_EQ(Text(a.custom_text[0]), mapped ? u"one" : u"");
        // Read by the fixed numbering, 0x1400 is five steps of 0x100 after text 1 at 0x0F00, which
        // makes it text 6. Checking both texts shows that the map moves the item and does not copy
        // it.
        EXPECT_EQ(Text(a.custom_text[5]), mapped ? u"" : u"one");
        // The hyperlink's fixed code is 0x7F00, so 0x8400 reaches it through the map alone.
        EXPECT_EQ(Text(a.hyperlink.text), mapped ? u"Shown" : u"");
    }
}

}  // namespace
