// Reading a document's property sets, built in code: what each property becomes, the code pages,
// the layouts, the document summary's slots, user-defined sections and damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/properties/document_properties.h"
#include "host/services/memory.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/bytes.h"
#include "tests/properties/property_fixtures.h"

namespace {

using namespace mpp::fixtures;
using mpp::testing::Harness;
using Lines = std::vector<std::string>;
using Blob = std::vector<uint8_t>;

constexpr uint32_t kCs1252 = 0x14E40100;
constexpr uint32_t kUtf16 = 0x14b00000;
// The tests count this value among the character sets the collector gathered and require none, so
// it may serve inside the filter but must not be sent to the sink.
constexpr uint32_t kUtf8Marker = 0xB000B;
// A layout group and the typed prefix of a value that uses the layout carry the same mask.
// Changing one of these numbers therefore affects the layout checks as well as the value checks.
constexpr uint32_t kIntegerMask = 0xDFFFFFFF;
constexpr uint32_t kDateMask = 0xEFFFFFFF;
constexpr uint32_t kRealMask = 0xCFFFFFFF;
// Host codes.
constexpr uint32_t kTitle = 6, kSubject = 5, kCompany = 61, kCategory = 16;

// One section in the stream puts its bytes at offset 28 + 20 = 48. DamageCases writes into the
// result at offsets that rest on this, so a second section here would move them.
Blob Summary(const std::vector<Property>& properties) {
    return PropertySet({{kSummaryInformationFmtid, SectionBytes(properties)}});
}
Blob DocumentSummary(const std::vector<Property>& properties) {
    return PropertySet({{kDocumentSummaryInformationFmtid, SectionBytes(properties)}});
}

// The session keeps a plain pointer to got while reading, so a Reading must stay at one address;
// Read and the allocation test both hold it by unique_ptr. Members are destroyed in reverse order,
// so got goes before h, and the sink has to be pointed elsewhere before that.
struct Reading {
    Harness h;
    PropertyCollector got;
    bool completed = false;
    // Signed, so that a read which released more handles than it took shows as a negative number
    // instead of wrapping to a huge one.
    int64_t handles_after_read = 0;     // handles the read itself left
    int64_t handles_after_release = 0;  // and those left after the tables were released
};

// Opens a project holding the streams and reads its property sets, through the collector or,
// with trace, into the harness's trace.
std::unique_ptr<Reading> Read(const std::optional<Blob>& si, const std::optional<Blob>& dsi, bool trace = false) {
    auto r = std::make_unique<Reading>();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function must return one.
    EXPECT_EQ(r->h.Open(ProjectWithProperties(si, dsi), 1228), 0);
    // The baseline is taken after the project is open, so the handles the open project holds do
    // not count against the read.
    const auto baseline = static_cast<int64_t>(mpp::host::LiveHandleCount());
    // Drops the lines that opening the project left in the trace; one test compares the whole
    // trace with an exact list.
    r->h.trace().clear();
    if (!trace) r->h.session().sink = &r->got;
    // Guard reports whether the function ran to its end. When damaged data or exhausted memory
    // ends the document it gives false, and control still comes back here, so the counting and the
    // release below happen in both cases.
    r->completed = r->h.Guard([&] { mpp::ReadDocumentPropertySets(r->h.ps()); });
    // Counted before the release, to tell handles the read itself left behind from those that only
    // the tables hold.
    r->handles_after_read = static_cast<int64_t>(mpp::host::LiveHandleCount()) - baseline;
    mpp::ReleasePropertyTables(r->h.ps());
    r->handles_after_release = static_cast<int64_t>(mpp::host::LiveHandleCount()) - baseline;
    // Points the session back at the trace, which lives in the harness, so that nothing is left
    // pointing at got when the Reading is destroyed.
    r->h.session().sink = &r->h.trace();
    return r;
}

// What the sink receives once, ahead of the first property group, when the code page is 1252. The
// character set and the date origin (attribute 84) come before the group opens. A date property
// has the same origin again inside its own group, which ValuesByType checks as date_origin.
const Lines kDateLayout1252 = {
    "90 Charset 0x14e40100",
    "99 Attribute 84 2305814 0 0",
    "49 GroupBegin 0xa0100000 0xefffffff null",
    "2 Special 0x124",
    "2 Special 0x130",
    "2 Special 0x122",
    "2 Special 0x130",
    "2 Special 0x127",
    "129 Run \" \" cs=0x14e40100",
    "2 Special 0x132",
    "2 Special 0x129",
    "2 Special 0x131",
    "2 Special 0x12b",
    "2 Special 0x131",
    "2 Special 0x12d",
    "50 GroupEnd 0xa0100000 0xefffffff",
};

// ---- SummaryInformation ----------------------------------------------------------------------

// Without DocumentSummaryInformation a document gets its SummaryInformation and nothing else.
TEST(PropertiesSummaryInformation, CodePage1252TitleIsOneRunAfterTheDateLayout) {
    auto r = Read(Summary({CodePageProperty(1252), LpstrProperty(kPidTitle, "Plan")}), std::nullopt, true);
    ASSERT_TRUE(r->completed);
    Lines expected = {"105 DocumentCharset 0x14e40100"};
    expected.insert(expected.end(), kDateLayout1252.begin(), kDateLayout1252.end());
    // The title's group announces the character set again, although the date layout has just done
    // so: each property text here comes with its own announcement.
    expected.insert(expected.end(), {"49 GroupBegin 0xa0010004 0x6 ->6", "90 Charset 0x14e40100",
                                     "129 Run \"Plan\" cs=0x14e40100", "50 GroupEnd 0xa0010004 0x6"});
    // Compares the full list, so an extra, missing or reordered call fails the test, not just a
    // wrong title.
    EXPECT_EQ(r->h.trace().lines(), expected);
    EXPECT_EQ(r->h.ps()->doc.charset, kCs1252);
    EXPECT_EQ(r->h.ps()->doc.properties_read, 1);
    EXPECT_EQ(r->handles_after_read, 0);
}

TEST(PropertiesSummaryInformation, UnicodeCodePagesDecodeEightBitStringsAsUtf8) {
    struct Case {
        uint16_t code_page;
        uint32_t document_charset;
        // Built with an explicit length, since a string made from a plain literal would end at the
        // first NUL. "A\0B\0\0\0" with length 6 keeps all six bytes.
        std::string stored;  // the title's bytes, NUL included
        std::string title;
    };
    // Code page 1200 announces a document character set of its own, 0x14B00002, yet its text is
    // delivered with the same set as that of 65001. Its row stores the title as two-byte units, A
    // 0 B 0 0 0, and expects "AB".
    const Case cases[] = {
        {65001, kUtf16, std::string("Caf\xC3\xA9\0", 6), "Caf\xC3\xA9"},
        {1200, 0x14B00002, std::string("A\0B\0\0\0", 6), "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_page);
        // The title goes in as a raw value so that the byte count covers exactly the bytes of the
        // row. The subject is a 16-bit string, which shows that such strings read the same beside
        // either code page.
        auto r = Read(Summary({CodePageProperty(c.code_page), RawProperty(kPidTitle, kVtLpstr, Lpstr(c.stored)),
                               LpwstrProperty(kPidSubject, u"S\u00fcd")}),
                      DocumentSummary({CodePageProperty(1252), LpstrProperty(kPidCompany, "Co")}));
        ASSERT_TRUE(r->completed);
        // One announcement for each property set, in reading order: the summary's Unicode set
        // first, then 1252 from the document summary.
        EXPECT_EQ(r->got.document_charsets, (std::vector<uint32_t>{c.document_charset, kCs1252}));
        const Delivered* title = r->got.Find(kTitle);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(title->text_charsets, std::vector<uint32_t>{kUtf16});
        EXPECT_EQ(title->charsets, std::vector<uint32_t>{kUtf16}) << "UTF-8 text announces UTF-16 once";
        const Delivered* subject = r->got.Find(kSubject);
        ASSERT_NE(subject, nullptr);
        // The literal is split because d is a hexadecimal digit: written together, \xBCd would be
        // read as one escape that does not fit in a char.
        EXPECT_EQ(subject->text,
                  "S\xC3\xBC"
                  "d");
        // Under code page 1252 a 16-bit string is followed by a second announcement that restores
        // 1252, as ValuesByType shows. Here the set in force is UTF-16 already, so one
        // announcement is enough.
        EXPECT_EQ(subject->charsets, std::vector<uint32_t>{kUtf16}) << "no character set to restore";
        // The next property set starts from its own code page, and the marker never reaches the host.
        EXPECT_EQ(r->got.Find(kCompany)->charsets, std::vector<uint32_t>{kCs1252});
        EXPECT_EQ(std::count(r->got.all_charsets.begin(), r->got.all_charsets.end(), kUtf8Marker), 0);
        // The document keeps the character set of the set read last, so the 1252 of the document
        // summary replaces the Unicode one.
        EXPECT_EQ(r->h.ps()->doc.charset, kCs1252);
    }
    // Left as the last code page of the document, a Unicode one reads as UTF-16 afterwards.
    auto last = Read(Summary({CodePageProperty(65001), LpstrProperty(kPidTitle, "T")}), std::nullopt);
    EXPECT_EQ(last->h.ps()->doc.charset, kUtf16);
}

TEST(PropertiesSummaryInformation, ValuesByType) {
    // The defaults are part of the check. A row names only what it expects, and the loop compares
    // the other fields with zero or empty, so a value delivered in the wrong form, such as a
    // number where a host string is due, fails too.
    struct Expect {
        // The low half is the host code and the high half the stored type: 0x30015 is type 3 with
        // code 0x15, and 0x101E0002 is a string vector with code 2. Single strings, 8-bit or
        // 16-bit, leave the high half at zero, so a title is plain 6.
        uint32_t tag = 0;
        std::string text{};
        std::vector<uint32_t> charsets{};
        uint32_t mask = 0;
        std::optional<double> number{};
        std::optional<uint32_t> integer{};
        std::optional<uint32_t> host_string{};
        uint32_t date_origin = 0;
    };
    struct Case {
        const char* what;
        Property property;
        std::optional<Expect> expect;  // none: no group at all
    };
    // A FILETIME counts units of 100 nanoseconds, 864,000,000,000 to a day. Dividing gives 145731
    // whole days, the number the date row expects.
    const uint64_t y2000 = 125911584000000000ull;  // 2000-01-01 00:00 as a FILETIME
    // Editing time is a FILETIME too but is read as a length of time: 6,000,000,000 units at
    // 600,000,000 a minute give 10, sent as a real number under the integer mask. In the vector
    // rows the elements are joined by \x0e. Those literals are split before B, which would
    // otherwise be taken as part of the escape.
    const Case cases[] = {
        {"integer", I4Property(14, 1000), Expect{.tag = 0x30015, .mask = kIntegerMask, .integer = 1000u}},
        {"real", RealProperty(15, 1.5), Expect{.tag = 0x50016, .mask = kRealMask, .number = 1.5}},
        {"boolean true", RawProperty(16, kVtBool, Bytes().u32(1)), Expect{.tag = 0xB0014, .host_string = 65837u}},
        {"boolean false", BoolProperty(16, false), Expect{.tag = 0xB0014, .host_string = 65838u}},
        {"FILETIME 0 is no date", FiletimeProperty(kPidCreated, 0), Expect{.tag = 0x400017}},
        {"2000-01-01", FiletimeProperty(kPidCreated, y2000),
         Expect{.tag = 0x400017, .mask = kDateMask, .number = 145731.0, .date_origin = 2305814}},
        {"total editing time is an elapsed time in minutes", FiletimeProperty(kPidEditTime, 6000000000ull),
         Expect{.tag = 0x40001C, .mask = kIntegerMask, .number = 10.0}},
        {"16-bit string restores the character set", LpwstrProperty(kPidTitle, u"Plan"),
         Expect{.tag = 6, .text = "Plan", .charsets = {kUtf16, kCs1252}}},
        {"string vector: an empty element adds no separator", StringVectorProperty(kPidKeywords, {"A", "", "B"}),
         Expect{.tag = 0x101E0002,
                .text = "A\x0e"
                        "B",
                .charsets = {kCs1252}}},
        {"string vector: an element's bytes after its NUL are passed over",
         RawProperty(kPidKeywords, kVtVectorLpstr,
                     Bytes().u32(2).raw(Lpstr(std::string("A\0x\0", 4))).raw(Lpstr(std::string("B\0", 2)))),
         Expect{.tag = 0x101E0002,
                .text = "A\x0e"
                        "B",
                .charsets = {kCs1252}}},
        {"empty string", RawProperty(kPidTitle, kVtLpstr, Bytes().u32(0)), Expect{.tag = 6}},
        {"a type without a form has an empty group", RawProperty(kPidTitle, 65, Bytes().u32(4).u32(7)),
         Expect{.tag = 0x410006}},
        {"an empty value is passed over", RawProperty(kPidTitle, 0, {}), std::nullopt},
        {"the thumbnail has no host code", RawProperty(17, 71, Bytes().u32(0)), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Read(Summary({CodePageProperty(1252), c.property}), std::nullopt);
        ASSERT_TRUE(r->completed);
        // No group may open for these rows, yet the read has to complete: a value that cannot be
        // delivered is skipped and does not count as damage.
        if (!c.expect) {
            EXPECT_TRUE(r->got.properties.empty());
            continue;
        }
        ASSERT_EQ(r->got.properties.size(), 1u);
        const Delivered& d = r->got.properties[0];
        EXPECT_EQ(d.tag, c.expect->tag);
        EXPECT_EQ(d.code, c.expect->tag & 0xFFFF);
        EXPECT_EQ(d.text, c.expect->text);
        EXPECT_EQ(d.charsets, c.expect->charsets);
        EXPECT_EQ(d.mask, c.expect->mask);
        // Exact comparison is sound here because 1.5, 10 and 145731 have exact double forms. A row
        // with a fraction such as 0.1 would need a tolerance.
        EXPECT_EQ(d.number, c.expect->number);
        EXPECT_EQ(d.integer, c.expect->integer);
        EXPECT_EQ(d.host_string, c.expect->host_string);
        EXPECT_EQ(d.date_origin, c.expect->date_origin);
    }
}

// The two streams hold three real numbers between them, IDs 15 and 16 in the first and 5 in the
// second. Their shared layout must still be defined once, so the record of what has been sent has
// to outlast a single property set.
TEST(PropertiesSummaryInformation, LayoutsAreSentOncePerDocument) {
    auto r = Read(Summary({CodePageProperty(1252), LpstrProperty(kPidTitle, "T"), I4Property(14, 1),
                           RealProperty(15, 2), RealProperty(16, 3), FiletimeProperty(kPidEditTime, 600000000)}),
                  DocumentSummary({CodePageProperty(1252), I4Property(4, 5), RealProperty(5, 6)}), true);
    ASSERT_TRUE(r->completed);
    const Lines& lines = r->h.trace().lines();
    auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    for (const char* mask : {"0xefffffff", "0xdfffffff", "0xcfffffff", "0xbfffffff", "0xafffffff"})
        EXPECT_EQ(count(std::string("49 GroupBegin 0xa0100000 ") + mask + " null"), 1) << mask;
    // Property groups are found by their tag alone, whatever code follows it, so this is the first
    // property of the whole document.
    auto first_property = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("49 GroupBegin 0xa0010004", 0) == 0; });
    auto date_layout = std::find(lines.begin(), lines.end(), "49 GroupBegin 0xa0100000 0xefffffff null");
    EXPECT_LT(date_layout, first_property);
    // Each of the three real numbers refers to the one layout by its mask.
    EXPECT_EQ(count("61 TypedPrefix 0xcfffffff"), 3);
}

TEST(PropertiesSummaryInformation, OtherSectionsAndFormatsAreRead) {
    // A second section of another format is passed over; the summary-information format stored
    // with its first three groups byte-swapped is still read.
    Blob si =
        PropertySet({{"D5CDD502-2E9C-101B-9397-08002B2CF9AE", SectionBytes({LpstrProperty(kPidTitle, "Wrong")})},
                     {"E0859FF2-F94F-6810-AB91-08002B27B3D9", SectionBytes({LpstrProperty(kPidTitle, "Right")})}});
    auto r = Read(si, std::nullopt);
    // A size of 1 shows that the foreign section added nothing. Neither section has a code page
    // property, so a title can be delivered without one.
    ASSERT_EQ(r->got.properties.size(), 1u);
    EXPECT_EQ(r->got.properties[0].text, "Right");
}

// ---- DocumentSummaryInformation --------------------------------------------------------------

TEST(PropertiesDocumentSummary, HeadingPairsAndDocumentPartsFillTheSlots) {
    const std::string long_label = "Twenty-five bytes label";  // 23 characters, 24 with the NUL…
    const std::string label25 = long_label + "!";              // …and 25 with this one
    // Guards the fixture itself: the case is meant to have a label of 25 bytes with its NUL, and
    // an edit to the text would quietly change that.
    ASSERT_EQ(label25.size() + 1, 25u);
    auto r =
        Read(Summary({LpstrProperty(kPidTitle, "T")}),
             DocumentSummary(
                 {CodePageProperty(1252), LpstrProperty(kPidCategory, "Cat"),
                  HeadingPairsProperty({"Start", "Finish", label25, "Work", "Cost", "% Complete", "% Work Complete"}),
                  StringVectorProperty(kPidDocParts, {"Fri 28/11/14", "Fri 28/11/14", "0 days?", "0 hrs", "0.00", "0%",
                                                      "A value over twenty bytes"})}));
    ASSERT_TRUE(r->completed);
    // The two vectors meet by position: label j comes from heading pair j and value j from
    // document part j. "Start" thus stands beside the first date and "% Work Complete" beside the
    // seventh text.
    const mpp::SummarySlot* slots = r->h.ps()->doc.summary;
    EXPECT_STREQ(slots[0].label, "Start");
    EXPECT_STREQ(slots[0].value, "Fri 28/11/14");
    EXPECT_STREQ(slots[6].label, "% Work Complete");
    // Compares 20 characters by explicit length. EXPECT_STREQ needs a terminator, and an overlong
    // label has none, so code that reads a slot must not treat it as a C string without a limit.
    EXPECT_EQ(std::string(slots[2].label, 20), label25.substr(0, 20)) << "kept without a NUL";
    EXPECT_EQ(std::string(slots[6].value, 20), std::string("A value over twenty bytes").substr(0, 20));
    // Heading pairs and document parts reach the host only through the slots.
    ASSERT_EQ(r->got.properties.size(), 2u);
    EXPECT_EQ(r->got.properties[1].code, kCategory);
}

TEST(PropertiesDocumentSummary, SlotsPastTheVectorsElementsStayEmpty) {
    // Two labels but one value, with a company name stored straight after the vector. A reader
    // that went by the number of slots instead of the element count would run on into that
    // property.
    auto r = Read(Summary({}), DocumentSummary({HeadingPairsProperty({"Start", "Finish"}),
                                                StringVectorProperty(kPidDocParts, {"Mon"}),
                                                LpstrProperty(kPidCompany, "Following property")}));
    ASSERT_TRUE(r->completed);
    const mpp::SummarySlot* slots = r->h.ps()->doc.summary;
    EXPECT_STREQ(slots[1].label, "Finish");
    EXPECT_STREQ(slots[0].value, "Mon");
    for (int j = 2; j < 7; ++j) EXPECT_EQ(slots[j].label[0], 0) << j;
    // Starts at 1 where the labels start at 2, because the vector of parts has one element and
    // that of the headings two.
    for (int j = 1; j < 7; ++j) EXPECT_EQ(slots[j].value[0], 0) << j;
}

// A user-defined section's entries: code page, dictionary, then the named properties.
std::vector<Property> UserSection(uint16_t code_page, bool sixteen_bit_names, std::vector<DictionaryName> names) {
    // The order matters to the tests: a delivered code is 500 plus the entry's position counted
    // from 0, so the number in position 2 becomes 502 and the string in position 3 becomes 503.
    // DamageCases also counts on the dictionary being in position 1.
    return {CodePageProperty(code_page), DictionaryProperty(names, sixteen_bit_names),
            I4Property(2, 1000),         LpstrProperty(3, "Text"),
            RealProperty(4, 1.5),        FiletimeProperty(5, 125911584000000000ull)};
}

TEST(PropertiesDocumentSummary, UserDefinedPropertiesAreNamedByTheDictionary) {
    struct Case {
        const char* what;
        uint16_t code_page;
        bool sixteen_bit;
        std::string number_name;
        uint32_t charset_after;
    };
    // The 16-bit row has names of 13, 12 and 10 characters, so both odd and even lengths occur,
    // and a reader that misjudged the padding after one name would lose the names that follow.
    const Case cases[] = {
        {"8-bit names", 1252, false, "CustomNumber", kCs1252},
        {"16-bit names, padded after odd lengths", 1200, true, "CustomNumber1", kUtf16},
        {"UTF-8 names", 65001, false,
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         kUtf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ID 4, the real number, has no name here, and ID 9 names a property that does not exist.
        // Of the four values in the section three are delivered, and the surplus name does no
        // harm.
        std::vector<DictionaryName> names = {
            {2, c.number_name}, {3, "CustomString"}, {5, "CustomDate"}, {9, "Nowhere"}};
        // The first section sets 1252 and the second its own code page, so the checks on the
        // character set below show that a section's code page replaces that of the section before
        // it.
        Blob dsi = PropertySet({{kDocumentSummaryInformationFmtid, SectionBytes({CodePageProperty(1252)})},
                                {kUserDefinedFmtid, SectionBytes(UserSection(c.code_page, c.sixteen_bit, names))}});
        auto r = Read(Summary({}), dsi);
        ASSERT_TRUE(r->completed);
        ASSERT_EQ(r->got.properties.size(), 3u) << "only named properties are delivered";
        const Delivered& number = r->got.properties[0];
        EXPECT_EQ(number.code, 502u) << "the third entry of the section";
        // 0x1F6 is 502, and the 3 above it is the integer's type. The string's tag further down is
        // just 503, since single strings carry no type.
        EXPECT_EQ(number.tag, 0x301F6u);
        EXPECT_EQ(number.name, c.number_name);
        EXPECT_EQ(number.integer, 1000u);
        const Delivered* text = r->got.Named("CustomString");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->code, 503u);
        EXPECT_EQ(text->tag, 503u);
        EXPECT_EQ(text->text, "Text");
        const Delivered* date = r->got.Named("CustomDate");
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->number, 145731.0);
        EXPECT_EQ(r->got.document_charsets.back(), c.code_page == 1252 ? kCs1252 : kUtf16);
        EXPECT_EQ(r->h.ps()->doc.charset, c.charset_after);
        EXPECT_EQ(std::count(r->got.all_charsets.begin(), r->got.all_charsets.end(), kUtf8Marker), 0);
        EXPECT_EQ(r->handles_after_read, 0);
    }
}

