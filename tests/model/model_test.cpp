// The document model over deliveries made up in code and sent through the host's output
// routines: sections and their columns, typed values of every kind, text in every character
// set, the record protocol's edge cases, the stream of callbacks and the pause answers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "host/model/model.h"
#include "tests/model/feed.h"

namespace mpp::host {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Cell.
// Without it, a failed comparison would not show the cell in readable form.
void PrintTo(const Cell& cell, std::ostream* os) {
    *os << (cell.kind == Cell::Kind::kEmpty    ? "empty"
            : cell.kind == Cell::Kind::kNumber ? "number "
                                               : "text ")
        << '"' << cell.text << '"' << (cell.shown.empty() ? "" : " shown \"" + cell.shown + '"');
}
}  // namespace mpp::host

namespace {

using namespace mpp::host;
using mpp::testing::ColumnSpec;
using mpp::testing::Feed;
using mpp::testing::Kind;
using namespace mpp::testing;

constexpr uint32_t kCp1252 = 0x14E40100;
constexpr uint32_t kCp932 = 0x13A40000;

using Fixture = DocumentFeed;

// The cells of the first record of a section.
std::vector<Cell> Cells(const Document& document, size_t table = 0, size_t record = 0) {
    std::vector<Cell> cells;
    // at() throws for a table or record that is not there, so a test fails with an exception
    // instead of reading past the end.
    for (const Field& f : document.tables.at(table).records.at(record).fields) cells.push_back(RenderCell(f));
    return cells;
}

// Leaves the shown form empty, so a comparison with this also demands that the cell has none.
Cell Text(const std::string& s) { return {Cell::Kind::kText, s}; }
Cell Number(const std::string& s) { return {Cell::Kind::kNumber, s}; }
const Cell kEmpty{};

TEST(Model, SectionsKeyedByTheirAnnouncedNamesInDeliveryOrder) {
    Fixture f;
    // The last name has no key of its own, so its key is "section" and its position counted from
    // 0: the eighth section becomes "section7".
    const struct {
        std::u16string name;
        const char* key;
    } sections[] = {
        {u"Document Summary", "summary"},
        {u"Tasks", "tasks"},
        {u"Resources", "resources"},
        {u"Assignments", "assignments"},
        {u"Calendars", "calendars"},
        {u"Calendar Hours", "calendar_hours"},
        {u"Calendar Exceptions", "calendar_exceptions"},
        {u"Views", "section7"},
    };
    for (const auto& s : sections) {
        f.feed.Section(s.name, {{u"Name", kTextKind}, {u"Start", kDateKind}});
        f.feed.EndSection();
    }
    ASSERT_EQ(f.document.tables.size(), std::size(sections));
    for (size_t i = 0; i < std::size(sections); ++i) {
        const Section& s = f.document.tables[i].section;
        EXPECT_EQ(s.key, sections[i].key);
        EXPECT_EQ(s.index, i);
        EXPECT_TRUE(f.document.tables[i].ended);
        ASSERT_EQ(s.columns.size(), 2u);
        EXPECT_EQ(s.columns[0].name, "Name");
        EXPECT_EQ(s.columns[1].name, "Start");
        // The three kind codes are kept as they were announced.
        EXPECT_EQ(s.columns[1].first, kDateKind.first);
        EXPECT_EQ(s.columns[1].second, kDateKind.second);
        EXPECT_EQ(s.columns[1].third, kDateKind.third);
    }
    EXPECT_EQ(f.document.tables[1].section.name, "Tasks");
    EXPECT_EQ(f.document.tables[1].section.date_origin, MPP_DATE_ORIGIN_JULIAN);
}

// A column keeps the type its field definition declared.
TEST(Model, ColumnsKeepTheTypeTheirDefinitionDeclared) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Name", kTextKind, MPP_VALUE_TYPE_TEXT},
                              {u"Start", kDateKind, MPP_VALUE_TYPE_DATE},
                              {u"Notes", kNotesKind}});
    f.feed.TextField(u"Design");
    f.feed.EndRecord();
    f.feed.EndSection();
    ASSERT_EQ(f.document.tables.size(), 1u);
    const std::vector<Column>& columns = f.document.tables[0].section.columns;
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].value_type, uint32_t{MPP_VALUE_TYPE_TEXT});
    EXPECT_EQ(columns[1].value_type, uint32_t{MPP_VALUE_TYPE_DATE});
    // A definition without a declared type leaves 0, which is how a consumer tells "not declared"
    // from a type.
    EXPECT_EQ(columns[2].value_type, 0u);
}

