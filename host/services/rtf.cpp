#include "host/services/rtf.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mpp::host {

namespace {

constexpr uint32_t kDefaultCodePage = 1252;
// A control word's parameter has at most this many significant digits; further digits are
// read and dropped, so an absurd number cannot overflow.
constexpr size_t kMaxParameterDigits = 9;
// Font table entries kept; a table longer than this is damaged, its further fonts read in the
// document's code page.
constexpr size_t kMaxFonts = 4096;
// Text bytes gathered before they are decoded, so that the text cap is noticed early.
constexpr size_t kPendingFlushBytes = 4096;

enum class Destination : uint8_t {
    kText,      // the document's text
    kSkip,      // not text: tables, pictures, objects, \* destinations …
    kFontTable  // not text, but its fonts' character sets are taken
};

enum class Action : uint8_t {
    kBreak,         // a line break
    kRow,           // the end of a table row: a line break instead of the last cell's tab
    kUnit,          // one character
    kSkip,          // the group is a destination that holds no text
    kFontTable,     // the group is the font table
    kFont,          // \fN: defines font N in the font table, selects it elsewhere
    kFontCharset,   // \fcharsetN of the font being defined
    kFontCodePage,  // \cpgN of the font being defined
    kDefaultFont,   // \deffN
    kAnsiCodePage,  // \ansicpgN: the document's code page
    kCharacterSet,  // \ansi, \mac, \pc, \pca: the document's code page before \ansicpg
    kPlain,         // \plain: back to the default font
    kUnicode,       // \uN
    kUnicodeSkip,   // \ucN
    kBinary         // \binN: N bytes of binary data follow
};

struct Keyword {
    std::string_view word;
    Action action;
    uint32_t value;  // the character of kUnit, the code page of kCharacterSet
};

// Sorted by word (checked below) so that a lookup bisects. Words not listed are formatting that
// plain text does without.
constexpr Keyword kKeywords[] = {
    {"ansi", Action::kCharacterSet, 1252},
    {"ansicpg", Action::kAnsiCodePage, 0},
    {"author", Action::kSkip, 0},
    {"bin", Action::kBinary, 0},
    {"bkmkend", Action::kSkip, 0},
    {"bkmkstart", Action::kSkip, 0},
    {"bullet", Action::kUnit, 0x2022},
    {"cell", Action::kUnit, u'\t'},
    {"colortbl", Action::kSkip, 0},
    {"comment", Action::kSkip, 0},
    {"cpg", Action::kFontCodePage, 0},
    {"datafield", Action::kSkip, 0},
    {"deff", Action::kDefaultFont, 0},
    {"emdash", Action::kUnit, 0x2014},
    {"emspace", Action::kUnit, 0x2003},
    {"endash", Action::kUnit, 0x2013},
    {"enspace", Action::kUnit, 0x2002},
    {"f", Action::kFont, 0},
    {"fcharset", Action::kFontCharset, 0},
    {"filetbl", Action::kSkip, 0},
    {"fldinst", Action::kSkip, 0},
    {"fonttbl", Action::kFontTable, 0},
    {"footer", Action::kSkip, 0},
    {"footerf", Action::kSkip, 0},
    {"footerl", Action::kSkip, 0},
    {"footerr", Action::kSkip, 0},
    {"footnote", Action::kSkip, 0},
    {"header", Action::kSkip, 0},
    {"headerf", Action::kSkip, 0},
    {"headerl", Action::kSkip, 0},
    {"headerr", Action::kSkip, 0},
    {"info", Action::kSkip, 0},
    {"ldblquote", Action::kUnit, 0x201C},
    {"line", Action::kBreak, 0},
    {"listoverridetable", Action::kSkip, 0},
    {"listtable", Action::kSkip, 0},
    {"lquote", Action::kUnit, 0x2018},
    {"ltrmark", Action::kUnit, 0x200E},
    {"mac", Action::kCharacterSet, 10000},
    {"nestcell", Action::kUnit, u'\t'},
    {"nestrow", Action::kRow, 0},
    {"nonshppict", Action::kSkip, 0},
    {"object", Action::kSkip, 0},
    {"page", Action::kBreak, 0},
    {"par", Action::kBreak, 0},
    {"pc", Action::kCharacterSet, 437},
    {"pca", Action::kCharacterSet, 850},
    {"pict", Action::kSkip, 0},
    {"plain", Action::kPlain, 0},
    {"pn", Action::kSkip, 0},
    {"private", Action::kSkip, 0},
    {"qmspace", Action::kUnit, 0x2005},
    {"rdblquote", Action::kUnit, 0x201D},
    {"revtbl", Action::kSkip, 0},
    {"row", Action::kRow, 0},
    {"rquote", Action::kUnit, 0x2019},
    {"rsidtbl", Action::kSkip, 0},
    {"rtlmark", Action::kUnit, 0x200F},
    {"rxe", Action::kSkip, 0},
    {"sect", Action::kBreak, 0},
    {"shp", Action::kSkip, 0},
    {"stylesheet", Action::kSkip, 0},
    {"tab", Action::kUnit, u'\t'},
    {"tc", Action::kSkip, 0},
    {"template", Action::kSkip, 0},
    {"txe", Action::kSkip, 0},
    {"u", Action::kUnicode, 0},
    {"uc", Action::kUnicodeSkip, 0},
    {"xe", Action::kSkip, 0},
    {"xmlnstbl", Action::kSkip, 0},
    {"zwj", Action::kUnit, 0x200D},
    {"zwnj", Action::kUnit, 0x200C},
};

constexpr bool KeywordsSorted() {
    for (size_t i = 1; i < std::size(kKeywords); ++i)
        if (!(kKeywords[i - 1].word < kKeywords[i].word)) return false;
    return true;
}
static_assert(KeywordsSorted(), "kKeywords must stay sorted by word");

const Keyword* FindKeyword(std::string_view word) {
    auto it = std::lower_bound(std::begin(kKeywords), std::end(kKeywords), word,
                               [](const Keyword& k, std::string_view w) { return k.word < w; });
    return it != std::end(kKeywords) && it->word == word ? it : nullptr;
}

// Code pages of the \fcharset values; 0 (ANSI), 1 (default), 2 (symbol) and any other value read
// in the document's code page.
struct CharsetCodePage {
    int32_t charset;
    uint32_t code_page;
};
constexpr CharsetCodePage kCharsetCodePages[] = {
    {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950}, {161, 1253}, {162, 1254},
    {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}, {255, 437},
};

uint32_t CodePageOfCharset(int32_t charset) {
    for (const CharsetCodePage& c : kCharsetCodePages)
        if (c.charset == charset) return c.code_page;
    return 0;
}

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decoders from code pages to UTF-16, opened on first use and closed with the reader.
class CodePageDecoders {
public:
    CodePageDecoders() = default;
    ~CodePageDecoders() {
        for (auto& [cp, cd] : open_)
            if (cd != kNone) iconv_close(cd);
    }
    CodePageDecoders(const CodePageDecoders&) = delete;
    CodePageDecoders& operator=(const CodePageDecoders&) = delete;

