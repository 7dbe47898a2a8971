// The text writers on bytes laid out in a stream: double-byte sets, lenient and strict UTF-8,
// UTF-16, and where each stops.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filter/io/stream_reader.h"
#include "filter/properties/code_pages.h"
#include "filter/properties/text_writers.h"
#include "tests/filter/harness.h"
#include "tests/properties/property_fixtures.h"

namespace {

using namespace mpp::fixtures;
using mpp::testing::Harness;
using Lines = std::vector<std::string>;

// The copy goes by the view's length, so zero bytes inside the text survive, and a char such as
// \xE9 comes out as 0xE9 whether char is signed or not.
std::vector<uint8_t> AsBytes(std::string_view s) { return {s.begin(), s.end()}; }

struct Written {
    Lines lines;
    uint32_t position = 0;  // where the stream was left
};

// Runs write over a stream holding bytes (the DocumentSummaryInformation slot of a project).
Written Write(const std::vector<uint8_t>& bytes, const std::function<void(mpp::StreamReader*, ProcState*)>& write) {
    Harness h;
    EXPECT_EQ(h.Open(ProjectWithProperties(PropertySetBytes(kSummaryInformationFmtid, {}), bytes), 1228), 0);
    mpp::StreamReader* r = h.ps()->doc.document_summary_information.reader;
    mpp::ReaderSeek(r, 0, mpp::kReaderSeekSet);
    // Whatever opening the project traced is dropped here, so the lines a test compares are the
    // writer's alone.
    h.trace().clear();
    EXPECT_TRUE(h.Guard([&] { write(r, h.ps()); }));
    return {h.trace().lines(), mpp::ReaderTell(r)};
}

TEST(PropertiesText, CodePageText) {
    struct Case {
        const char* what;
        std::string bytes;
        // An upper bound only: several cases give more than the stream holds, so that a NUL or the
        // stream's end stops the writer first.
        uint32_t count;
        uint32_t charset;
        Lines lines;
        // A NUL that ends the text is consumed, so "Caf\xE9" leaves the stream at 5. When the
        // count ends the text nothing beyond it is read: 2 of "Plan" leaves it at 2.
        uint32_t position;
    };
    const Case cases[] = {
        {"single-byte set: one character per byte",
         std::string("Caf\xE9\0tail", 9),
         9,
         0x14E40100,
         {"129 Run \"Caf\\u00e9\" cs=0x14e40100"},
         5},
        {"the count ends the text before its NUL",
         std::string("Plan\0", 5),
         2,
         0x14E40100,
         {"129 Run \"Pl\" cs=0x14e40100"},
         2},
        {"the stream's end ends it", "Pl", 9, 0x14E40100, {"129 Run \"Pl\" cs=0x14e40100"}, 2},
        {"Shift-JIS lead and trail make one character",
         "\x82\xA0"
         "A\x81\x40",
         6,
         mpp::kCharsetShiftJis,
         {"129 Run \"\\u82a0A\\u8140\" cs=0x13a40000"},
         5},
        {"a lead byte before the NUL is dropped and ends the text",
         std::string("A\x82\0B", 4),
         4,
         mpp::kCharsetShiftJis,
         {"129 Run \"A\" cs=0x13a40000"},
         3},
        {"GBK lead bytes", "\xB0\xA1", 3, mpp::kCharsetGbk, {"129 Run \"\\ub0a1\" cs=0x13a80000"}, 2},
        {"Korean: 0xC9 is no lead byte",
         "\xC9\xB0\xA1",
         4,
         mpp::kCharsetKorean,
         {"129 Run \"\\u00c9\\ub0a1\" cs=0x13b50000"},
         3},
        {"Big5: 0xC7 is no lead byte",
         "\xC7\xA4\x40",
         4,
         mpp::kCharsetBig5,
         {"129 Run \"\\u00c7\\ua440\" cs=0x13b60000"},
         3},
        {"UTF-8 two and three bytes",
         "\xC3\xA9\xE2\x82\xAC",
         6,
         mpp::kCharsetUtf16,
         {"129 Run \"\\u00e9\\u20ac\" cs=0x14b00000"},
         5},
        {"UTF-8 lead without a continuation keeps the lead, loses the next byte",
         "\xC3"
         "AB",
         4,
         mpp::kCharsetUtf16,
         {"129 Run \"\\u00c3B\" cs=0x14b00000"},
         3},
        {"UTF-8 three-byte sequence cut after two",
         "\xE2\x82Z!",
         5,
         mpp::kCharsetUtf16,
         {"129 Run \"\\u2080!\" cs=0x14b00000"},
         4},
        {"nothing before the NUL sends nothing", std::string("\0A", 2), 2, 0x14E40100, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Written w = Write(AsBytes(c.bytes), [&](mpp::StreamReader* r, ProcState* ps) {
            mpp::PutCodePageText(r, c.count, c.charset, ps);
        });
        EXPECT_EQ(w.lines, c.lines);
        EXPECT_EQ(w.position, c.position);
    }
}

// 300 bytes without a NUL make one full run of 256 and a second of 44, and the character set is
// repeated with each.
TEST(PropertiesText, CodePageTextGoesOutInRunsOf256) {
    Written w = Write(std::vector<uint8_t>(300, 'a'),
                      [](mpp::StreamReader* r, ProcState* ps) { mpp::PutCodePageText(r, 300, 0x14E40100, ps); });
    ASSERT_EQ(w.lines.size(), 2u);
    EXPECT_EQ(w.lines[0], "129 Run \"" + std::string(256, 'a') + "\" cs=0x14e40100");
    EXPECT_EQ(w.lines[1], "129 Run \"" + std::string(44, 'a') + "\" cs=0x14e40100");
}

TEST(PropertiesText, DecodeUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t capacity;
        int32_t result;
        std::u16string units;  // stored units
        // The capacity goes in as units available and comes back as units needed after 0 or -1;
        // after -2 it is still the 8 passed in.
        uint32_t needed;       // what the capacity field receives
    };
    // Worked out: C3 5A gives 0x03 * 64 + (0x5A & 0x3F) = 0xC0 + 0x1A = U+00DA, because the second
    // byte's top bits are masked off unchecked. F0 9F 98 80 is U+1F600 and takes a surrogate pair,
    // so the second case needs 1 + 1 + 2 = 4 units. Units decoded before a bad sequence stay
    // stored.
    const Case cases[] = {
        {"ASCII", "Plan", 8, 0, u"Plan", 4},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 8, 0, u"\u00e9\u20ac\U0001F600", 4},
        {"continuation bytes are not checked", "\xC3Z", 8, 0, u"\u00da", 1},
        {"a continuation byte cannot start a sequence", "A\x80", 8, -2, u"A", 8},
        {"a sequence cut by the count", "A\xE2\x82", 8, -2, u"A", 8},
        {"too small a capacity stores what fits and tells what is needed", "abcdef", 4, -1, u"abcd", 6},
        {"no bytes", "", 4, 0, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One unit more than the capacity, filled with a marker, lets the last check see a write
        // just past the end while the memory still belongs to the vector.
        std::vector<uint16_t> units(c.capacity + 1, 0xEEEE);
        uint32_t capacity = c.capacity;
        int32_t result = mpp::DecodeUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), units.data(),
                                         static_cast<uint32_t>(c.bytes.size()), &capacity);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(capacity, c.needed);
        EXPECT_EQ(std::u16string(units.begin(), units.begin() + c.units.size()), c.units);
        EXPECT_EQ(units[c.capacity], 0xEEEE) << "a unit stored past the capacity";
    }
}

