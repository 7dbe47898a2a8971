// Document properties, number layouts and embedded items in the model, over the call sequences
// the filter makes for them, sent through the host's output routines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/model/model.h"
#include "host/model/properties.h"
#include "tests/model/feed.h"

namespace {

using namespace mpp::host;
using namespace mpp::testing;

// Announced before 8-bit text and also passed with each 8-bit run. The byte 0xE9 sent under it is
// expected back as U+00E9, in UTF-8 the bytes C3 A9.
constexpr uint32_t kCp1252 = 0x14E40100;
// Day number that property dates count from: a value of 145731.0 is expected as 2305814 + 145731 =
// 2451545, which is 2000-01-01.
constexpr uint32_t kFileTimeOrigin = 2305814;  // 1601-01-01
// The two masks tie the limits inside the real layout to the code groups sent after it, so the
// same constants must be used in both places.
constexpr uint32_t kRealFirst = 0xBFFFFFFF;
constexpr uint32_t kRealSecond = 0xAFFFFFFF;

using Fixture = DocumentFeed;

// 8-bit text as the units the filter sends for it, one byte each.
std::vector<uint16_t> Bytes(std::string_view bytes) {
    std::vector<uint16_t> units;
    // The cast through unsigned char matters where char is signed: without it 0xE9 would widen to
    // 0xFFE9 instead of 0x00E9.
    for (char c : bytes) units.push_back(static_cast<unsigned char>(c));
    return units;
}

// ---- The filter's sequences -------------------------------------------------------------------

void CodeGroup(Feed& feed, uint32_t mask, const std::vector<uint32_t>& codes) {
    // The mask identifies the layout. Values refer to it later by the same number through
    // TypedPrefix, so begin and end must both carry it.
    feed.GroupBegin(kLayoutGroup, mask);
    for (uint32_t code : codes) feed.Special(code);
    feed.GroupEnd(kLayoutGroup, mask);
}

// Thirteen equal codes; the number is what NumberLayoutsAreKeptNotShown later finds as the parts
// of this layout.
void IntegerLayout(Feed& feed) { CodeGroup(feed, kIntegerLayout, std::vector<uint32_t>(13, 0x101)); }

// Sends the character set and date origin ahead of the group, so both are already in force in the
// stream when the layout's codes and its blank arrive.
void DateLayout(Feed& feed, uint32_t charset) {
    feed.Charset(charset);
    feed.Attribute(MPP_ATTR_DATE_ORIGIN, kFileTimeOrigin);
    feed.GroupBegin(kLayoutGroup, kDateLayout);
    for (uint32_t code : {0x124, 0x130, 0x122, 0x130, 0x127}) feed.Special(code);
    // The blank travels as a text run between the codes, so the kept layout has 5 + 1 + 6 = 12
    // parts, with the blank at index 5 as text and code 0.
    feed.Run({0x20}, charset);
    for (uint32_t code : {0x132, 0x129, 0x131, 0x12B, 0x131, 0x12D}) feed.Special(code);
    feed.GroupEnd(kLayoutGroup, kDateLayout);
}

// Sends three groups in a row, not nested. The first pairs each limit with the number that follows
// it, and the other two hold the codes for the masks those limits name. One call therefore adds
// three layouts.
void RealLayout(Feed& feed) {
    feed.GroupBegin(kLayoutGroup, kRealLayout);
    feed.Attribute(MPP_ATTR_NUMBER_LAYOUT, 2, 1, kRealFirst);
    feed.TypedDouble(99999999999999.0);
    feed.Attribute(MPP_ATTR_NUMBER_LAYOUT, 4, 1, kRealSecond);
    feed.TypedDouble(99999999999999.0);
    feed.GroupEnd(kLayoutGroup, kRealLayout);
    // The lengths 18 and 27 tell the two layouts apart in the checks; only a few positions hold a
    // code other than 0x101.
    std::vector<uint32_t> first(18, 0x101), second(27, 0x101);
    first[1] = 0x103;
    first[15] = 0x10B;
    second[13] = 0x103;
    CodeGroup(feed, kRealFirst, first);
    CodeGroup(feed, kRealSecond, second);
}

// A user-defined property: the group, its own name, then its value.
void UserDefined(Feed& feed, uint32_t tag, uint32_t code, const std::vector<uint16_t>& name, uint32_t name_charset,
                 const std::function<void(Feed&)>& value) {
    feed.PropertyBegin(tag, code);
    // The 8-bit set is announced even when the name is UTF-16, so the name has to be read by the
    // set passed along with it, not by the one last announced.
    feed.Charset(kCp1252);
    feed.PropertyName(tag, code, name, name_charset);
    // The value comes after the name and inside the same group; the model has to keep the two
    // texts apart, as both can be 8-bit runs.
    value(feed);
    feed.PropertyEnd(tag);
}

// ---- Values -----------------------------------------------------------------------------------

TEST(Properties, EachValueFormWithItsCodeAndName) {
    // A fraction of a day, not seconds: 13:17:05.25 is 47825.25 s out of 86400. The expected value
    // holds it as 47825250 milliseconds.
    const double kSecondsPastOne = (13 * 3600 + 17 * 60 + 5.25) / 86400.0;
    struct Case {
        const char* what;
        uint32_t tag, code;
        std::function<void(Feed&)> value;
        PropertyValue expected;
        std::string name, rendered;
    } cases[] = {
        {"title in code page 1252", 6, 6,
         [](Feed& f) {
             f.Charset(kCp1252);
             f.Run(Bytes("Caf\xE9"), kCp1252);
         },
         std::string("Caf\xC3\xA9"), "Title", "Caf\xC3\xA9"},
        {"UTF-16 author", 4, 4,
         [](Feed& f) {
             f.Charset(MPP_CHARSET_UTF16);
             f.HandOver({0x5C71, 0x7530}, MPP_CHARSET_UTF16);
             // The set changes back after the text has been handed over but before the group ends;
             // the author must still come out as UTF-16.
             f.Charset(kCp1252);
         },
         std::string("\xE5\xB1\xB1\xE7\x94\xB0"), "Author", "\xE5\xB1\xB1\xE7\x94\xB0"},
        {"company in two runs", 61, 61,
         [](Feed& f) {
             // Two runs without a separator form one string: "Ac" and "me" give "Acme", not a
             // vector of two.
             f.Run(Bytes("Ac"), kCp1252);
             f.Run(Bytes("me"), kCp1252);
         },
         std::string("Acme"), "Company", "Acme"},
        {"integer", 0x30015, 21,
         [](Feed& f) {
             // The layout arrives inside the property's own group, ahead of the value; the result
             // must still be 12 alone.
             IntegerLayout(f);
             f.TypedPrefix(kIntegerLayout);
             f.TypedU32(12);
         },
         int32_t{12}, "Page Count", "12"},
        {"negative integer", 0x30016, 22,
         [](Feed& f) {
             f.TypedPrefix(kIntegerLayout);
             // The number is sent unsigned and taken as a 32-bit two's complement value:
             // 0xFFFFFFFE becomes -2.
             f.TypedU32(0xFFFFFFFE);
         },
         int32_t{-2}, "Word Count", "-2"},
        {"real", 0x50040, 64,
         [](Feed& f) {
             RealLayout(f);
             f.TypedPrefix(kRealLayout);
             f.TypedDouble(1.5);
         },
         1.5, "Byte Count", "1.5"},
        {"boolean true", 0xB0049, 73, [](Feed& f) { f.HostString(kHostStringYes); }, true, "Links Up To Date", "Yes"},
        {"boolean false", 0xB0048, 72, [](Feed& f) { f.HostString(kHostStringNo); }, false, "Scale Crop", "No"},
        {"FILETIME of 2000-01-01", 0x400017, 23, [](Feed& f) { f.DateValue(145731.0); }, DateTime{2451545, 0},
         "Created", "2000-01-01T00:00:00Z"},
        {"FILETIME with seconds and milliseconds", 0x40003E, 62,
         [&](Feed& f) { f.DateValue(145731.0 + kSecondsPastOne); }, DateTime{2451545, 47825250}, "Last Saved",
         "2000-01-01T13:17:05.250Z"},
        {"FILETIME a hair before midnight", 0x40003E, 62, [](Feed& f) { f.DateValue(145731.0 - 1e-10); },
         DateTime{2451545, 0}, "Last Saved", "2000-01-01T00:00:00Z"},
        {"FILETIME of 0 holds nothing", 0x400021, 33, [](Feed&) {}, std::monostate{}, "Last Printed", ""},
        {"elapsed time", 0x40001C, 28,
         [](Feed& f) {
             // The tag has the same high part as the dates, 0x40, yet code 28 must give minutes.
             // The prefix names the integer layout although the value itself is a double, so
             // neither tag nor prefix alone settles the form.
             f.TypedPrefix(kIntegerLayout);
             f.TypedDouble(10.0);
         },
         Minutes{10.0}, "Total Editing Time", "10"},
        {"string vector with its separators", 0x101E0000 + 75, 75,
         [](Feed& f) {
             f.Charset(kCp1252);
             f.Run(Bytes("A"), kCp1252);
             // The unit 0x0E in a run of its own splits the elements. The blank in "B c" does not
             // split, and rendering joins the elements with "; ".
             f.Run({0x0E}, kCp1252);
             f.Run(Bytes("B c"), kCp1252);
         },
         std::vector<std::string>{"A", "B c"}, "Heading Pairs", "A; B c"},
        {"host string other than a boolean is text", 16, 16, [](Feed& f) { f.HostString(79859); },
         std::string("Fixed Units"), "Category", "Fixed Units"},
        {"unknown code", 99, 99, [](Feed& f) { f.Run(Bytes("x"), kCp1252); }, std::string("x"), "Property 99", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document and model for each case, so no character set, origin or property
        // carries over from the one before.
        Fixture f;
        f.feed.PropertyBegin(c.tag, c.code);
        c.value(f.feed);
        f.feed.PropertyEnd(c.tag);
        // One property is expected even when the group held no value, as with the FILETIME of 0.
        // ASSERT also guards the index below; on failure it leaves the whole test, so later cases
        // do not run.
        ASSERT_EQ(f.document.properties.size(), 1u);
        const Property& p = f.document.properties[0];
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.tag, c.tag);
        EXPECT_EQ(p.name, c.name);
        EXPECT_FALSE(p.user_defined);
        // For the date just before midnight, 1e-10 day is 8.64 microseconds, less than a
        // millisecond. It must round up into day 2451545 with 0 milliseconds, not stay on 2451544
        // with 86400000.
        EXPECT_EQ(p.value, c.expected);
        EXPECT_EQ(RenderPropertyValue(p.value), c.rendered);
    }
}

// With no code given, the low 16 bits of the tag supply it: 0x30033 gives 0x33, which is 51, and
// that in turn selects the standard name.
TEST(Properties, CodeFromTheTagWhenTheGroupCarriesNone) {
    Fixture f;
    f.feed.GroupBegin(kPropertyGroup, 0x30033, nullptr);
    f.feed.TypedU32(0);
    f.feed.PropertyEnd(0x30033);
    ASSERT_EQ(f.document.properties.size(), 1u);
    EXPECT_EQ(f.document.properties[0].code, 51u);
    EXPECT_EQ(f.document.properties[0].name, "Security");
}

// A name sent in the group wins over the table of standard names and marks the property as
// user-defined, even if it reads "Title". An empty name counts as none: the name falls back to
// "Property 502" and the mark stays off.
TEST(Properties, UserDefinedByTheirOwnNames) {
    struct Case {
        const char* what;
        uint32_t tag, code;
        std::vector<uint16_t> name;
        uint32_t name_charset;
        std::function<void(Feed&)> value;
        std::string expected_name;
        bool user_defined;
        PropertyValue expected;
    } cases[] = {
        {"8-bit name, integer value", 0x30204, 516, Bytes("CustomNumber"), kCp1252,
         [](Feed& f) {
             f.TypedPrefix(kIntegerLayout);
             f.TypedU32(1000);
         },
         "CustomNumber", true, int32_t{1000}},
        {"8-bit name, text value", 502, 502, Bytes("% Complete"), kCp1252,
         [](Feed& f) {
             f.Charset(kCp1252);
             f.Run(Bytes("0%"), kCp1252);
         },
         "% Complete", true, std::string("0%")},
        {"16-bit name, date value",
         0x400207,
         519,
         {0x65E5, 0x4ED8},
         MPP_CHARSET_UTF16,
         [](Feed& f) { f.DateValue(150845.0); },
         "\xE6\x97\xA5\xE4\xBB\x98",
         true,
         DateTime{2456659, 0}},
        {"name with a standard property's name", 0x206, 518, Bytes("Title"), kCp1252,
         [](Feed& f) { f.Run(Bytes("not the title"), kCp1252); }, "Title", true, std::string("not the title")},
        {"empty name",
         502,
         502,
         {},
         kCp1252,
         [](Feed& f) { f.Run(Bytes("v"), kCp1252); },
         "Property 502",
         false,
         std::string("v")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        UserDefined(f.feed, c.tag, c.code, c.name, c.name_charset, c.value);
        ASSERT_EQ(f.document.properties.size(), 1u);
        const Property& p = f.document.properties[0];
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.name, c.expected_name);
        EXPECT_EQ(p.user_defined, c.user_defined);
        // The 16-bit case checks the date sum once more: 2305814 + 150845 = 2456659.
        EXPECT_EQ(p.value, c.expected);
    }
}

// The layouts come once each, before or inside the first property that needs them: they are
// kept as sent, and nothing of them lands in a property's value or name.
TEST(Properties, NumberLayoutsAreKeptNotShown) {
    Fixture f;
    // Sent with no property open; the integer layout below comes inside a standard property and
    // the real one inside a user-defined one, after its name.
    DateLayout(f.feed, kCp1252);
    f.feed.PropertyBegin(0x30015, 21);
    IntegerLayout(f.feed);
    f.feed.TypedPrefix(kIntegerLayout);
    f.feed.TypedU32(3);
    f.feed.PropertyEnd(0x30015);
    UserDefined(f.feed, 0x50205, 517, Bytes("CustomFloat"), kCp1252, [](Feed& feed) {
        RealLayout(feed);
        feed.TypedPrefix(kRealLayout);
        feed.TypedDouble(2.25);
    });
    f.feed.PropertyBegin(0x50040, 64);
    f.feed.TypedPrefix(kRealLayout);  // the second real sends no layout
    f.feed.TypedDouble(7.0);
    f.feed.PropertyEnd(0x50040);

    ASSERT_EQ(f.document.properties.size(), 3u);
    EXPECT_EQ(f.document.properties[0].value, PropertyValue{int32_t{3}});
    // The property keeps the mask its value prefix named, which links it to the layout kept in the
    // document.
    EXPECT_EQ(f.document.properties[0].layout, kIntegerLayout);
    EXPECT_EQ(f.document.properties[1].name, "CustomFloat");
    EXPECT_EQ(f.document.properties[1].value, PropertyValue{2.25});
    EXPECT_EQ(f.document.properties[1].layout, kRealLayout);
    EXPECT_EQ(f.document.properties[2].value, PropertyValue{7.0});

    const std::vector<NumberLayout>& layouts = f.document.layouts;
    // One date layout, one integer layout and the three from RealLayout; the third property adds
    // none.
    ASSERT_EQ(layouts.size(), 5u);
    std::vector<uint32_t> masks;
    for (const NumberLayout& l : layouts) masks.push_back(l.mask);
    // Layouts are kept in the order they were sent, which the indexes below depend on.
    EXPECT_EQ(masks, (std::vector<uint32_t>{kDateLayout, kIntegerLayout, kRealLayout, kRealFirst, kRealSecond}));
    // The date layout: five codes, the blank, six codes.
    const NumberLayout& date = layouts[0];
    ASSERT_EQ(date.parts.size(), 12u);
    EXPECT_EQ(date.parts[0].code, 0x124u);
    EXPECT_EQ(date.parts[5].code, 0u);
    EXPECT_EQ(date.parts[5].text, " ");
    EXPECT_EQ(date.parts[11].code, 0x12Du);
    EXPECT_EQ(layouts[1].parts.size(), 13u);
    // The real layout's limits, each with the number after it.
    ASSERT_EQ(layouts[2].limits.size(), 2u);
    // The 2 is the first number of the attribute that opened the limit, and the mask its last; the
    // double sent next becomes the limit's value.
    EXPECT_EQ(layouts[2].limits[0].a, 2u);
    EXPECT_EQ(layouts[2].limits[0].mask, kRealFirst);
    EXPECT_EQ(layouts[2].limits[1].mask, kRealSecond);
    EXPECT_EQ(layouts[2].limits[1].value, 99999999999999.0);
    EXPECT_EQ(layouts[3].parts.size(), 18u);
    EXPECT_EQ(layouts[4].parts.size(), 27u);
}

// Properties come before the first section and items between sections; neither leaves a trace
// in the records, and the records' own character set and date origin still hold.
TEST(Properties, StreamOrderAndRecordsUndisturbed) {
    // Writes each callback to a single log, so the order between properties, layouts, records and
    // items can be compared, which separate lists in a document would not show.
    struct Recorder : DocumentConsumer {
        std::vector<std::string> log;
        void OnSectionBegin(const Section& s) override { log.push_back("section " + s.key); }
        void OnRecord(const Section&, const Record& r) override {
            // Reads two fields by at(), so each section fed here needs records of at least two
            // fields.
            log.push_back("record " + RenderCell(r.fields.at(0)).text + " " + RenderCell(r.fields.at(1)).text);
        }
        void OnSectionEnd(const Section& s) override { log.push_back("end " + s.key); }
        void OnProperty(const Property& p) override { log.push_back("property " + p.name); }
        void OnNumberLayout(const NumberLayout& l) override { log.push_back("layout " + std::to_string(l.mask)); }
        void OnItem(const EmbeddedItem& i) override { log.push_back("item " + std::to_string(i.id)); }
    } recorder;
    // The model holds a pointer to the recorder, which is declared first and so outlives it.
    ModelSink model(&recorder);
    Feed feed(&model);
    DateLayout(feed, kCp1252);
    feed.PropertyBegin(6, 6);
    feed.Charset(kCp1252);
    feed.Run(Bytes("Plan"), kCp1252);
    feed.PropertyEnd(6);
    feed.PropertyBegin(0x400017, 23);
    feed.DateValue(145731.0);  // announces the property dates' own origin
    feed.PropertyEnd(0x400017);
    feed.Section(u"Document Summary", {{u"Start", kDateKind}, {u"Title", kTextKind}});
    // If the property origin leaked into records, day 1 would show as 1601-01-02. The records' own
    // origin makes it 1984-01-01.
    feed.ValueField(int32_t{1});
    feed.Charset(MPP_CHARSET_UTF16);
    feed.TextField(u"\u00e9");
    feed.EndRecord();
    feed.EndSection();
    feed.GroupBegin(kItemGroup, 0x30000001);
    feed.Run({'h'}, MPP_CHARSET_UTF16);
    feed.GroupEnd(kItemGroup, 0x30000001);
    feed.Section(u"Tasks", {{u"Start", kDateKind}, {u"Name", kTextKind}});
    // No origin or character set is sent again after the item group, so this record relies on what
    // held before it.
    feed.ValueField(int32_t{2});
    feed.TextField(u"T");
    feed.EndRecord();
    feed.EndSection();
    feed.EndDocument();

    // The item is logged in decimal: 0x30000001 is 805306369. It falls between the two sections,
    // where its group was sent.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{
                                "layout " + std::to_string(kDateLayout),
                                "property Title",
                                "property Created",
                                "section summary",
                                "record 1984-01-01 \xC3\xA9",
                                "end summary",
                                "item 805306369",
                                "section tasks",
                                "record 1984-01-02 T",
                                "end tasks",
                            }));
}