TEST(PropertiesDocumentSummary, UserDefinedSectionWithoutDictionaryDeliversNothing) {
    std::vector<Property> section = {CodePageProperty(1252), I4Property(2, 1000), LpstrProperty(3, "Text")};
    auto r = Read(Summary({}), PropertySet({{kUserDefinedFmtid, SectionBytes(section)}}));
    ASSERT_TRUE(r->completed);
    // The number and the string are both well formed; without a dictionary they have no names, and
    // a property without a name is not delivered.
    EXPECT_TRUE(r->got.properties.empty());
}

// A user-defined section read before any other property still defines the date layout before
// its first date.
TEST(PropertiesDocumentSummary, UserDefinedDateWithoutEarlierPropertiesHasItsLayout) {
    auto r =
        Read(Summary({}), PropertySet({{kUserDefinedFmtid, SectionBytes(UserSection(1252, false, {{5, "When"}}))}}));
    ASSERT_EQ(r->got.properties.size(), 1u);
    // The section also holds an integer and a real number, but neither is named, so neither brings
    // in a layout of its own.
    EXPECT_EQ(r->got.layouts, std::vector<uint32_t>{kDateMask});
    EXPECT_EQ(r->got.properties[0].number, 145731.0);
}

// ---- Damaged streams -------------------------------------------------------------------------