// Each value is read by its own column's codes, and a field with nothing but a number is a
// number while anything else is text.
TEST(Model, TypedValuesByTheirFieldKind) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"u32", kTextKind},
                              {u"i32", kSignedKind},
                              {u"f32", kFloatKind},
                              {u"f64", kDoubleKind},
                              {u"hours", kFloatKind},
                              {u"percent", kSignedKind},
                              {u"date", kDateKind},
                              {u"origin day", kDateKind},
                              {u"no value", kFloatKind},
                              {u"null value", kDoubleKind},
                              {u"notes", kNotesKind},
                              {u"empty notes", kNotesKind}});
    // Above the largest signed 32-bit number, 2147483647, so reading it as signed would give a
    // negative text. SO_VALUE begins the field by itself, which is why ValueField has no Begin.
    f.feed.ValueField(uint32_t{4000000000u});
    f.feed.ValueField(int32_t{-3});
    // The same decimal as a float and as a double: each is written in the digits its own precision
    // needs, so the float does not come out as 0.10000000149.
    f.feed.ValueField(0.1f);
    f.feed.ValueField(0.1);
    f.feed.ValueField(8.0f, u" hrs");
    f.feed.ValueField(int32_t{50}, u"%");
    // Days count from the section's origin, Julian day 2445700 or 1983-12-31: 2445700 + 11273 =
    // 2456973, which is 2014-11-11. Day 0 is the origin itself and still a date, not an empty
    // field.
    f.feed.ValueField(int32_t{11273});
    f.feed.ValueField(int32_t{0});
    f.feed.Begin();
    f.feed.End();
    // A null value begins a field without giving it one, so it ends up as empty as the field
    // before, which had no value call.
    f.feed.Value(nullptr);
    f.feed.End();
    f.feed.Value(nullptr);  // notes begin without a value; the support filter's text follows
    f.feed.Chars(u"call Bob");
    f.feed.Charset(MPP_CHARSET_UTF16);
    f.feed.End();
    f.feed.Value(nullptr);
    f.feed.End();
    f.feed.EndRecord();

    const std::vector<Cell> expected = {
        Number("4000000000"), Number("-3"),       Number("0.1"), Number("0.1"), Text("8 hrs"),    Text("50%"),
        Text("2014-11-11"),   Text("1983-12-31"), kEmpty,        kEmpty,        Text("call Bob"), kEmpty,
    };
    EXPECT_EQ(Cells(f.document), expected);
    const Record& r = f.document.tables[0].records[0];
    // The float and the double are different alternatives of the typed value, so these comparisons
    // check the stored type as well as the number.
    EXPECT_EQ(r.fields[2].value, TypedValue{0.1f});
    EXPECT_EQ(r.fields[3].value, TypedValue{0.1});
    EXPECT_EQ(r.fields[6].value, TypedValue{Date{2445700 + 11273}});
    // Both fields had a null value, but the embedded mark goes with the notes kind; the null in
    // the costs column does not set it.
    EXPECT_TRUE(r.fields[10].embedded);
    EXPECT_FALSE(r.fields[9].embedded);
}

TEST(Model, DatesWithoutAnOriginStayDayNumbers) {
    Fixture f;
    // With origin 0 the feed sends no date origin at all. The day number then has nothing to count
    // from and is shown as a plain number.
    f.feed.Section(u"Tasks", {{u"Start", kDateKind}}, /*origin=*/0);
    f.feed.ValueField(int32_t{11273});
    f.feed.EndRecord();
    EXPECT_EQ(Cells(f.document), std::vector<Cell>{Number("11273")});
}