// ---- Embedded items ---------------------------------------------------------------------------

TEST(Items, KindIdBytesAndTextOfEachItem) {
    Fixture f;
    // The closing zero byte belongs to the data and must be kept, so the item holds ten bytes.
    const std::vector<uint8_t> header = {'{', '\\', 'r', 't', 'f', '1', ' ', 'H', '}', 0};
    const std::vector<uint8_t> legend = {'{', '\\', 'r', 't', 'f', '1', '}'};
    // The kind record and the item record share their second number, 1 here and 2 below. Kind
    // record 14 is expected as kind 0 and 22 as kind 1, while an item without one gets 2.
    f.feed.ItemKind(14, 1);
    f.feed.Item(0x30000001, 1);
    f.feed.GroupBegin(kItemGroup, 0x30000001);
    // Converted bytes go straight to the model while the group is open. They are stored apart from
    // the text, which comes only from the runs: the bytes contain "H", the text is "&P".
    f.model.ConvertedBytes(header);
    f.feed.Run({'&', 'P'}, MPP_CHARSET_UTF16);
    f.feed.GroupEnd(kItemGroup, 0x30000001);
    f.feed.ItemKind(22, 2);
    f.feed.Item(0x30000003, 2);
    f.feed.GroupBegin(kItemGroup, 0x30000003);
    // An empty group still yields an item, with no bytes and no text.
    f.feed.GroupEnd(kItemGroup, 0x30000003);
    f.feed.GroupBegin(kItemGroup, 0x30000006);  // a legend comes without a kind record
    f.model.ConvertedBytes(legend);
    f.feed.Run({0x65E5, '\n', 'D'}, MPP_CHARSET_UTF16);
    f.feed.GroupEnd(kItemGroup, 0x30000006);

    struct Expected {
        uint32_t id;
        int kind;
        std::vector<uint8_t> bytes;
        std::string text;
    } expected[] = {
        {0x30000001, 0, header, "&P"},
        {0x30000003, 1, {}, ""},
        {0x30000006, 2, legend, "\xE6\x97\xA5\nD"},
    };
    ASSERT_EQ(f.document.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.document.items[i].id, expected[i].id);
        EXPECT_EQ(f.document.items[i].kind, expected[i].kind);
        EXPECT_EQ(f.document.items[i].bytes, expected[i].bytes);
        EXPECT_EQ(f.document.items[i].text, expected[i].text);
    }
}