// One field of a valid pair of streams broken per case.
struct Damage {
    const char* what;
    Blob si, dsi;
    bool completes;    // false: ends the document as damaged data
    size_t delivered;  // properties delivered before the read ended
};

// Changes a field of a finished stream. It takes its own copy, so one intact blob can serve many
// cases.
Blob WithU32(Blob bytes, size_t offset, uint32_t v) {
    Bytes b(std::move(bytes));
    b.put_u32_at(offset, v);
    return b;
}

// Where things are in a stream of PropertySet: the header and list take 28 + 20 bytes a section;
// a section's index follows its size and count; its values follow the index.
size_t FirstSectionAt(size_t sections) { return 28 + 20 * sections; }
// Skips the section's size and count (8 bytes), 8 bytes of index for each property, and the values
// in front. With the section at 48 and three properties, the first value is at 48 + 8 + 24 = 80.
// This holds only while SectionBytes writes the values in list order with nothing between them.
size_t ValueAt(size_t section_offset, const std::vector<Property>& properties, size_t index) {
    size_t at = section_offset + 8 + 8 * properties.size();
    for (size_t i = 0; i < index; ++i) at += properties[i].value.size();
    return at;
}

std::vector<Damage> DamageCases() {
    const std::vector<Property> summary = {CodePageProperty(1252), LpstrProperty(kPidTitle, "T"),
                                           LpstrProperty(kPidSubject, "S")};
    const Blob si = Summary(summary);
    const Blob dsi = DocumentSummary({CodePageProperty(1252), LpstrProperty(kPidCompany, "Co")});
    // With one section this is 48: its size is at 48, its property count at 52 and its index from
    // 56. The title is the second index entry, so its offset field is at 48 + 8 + 8 + 4 = 68.
    const size_t section = FirstSectionAt(1);
    const std::vector<Property> user = UserSection(1252, false, {{2, "N"}, {3, "S"}});
    // The user-defined section comes first on purpose. If its damage ends the stream, the company
    // in the second section is lost and 2 properties arrive; if it only spoils the names, the
    // company still arrives and makes 3.
    const Blob user_then_summary =
        PropertySet({{kUserDefinedFmtid, SectionBytes(user)},
                     {kDocumentSummaryInformationFmtid, SectionBytes({LpstrProperty(kPidCompany, "Co")})}});
    const size_t user_section = FirstSectionAt(2);
    // A dictionary has no type word: its count is at this offset, the first name's ID 4 bytes on
    // and that name's length 8 bytes on. Ordinary values start with a type word, which is why the
    // string case adds 4.
    const size_t dictionary = ValueAt(user_section, user, 1);
    // The intact pair gives 3: title, subject and company. A damaged summary still leaves the
    // company, 1. The overlong title also counts 1, its own group, opened before the length was
    // refused. A count of 0xFFFFFFFF at 8 bytes an entry comes to 0xFFFFFFF8 in 32 bits, and 8
    // more for the section's header makes 0, which a size check in 32 bits would let through.
    return {
        {"intact", si, dsi, true, 3},
        {"SummaryInformation: not a property set", WithU32(si, 0, 0xFFFF), dsi, true, 1},
        {"SummaryInformation: section count beyond the stream", WithU32(si, 24, 0x7FFFFFFF), dsi, true, 1},
        {"SummaryInformation: section size past the end", WithU32(si, section, 0x10000), dsi, true, 1},
        {"SummaryInformation: property count past the end", WithU32(si, section + 4, 0x01000000), dsi, true, 1},
        // The value is no value: the property is left out (and the set reported damaged).
        {"SummaryInformation: value offset past the end", WithU32(si, section + 8 + 8 + 4, 0x7FFFFFF0), dsi, true, 2},
        {"a string of more than 65,535 bytes", WithU32(si, ValueAt(section, summary, 1) + 4, 70000), dsi, false, 1},
        {"DocumentSummaryInformation: section count beyond the stream", si, WithU32(dsi, 24, 2), true, 2},
        {"DocumentSummaryInformation: property count that wraps in 32 bits", si, WithU32(dsi, section + 4, 0xFFFFFFFF),
         true, 2},
        {"DocumentSummaryInformation: section offset near 4 GB", si, WithU32(dsi, 44, 0xFFFFFFF0), true, 2},
        {"a user-defined section with too many entries ends the stream", si,
         WithU32(user_then_summary, user_section + 4, 0x01000000), true, 2},
        {"a user-defined section larger than the stream ends the stream", si,
         WithU32(user_then_summary, user_section, 0x100000), true, 2},
        {"a dictionary count beyond the stream names nothing", si, WithU32(user_then_summary, dictionary, 0x7FFFFFFF),
         true, 3},
        {"a dictionary count larger than its names", si, WithU32(user_then_summary, dictionary, 40), true, 5},
        {"a name length beyond the stream ends the dictionary", si,
         WithU32(user_then_summary, dictionary + 8, 0xFFFFFFF0), true, 4},
    };
}

