/*
 * Turns 16-bit units tagged with host character-set codes into UTF-8. Units wait in pending_ under
 * the one set that charset_ names; a change of set decodes them into decoded_, and Flush delivers
 * decoded_ followed by whatever still waits, so the text keeps its order. Decoding takes the
 * cheapest route that fits: a plain copy for ASCII, a table of 256 texts for stateless sets, iconv
 * for other code pages, and a UTF-16 reading for the rest. Converters are cached by name until the
 * destructor closes them. AddTo can bypass the queue, so it must be given the same string as the
 * next Flush.
 */
#include "host/services/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mpp/host.h"

namespace mpp::host {
namespace {

constexpr uint32_t kUtf16 = 0x14b00000;
// Needs its own constant because the low 2 fails the Windows mask test in DescribeCharset.
constexpr uint32_t kUtf16FromCodePage1200 = 0x14B00002;

// The lead-byte tables of the host know the four Windows double-byte sets by these codes.
constexpr uint32_t kLeadShiftJis = 0x13A40000, kLeadGbk = 0x13A80000, kLeadKorean = 0x13B50000, kLeadBig5 = 0x13B60000;

struct MacCodePage {
    uint32_t code_page;
    const char* iconv_name;
    uint32_t lead_bytes;
};

// The Macintosh sets glibc converts; the CJK ones are read by their Windows relatives, whose
// byte ranges they share.
constexpr MacCodePage kMacCodePages[] = {
    {10000, "MACINTOSH", 0},       {10001, "CP932", kLeadShiftJis}, {10002, "CP950", kLeadBig5},
    {10003, "CP949", kLeadKorean}, {10007, "MACCYRILLIC", 0},       {10008, "CP936", kLeadGbk},
    {10017, "MACUKRAINIAN", 0},    {10029, "MAC-CENTRALEUROPE", 0}, {10079, "MAC-IS", 0},
};

CharsetInfo CodePage(uint32_t code_page, std::string iconv_name, uint32_t lead_bytes) {
    CharsetInfo info;
    info.form = CharsetInfo::Form::kCodePage;
    info.code_page = code_page;
    info.iconv_name = std::move(iconv_name);
    info.lead_bytes = lead_bytes;
    return info;
}

void AppendReplacement(std::string* out) { out->append("\xEF\xBF\xBD"); }

// The code pages whose glibc converters map each byte to its character alone, with no state
// kept between bytes (Windows 1255 and 1258 compose characters, so they are not here).
bool ConvertsByteByByte(const std::string& iconv_name) {
    // Compared as whole strings, so the spelling must match the "CP" + number names that
    // DescribeCharset builds.
    static constexpr const char* kNames[] = {"CP1250", "CP1251", "CP1252", "CP1253",
                                             "CP1254", "CP1256", "CP1257", "CP874"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return iconv_name == n; });
}

}  // namespace