// A note's converter hands its bytes over too: outside an item group they are not kept, and the
// note's text stays in its field.
TEST(Items, BytesOfANoteAreNoItem) {
    Fixture f;
    f.feed.Section(u"Tasks", {{u"Notes", kNotesKind}});
    f.feed.Value(nullptr);
    // Arrives while the note's field is open and no item group is, so the bytes must neither
    // create an item nor show up in the field's text.
    f.model.ConvertedBytes(std::vector<uint8_t>{'{', '\\', 'r', 't', 'f'});
    f.feed.Run({'c', 'a', 'l', 'l'}, MPP_CHARSET_UTF16);
    f.feed.End();
    f.feed.EndRecord();
    f.feed.EndSection();
    EXPECT_TRUE(f.document.items.empty());
    EXPECT_EQ(RenderCell(f.document.tables.at(0).records.at(0).fields.at(0)).text, "call");
}

// A fatal error can stop the filter inside a group, and a group never closed before a section
// begins is as good as lost: neither is delivered, and what follows goes where it belongs.
TEST(Items, GroupsCutShortAreDropped) {
    Fixture f;
    f.feed.PropertyBegin(6, 6);
    f.feed.Run(Bytes("Pla"), kCp1252);
    // Ends the document with the property still open. Finish has to discard the partial "Pla", and
    // the same model is then fed again.
    f.model.Finish();
    f.feed.GroupBegin(kItemGroup, 0x30000001);
    f.feed.Run({'x'}, MPP_CHARSET_UTF16);
    f.model.Finish();
    f.feed.PropertyBegin(5, 5);
    // The section begins while property 5 is open, which drops that property; the text that
    // follows must land in the record's field.
    f.feed.Section(u"Tasks", {{u"Name", kTextKind}});
    f.feed.TextField(u"T");
    f.feed.EndRecord();
    f.feed.EndSection();
    // The late end finds its group already dropped and must deliver nothing, not even an empty
    // property.
    f.feed.PropertyEnd(5);
    EXPECT_TRUE(f.document.properties.empty());
    EXPECT_TRUE(f.document.items.empty());
    EXPECT_EQ(RenderCell(f.document.tables.at(0).records.at(0).fields.at(0)).text, "T");

    // A complete property after the three broken groups shows the model has recovered: the value
    // is "Ann", with nothing left over from "Pla".
    f.feed.PropertyBegin(4, 4);
    f.feed.Run(Bytes("Ann"), kCp1252);
    f.feed.PropertyEnd(4);
    ASSERT_EQ(f.document.properties.size(), 1u);
    EXPECT_EQ(f.document.properties[0].value, PropertyValue{std::string("Ann")});
}

}  // namespace
