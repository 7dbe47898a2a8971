// Host string resources, global options and character-set facts the filter asks the host for.
#include "host/strings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "mpp/host.h"

namespace mpp::host {
namespace {

// ---- String resources ---------------------------------------------------------------------------

struct HostStringEntry {
    uint32_t id;
    // The view points into a string literal with static storage, so the views HostString returns
    // stay valid for the whole run of the program.
    std::u16string_view text;
};

// Sorted by id (checked below at compile time), so lookups can bisect. Add entries anywhere in
// id order; nothing else needs to change.
constexpr HostStringEntry kHostStrings[] = {
    // Value texts.
    {65837, u"Yes"},
    {65838, u"No"},
    // Section names.
    {79757, u"Document Summary"},
    {79758, u"Tasks"},
    {79759, u"Resources"},
    {79760, u"Assignments"},
};

// Equal neighbours fail as well as descending ones: with two entries of one id, the bisection in
// HostString would reach only the first and the other text could never be returned.
constexpr bool StrictlyIncreasingIds() {
    for (size_t i = 1; i < std::size(kHostStrings); ++i) {
        if (kHostStrings[i - 1].id >= kHostStrings[i].id) return false;
    }
    return true;
}
static_assert(StrictlyIncreasingIds(), "kHostStrings must be sorted by id without duplicates");

// Appends one code point as one to four bytes, the lead byte carrying the high bits and each later
// byte six more. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, giving E2 82
// AC.
void AppendUtf8(uint32_t code_point, std::string* out) {
    if (code_point < 0x80) {
        out->push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// ---- Lead bytes of the double-byte character sets -----------------------------------------------

struct LeadByteRange {
    uint32_t charset;
    uint8_t first;
    uint8_t last;
};

// Both ends of a range are inclusive. A character set with gaps among its lead bytes has one row
// per stretch, and UTIsLeadByte scans all rows, so their order does not matter.
constexpr LeadByteRange kLeadByteRanges[] = {
    {0x13A40000, 0x81, 0x9F},  // Shift-JIS, code page 932
    {0x13A40000, 0xE0, 0xFC},
    {0x13A80000, 0x81, 0xFE},  // GBK, code page 936
    {0x13B50000, 0xA1, 0xAC},  // Korean, code page 949
    {0x13B50000, 0xB0, 0xC8},
    {0x13B50000, 0xCA, 0xFD},
    {0x13B60000, 0xA1, 0xC6},  // Big5, code page 950
    {0x13B60000, 0xC9, 0xF9},
};

// ---- Options ------------------------------------------------------------------------------------

constexpr const char* kReaderBufferEnv = "MPP_READER_BUFFER_KB";
constexpr uint32_t kReaderBufferEnvMax = 65535;

std::mutex g_option_mutex;
// Guarded by g_option_mutex; empty means that the program has set no value.
std::optional<uint32_t> g_reader_buffer_kb;

std::optional<uint32_t> ReaderBufferKbFromEnvironment() {
    const char* text = std::getenv(kReaderBufferEnv);
    if (text == nullptr) return std::nullopt;
    const char* end = text + std::strlen(text);
    uint32_t kb = 0;
    const auto [stop, error] = std::from_chars(text, end, kb);
    // from_chars skips no blanks and accepts no sign, so " 64" and "+64" fail at once, and a
    // number too large for 32 bits reports an error. The stop != end test turns away trailing
    // characters, as in "64KB", where parsing stops after 64.
    if (error != std::errc{} || stop != end || kb == 0 || kb > kReaderBufferEnvMax) return std::nullopt;
    return kb;
}

std::optional<uint32_t> ReaderBufferKb() {
    {
        // The lock covers only the stored value and is released before the environment is read.
        std::lock_guard lock(g_option_mutex);
        if (g_reader_buffer_kb) return g_reader_buffer_kb;
    }
    return ReaderBufferKbFromEnvironment();
}

}  // namespace

std::optional<std::u16string_view> HostString(uint32_t id) {
    const auto* it = std::lower_bound(std::begin(kHostStrings), std::end(kHostStrings), id,
                                      [](const HostStringEntry& e, uint32_t key) { return e.id < key; });
    // lower_bound gives the first entry not below id, which need not be a match: 65839 lands on
    // 79757 and is refused here, while 79761 lands on the end, which must be tested before it->id
    // is read.
    if (it == std::end(kHostStrings) || it->id != id) return std::nullopt;
    return it->text;
}

std::string HostStringUtf8(uint32_t id) {
    std::string out;
    const std::u16string_view text = HostString(id).value_or(u"");
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair into one code point and steps i over its second unit. D83D
            // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which AppendUtf8 writes as four
            // bytes.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00u);
        }
        AppendUtf8(unit, &out);
    }
    return out;
}

void SetReaderBufferKb(std::optional<uint32_t> kb) {
    std::lock_guard lock(g_option_mutex);
    g_reader_buffer_kb = kb;
}

}  // namespace mpp::host

extern "C" {

int32_t UTGetWordString(uint32_t id, uint16_t* buffer, uint32_t capacity, uint32_t) {
    // Zero capacity has to leave here, since capacity - 1 below would wrap around to a huge limit.
    if (buffer == nullptr || capacity == 0) return 0;
    const std::u16string_view text = mpp::host::HostString(id).value_or(u"");
    // One unit is kept for the NUL, and longer text is cut: "Tasks" with capacity 4 stores "Tas"
    // and returns 3, the length written rather than the full length.
    const size_t length = std::min<size_t>(text.size(), capacity - 1);
    std::copy_n(text.begin(), length, buffer);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

uint32_t _UTwstrlen(const uint16_t* text) {
    if (text == nullptr) return 0;
    uint32_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

int32_t UTIsLeadByte(uint32_t charset, uint32_t byte) {
    for (const auto& range : mpp::host::kLeadByteRanges) {
        // For 0x13B50000, byte 0xAD falls between the rows ending at 0xAC and starting at 0xB0, so
        // the answer is 0. A byte value above 0xFF matches no row.
        if (range.charset == charset && byte >= range.first && byte <= range.last) return 1;
    }
    return 0;
}

// A buffer too small for the value is refused (with *size set to the bytes needed) rather than
// answered with success: a caller that only checks the status would otherwise use garbage.
int32_t UTGetGlobalOption(uint32_t id, void* buffer, uint32_t* size) {
    if (id != MPP_OPTION_READER_BUFFER_KB || size == nullptr) return 1;
    const std::optional<uint32_t> kb = mpp::host::ReaderBufferKb();
    // An unset option leaves *size untouched, unlike the too-small case below, so a caller can
    // tell the two refusals apart by the size.
    if (!kb) return 1;
    if (buffer == nullptr || *size < sizeof(uint32_t)) {
        *size = sizeof(uint32_t);
        return 1;
    }
    // Copied bytewise because the caller's buffer is untyped and may not be aligned for a
    // uint32_t.
    std::memcpy(buffer, &*kb, sizeof(uint32_t));
    *size = sizeof(uint32_t);
    return 0;
}

}  // extern "C"
