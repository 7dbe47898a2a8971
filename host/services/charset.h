// Character sets of the filter's text: the host codes that SO_CHARSET, SO_RUN and SO_HAND_OVER carry,
// and the decoding of 16-bit units written in them into UTF-8.
//
// A host code names UTF-16 (0x14b00000, and 0x14B00002 for code page 1200) or a code page:
//   cp × 65,536 + 0x10000100   single-byte Windows code pages (1252 → 0x14E40100)
//   cp × 65,536 + 0x10000000   the double-byte sets 932, 936, 949 and 950 (932 → 0x13A40000)
//   cp × 65,536 + 0x40000100   EBCDIC code pages (500, 870, 1026, and 273 … 871 for 20273 …)
//   (cp − 10000) × 65,536 + 0x80000100   Macintosh code pages (10000 → 0x80000100)
// Anything else is unknown, and its units are read as Unicode (so bytes as Latin-1).
#ifndef MPP_HOST_CHARSET_H
#define MPP_HOST_CHARSET_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mpp::host {

struct CharsetInfo {
    enum class Form { kUnicode, kCodePage };
    Form form = Form::kUnicode;
    uint32_t code_page = 0;
    // The converter's name for iconv; empty when glibc has none (the units are then read as
    // Unicode, like an unknown set).
    std::string iconv_name;
    // The host code whose lead bytes (UTIsLeadByte) mark the double-byte characters of this
    // set, 0 for a single-byte set.
    uint32_t lead_bytes = 0;
};

// UTF-8 form of UTF-16 units (unpaired surrogates become U+FFFD).
std::string Utf8(const std::u16string& units);
std::string Utf8(const uint16_t* units, size_t count);

// What a host character-set code stands for. Unknown codes are Unicode.
CharsetInfo DescribeCharset(uint32_t charset);

// Collects 16-bit units, each in the character set it was written in, and turns them into
// UTF-8. In a code-page set a unit up to 0xFF is one byte and a double-byte character arrives
// as lead × 256 + trail. A unit above 0xFF that is no double-byte character of its set cannot
// be a code-page byte at all: it is taken as a UTF-16 unit, which is what the filter's texts
// from the file are, whatever set was announced before them.
class TextDecoder {
public:
    TextDecoder() = default;
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    void Add(uint32_t unit, uint32_t charset);
    void Add(const uint16_t* units, size_t count, uint32_t charset);
    // The same for units whose text is to end *out, which the next Flush is given: when nothing
    // waits and they need no conversion (ASCII in a set that keeps it) they go there at once.
    void AddTo(std::string* out, uint32_t unit, uint32_t charset) {
        if (unit < 0x80 && charset == direct_charset_ && pending_.empty() && decoded_.empty()) {
            out->push_back(static_cast<char>(unit));
            return;
        }
        AddUnitTo(out, unit, charset);
    }
    void AddTo(std::string* out, const uint16_t* units, size_t count, uint32_t charset);
    // Appends everything added since the last flush to *out as valid UTF-8; bytes that are not
    // characters of their set become U+FFFD.
    void Flush(std::string* out);
    bool empty() const { return pending_.empty() && decoded_.empty(); }

private:
    // Decodes the pending units (all in charset_) onto the end of *into.
    void DecodePending(std::string* into);
    // Whether units of charset may go straight to the text: nothing waits, so the set becomes the
    // current one, and it leaves ASCII as it is.
    bool Direct(uint32_t charset);
    static void AppendAscii(std::string* out, const uint16_t* units, size_t count);
    void AddUnitTo(std::string* out, uint32_t unit, uint32_t charset);
    void DecodeCodePage(const CharsetInfo& info, std::string* into);
    // Converts bytes of the named set onto the end of *into.
    void ConvertBytes(const std::string& iconv_name, const std::string& bytes, std::string* into);

    // An iconv converter, and whether it turns every byte below 0x80 into that same byte (so
    // that a text of such bytes alone is its own UTF-8, as in the Windows code pages; not so in
    // EBCDIC), found by converting them once when it is opened.
    struct Converter {
        void* cd = nullptr;  // iconv_t; null when glibc has none for the name
        bool ascii_is_itself = false;
        // A set whose converter keeps no state between bytes (no shifts, no composing of
        // characters): each byte's UTF-8 (U+FFFD where it is none), so that a text converts as
        // its bytes one by one, without iconv. Empty for every other set.
        std::vector<std::string> byte_texts;
    };
    const Converter& ConverterFor(const std::string& iconv_name);
    // Converts bytes with the converter's iconv (it has one), from its initial state and back to
    // it, onto the end of *into.
    static void ConvertWithIconv(const Converter& converter, const std::string& bytes, std::string* into);
    // DescribeCharset of charset_, kept while the set stays the same.
    const CharsetInfo& CurrentCharset();
    // Whether units below 0x80 in charset_ are their own UTF-8: in Unicode, and in a code page
    // whose converter keeps them or that has none (its bytes read as Latin-1).
    bool AsciiIsItself();

    uint32_t charset_ = 0;
    std::vector<uint16_t> pending_;
    std::string decoded_;                          // decoded text not yet flushed
    std::map<std::string, Converter> converters_;  // by name, opened on first use
    bool described_ = false;                       // described_info_ is DescribeCharset(described_charset_)
    uint32_t described_charset_ = 0;
    CharsetInfo described_info_;
    int ascii_is_itself_ = -1;              // AsciiIsItself() of described_charset_; -1 until asked
    uint64_t direct_charset_ = UINT64_MAX;  // the last set Direct() found leaving ASCII as it is
};

}  // namespace mpp::host

#endif