// The bytes are decoded strictly first. Only when that succeeds does a Charset line come before
// the text; when it fails, as on a leading 0x80, the whole text goes out byte for byte instead.
TEST(PropertiesText, Utf8Text) {
    struct Case {
        const char* what;
        std::string bytes;  // the count is their size
        Lines lines;
    };
    // The last byte is left out in both ways: 80 61 00 62 00 loses only its final zero, while the
    // zero in the middle stays a character.
    const Case cases[] = {
        {"decoded, the last byte (its NUL) left out",
         std::string("Gr\xC3\xB6\xC3\x9F"
                     "e\0",
                     8),
         {"90 Charset 0x14b00000", "132 HandOver \"Gr\\u00f6\\u00dfe\" cs=0x14b00000"}},
        {"zero units are dropped, so UTF-16 in 8-bit strings reads right",
         std::string("A\0B\0\0\0", 6),
         {"90 Charset 0x14b00000", "132 HandOver \"AB\" cs=0x14b00000"}},
        {"not UTF-8: every byte a character, zeros kept, no character set",
         std::string("\x80"
                     "a\0b\0",
                     5),
         {"132 HandOver \"\\u0080a\\u0000b\" cs=0x14b00000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Written w = Write(AsBytes(c.bytes), [&](mpp::StreamReader* r, ProcState* ps) {
            mpp::PutUtf8Text(r, static_cast<uint32_t>(c.bytes.size()), ps);
        });
        EXPECT_EQ(w.lines, c.lines);
    }
}