    // Appends the characters of bytes in code page cp to *out, at most room units. A byte that
    // starts no character of the set becomes U+FFFD; a set glibc does not know reads as 1252.
    void Decode(uint32_t cp, const std::string& bytes, std::u16string* out, size_t room) {
        iconv_t cd = Decoder(cp);
        if (cd == kNone && cp != kDefaultCodePage) cd = Decoder(kDefaultCodePage);
        if (cd == kNone) {
            for (size_t i = 0; i < bytes.size() && out->size() < room; ++i)
                out->push_back(static_cast<uint8_t>(bytes[i]));
            return;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::string input = bytes;  // iconv wants a mutable pointer
        char* in = input.data();
        size_t in_left = input.size();
        std::array<char, 1024> buffer;
        while (in_left > 0 && out->size() < room) {
            char* o = buffer.data();
            size_t o_left = buffer.size();
            size_t r = iconv(cd, &in, &in_left, &o, &o_left);
            int error = r == static_cast<size_t>(-1) ? errno : 0;
            size_t produced = buffer.size() - o_left;
            for (size_t i = 0; i + 1 < produced && out->size() < room; i += 2)
                out->push_back(
                    static_cast<char16_t>(static_cast<uint8_t>(buffer[i]) | static_cast<uint8_t>(buffer[i + 1]) << 8));
            if (error == 0 || (error == E2BIG && produced != 0)) continue;
            // An invalid or incomplete sequence: one byte is given up, so the loop moves on.
            if (out->size() < room) out->push_back(u'\uFFFD');
            ++in;
            --in_left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

    iconv_t Decoder(uint32_t cp) {
        auto it = open_.find(cp);
        if (it != open_.end()) return it->second;
        std::string name = cp == 10000 ? "MACINTOSH" : "CP" + std::to_string(cp);
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        open_.emplace(cp, cd);
        return cd;
    }

    std::unordered_map<uint32_t, iconv_t> open_;
};

class RtfReader {
public:
    RtfReader(std::span<const uint8_t> in, size_t max_units) : in_(in), max_units_(max_units) {}

    std::u16string Read() {
        while (pos_ < in_.size() && !done_ && !full_) {
            uint8_t c = in_[pos_++];
            switch (c) {
                case 0: done_ = true; break;  // the NUL after a note
                case '{': OpenGroup(); break;
                case '}': CloseGroup(); break;
                case '\\': Control(); break;
                case '\r':
                case '\n': break;  // line ends of the RTF source are not text
                case '\t': Character(u'\t'); break;
                default: TextByte(c); break;
            }
        }
        Flush();
        while (!out_.empty() && out_.back() == u'\n') out_.pop_back();
        return std::move(out_);
    }

private:
    struct Group {
        Destination destination = Destination::kText;
        int32_t font = -1;          // the font selected with \f, -1: the default font
        uint32_t unicode_skip = 1;  // \ucN: fallback characters after each \uN
    };

    bool InText() const {
        return !groups_.empty() && overflow_ == 0 && groups_.back().destination == Destination::kText;
    }

    void OpenGroup() {
        Flush();
        skip_ = 0;  // a fallback never reaches past a brace
        if (overflow_ > 0 || groups_.size() >= kMaxRtfGroupDepth) {
            ++overflow_;
            return;
        }
        groups_.push_back(groups_.empty() ? Group{} : groups_.back());
    }

    void CloseGroup() {
        Flush();
        skip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (!groups_.empty()) groups_.pop_back();
        if (groups_.empty()) done_ = true;  // the document's own group is closed
    }

    // The code page of the text in the current group.
    uint32_t CodePage() const {
        int32_t font = groups_.empty() || groups_.back().font < 0 ? default_font_ : groups_.back().font;
        auto it = fonts_.find(font);
        return it != fonts_.end() && it->second != 0 ? it->second : document_code_page_;
    }

    // A byte of text in the current code page; several in a row decode together, as a
    // double-byte character needs.
    void TextByte(uint8_t byte) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (!InText()) return;
        uint32_t cp = CodePage();
        if (!pending_.empty() && cp != pending_code_page_) Flush();
        pending_code_page_ = cp;
        pending_.push_back(static_cast<char>(byte));
        if (pending_.size() >= kPendingFlushBytes) Flush();
    }

    // A character given as such (an escape, \uN, a line break).
    void Character(char16_t unit) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        Put(unit);
    }

    void Put(char16_t unit) {
        if (!InText()) return;
        Flush();
        if (out_.size() < max_units_)
            out_.push_back(unit);
        else
            full_ = true;
    }

    void Flush() {
        if (pending_.empty()) return;
        bool ascii = std::all_of(pending_.begin(), pending_.end(), [](char c) { return (c & 0x80) == 0; });
        if (ascii) {
            for (char c : pending_) {
                if (out_.size() >= max_units_) break;
                out_.push_back(static_cast<char16_t>(c));
            }
        } else {
            decoders_.Decode(pending_code_page_, pending_, &out_, max_units_);
        }
        if (out_.size() >= max_units_) full_ = true;
        pending_.clear();
    }

    void Control() {
        if (pos_ >= in_.size()) return;  // a backslash at the very end
        uint8_t c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
        std::string_view word(reinterpret_cast<const char*>(in_.data()) + start, pos_ - start);
        bool negative = false;
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        bool has_parameter = false;
        int32_t parameter = 0;
        size_t digits = 0;
        for (; pos_ < in_.size() && IsDigit(in_[pos_]); ++pos_, ++digits) {
            has_parameter = true;
            if (digits < kMaxParameterDigits) parameter = parameter * 10 + (in_[pos_] - '0');
        }
        if (negative) parameter = -parameter;
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
        Word(word, has_parameter, parameter);
    }

    void Symbol(uint8_t c) {
        switch (c) {
            case '\\':
            case '{':
            case '}': TextByte(c); return;
            case '\'': HexByte(); return;
            case '~': Character(u'\u00A0'); return;
            case '_': Character(u'\u2011'); return;
            case '\r':
            case '\n': Character(u'\n'); return;  // a backslash before a line end is \par
            case '*':
                if (!groups_.empty()) groups_.back().destination = Destination::kSkip;
                return;
            default:
                // \- (optional hyphen), \: and \| stand for nothing in plain text; anything else
                // is unknown and counts as a fallback character like any other symbol.
                if (skip_ > 0) --skip_;
                return;
        }
    }

    void HexByte() {
        int high = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
        if (high < 0) return;
        ++pos_;
        int low = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
        if (low < 0) return;  // half an escape: dropped
        ++pos_;
        TextByte(static_cast<uint8_t>(high * 16 + low));
    }

    void Word(std::string_view word, bool has_parameter, int32_t parameter) {
        const Keyword* k = FindKeyword(word);
        if (skip_ > 0) {
            // A control word inside a \uN fallback is one of its characters.
            --skip_;
            if (k != nullptr && k->action == Action::kBinary) SkipBinary(parameter);
            return;
        }
        if (k == nullptr) return;
        Group* g = groups_.empty() ? nullptr : &groups_.back();
        bool in_font_table = g != nullptr && g->destination == Destination::kFontTable;
        switch (k->action) {
            case Action::kBreak: Put(u'\n'); break;
            case Action::kRow:
                if (InText()) {
                    Flush();
                    if (!out_.empty() && out_.back() == u'\t') out_.pop_back();
                }
                Put(u'\n');
                break;
            case Action::kUnit: Put(static_cast<char16_t>(k->value)); break;
            case Action::kSkip:
                if (g != nullptr) g->destination = Destination::kSkip;
                break;
            case Action::kFontTable:
                if (g != nullptr && g->destination == Destination::kText) g->destination = Destination::kFontTable;
                break;
            case Action::kFont:
                if (!has_parameter || g == nullptr) break;
                if (in_font_table) {
                    table_font_ = parameter;
                    if (fonts_.size() < kMaxFonts) fonts_.emplace(parameter, 0);
                } else {
                    Flush();
                    g->font = parameter;
                }
                break;
            case Action::kFontCharset:
                if (in_font_table) SetFontCodePage(CodePageOfCharset(parameter));
                break;
            case Action::kFontCodePage:
                if (in_font_table && parameter > 0) SetFontCodePage(static_cast<uint32_t>(parameter));
                break;
            case Action::kDefaultFont:
                if (has_parameter) default_font_ = parameter;
                break;
            case Action::kAnsiCodePage:
                Flush();
                if (parameter > 0) document_code_page_ = static_cast<uint32_t>(parameter);
                break;
            case Action::kCharacterSet:
                Flush();
                document_code_page_ = k->value;
                break;
            case Action::kPlain:
                Flush();
                if (g != nullptr) g->font = -1;
                break;
            case Action::kUnicode:
                if (!has_parameter) break;
                Put(static_cast<char16_t>(static_cast<uint32_t>(parameter) & 0xFFFF));
                if (g != nullptr) skip_ = g->unicode_skip;
                break;
            case Action::kUnicodeSkip:
                if (g != nullptr) g->unicode_skip = parameter > 0 ? static_cast<uint32_t>(parameter) : 0;
                break;
            case Action::kBinary: SkipBinary(parameter); break;
        }
    }

    void SetFontCodePage(uint32_t cp) {
        auto it = fonts_.find(table_font_);
        if (it != fonts_.end() && cp != 0) it->second = cp;
    }

    void SkipBinary(int32_t count) {
        if (count <= 0) return;
        pos_ += std::min(static_cast<size_t>(count), in_.size() - pos_);
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    size_t max_units_;
    bool done_ = false;
    bool full_ = false;

    std::vector<Group> groups_;  // the open groups, innermost last
    size_t overflow_ = 0;        // groups open beyond kMaxRtfGroupDepth
    uint32_t skip_ = 0;          // fallback characters of the last \uN still to skip

    uint32_t document_code_page_ = kDefaultCodePage;
    int32_t default_font_ = 0;
    int32_t table_font_ = -1;                      // the font the font table is defining
    std::unordered_map<int32_t, uint32_t> fonts_;  // font number → code page, 0: the document's

    std::string pending_;  // text bytes not yet decoded, all in pending_code_page_
    uint32_t pending_code_page_ = kDefaultCodePage;
    CodePageDecoders decoders_;
    std::u16string out_;
};

}  // namespace

bool LooksLikeRtf(std::span<const uint8_t> bytes) {
    static constexpr char kSignature[] = "{\\rtf";
    constexpr size_t n = sizeof kSignature - 1;
    return bytes.size() >= n && std::memcmp(bytes.data(), kSignature, n) == 0;
}

std::u16string RtfToText(std::span<const uint8_t> rtf, size_t max_units) { return RtfReader(rtf, max_units).Read(); }

std::u16string RtfSourceText(std::span<const uint8_t> rtf, size_t max_units) {
    std::u16string out;
    for (size_t i = 0; i < rtf.size() && rtf[i] != 0 && out.size() < max_units; ++i) out.push_back(rtf[i]);
    return out;
}

}  // namespace mpp::host