TEST(PropertiesDamage, DamagedStreamsEndCleanly) {
    for (const Damage& c : DamageCases()) {
        SCOPED_TRACE(c.what);
        auto r = Read(c.si, c.dsi);
        EXPECT_EQ(r->completed, c.completes);
        EXPECT_EQ(r->got.fatal, c.completes ? 0u : 9u);
        EXPECT_EQ(r->got.properties.size(), c.delivered);
        // A read cut short may leave handles behind for ReleasePropertyTables to free, so this
        // count is checked for completed reads alone. The count after the release must be zero
        // either way.
        if (c.completes) {
            EXPECT_EQ(r->handles_after_read, 0);
        }
        EXPECT_EQ(r->handles_after_release, 0);
    }
}

TEST(PropertiesDamage, OverlongTextsAndVectors) {
    // A 16-bit string past 65,535 characters is damaged data; a vector whose count promises more
    // elements than the stream holds ends where the stream does.
    auto wide = Read(Summary({RawProperty(kPidTitle, kVtLpwstr, Bytes().u32(70000).utf16(u"x"))}), std::nullopt);
    EXPECT_FALSE(wide->completed);
    EXPECT_EQ(wide->got.fatal, 9u);

    const std::vector<Property> keywords = {CodePageProperty(1252), StringVectorProperty(kPidKeywords, {"A", "B"})};
    // The vector's element count follows its type word.
    auto many = Read(WithU32(Summary(keywords), ValueAt(FirstSectionAt(1), keywords, 1) + 4, 0xFFFFFFFF), std::nullopt);
    ASSERT_TRUE(many->completed);
    ASSERT_EQ(many->got.properties.size(), 1u);
    // Only the start is compared. The reader goes on past the two real elements to the end of the
    // stream, and what it makes of the bytes there is left open.
    EXPECT_EQ(many->got.properties[0].text.substr(0, 3),
              "A\x0e"
              "B");

    // A heading-pair label whose byte count runs past the end of the stream.
    const std::vector<Property> pairs = {HeadingPairsProperty({"Start"})};
    // Type word, element count, the label's type, then its byte count.
    auto cut = Read(Summary({}), WithU32(DocumentSummary(pairs), ValueAt(FirstSectionAt(1), pairs, 0) + 12, 0x100));
    // A vector's element count may promise too much, but a byte count that runs past the end is
    // damaged data and ends the document.
    EXPECT_FALSE(cut->completed);
    EXPECT_EQ(cut->got.fatal, 9u);
    EXPECT_EQ(cut->handles_after_release, 0);
}