// Units are read in the set announced before them (SO_CHARSET) or given with them (runs and
// handed-over buffers); host strings are the table's own text.
TEST(Model, TextInEveryCharacterSet) {
    // Some cases guard particular paths. 0x4E2D cannot be a cp1252 byte and is taken as a UTF-16
    // unit, while 0x81 is a byte without a character and becomes U+FFFD. The cp1255 converter may
    // hold back a letter in case a mark follows, so the last letter has to be flushed. Bytes below
    // 0x80 may be taken as ASCII in cp1252 but not in EBCDIC 500, where 0x40, 0x4B and 0x5A are "
    // .]" and not "@KZ".
    struct Case {
        const char* what;
        uint32_t charset;
        // A double-byte character comes as one unit with the lead byte on top: 0x93FA is lead 0x93
        // and trail 0xFA. In 0x8120 the trail 0x20 does not belong to the lead, so the lead
        // becomes U+FFFD and the space is kept.
        std::vector<uint32_t> units;
        // UTF-8. A literal is split where the next letter could be read as one more hex digit, as
        // with the "b" after \xBD.
        std::string expected;
    } cases[] = {
        {"UTF-16 with a surrogate pair",
         MPP_CHARSET_UTF16,
         {'a', 0xE9, 0x4E2D, 0xD83D, 0xDE00},
         "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"cp1252 bytes", kCp1252, {'a', 0xE9, 0x80}, "a\xC3\xA9\xE2\x82\xAC"},
        {"cp1252 with a unit no byte can be", kCp1252, {0xE9, 0x4E2D}, "\xC3\xA9\xE4\xB8\xAD"},
        {"cp1252 byte that is no character",
         kCp1252,
         {'a', 0x81, 'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {"cp1250 bytes", 0x14E20100, {0x8A, 0xE8}, "\xC5\xA0\xC4\x8D"},
        {"cp1255, whose converter composes", 0x14E70100, {'a', 0xF9}, "a\xD7\xA9"},
        {"cp932 single and double bytes", kCp932, {'A', 0xB1, 0x93FA, 0x967B}, "A\xEF\xBD\xB1\xE6\x97\xA5\xE6\x9C\xAC"},
        {"cp932 trail byte that is none", kCp932, {0x8120}, "\xEF\xBF\xBD "},
        {"Mac Roman", 0x80000100, {0x8E}, "\xC3\xA9"},
        {"cp1252 bytes below 0x80 only", kCp1252, {'P', 'l', 'a', 'n', '~'}, "Plan~"},
        {"EBCDIC 500", 500 * 65536 + 0x40000100, {0xC1, 0x81}, "Aa"},
        {"EBCDIC 500 bytes below 0x80 are no ASCII", 500 * 65536 + 0x40000100, {0x40, 0x4B, 0x5A}, " .]"},
        {"UTF-16 announced for code page 1200", 0x14B00002, {0x4E2D}, "\xE4\xB8\xAD"},
        {"unknown set as Latin-1", 0x00030100, {0xE9}, "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.feed.Section(u"Tasks", {{u"Name", kTextKind}});
        // The set is announced before the field begins and has to hold for the characters inside
        // it.
        f.feed.Charset(c.charset);
        f.feed.Begin();
        for (uint32_t u : c.units) f.feed.Char(u);
        f.feed.End();
        f.feed.EndRecord();
        EXPECT_EQ(Cells(f.document), std::vector<Cell>{Text(c.expected)});
    }
}

TEST(Model, RunsHandOversHostStringsAndSetChangesKeepTheirOrder) {
    // One field is put together from pieces in several sets. Each piece must be read in its own
    // set and joined in call order: 0x93FA is one character in cp932 and a different one in
    // UTF-16.
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Type", kTextKind}});
    f.feed.Charset(kCp1252);
    f.feed.Begin();
    f.feed.Char(0xE9);                             // cp1252 é
    f.feed.Run({0x93FA, '-'}, kCp932);             // 日-
    f.feed.HostString(79859);                      // Fixed Units
    f.feed.HandOver({0x4E2D}, MPP_CHARSET_UTF16);  // 中
    f.feed.Charset(MPP_CHARSET_UTF16);
    f.feed.Char(0x20AC);   // € as UTF-16
    f.feed.HostString(1);  // unknown: nothing
    f.feed.End();
    f.feed.EndRecord();
    EXPECT_EQ(Cells(f.document), std::vector<Cell>{Text("\xC3\xA9\xE6\x97\xA5-Fixed Units\xE4\xB8\xAD\xE2\x82\xAC")});
}

TEST(Model, FieldNamesInTheCharacterSetTheyWereRegisteredIn) {
    Fixture f;
    // The character set applies to the field names; the feed registers the section's own name in
    // UTF-16. The units 0xE9, 't', 0xE9 are therefore read as cp1252 bytes.
    f.feed.Section(u"Document Summary", {{u"\u00e9t\u00e9", kSummaryKind}}, 0, kCp1252);
    f.feed.EndSection();
    EXPECT_EQ(f.document.tables[0].section.columns[0].name, "\xC3\xA9t\xC3\xA9");
}

// A field takes nothing from the field in its column of the record before: attributes, the
// embedded mark, a value or its place.
TEST(Model, AFieldTakesNothingFromTheRecordBefore) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Name", kTextKind}, {u"Notes", kNotesKind}});
    f.feed.Begin();
    f.feed.Bold(true);
    f.feed.Chars(u"Phase 1");
    f.feed.Bold(false);
    f.feed.End();
    // In the notes column a null value marks the field as embedded, and the text follows. The
    // second record sends plain text in that column instead.
    f.feed.Value(nullptr);
    f.feed.Chars(u"call Bob");
    f.feed.End();
    f.feed.EndRecord();
    f.feed.TextField(u"Wall");
    f.feed.TextField(u"x");
    f.feed.EndRecord();
    f.feed.EndSection();
    const std::vector<Record>& records = f.document.tables.at(0).records;
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].fields.size(), 2u);
    EXPECT_EQ(records[0].fields[0].attributes.size(), 2u);
    EXPECT_TRUE(records[0].fields[1].embedded);
    ASSERT_EQ(records[1].fields.size(), 2u);
    EXPECT_EQ(records[1].fields[0].text, "Wall");
    EXPECT_TRUE(records[1].fields[0].attributes.empty());
    // The column's kind alone does not make a field embedded; it takes the null value call, which
    // this field did not get. A mark kept from the first record would show here.
    EXPECT_FALSE(records[1].fields[1].embedded);
    EXPECT_FALSE(records[1].fields[1].value);
    EXPECT_EQ(records[1].fields[1].value_at, 0u);
}

TEST(Model, TextAttributesKeepTheirPlace) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Name", kTextKind}});
    f.feed.Begin();
    f.feed.Chars(u"    ");
    f.feed.Bold(true);
    f.feed.Chars(u"Phase 1");
    f.feed.Bold(false);
    f.feed.End();
    f.feed.EndRecord();
    const Field& field = f.document.tables[0].records[0].fields[0];
    EXPECT_EQ(field.text, "    Phase 1");
    ASSERT_EQ(field.attributes.size(), 2u);
    // Attributes hold offsets into the field's text: bold goes on after the 4 spaces and off after
    // 7 more characters, at 11.
    EXPECT_EQ(field.attributes[0].at, 4u);
    EXPECT_EQ(field.attributes[0].on, 1u);
    EXPECT_EQ(field.attributes[1].at, 11u);
    EXPECT_EQ(field.attributes[1].on, 0u);
}

