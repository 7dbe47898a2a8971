#include "filter/properties/property_state.h"
#include "filter/properties/text_writers.h"

#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/code_pages.h"
#include "filter/properties/property_format.h"

namespace mpp {

namespace {

// The host buffer's capacity is a 16-bit count.
constexpr uint32_t kHostBufferMax = 0xFFFF;
constexpr uint32_t kRunUnits = 256;

// The bytes of one text: at most its count, and none past the end of the stream.
class TextBytes {
public:
    TextBytes(StreamReader* r, uint32_t count) : r_(r), left_(count) {}
    // The next byte, or -1 when the text or the stream has none left.
    int32_t Next() {
        if (left_ == 0) return -1;
        --left_;
        int32_t b = ReadByte(r_);
        if (b < 0) left_ = 0;
        return b;
    }

private:
    StreamReader* r_;
    uint32_t left_;
};

bool IsContinuation(int32_t b) { return b >= 0 && (b & 0xC0) == 0x80; }

// One character of leniently decoded UTF-8 starting with b: a sequence cut short by a byte that
// does not continue it keeps what it had (that byte is lost).
uint32_t LenientUtf8(uint32_t b, TextBytes& text) {
    if (b >= 0xC0 && b <= 0xDF) {
        int32_t c = text.Next();
        if (!IsContinuation(c)) return b;
        return ((b & 0x1F) << 6) | (static_cast<uint32_t>(c) & 0x3F);
    }
    if (b >= 0xE0 && b <= 0xEF) {
        int32_t c = text.Next();
        if (!IsContinuation(c)) return (b & 0x0F) << 12;
        int32_t d = text.Next();
        if (!IsContinuation(d)) return ((b & 0x0F) << 12) | ((static_cast<uint32_t>(c) & 0x3F) << 6);
        return ((b & 0x0F) << 12) | ((static_cast<uint32_t>(c) & 0x3F) << 6) | (static_cast<uint32_t>(d) & 0x3F);
    }
    return b;
}

class RunBuffer {
public:
    RunBuffer(uint32_t charset, ProcState* ps) : charset_(charset), ps_(ps) {}
    void Add(uint32_t unit) {
        units_[count_++] = static_cast<uint16_t>(unit);
        if (count_ == kRunUnits) Flush();
    }
    void Flush() {
        if (count_ != 0) out::Run(ps_, units_, count_, charset_);
        count_ = 0;
    }

private:
    uint16_t units_[kRunUnits];
    uint32_t count_ = 0;
    uint32_t charset_;
    ProcState* ps_;
};

void FreeUtf8Buffers(ProcState* ps) {
    FreeHandle(&StateOf<PropertyState>(ps).utf8_bytes);
    FreeHandle(&StateOf<PropertyState>(ps).utf8_units);
}

}  // namespace

void PutCodePageText(StreamReader* r, uint32_t count, uint32_t charset, ProcState* ps) {
    TextBytes text(r, count);
    RunBuffer run(charset, ps);
    for (;;) {
        int32_t b = text.Next();
        if (b <= 0) break;
        uint32_t unit = static_cast<uint32_t>(b);
        if (IsLeadByte(charset, unit)) {
            int32_t trail = text.Next();
            if (trail <= 0) break;  // a lead byte without its trail byte is dropped
            unit = unit * 256 + static_cast<uint32_t>(trail);
        } else if (charset == kCharsetUtf16) {
            unit = LenientUtf8(unit, text);
        }
        run.Add(unit);
    }
    run.Flush();
}

int32_t DecodeUtf8(const uint8_t* bytes, uint16_t* units, uint32_t count, uint32_t* capacity) {
    const uint32_t room = *capacity;
    uint32_t produced = 0;
    auto put = [&](uint32_t unit) {
        if (produced < room) units[produced] = static_cast<uint16_t>(unit);
        ++produced;
    };
    auto low6 = [&](uint32_t at) { return static_cast<uint32_t>(bytes[at]) & 0x3F; };
    for (uint32_t j = 0; j < count;) {
        uint32_t b = bytes[j];
        uint32_t length = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : (b >= 0xF0 && b < 0xF8) ? 4 : 3;
        if (length == 0 || count - j < length) return -2;
        if (length == 1) {
            put(b);
        } else if (length == 2) {
            put(((b & 0x1F) << 6) | low6(j + 1));
        } else if (length == 3) {
            put(((b & 0x0F) << 12) | (low6(j + 1) << 6) | low6(j + 2));
        } else {
            uint32_t c = ((b & 0x07) << 18) | (low6(j + 1) << 12) | (low6(j + 2) << 6) | low6(j + 3);
            if (c < 0x10000) {
                put(c);
            } else if (c <= 0x10FFFF) {
                put(0xD800 + ((c - 0x10000) >> 10));
                put(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                put(0xFFFD);
            }
        }
        j += length;
    }
    *capacity = produced;
    return produced > room ? -1 : 0;
}

void PutUtf8Text(StreamReader* r, uint32_t count, ProcState* ps) {
    // The working memory is sized from the count: never more than the stream still holds.
    count = std::min(count, BytesLeft(r, ps));
    if (count == 0) return;
    PropertyState& state = StateOf<PropertyState>(ps);
    FreeUtf8Buffers(ps);
    auto* bytes = static_cast<uint8_t*>(TryAllocTable(count, &state.utf8_bytes));
    // Each byte decodes to at most one unit (a four-byte sequence to two), so count units hold
    // any text of count bytes.
    auto* units = static_cast<uint16_t*>(TryAllocTable(uint64_t{count} * 2, &state.utf8_units));
    if (bytes == nullptr || units == nullptr) {
        FreeUtf8Buffers(ps);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(ReadByte(r));
    uint32_t decoded = count;
    int32_t result = DecodeUtf8(bytes, units, count - 1, &decoded);
    const uint32_t capacity = std::min(count, kHostBufferMax);
    uint16_t* host = result == -1 ? nullptr : out::Borrow(ps, capacity);
    if (host != nullptr && result == -2) {
        // Not UTF-8 after all: every byte as a character of its own.
        uint32_t n = std::min(count - 1, capacity);
        for (uint32_t i = 0; i < n; ++i) host[i] = bytes[i];
        out::HandOver(ps, n, kCharsetUtf16);
    } else if (host != nullptr) {
        out::Charset(ps, kCharsetUtf16);
        uint32_t n = 0;
        for (uint32_t i = 0; i < decoded && n < capacity; ++i)
            if (units[i] != 0) host[n++] = units[i];
        out::HandOver(ps, n, kCharsetUtf16);
    }
    FreeUtf8Buffers(ps);
}

void PutUtf16Text(StreamReader* r, uint32_t count, uint32_t charset, ProcState* ps) {
    if (count == 0) return;
    const uint32_t capacity = std::min(count, kHostBufferMax);
    uint16_t* host = out::Borrow(ps, capacity);
    if (host == nullptr) return;
    uint32_t stored = 0;
    while (stored < capacity) {
        int32_t low = ReadByte(r);
        int32_t high = ReadByte(r);
        if (low < 0 || high < 0) break;
        uint32_t unit = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 8;
        if (unit == 0) break;
        host[stored++] = static_cast<uint16_t>(unit);
    }
    out::HandOver(ps, stored, charset);
}

}  // namespace mpp