std::string Utf8(const uint16_t* u, size_t n) {
    std::string out;
    // Only a lower bound: a unit can take up to three bytes, and the string then grows.
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i skips the low half, which would otherwise come out again as
            // U+FFFD.
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4 + 6 + 6 bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Utf8(const std::u16string& units) {
    return Utf8(reinterpret_cast<const uint16_t*>(units.data()), units.size());
}

CharsetInfo DescribeCharset(uint32_t charset) {
    if (charset == kUtf16 || charset == kUtf16FromCodePage1200) return {};
    const uint32_t field = (charset >> 16) & 0x0FFF;
    // The mask ignores the code-page field and the 0x100 bit, so single-byte and double-byte codes
    // both pass. 0x14E40100 has field 0x4E4 = 1252 and gives "CP1252"; 0x13A40000 has field 0x3A4
    // = 932.
    if ((charset & 0xF000FEFF) == 0x10000000) {
        if (field == 1200) return {};
        switch (field) {
            case 932: return CodePage(field, "CP932", kLeadShiftJis);
            case 936: return CodePage(field, "CP936", kLeadGbk);
            case 949: return CodePage(field, "CP949", kLeadKorean);
            case 950: return CodePage(field, "CP950", kLeadBig5);
            default: return CodePage(field, "CP" + std::to_string(field), 0);
        }
    }
    // For example 0x41F40100 has field 0x1F4 = 500 and gives "IBM500".
    if ((charset & 0xF000FFFF) == 0x40000100) return CodePage(field, "IBM" + std::to_string(field), 0);
    if ((charset & 0xFF00FFFF) == 0x80000100) {
        // Only the low eight bits of the field count here: 0x80070100 gives 10000 + 7 = 10007,
        // which the table maps to MACCYRILLIC.
        const uint32_t code_page = 10000 + ((charset >> 16) & 0xFF);
        for (const MacCodePage& mac : kMacCodePages)
            if (mac.code_page == code_page) return CodePage(code_page, mac.iconv_name, mac.lead_bytes);
        // The empty name makes DecodePending read the units as UTF-16, though the code page number
        // is still reported.
        return CodePage(code_page, "", 0);
    }
    return {};
}

TextDecoder::~TextDecoder() {
    for (auto& entry : converters_)
        if (entry.second.cd != nullptr) iconv_close(static_cast<iconv_t>(entry.second.cd));
}

// Opens the converter on first use and also remembers a failed open, as a null cd, so that
// iconv_open is not tried again for that name. The returned reference stays valid because map
// entries do not move and none is erased before the destructor.
const TextDecoder::Converter& TextDecoder::ConverterFor(const std::string& iconv_name) {
    auto found = converters_.find(iconv_name);
    if (found != converters_.end()) return found->second;
    Converter c;
    iconv_t cd = iconv_open("UTF-8", iconv_name.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        c.cd = cd;
        // Four output bytes per input byte leave room for the longest UTF-8 form, so the probe
        // cannot fail for lack of space when each byte yields one character.
        char ascii[128], converted[128 * 4];
        for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
        char* in = ascii;
        char* out = converted;
        size_t in_left = sizeof ascii, out_left = sizeof converted;
        const size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
        const size_t written = sizeof converted - out_left;
        c.ascii_is_itself = rc != static_cast<size_t>(-1) && in_left == 0 && written == sizeof ascii &&
                            std::memcmp(converted, ascii, sizeof ascii) == 0;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    Converter& made = converters_.emplace(iconv_name, c).first->second;
    if (made.cd != nullptr && ConvertsByteByByte(iconv_name)) {
        std::vector<std::string> texts(256);
        // Calls iconv directly, since byte_texts is still empty; it is assigned only once all 256
        // texts exist, so it is either empty or can be indexed by any byte.
        for (int b = 0; b < 256; ++b) ConvertWithIconv(made, std::string(1, static_cast<char>(b)), &texts[b]);
        made.byte_texts = std::move(texts);
    }
    return made;
}

const CharsetInfo& TextDecoder::CurrentCharset() {
    // described_ is needed because charset_ and described_charset_ both start at 0 and would
    // otherwise look already described. A new set also resets the cached ASCII answer to -1.
    if (!described_ || described_charset_ != charset_) {
        described_info_ = DescribeCharset(charset_);
        described_charset_ = charset_;
        described_ = true;
        ascii_is_itself_ = -1;
    }
    return described_info_;
}

bool TextDecoder::AsciiIsItself() {
    const CharsetInfo& info = CurrentCharset();
    if (ascii_is_itself_ < 0) {
        bool itself = true;
        if (info.form == CharsetInfo::Form::kCodePage && !info.iconv_name.empty()) {
            const Converter& converter = ConverterFor(info.iconv_name);
            itself = converter.cd == nullptr || converter.ascii_is_itself;
        }
        ascii_is_itself_ = itself ? 1 : 0;
    }
    return ascii_is_itself_ == 1;
}

void TextDecoder::Add(uint32_t unit, uint32_t charset) {
    if (charset != charset_) {
        // Must run before charset_ changes, because the waiting units are decoded by the set
        // charset_ names at that moment.
        DecodePending(&decoded_);
        charset_ = charset;
    }
    pending_.push_back(static_cast<uint16_t>(unit));
}

void TextDecoder::Add(const uint16_t* units, size_t count, uint32_t charset) {
    if (charset != charset_) {
        DecodePending(&decoded_);
        charset_ = charset;
    }
    pending_.insert(pending_.end(), units, units + count);
}

bool TextDecoder::Direct(uint32_t charset) {
    // Anything still waiting has to come out first, so writing past it would put the text out of
    // order. With nothing pending, charset_ can also change without a decode.
    if (!pending_.empty() || !decoded_.empty()) return false;
    charset_ = charset;
    if (!AsciiIsItself()) return false;
    // Lets the inline AddTo in the header skip this check for later ASCII units of the same set.
    direct_charset_ = charset;
    return true;
}

void TextDecoder::AppendAscii(std::string* out, const uint16_t* units, size_t count) {
    const size_t at = out->size();
    // Grows the string once and then fills it. Callers must have checked that the units are below
    // 0x80, as the cast keeps only the low byte.
    out->resize(at + count);
    std::transform(units, units + count, out->begin() + static_cast<ptrdiff_t>(at),
                   [](uint16_t unit) { return static_cast<char>(unit); });
}

void TextDecoder::AddUnitTo(std::string* out, uint32_t unit, uint32_t charset) {
    if (unit < 0x80 && Direct(charset)) {
        out->push_back(static_cast<char>(unit));
        return;
    }
    Add(unit, charset);
}

void TextDecoder::AddTo(std::string* out, const uint16_t* units, size_t count, uint32_t charset) {
    // The ASCII test comes first because Direct changes charset_ and direct_charset_. An empty run
    // passes it and appends nothing.
    if (std::all_of(units, units + count, [](uint16_t unit) { return unit < 0x80; }) && Direct(charset)) {
        AppendAscii(out, units, count);
        return;
    }
    Add(units, count, charset);
}

void TextDecoder::Flush(std::string* out) {
    // Text in one set, the usual case, goes straight to its place.
    if (decoded_.empty()) {
        DecodePending(out);
        return;
    }
    // Pending units are newer than decoded_, so they join its end before the whole is handed over.
    DecodePending(&decoded_);
    out->append(decoded_);
    decoded_.clear();
}

void TextDecoder::DecodePending(std::string* into) {
    if (pending_.empty()) return;
    // Most texts are ASCII, which most sets leave as it is: copied without a conversion.
    if (std::all_of(pending_.begin(), pending_.end(), [](uint16_t unit) { return unit < 0x80; }) && AsciiIsItself()) {
        AppendAscii(into, pending_.data(), pending_.size());
        pending_.clear();
        return;
    }
    const CharsetInfo& info = CurrentCharset();
    if (info.form == CharsetInfo::Form::kCodePage && !info.iconv_name.empty()) {
        DecodeCodePage(info, into);
    } else {
        into->append(Utf8(pending_.data(), pending_.size()));
    }
    pending_.clear();
}

// Splits the pending units into runs of code-page bytes and runs of UTF-16 units. Each run is
// written out before one of the other kind begins, which keeps the order.
void TextDecoder::DecodeCodePage(const CharsetInfo& info, std::string* into) {
    std::vector<uint16_t> wide;
    const Converter& converter = ConverterFor(info.iconv_name);
    if (!converter.byte_texts.empty() && info.lead_bytes == 0) {
        // Byte by byte, as ConvertBytes would convert them; the units beyond a byte in runs, so
        // that a surrogate pair stays one character.
        for (uint16_t unit : pending_) {
            if (unit <= 0xFF) {
                if (!wide.empty()) into->append(Utf8(wide.data(), wide.size()));
                wide.clear();
                into->append(converter.byte_texts[unit]);
            } else {
                wide.push_back(unit);
            }
        }
        if (!wide.empty()) into->append(Utf8(wide.data(), wide.size()));
        return;
    }
    std::string bytes;
    auto flush_bytes = [&] {
        if (!bytes.empty()) ConvertBytes(info.iconv_name, bytes, into);
        bytes.clear();
    };
    auto flush_wide = [&] {
        if (!wide.empty()) into->append(Utf8(wide.data(), wide.size()));
        wide.clear();
    };
    for (uint16_t unit : pending_) {
        const uint32_t high = unit >> 8;
        if (unit <= 0xFF) {
            flush_wide();
            // Bytes gather into a run rather than being converted singly, so a double-byte
            // character that arrives as two units, lead then trail, still reaches the converter
            // whole.
            bytes.push_back(static_cast<char>(unit));
        } else if (info.lead_bytes != 0 && UTIsLeadByte(info.lead_bytes, high) != 0) {
            flush_wide();
            // The unit 0x82A0 in set 932 becomes the bytes 82 A0 when 0x82 is a lead byte there.
            bytes.push_back(static_cast<char>(high));
            bytes.push_back(static_cast<char>(unit & 0xFF));
        } else {
            flush_bytes();
            wide.push_back(unit);
        }
    }
    // At most one of the two runs still holds anything, so the order of these calls does not
    // matter.
    flush_bytes();
    flush_wide();
}

void TextDecoder::ConvertBytes(const std::string& iconv_name, const std::string& bytes, std::string* into) {
    const Converter& converter = ConverterFor(iconv_name);
    auto* cd = static_cast<iconv_t>(converter.cd);
    if (cd != nullptr && converter.ascii_is_itself &&
        std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
        into->append(bytes);
        return;
    }
    if (cd == nullptr) {
        // No converter for the set: bytes read as Latin-1.
        std::vector<uint16_t> units(bytes.begin(), bytes.end());
        // Where char is signed, the byte E9 widens to 0xFFE9; the mask brings it back to 0x00E9.
        for (uint16_t& u : units) u &= 0xFF;
        into->append(Utf8(units.data(), units.size()));
        return;
    }
    if (!converter.byte_texts.empty()) {
        for (char b : bytes) into->append(converter.byte_texts[static_cast<unsigned char>(b)]);
        return;
    }
    ConvertWithIconv(converter, bytes, into);
}

// Each pass converts as much as it can and appends it; iconv itself advances in and in_left, so
// the next pass resumes where this one stopped.
void TextDecoder::ConvertWithIconv(const Converter& converter, const std::string& bytes, std::string* into) {
    auto* cd = static_cast<iconv_t>(converter.cd);
    // The extra 16 bytes keep the buffer usable for the final call even when bytes is empty.
    std::string buffer(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    while (in_left > 0) {
        char* out = buffer.data();
        size_t out_left = buffer.size();
        const size_t rc = iconv(cd, &in, &in_left, &out, &out_left);
        into->append(buffer.data(), buffer.size() - out_left);
        if (rc != static_cast<size_t>(-1)) break;
        // The output buffer was full: what fitted is already appended, and the loop goes on with
        // the buffer reused from its start.
        if (errno == E2BIG) continue;
        // A byte that starts no character of the set, or a character cut short at the end.
        AppendReplacement(into);
        // Skips one byte only, so decoding can pick up again at the very next one, and in_left
        // shrinks even on bad input, which ends the loop.
        ++in;
        --in_left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer.data();
    size_t out_left = buffer.size();
    // A composing converter may still hold back its last character, waiting for a mark that could
    // join it. This call writes it out and returns the converter to its initial state for the next
    // text.
    iconv(cd, nullptr, nullptr, &out, &out_left);
    into->append(buffer.data(), buffer.size() - out_left);
}

}  // namespace mpp::host