// A field ended without a begin (a cost rate table outside A to E) still takes its column, so
// that the values after it are read by their own columns' kinds.
TEST(Model, FieldEndedWithoutABeginKeepsTheColumns) {
    Fixture f;
    f.feed.Section(u"Assignments", {{u"Cost Rate Table", kTextKind}, {u"Cost", kDoubleKind}, {u"Units", kSignedKind}});
    // Takes the first column as an empty field. Without it, 2.5 would be read by the kind of "Cost
    // Rate Table", as an unsigned integer, and 100 by the kind of the costs, as a double.
    f.feed.End();
    f.feed.ValueField(2.5);
    f.feed.ValueField(int32_t{100}, u"%");
    f.feed.EndRecord();
    EXPECT_EQ(Cells(f.document), (std::vector<Cell>{kEmpty, Number("2.5"), Text("100%")}));
}

TEST(Model, RecordProtocolEdges) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Name", kTextKind}, {u"Work", kFloatKind}});
    // A field begun while another is open ends that one.
    f.feed.Begin();
    f.feed.Chars(u"a");
    f.feed.Begin();
    f.feed.Chars(u"b");
    // Ends the second field alone; the first was closed with its text "a" by the Begin above.
    f.feed.End();
    f.feed.EndRecord();
    // A task without a name: a record without fields.
    f.feed.EndRecord();
    // A value after characters stays where it came.
    f.feed.Begin();
    // An empty field to use up the "Name" column, so that the value below falls in "Work" and is
    // read as a float.
    f.feed.End();
    f.feed.Begin();
    f.feed.Chars(u"+");
    const float hours = 1.5f;
    // The value's place is remembered as one character into the text, and the rendering inserts
    // its digits there: "+", then "1.5", then " hrs".
    f.feed.Value(&hours);
    f.feed.Chars(u" hrs");
    f.feed.End();
    f.feed.EndRecord();
    // The last record's break never came: the section break still delivers it.
    f.feed.TextField(u"cut");
    f.feed.EndSection();

    const auto& records = f.document.tables[0].records;
    // The record without fields counts, and so does the one without a break of its own.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(Cells(f.document, 0, 0), (std::vector<Cell>{Text("a"), Text("b")}));
    EXPECT_TRUE(records[1].fields.empty());
    EXPECT_EQ(Cells(f.document, 0, 2), (std::vector<Cell>{kEmpty, Text("+1.5 hrs")}));
    EXPECT_EQ(Cells(f.document, 0, 3), std::vector<Cell>{Text("cut")});
}

TEST(Model, OutputOutsideASectionIsNotARecord) {
    Fixture f;
    // Property groups and view items come between sections.
    f.feed.Begin();
    f.feed.Chars(u"title");
    f.feed.End();
    // This break comes before any section was announced, so there is no table to put a record in
    // and none is made.
    f.feed.EndRecord();
    f.feed.Section(u"Tasks", {{u"Name", kTextKind}});
    f.feed.EndSection();
    // The same after a section has ended: the characters must not be added to the closed "Tasks"
    // table.
    f.feed.Chars(u"view item");
    f.feed.End();
    ASSERT_EQ(f.document.tables.size(), 1u);
    EXPECT_TRUE(f.document.tables[0].records.empty());
}

// The consumer hears of each section and record as soon as it is complete.
TEST(Model, StreamsSectionsAndRecordsAsTheyComplete) {
    struct Log : DocumentConsumer {
        std::vector<std::string> events;
        void OnSectionBegin(const Section& s) override { events.push_back("begin " + s.key); }
        void OnRecord(const Section& s, const Record& r) override {
            events.push_back(s.key + " record of " + std::to_string(r.fields.size()));
        }
        void OnSectionEnd(const Section& s) override { events.push_back("end " + s.key); }
    } log;
    // The sink reports straight to the consumer here, with no Document in between to collect
    // tables.
    ModelSink model(&log);
    Feed feed(&model);
    feed.Section(u"Document Summary", {{u"Title", kSummaryKind}});
    // The section is reported once its announcement is through and before any record, so a
    // consumer knows the columns first.
    EXPECT_EQ(log.events, std::vector<std::string>{"begin summary"});
    feed.TextField(u"Plan");
    EXPECT_EQ(log.events.size(), 1u) << "a record is handed over at its break";
    feed.EndRecord();
    feed.EndSection();
    feed.Section(u"Tasks", {{u"Name", kTextKind}});
    feed.TextField(u"A");
    feed.EndRecord();
    feed.TextField(u"B");  // cut short by a fatal error: dropped, the section still ends
    // Unlike a section break, which still delivers an open record, Finish drops it and just closes
    // the section. The log therefore has one record for "Tasks" and not two.
    model.Finish();
    const std::vector<std::string> expected = {"begin summary", "summary record of 1", "end summary",
                                               "begin tasks",   "tasks record of 1",   "end tasks"};
    EXPECT_EQ(log.events, expected);
}