TEST(PropertiesText, Utf16Text) {
    // "AB", a zero unit, then "C".
    const std::vector<uint8_t> bytes = {'A', 0, 'B', 0, 0, 0, 'C', 0};
    // The count of 4 covers all 8 bytes, so it is the zero unit that keeps "C" out: three units of
    // two bytes leave the stream at 6.
    Written up_to_zero =
        Write(bytes, [](mpp::StreamReader* r, ProcState* ps) { mpp::PutUtf16Text(r, 4, 0x14b00000, ps); });
    EXPECT_EQ(up_to_zero.lines, Lines{"132 HandOver \"AB\" cs=0x14b00000"});
    EXPECT_EQ(up_to_zero.position, 6u) << "the zero unit is consumed";
    // The count is in 16-bit units, and the character set passed in comes out unchanged with the
    // text.
    Written by_count =
        Write(bytes, [](mpp::StreamReader* r, ProcState* ps) { mpp::PutUtf16Text(r, 1, 0x14e40100, ps); });
    EXPECT_EQ(by_count.lines, Lines{"132 HandOver \"A\" cs=0x14e40100"});
    // Three bytes hold one whole unit; the odd 'B' at the end makes no character.
    Written past_end =
        Write({'A', 0, 'B'}, [](mpp::StreamReader* r, ProcState* ps) { mpp::PutUtf16Text(r, 9, 0x14b00000, ps); });
    EXPECT_EQ(past_end.lines, Lines{"132 HandOver \"A\" cs=0x14b00000"});
}

// A name or vector element longer than the host buffer's 16-bit capacity is cut at 65,535
// characters instead of overrunning the buffer.
TEST(PropertiesText, TextsLongerThanTheHostBufferAreCut) {
    const uint32_t n = 70000;
    std::vector<uint8_t> eight(n, 'x');
    Written utf8 = Write(eight, [&](mpp::StreamReader* r, ProcState* ps) { mpp::PutUtf8Text(r, n, ps); });
    ASSERT_EQ(utf8.lines.size(), 2u);
    EXPECT_EQ(utf8.lines[1], "132 HandOver \"" + std::string(65535, 'x') + "\" cs=0x14b00000");

    std::vector<uint8_t> sixteen;
    for (uint32_t i = 0; i < n; ++i) sixteen.insert(sixteen.end(), {'y', 0});
    Written utf16 =
        Write(sixteen, [&](mpp::StreamReader* r, ProcState* ps) { mpp::PutUtf16Text(r, n, 0x14b00000, ps); });
    ASSERT_EQ(utf16.lines.size(), 1u);
    EXPECT_EQ(utf16.lines[0], "132 HandOver \"" + std::string(65535, 'y') + "\" cs=0x14b00000");
}

// For many code pages the upper half is 0x1000 plus the code page: 1252 is 0x4E4, which gives
// 0x14E4. For 65000 the user value 0xFDE80100 + 0x10000000 passes 32 bits and leaves 0x0DE80100.
TEST(PropertiesText, CodePageCharsets) {
    struct Case {
        uint16_t code_page;
        uint32_t section, user;
    };
    const Case cases[] = {
        {1252, 0x14E40100, 0x14E40100},
        {1251, 0x14E30100, 0x14E30100},
        {932, 0x13A40000, 0x13A40000},
        {950, 0x13B60000, 0x13B60000},
        {1200, 0x14B00002, 0x14b00000},
        {65001, 0x14b00000, 0x14b00000},
        {500, 0x01F40100 + 0x40000000, 0x11F40100},
        {10000, 0x80000100, 0x80000100},
        {10001, 0x800B0000, 0x80010100},
        {10011, 0x00020100, 0x800B0100},
        {10017, 0x00020100, 0x27210100 + 0x10000000},
        {20001, 0x13B60000, 0x4E210100 + 0x10000000},
        {20004, 0x00050000, 0x4E240100 + 0x10000000},
        {20273, 0x41110100, 0x4F310100 + 0x10000000},
        {65000, 0x000B000C, 0x0DE80100},  // the scaled code page wraps in 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mpp::SectionCharset(c.code_page), c.section) << c.code_page;
        EXPECT_EQ(mpp::UserSectionCharset(c.code_page), c.user) << c.code_page;
    }
}

}  // namespace