// Whichever allocation fails, the read either goes on without that table or reports exhausted
// memory, and no handle outlives the release of the tables.
TEST(PropertiesDamage, EveryAllocationMayFail) {
    Blob si = Summary({CodePageProperty(65001), LpstrProperty(kPidTitle, "T\xC3\xA9")});
    Blob dsi = PropertySet(
        {{kDocumentSummaryInformationFmtid, SectionBytes({CodePageProperty(1252), LpstrProperty(kPidCompany, "Co")})},
         {kUserDefinedFmtid, SectionBytes(UserSection(65001, false, {{2, "N\xC3\xA9"}, {3, "S"}}))}});
    auto intact = Read(si, dsi);
    ASSERT_TRUE(intact->completed);
    // The number of properties with no allocation failing, against which the loop recognises a
    // read that went on without a table.
    const size_t all = intact->got.properties.size();
    bool some_failed_quietly = false, some_were_fatal = false;
    for (uint64_t n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // Read is not used here, because the failure has to be armed between opening the project
        // and reading the property sets.
        auto r = std::make_unique<Reading>();
        ASSERT_EQ(r->h.Open(ProjectWithProperties(si, dsi), 1228), 0);
        const uint64_t baseline = mpp::host::LiveHandleCount();
        r->h.session().sink = &r->got;
        mpp::host::FailAllocationAfter(n);
        r->completed = r->h.Guard([&] { mpp::ReadDocumentPropertySets(r->h.ps()); });
        // Zero switches the failure off again, so that the release and the next round's opening
        // are not hit by it.
        mpp::host::FailAllocationAfter(0);
        mpp::ReleasePropertyTables(r->h.ps());
        EXPECT_EQ(mpp::host::LiveHandleCount(), baseline);
        if (r->completed) {
            EXPECT_EQ(r->got.fatal, 0u);
            // A completed read with the full number of properties sets neither flag. That is
            // allowed, for instance when n is larger than the number of allocations the read
            // makes.
            some_failed_quietly |= r->got.properties.size() < all;
        } else {
            // Exhausted memory has a code of its own, distinct from the 9 of damaged data.
            EXPECT_EQ(r->got.fatal, 30u);
            some_were_fatal = true;
        }
        r->h.session().sink = &r->h.trace();
    }
    // Without these two checks the loop could pass even if no failure ever reached the read.
    EXPECT_TRUE(some_failed_quietly);
    EXPECT_TRUE(some_were_fatal);
}

}  // namespace