TEST(Model, PausesAtEveryNthRecordBreak) {
    Fixture f;
    f.model.set_pause_every(2);
    f.feed.Section(u"Tasks", {{u"Name", kTextKind}});
    std::vector<int32_t> answers;
    for (int i = 0; i < 5; ++i) {
        f.feed.TextField(u"t");
        answers.push_back(f.feed.EndRecord());
    }
    answers.push_back(f.feed.Break(MPP_BREAK_SECTION));
    answers.push_back(f.feed.Break(MPP_BREAK_DOCUMENT));
    // Breaks 2 and 4 of the five answer 1, the request to pause. The section and document breaks
    // answer 0, whatever the count. A pause loses nothing: all five records are in the table.
    EXPECT_EQ(answers, (std::vector<int32_t>{0, 1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(f.model.pauses(), 2u);
    EXPECT_EQ(f.document.tables[0].records.size(), 5u);
}

// ---- Rendering ---------------------------------------------------------------------------------

TEST(Render, NumbersInTheShortestFormOfTheirPrecision) {
    // A number gets the fewest digits that still read back as the same value in its own type: a
    // third takes 8 digits as a float and 16 as a double. Negative zero keeps its sign here, and
    // values that are not finite are written as words.
    struct Case {
        // The lowest 32-bit integer is written as a subtraction, because 2147483648 does not fit
        // an int and would give the literal a wider type.
        TypedValue value;
        const char* text;
    } cases[] = {
        {uint32_t{0}, "0"},
        {uint32_t{4294967295u}, "4294967295"},
        {int32_t{-2147483647 - 1}, "-2147483648"},
        {8.0f, "8"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.5e-8, "2.5e-08"},
        {1e21, "1e+21"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(RenderValue(c.value), c.text);
}

// A number among a field's characters is shown as Microsoft Project shows it, with two
// decimals at most and no exponent; a number alone keeps every digit of its precision.
TEST(Render, NumbersAmongCharactersWithTwoDecimals) {
    struct Case {
        const char* what;
        // Has to match the C++ type that the case delivers. The feed passes a bare pointer, and
        // the column's kind decides how many bytes are read and as what, so a float sent to a
        // costs column would be read past its end.
        Kind kind;
        std::function<void(Feed&)> deliver;
        Cell cell;
    };
    // Rounding to two decimals comes first, then zeros at the end go: 2.0014 becomes 2.00 and then
    // 2, and 12.499998 becomes 12.50 and then 12.5. The double nearest to -1.005 lies slightly
    // closer to zero, so it gives -1 and not -1.01. A result of zero loses its minus sign.
    const Case cases[] = {
        {"hours of float noise", kDoubleKind, [](Feed& f) { f.ValueField(2.0014084507042234, u" hrs"); },
         Text("2 hrs")},
        {"a minute in hours", kDoubleKind, [](Feed& f) { f.ValueField(0.016666666666666666, u" hrs"); },
         Text("0.02 hrs")},
        {"a float a rounding above 100", kFloatKind, [](Feed& f) { f.ValueField(100.000009765625f, u"%"); },
         Text("100%")},
        {"a float a rounding below", kDoubleKind, [](Feed& f) { f.ValueField(12.499998779296876, u"%"); },
         Text("12.5%")},
        {"no exponent", kFloatKind, [](Feed& f) { f.ValueField(600000.0f, u" metre"); }, Text("600000 metre")},
        {"a large double", kDoubleKind, [](Feed& f) { f.ValueField(1e21, u" x"); }, Text("1000000000000000000000 x")},
        {"a negative fraction", kDoubleKind, [](Feed& f) { f.ValueField(-1.005, u" hrs"); }, Text("-1 hrs")},
        {"rounds to zero without a sign", kDoubleKind, [](Feed& f) { f.ValueField(-0.001, u" hrs"); }, Text("0 hrs")},
        {"not a number", kDoubleKind, [](Feed& f) { f.ValueField(std::numeric_limits<double>::quiet_NaN(), u" hrs"); },
         Text("NaN hrs")},
        {"integers as they are", kTextKind, [](Feed& f) { f.ValueField(uint32_t{4294967295u}, u" hrs"); },
         Text("4294967295 hrs")},
        {"a number alone keeps its digits", kDoubleKind, [](Feed& f) { f.ValueField(2.0014084507042234); },
         Number("2.0014084507042234")},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.feed.Section(u"Tasks", {{u"Value", c.kind}});
        c.deliver(f.feed);
        f.feed.EndRecord();
        const std::vector<Cell> cells = Cells(f.document);
        ASSERT_EQ(cells.size(), 1u) << c.what;
        EXPECT_EQ(cells[0], c.cell) << c.what;
    }
}

// How a field's value and characters become a cell: spaces alone are no text, and the shown
// forms after a value replace its digits, money as a number with its shown text, a duration as
// text, a material's work as text, or as a number with its shown text when it has no label.
TEST(Model, ShownFormsAndBlankTexts) {
    struct Case {
        const char* what;
        std::function<void(Feed&)> deliver;
        Cell cell;
        // The shown form where the cell has one, otherwise its text. Money is thus written with
        // its sign and separators while the cell's text stays the bare number.
        const char* csv;  // what a writer of text writes
    };
    const Case cases[] = {
        {"a single space", [](Feed& f) { f.TextField(u" "); }, kEmpty, ""},
        {"spaces", [](Feed& f) { f.TextField(u"    "); }, kEmpty, ""},
        {"text with spaces", [](Feed& f) { f.TextField(u"  a "); }, Text("  a "), "  a "},
        {"a value and a space stay text", [](Feed& f) { f.ValueField(2.5, u" "); }, Text("2.5 "), "2.5 "},
        {"money",
         [](Feed& f) {
             // The array is a temporary that dies at the end of this statement, so the sink has to
             // copy the value during the call.
             f.Value(std::array<double, 1>{1234.5}.data());
             // Sent after the value and before the characters. From here on the characters stand
             // in place of the value's digits instead of being added to them.
             f.Special(MPP_SPECIAL_SHOWN_NUMBER);
             f.Chars(u"\u00a31,234.50");
             f.End();
         },
         Cell(Cell::Kind::kNumber, "1234.5",
              "\xC2\xA3"
              "1,234.50"),
         "\xC2\xA3"
         "1,234.50"},
        {"a duration",
         [](Feed& f) {
             f.Value(std::array<double, 1>{0.25}.data());
             // As a text form, the characters alone become the cell: the 0.25 is not rendered.
             f.Special(MPP_SPECIAL_SHOWN_TEXT);
             f.Chars(u"15 mins?");
             f.End();
         },
         Text("15 mins?"), "15 mins?"},
        {"a material's work",
         [](Feed& f) {
             f.Value(std::array<double, 1>{1234.5}.data());
             // With a quantity the characters decide. "metre" after the digits makes the cell a
             // text; bare digits, as in the next case, leave it a number.
             f.Special(MPP_SPECIAL_SHOWN_QUANTITY);
             f.Chars(u"1,234.5 metre");
             f.End();
         },
         Text("1,234.5 metre"), "1,234.5 metre"},
        {"a material's work without a label",
         [](Feed& f) {
             // As a number the value is rounded to the two decimals that are shown: 1234.5678
             // gives the text "1234.57" beside the shown "1,234.57".
             f.Value(std::array<double, 1>{1234.5678}.data());
             f.Special(MPP_SPECIAL_SHOWN_QUANTITY);
             f.Chars(u"1,234.57");
             f.End();
         },
         Cell(Cell::Kind::kNumber, "1234.57", "1,234.57"), "1,234.57"},
        {"a shown form without characters",
         [](Feed& f) {
             f.Value(std::array<double, 1>{0}.data());
             // No characters follow, so there is nothing to show and the cell is empty, although
             // the field does have the value 0.
             f.Special(MPP_SPECIAL_SHOWN_TEXT);
             f.End();
         },
         kEmpty, ""},
        {"a shown form without a value is only text",
         [](Feed& f) {
             f.Begin();
             // Without a value the mark has nothing to replace, and the characters are an ordinary
             // text.
             f.Special(MPP_SPECIAL_SHOWN_NUMBER);
             f.Chars(u"x");
             f.End();
         },
         Text("x"), "x"},
        {"money that is not a number",
         [](Feed& f) {
             f.Value(std::array<double, 1>{std::numeric_limits<double>::quiet_NaN()}.data());
             // NaN cannot be a number cell, so even the money form falls back to text.
             f.Special(MPP_SPECIAL_SHOWN_NUMBER);
             f.Chars(u"NaN");
             f.End();
         },
         Text("NaN"), "NaN"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.feed.Section(u"Tasks", {{u"Value", kDoubleKind}});
        c.deliver(f.feed);
        f.feed.EndRecord();
        const std::vector<Cell> cells = Cells(f.document);
        ASSERT_EQ(cells.size(), 1u) << c.what;
        EXPECT_EQ(cells[0], c.cell) << c.what;
        EXPECT_EQ(CellText(cells[0]), c.csv) << c.what;
    }
    // Record after record in one section, each case after every other: the room the model and
    // the rendering keep from one field for the next carries nothing of it over.
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Value", kDoubleKind}});
    // Each pair of cases gives two records, "before" and then "c", so each case follows every
    // case, itself included. Whatever a field leaves behind would show in the record after it.
    for (const Case& before : cases) {
        for (const Case& c : cases) {
            before.deliver(f.feed);
            f.feed.EndRecord();
            c.deliver(f.feed);
            f.feed.EndRecord();
        }
    }
    f.feed.EndSection();
    const std::vector<Record>& records = f.document.tables.at(0).records;
    ASSERT_EQ(records.size(), 2 * std::size(cases) * std::size(cases));
    // Filled on purpose and not cleared between records: rendering in place has to overwrite or
    // empty both strings, even for an empty cell.
    std::string text = "left over", shown = "left over";
    for (size_t i = 0; i < records.size(); ++i) {
        // Finds the case from the record's number. With 11 cases, records 26 and 27 belong to pair
        // 13: the even one is its "before", 13 / 11 = 1, and the odd one its "c", 13 % 11 = 2.
        const Case& c = cases[i % 2 == 0 ? i / 2 / std::size(cases) : i / 2 % std::size(cases)];
        ASSERT_EQ(records[i].fields.size(), 1u) << c.what;
        EXPECT_EQ(RenderCell(records[i].fields[0]), c.cell) << c.what << " as record " << i;
        const Cell::Kind kind = RenderCell(records[i].fields[0], &text, &shown);
        EXPECT_EQ(Cell(kind, text, shown), c.cell) << c.what << " rendered in place, record " << i;
    }
}

// The typed value of a shown duration stays in hours, for consumers that compare values.
TEST(Model, AShownDurationKeepsItsValue) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Duration", kFloatKind}});
    const float hours = 16.0f;
    f.feed.Value(&hours);
    f.feed.Special(MPP_SPECIAL_SHOWN_TEXT);
    f.feed.Chars(u"2 days");
    f.feed.End();
    f.feed.EndRecord();
    const Field& field = f.document.tables[0].records[0].fields[0];
    ASSERT_TRUE(field.value);
    // The value is still the 16 hours that were sent, and the form says that the characters are to
    // be shown instead. Only the rendering says "2 days".
    EXPECT_EQ(std::get<float>(*field.value), 16.0f);
    EXPECT_EQ(field.form, ValueForm::kShownText);
    EXPECT_EQ(RenderCell(field), Text("2 days"));
}

TEST(Render, NonFiniteNumbersAreText) {
    // Built by hand, without a section or a model: rendering needs just the field.
    Field field;
    field.value = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RenderCell(field), Text("Infinity"));
}

TEST(Render, JulianDaysAsCivilDates) {
    // Covers the days around a leap day in a century year, where 2000 does have its 29 February,
    // the first day of the Gregorian calendar, 1582-10-15, and the day numbers that result from
    // adding a section's origin.
    struct Case {
        int64_t julian_day;
        const char* date;
    } cases[] = {
        {2445700, "1983-12-31"},         {2445700 + 11273, "2014-11-11"}, {2451604, "2000-02-29"},
        {2451605, "2000-03-01"},         {2440588, "1970-01-01"},         {2299161, "1582-10-15"},
        {2445700 + 65534, "2163-06-04"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatJulianDay(c.julian_day), c.date) << c.julian_day;
}

}  // namespace

// What a writer types a field as, from what the filter sent: the marks before a missing value
// and a flag, a date's time of day, a duration's hours as the value. Delivered through the
// output routines, each case in a column of its kind.
TEST(Typing, EachFieldTypedOnceFromTheFiltersCalls) {
    const auto marked = [](uint32_t mark, std::u16string word) {
        // Captures by copy, because the returned function runs after this call's arguments are
        // gone. The mark is sent before the word, inside the field it applies to.
        return [mark, word](Feed& f) {
            f.Begin();
            f.Special(mark);
            f.Chars(word);
            f.End();
        };
    };
    const auto date = [](uint32_t day, std::optional<uint32_t> time) {
        return [day, time](Feed& f) {
            f.Value(&day);
            // The time is counted in tenths of a minute: 4800 is 480 minutes or 08:00, and 7549 is
            // 754.9 minutes or 12:34:54. No attribute at all means a date without a time, which
            // differs from time 0, midnight.
            if (time) f.Attribute(MPP_ATTR_TIME_OF_DAY, *time);
            f.End();
        };
    };
    const auto shown = [](float hours, std::u16string text) {
        return [hours, text](Feed& f) {
            f.Value(&hours);
            f.Special(MPP_SPECIAL_SHOWN_TEXT);
            f.Chars(text);
            f.End();
        };
    };
    struct Case {
        const char* what;
        Kind kind;
        std::function<void(Feed&)> deliver;
        FieldType type;
        std::string text;  // the rendering
    };
    // The type comes from the marks, the value and its kind, and does not always follow the
    // rendering. A blank word is missing when marked but empty when not, and "50%" is an integer
    // although its cell has a percent sign. At 14400, the 24 hours are full, so that time is
    // dropped and the date remains.
    const Case cases[] = {
        {"nothing", kTextKind, [](Feed& f) { f.TextField(u""); }, FieldType::kEmpty, ""},
        {"a blank text", kTextKind, [](Feed& f) { f.TextField(u"  "); }, FieldType::kEmpty, ""},
        {"a text", kTextKind, [](Feed& f) { f.TextField(u"Lay the foundations"); }, FieldType::kText,
         "Lay the foundations"},
        {"a missing date", kDateKind, marked(MPP_SPECIAL_MISSING, u"NA"), FieldType::kMissing, "NA"},
        {"a missing start (a blank word)", kDateKind, marked(MPP_SPECIAL_MISSING, u" "), FieldType::kMissing, ""},
        {"\"NA\" unmarked is a text", kDateKind, [](Feed& f) { f.TextField(u"NA"); }, FieldType::kText, "NA"},
        {"a flag set", kTextKind, marked(MPP_SPECIAL_FLAG, u"Yes"), FieldType::kFlag, "Yes"},
        {"a flag not set", kTextKind, marked(MPP_SPECIAL_FLAG, u"No"), FieldType::kFlag, "No"},
        {"\"Yes\" unmarked is a text", kTextKind, [](Feed& f) { f.TextField(u"Yes"); }, FieldType::kText, "Yes"},
        {"a date without a time", kDateKind, date(11273, std::nullopt), FieldType::kDateTime, "2014-11-11"},
        {"a start at 08:00", kDateKind, date(11273, 4800), FieldType::kDateTime, "2014-11-11T08:00"},
        {"a milestone at 17:00", kDateKind, date(11273, 10200), FieldType::kDateTime, "2014-11-11T17:00"},
        {"midnight is a time", kDateKind, date(11273, 0), FieldType::kDateTime, "2014-11-11T00:00"},
        {"seconds of a tenth of a minute", kDateKind, date(11273, 7549), FieldType::kDateTime, "2014-11-11T12:34:54"},
        {"a time past the day is none", kDateKind, date(11273, 14400), FieldType::kDateTime, "2014-11-11"},
        {"days of 7.5 hours", kFloatKind, shown(75.0f, u"10 days"), FieldType::kDuration, "10 days"},
        {"a shown text that is no duration", kFloatKind, shown(1.0f, u"odd"), FieldType::kText, "odd"},
        {"work in hours", kFloatKind, [](Feed& f) { f.ValueField(8.0f, u" hrs?"); }, FieldType::kDuration, "8 hrs?"},
        {"a percentage", kTextKind, [](Feed& f) { f.ValueField(uint32_t{50}, u"%"); }, FieldType::kInteger, "50%"},
        {"a real", kDoubleKind, [](Feed& f) { f.ValueField(2.5); }, FieldType::kReal, "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.feed.Section(u"Tasks", {{u"Value", c.kind}});
        c.deliver(f.feed);
        f.feed.EndRecord();
        const Field& field = f.document.tables.at(0).records.at(0).fields.at(0);
        // Typing and rendering are checked on the same field, since a writer may use one or the
        // other and they must agree on what was sent.
        EXPECT_EQ(TypeOf(field).type, c.type);
        EXPECT_EQ(RenderCell(field).text, c.text);
    }

    // The typed values: the flag's word, the date's day and time, the duration's amount, unit and
    // hours (the value, not 8 hours a day).
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Flag", kTextKind}, {u"Start", kDateKind}, {u"Duration", kFloatKind}});
    // Builds a delivery and runs it at once. The three have to come in the order of the columns,
    // because a field takes the next column and is read by its kind.
    marked(MPP_SPECIAL_FLAG, u"Yes")(f.feed);
    date(11273, 10200)(f.feed);
    shown(75.0f, u"10 days?")(f.feed);
    f.feed.EndRecord();
    const std::vector<Field>& fields = f.document.tables.at(0).records.at(0).fields;
    EXPECT_TRUE(TypeOf(fields[0]).flag);
    // The time stays in tenths of a minute, as it was sent; it is turned into hours and minutes
    // when rendered.
    EXPECT_EQ(TypeOf(fields[1]).date, (Date{2445700 + 11273, 10200}));
    const DurationValue d = TypeOf(fields[2]).duration;
    // Amount and unit are read from the characters "10 days?", and the question mark sets the
    // estimated flag. The hours are the value itself: 75 for 10 days, or 7.5 a day, where 8 a day
    // would give 80.
    EXPECT_EQ(d.amount, 10);
    EXPECT_EQ(d.unit, "days");
    EXPECT_EQ(d.hours, 75);
    EXPECT_TRUE(d.estimated);
    EXPECT_FALSE(d.elapsed);
}

// A mark or a time of day belongs to the field it came in: the next record's field in the same
// column starts without them.
TEST(Typing, MarksAndTimesAreTheFieldsOwn) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Start", kDateKind}});
    const uint32_t day = 11273;
    f.feed.Begin();
    f.feed.Special(MPP_SPECIAL_MISSING);
    f.feed.Chars(u"NA");
    f.feed.End();
    f.feed.EndRecord();
    f.feed.Value(&day);
    f.feed.Attribute(MPP_ATTR_TIME_OF_DAY, 4800);
    f.feed.End();
    f.feed.EndRecord();
    // The same day again, with neither a mark nor a time, so anything kept from the two records
    // before would change its type or its text.
    f.feed.Value(&day);
    f.feed.End();
    f.feed.EndRecord();
    const std::vector<Record>& records = f.document.tables.at(0).records;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(TypeOf(records[0].fields[0]).type, FieldType::kMissing);
    EXPECT_EQ(RenderCell(records[1].fields[0]).text, "2014-11-11T08:00");
    EXPECT_EQ(TypeOf(records[1].fields[0]).type, FieldType::kDateTime);
    EXPECT_EQ(RenderCell(records[2].fields[0]).text, "2014-11-11");
}
