// The RTF converter behind the notes support filter: the text a reader of a note sees, and how
// it copes with damaged documents.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/services/charset.h"
#include "host/services/rtf.h"

namespace {

using mpp::host::RtfSourceText;
using mpp::host::RtfToText;

std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Converts to UTF-8 so that expectations can be plain literals. `max_units` applies before that
// conversion, so it does not count UTF-8 bytes.
std::string Text(std::string_view rtf, size_t max_units = mpp::host::kMaxRtfTextUnits) {
    return mpp::host::Utf8(RtfToText(Bytes(rtf), max_units));
}

struct Case {
    const char* what;
    // A std::string keeps its own length, so a case may contain a NUL.
    std::string rtf;
    std::string text;  // UTF-8
};

void ExpectAll(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    for (const Case& c : cases) EXPECT_EQ(Text(c.rtf), c.text) << c.what << ": " << c.rtf;
}

// One space after a control word is swallowed as its delimiter, so the two spaces after \b0 leave
// one in the text. A cell gives a tab and a row a line break that replaces the last cell's tab:
// "a\cell b\cell\row c" becomes a, tab, b, newline, c. Breaks are trimmed at the end of the text
// but kept at its start.
TEST(RtfToText, CharactersAndEscapes) {
    ExpectAll({
        {"plain text", R"({\rtf1\ansi Hello world})", "Hello world"},
        {"escaped specials", R"({\rtf1 a\\b\{c\}d})", "a\\b{c}d"},
        {"the delimiter space belongs to the word", R"({\rtf1\b bold\b0  two})", "bold two"},
        {"source line ends are not text", "{\\rtf1 a\r\nb\nc}", "abc"},
        {"a backslash before a line end is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
        {"paragraphs and lines", R"({\rtf1 one\par two\line three})", "one\ntwo\nthree"},
        {"trailing breaks are trimmed", R"({\rtf1 one\par\par\line})", "one"},
        {"leading breaks stay", R"({\rtf1\par one})", "\none"},
        {"tabs", "{\\rtf1 a\\tab b\tc}", "a\tb\tc"},
        {"table cells and rows", R"({\rtf1 a\cell b\cell\row c\cell\row})", "a\tb\nc"},
        {"named characters", R"({\rtf1 \lquote x\rquote  \ldblquote y\rdblquote  \emdash\endash\bullet})",
         "\u2018x\u2019 \u201Cy\u201D \u2014\u2013\u2022"},
        {"control symbols", R"({\rtf1 a\~b\_c\-d\:e})", "a\u00A0b\u2011cde"},
        {"unknown words are formatting", R"({\rtf1\pard\plain\f0\fs20\cf1\highlight2 x\nosuchword12 y})", "xy"},
    });
}

// A byte escape is decoded with the selected font's charset if it has one, else with the
// document's code page. In the \fcharset row, E9 is é under \f0, CF is П inside the \f1 group, and
// closing that group brings \f0 back. Double-byte pages join two bytes however each is written:
// \'83 followed by the letter e (65) is テ. A lead byte with no partner becomes U+FFFD.
TEST(RtfToText, CodePages) {
    ExpectAll({
        {"1252 by \\ansicpg", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", "café €"},
        {"1252 when nothing says otherwise", R"({\rtf1 caf\'e9})", "café"},
        {"upper-case hex digits", R"({\rtf1 caf\'E9})", "café"},
        {"1251 by \\ansicpg", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
        {"a font's \\fcharset wins where the font is selected",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f0 \'e9{\f1 \'cf}\'e9})", "éПé"},
        {"\\plain goes back to the default font",
         R"({\rtf1\deff0{\fonttbl{\f0 Arial;}{\f1\fcharset161 Greek;}}\f1 \'e1\plain \'e1})", "αá"},
        {"double-byte characters from two escapes", R"({\rtf1\ansi\ansicpg932 \'82\'a0})", "あ"},
        {"a double-byte trail byte written as a letter", R"({\rtf1\ansi\ansicpg932 \'83e})", "テ"},
        {"a byte that is no character", R"({\rtf1\ansi\ansicpg932 a\'82})", "a\uFFFD"},
        {"an unknown code page reads as 1252", R"({\rtf1\ansi\ansicpg65000 \'e9})", "é"},
    });
}

TEST(RtfToText, Unicode) {
    ExpectAll({
        {"one fallback character", R"({\rtf1\uc1 \u8364?x})", "€x"},
        {"one fallback is the default", R"({\rtf1 \u8364?x})", "€x"},
        {"the fallback may be an escape", R"({\rtf1\uc1\u8364\'80x})", "€x"},
        {"two fallback characters", R"({\rtf1\uc2\u8364\'80\'80y})", "€y"},
        {"no fallback", R"({\rtf1\uc0\u8364 y})", "€y"},
        {"a control word counts as a fallback character", R"({\rtf1\u8364\par x})", "€x"},
        {"negative values wrap to 65536 + N: a surrogate pair", R"({\rtf1\u-10179?\u-8704?})", "😀"},
        {"\\uc is scoped to its group", R"({\rtf1{\uc2 \u8364 ab}\u8364 cd})", "€€d"},
        {"a fallback stops at a brace", R"({\rtf1\uc3\u8364{x}y})", "€xy"},
        {"\\u without a number is nothing", R"({\rtf1 a\u b})", "ab"},
    });
}

TEST(RtfToText, GroupsAndSkippedDestinations) {
    ExpectAll({
        {"nested groups", R"({\rtf1 {a{b{c}}}d})", "abcd"},
        {"tables, information and pictures",
         R"({\rtf1{\fonttbl{\f0\fswiss\fcharset0 Arial;}}{\colortbl;\red255\green0\blue0;})"
         R"({\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}text{\pict\pngblip 89504e47}})",
         "text"},
        {"objects and their results", R"({\rtf1 a{\object\objemb{\*\objdata 0102}{\result shown}}b})", "ab"},
        {"every \\* destination", R"({\rtf1{\*\generator Riched20;}{\*\mmathPr\mwrapIndent1440}x{\*\unknown{y}}})",
         "x"},
        {"headers, footers and footnotes", R"({\rtf1{\header h}{\footer f}a{\footnote n}})", "a"},
        {"a field shows its result", R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}})", "link"},
        {"field instructions written without \\*", R"({\rtf1{\field{\fldinst PAGE}{\fldrslt 3}}})", "3"},
        {"binary data is skipped by its length", R"({\rtf1{\pict\bin4 }}{}}ok})", "ok"},
        {"a note as Project writes it",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang2057{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 "
         "Calibri;}}\r\n{\\*\\generator Riched20 14.0.7155.5000;}{\\*\\mmathPr\\mwrapIndent1440}\\viewkind4\\uc1\r\n"
         "\\pard\\f0\\fs20 Project: &p\\par\r\nDate: &D\\par\r\n}\r\n",
         "Project: &p\nDate: &D"},
    });
}

// The lengths 21 and 13 are given explicitly because a string built from a bare literal would stop
// at its first NUL. The second document must not be read as a continuation of the first.
TEST(RtfToText, EndOfDocument) {
    ExpectAll({
        {"the NUL after a note", std::string("{\\rtf1 ab}\0{\\rtf1 cd}", 21), "ab"},
        {"a NUL inside the document", std::string("{\\rtf1 ab\0cd}", 13), "ab"},
        {"text after the document's group", R"({\rtf1 ab}cd)", "ab"},
    });
}

// Damage never produces an error here, just the text that could be read. A hex escape with one
// digit is dropped along with that digit, while the x after it stays. A negative binary length
// skips nothing, and an oversized length or fallback count swallows the rest of the document.
TEST(RtfToText, DamagedDocuments) {
    ExpectAll({
        {"unclosed groups", R"({\rtf1 a{b{c)", "abc"},
        {"a stray closing brace ends the document", R"({\rtf1 a}}b)", "a"},
        {"a truncated hex escape", R"({\rtf1 ab\')", "ab"},
        {"half a hex escape", R"({\rtf1 ab\'4)", "ab"},
        {"a hex escape with one digit", R"({\rtf1 ab\'4x})", "abx"},
        {"a backslash at the end", R"({\rtf1 ab\)", "ab"},
        {"a word at the end", R"({\rtf1 ab\par)", "ab"},
        {"a binary length past the end", R"({\rtf1 ab\bin999999999999999 cd})", "ab"},
        {"a negative binary length", R"({\rtf1 a\bin-5 b})", "ab"},
        {"an absurd fallback count", R"({\rtf1\uc2000000000\u65 skipped})", "A"},
        {"nothing but a signature", R"({\rtf)", ""},
        {"empty", "", ""},
        {"text outside any group", R"(abc)", ""},
    });
}

TEST(RtfToText, DeepNestingIsBounded) {
    const size_t depth = 100000;
    std::string open(depth, '{'), close(depth, '}');
    // Text below the bound is dropped, yet the braces are still counted: "b" appears because all
    // 100000 closing braces were matched before it.
    EXPECT_EQ(Text("{\\rtf1 a" + open + "deep" + close + "b}"), "ab");
    EXPECT_EQ(Text("{\\rtf1 a" + open + "deep"), "a");
    // Groups up to the bound keep their text.
    std::string some(mpp::host::kMaxRtfGroupDepth - 1, '{'), some_close(mpp::host::kMaxRtfGroupDepth - 1, '}');
    // The document's own group takes one level, hence the bound minus one.
    EXPECT_EQ(Text("{\\rtf1 a" + some + "kept" + some_close + "b}"), "akeptb");
}

TEST(RtfToText, OutputIsCapped) {
    EXPECT_EQ(Text(R"({\rtf1 abcdefgh})", 5), "abcde");
    // Four units, although the é makes the UTF-8 result five bytes long.
    EXPECT_EQ(Text(R"({\rtf1 caf\'e9\'e9\'e9})", 4), "café");
    EXPECT_EQ(Text(R"({\rtf1 ab\par cd})", 3), "ab");  // the cut lands on a break, which is trimmed
}

TEST(RtfSourceText, KeepsTheRtfUpToItsNul) {
    // 15 bytes of RTF, the NUL and "tail" make 20. The escape comes back as written, since this
    // function shows the source and decodes nothing.
    std::string rtf("{\\rtf1 caf\\'e9}\0tail", 20);
    EXPECT_EQ(mpp::host::Utf8(RtfSourceText(Bytes(rtf))), "{\\rtf1 caf\\'e9}");
    EXPECT_EQ(mpp::host::Utf8(RtfSourceText(Bytes("{\\rtf1 \xe9}"))), "{\\rtf1 é}");  // a byte is one unit
    EXPECT_EQ(RtfSourceText(Bytes("{\\rtf1 abc}"), 4).size(), 4u);
}

TEST(LooksLikeRtf, Signature) {
    for (auto [bytes, rtf] : std::vector<std::pair<std::string, bool>>{{"{\\rtf1\\ansi", true},
                                                                       {"{\\rtf", true},
                                                                       {"{\\rt", false},
                                                                       {"rtf", false},
                                                                       {"", false},
                                                                       {" {\\rtf1", false},
                                                                       {"{\\RTF1", false}})
        EXPECT_EQ(mpp::host::LooksLikeRtf(Bytes(bytes)), rtf) << bytes;
}

}  // namespace
