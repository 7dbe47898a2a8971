/*
 * Writes one property value to the host, picking a writer from a table by the value's type code.
 * Each writer reads its bytes from the stream just past the type word. Texts go out under a
 * character set, while numbers, dates and elapsed times go out as a prefix naming a layout and
 * then the value. A layout has to reach the host before the first value that names it, so the
 * writers test and set bits in the caller's layout flags. Callers may also send the date layout
 * themselves through DefineDateFormat and record it in the same flags.
 */
#include "filter/properties/property_values.h"

#include <cstring>
#include <iterator>

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/code_pages.h"
#include "filter/properties/property_format.h"
#include "filter/properties/property_state.h"
#include "filter/properties/text_writers.h"

namespace mpp {

namespace {

// ---- Layouts ---------------------------------------------------------------------------------

// Masks that name the layouts, in the layout groups and before each typed value.
constexpr uint32_t kLayoutGroup = 0xA0100000;
constexpr uint32_t kIntegerLayout = 0xDFFFFFFF;
constexpr uint32_t kDateLayout = 0xEFFFFFFF;
constexpr uint32_t kRealLayout = 0xCFFFFFFF;
// No value is prefixed with these two: the kRealLayout group refers to them, and DefineRealFormat
// sends them right after it.
constexpr uint32_t kRealLayoutFirst = 0xBFFFFFFF;
constexpr uint32_t kRealLayoutSecond = 0xAFFFFFFF;

constexpr uint32_t kFileTimeOriginJulian = 2305814;  // 1601-01-01, the origin of FILETIME
constexpr double kLargestReal = 99999999999999.0;
constexpr uint32_t kBooleanTrue = 65837;  // host strings
constexpr uint32_t kBooleanFalse = 65838;
constexpr uint16_t kVectorSeparator = 0x000E;

// The host's format codes of each layout, as sent.
constexpr uint16_t kIntegerCodes[] = {0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101,
                                      0x101, 0x101, 0x101, 0x101, 0x101, 0x101};
// The date codes come in two parts because the blank between them is sent as text, not as a code.
constexpr uint16_t kDateCodesBeforeBlank[] = {0x124, 0x130, 0x122, 0x130, 0x127};
constexpr uint16_t kDateCodesAfterBlank[] = {0x132, 0x129, 0x131, 0x12B, 0x131, 0x12D};
constexpr uint16_t kRealFirstCodes[] = {0x101, 0x103, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101,
                                        0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x10B, 0x101, 0x101};
constexpr uint16_t kRealSecondCodes[] = {0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101,
                                         0x101, 0x101, 0x101, 0x101, 0x103, 0x101, 0x101, 0x101, 0x101,
                                         0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101, 0x101};

// The codes are long runs of 0x101 in which a slip is hard to see, so the lengths and the place of
// a differing code are checked at compile time.
static_assert(std::size(kIntegerCodes) == 13);
static_assert(std::size(kRealFirstCodes) == 18 && kRealFirstCodes[15] == 0x10B);
static_assert(std::size(kRealSecondCodes) == 27 && kRealSecondCodes[13] == 0x103);

template <size_t N>
void SendCodes(const uint16_t (&codes)[N], ProcState* ps) {
    for (uint16_t code : codes) out::Special(ps, code);
}

template <size_t N>
void CodeGroup(uint32_t mask, const uint16_t (&codes)[N], ProcState* ps) {
    out::GroupBegin(ps, kLayoutGroup, mask, nullptr);
    SendCodes(codes, ps);
    out::GroupEnd(ps, kLayoutGroup, mask);
}

// ---- Values ----------------------------------------------------------------------------------

constexpr uint32_t kLongestString = 65535;

// What every writer needs, bundled so that all of them fit one signature in the table. flags
// points at the caller's word, so a layout recorded here stays recorded for later values.
struct Value {
    StreamReader* r;
    uint32_t charset;
    uint16_t* flags;
    ProcState* ps;
};

bool Utf8(const Value& v) { return v.charset == kCharsetUtf8Marker; }

// Must run before the prefix that names the layout. The date layout cannot come through here,
// because its define function also takes a character set.
void NeedLayout(const Value& v, uint16_t flag, void (*define)(ProcState*)) {
    if (*v.flags & flag) return;
    define(v.ps);
    *v.flags |= flag;
}

uint64_t Read64(StreamReader* r) {
    // Two statements fix the order of the reads, low word first; within one expression the order
    // would be unspecified.
    uint64_t low = ReadU32(r);
    uint64_t high = ReadU32(r);
    return high << 32 | low;
}

// The length of a string value; one longer than the host can take is damaged data.
uint32_t StringLength(const Value& v) {
    uint32_t n = ReadU32(v.r);
    // Fatal does not return, so callers get at most 65535: that length passes, 65536 ends the
    // reading.
    if (n > kLongestString) out::Fatal(v.ps, MPP_FATAL_DATA);
    return n;
}

void PutString8(const Value& v) {
    uint32_t n = StringLength(v);
    if (n == 0) return;
    // The marker is never sent as a character set, so this path leaves before the Charset call.
    if (Utf8(v)) {
        PutUtf8Text(v.r, n, v.ps);
        return;
    }
    out::Charset(v.ps, v.charset);
    PutCodePageText(v.r, n, v.charset, v.ps);
}

void PutString16(const Value& v) {
    uint32_t n = StringLength(v);
    if (n == 0) return;
    out::Charset(v.ps, kCharsetUtf16);
    PutUtf16Text(v.r, n, kCharsetUtf16, v.ps);
    // UTF-16 was set for this text only, so the document's own set is put back. Under the marker
    // UTF-16 already stands for it and nothing needs restoring.
    if (!Utf8(v)) out::Charset(v.ps, v.charset);
}

void PutInteger(const Value& v) {
    uint32_t n = ReadU32(v.r);
    NeedLayout(v, kLayoutIntegerSent, DefineIntegerFormat);
    out::TypedPrefix(v.ps, kIntegerLayout);
    out::TypedValue(v.ps, 1, &n);
}

void PutReal(const Value& v) {
    NeedLayout(v, kLayoutRealSent, DefineRealFormat);
    out::TypedPrefix(v.ps, kRealLayout);
    uint64_t bits = Read64(v.r);
    double d;
    // Copies the bit pattern unchanged; a cast from the integer would convert its numeric value
    // instead.
    std::memcpy(&d, &bits, sizeof d);
    out::TypedValue(v.ps, 4, &d);
}

void PutBoolean(const Value& v) { out::HostString(v.ps, ReadU32(v.r) != 0 ? kBooleanTrue : kBooleanFalse); }

void PutDate(const Value& v) {
    // FILETIME counts 100-nanosecond steps, 864,000,000,000 to a day: 1,296,000,000,000 becomes
    // 1.5, noon on 2 January 1601. A zero time writes nothing.
    double days = static_cast<double>(Read64(v.r)) / 864000000000.0;
    if (days == 0) return;
    // The date layout is sent before the first property of a section; a user-defined section
    // read without any before it still needs it for its dates.
    if (!(*v.flags & kLayoutDateSent)) {
        DefineDateFormat(SentCharset(v.charset), v.ps);
        *v.flags |= kLayoutDateSent;
    }
    out::Attribute(v.ps, MPP_ATTR_DATE_ORIGIN, kFileTimeOriginJulian, 0, 0);
    out::TypedPrefix(v.ps, kDateLayout);
    out::TypedValue(v.ps, 4, &days);
}

void PutElapsedTime(const Value& v) {
    // The same steps, 600,000,000 to a minute: 54,000,000,000 becomes 90. The result is a double,
    // fractions included, though it goes out under the integer layout.
    double minutes = static_cast<double>(Read64(v.r)) / 600000000.0;
    if (minutes == 0) return;
    NeedLayout(v, kLayoutIntegerSent, DefineIntegerFormat);
    out::TypedPrefix(v.ps, kIntegerLayout);
    out::TypedValue(v.ps, 4, &minutes);
}

void PutStringVector(const Value& v) {
    uint32_t count = ReadU32(v.r);
    if (count == 0) return;
    // The separator is a UTF-16 unit beside UTF-8 elements, since the marker cannot be sent;
    // otherwise it goes in the document's own set.
    uint32_t separator_charset = kCharsetUtf16;
    if (!Utf8(v)) {
        out::Charset(v.ps, v.charset);
        separator_charset = v.charset;
    }
    const uint32_t size = StreamSize(v.r, v.ps);
    // Only the low 16 bits bound the loop: a count of 0x00010002 gives two elements.
    const uint32_t elements = count & 0xFFFF;
    for (uint32_t i = 0; i < elements; ++i) {
        if (BytesLeft(v.r, v.ps) < 4) break;  // the count promised more than the stream holds
        uint32_t n = ReadU32(v.r);
        // An empty element writes neither text nor separator.
        if (n == 0) continue;
        // Added in 64 bits so that a huge length cannot wrap to an earlier position. Past the end
        // it is cut to the stream's size, and the BytesLeft test then ends the loop.
        uint64_t next = uint64_t{ReaderTell(v.r)} + n;
        if (Utf8(v))
            PutUtf8Text(v.r, n, v.ps);
        else
            PutCodePageText(v.r, n, v.charset, v.ps);
        // The writers stop at a NUL or leave the position open: the next element starts where
        // this one's byte count says.
        ReaderSeek(v.r, next < size ? static_cast<uint32_t>(next) : size, kReaderSeekSet);
        if (i + 1 < elements) out::Run(v.ps, &kVectorSeparator, 1, separator_charset);
    }
}

struct TypeWriter {
    uint32_t type;
    void (*write)(const Value&);
};

// A type without an entry makes PutPropertyValue write nothing and read nothing. A new writer must
// expect the stream just past the type word.
constexpr TypeWriter kTypeWriters[] = {
    {kTypeString8, PutString8},         {kTypeString16, PutString16},
    {kTypeInteger, PutInteger},         {kTypeReal, PutReal},
    {kTypeBoolean, PutBoolean},         {kTypeFiletime, PutDate},
    {kTypeElapsedTime, PutElapsedTime}, {kTypeStringVector, PutStringVector},
};

}  // namespace

uint32_t SentCharset(uint32_t charset) { return charset == kCharsetUtf8Marker ? kCharsetUtf16 : charset; }

void PutPropertyValue(StreamReader* r, uint32_t type, uint32_t charset, uint16_t* layout_flags, ProcState* ps) {
    const Value v{r, charset, layout_flags, ps};
    for (const TypeWriter& writer : kTypeWriters) {
        if (writer.type == type) {
            writer.write(v);
            return;
        }
    }
}

void DefineIntegerFormat(ProcState* ps) { CodeGroup(kIntegerLayout, kIntegerCodes, ps); }

// Does not touch the layout flags: whoever calls it sets kLayoutDateSent. charset must be one that
// can be sent, so callers pass it through SentCharset first.
void DefineDateFormat(uint32_t charset, ProcState* ps) {
    static constexpr uint16_t kBlank = 0x0020;
    out::Charset(ps, charset);
    out::Attribute(ps, MPP_ATTR_DATE_ORIGIN, kFileTimeOriginJulian, 0, 0);
    out::GroupBegin(ps, kLayoutGroup, kDateLayout, nullptr);
    SendCodes(kDateCodesBeforeBlank, ps);
    out::Run(ps, &kBlank, 1, charset);
    SendCodes(kDateCodesAfterBlank, ps);
    out::GroupEnd(ps, kLayoutGroup, kDateLayout);
}

// The main group holds two attributes, each naming a further layout and followed by kLargestReal.
// Those two layouts follow as groups of their own once the main group is closed, because CodeGroup
// opens and closes a layout group itself.
void DefineRealFormat(ProcState* ps) {
    out::GroupBegin(ps, kLayoutGroup, kRealLayout, nullptr);
    out::Attribute(ps, MPP_ATTR_NUMBER_LAYOUT, 2, 1, kRealLayoutFirst);
    out::TypedValue(ps, 4, &kLargestReal);
    out::Attribute(ps, MPP_ATTR_NUMBER_LAYOUT, 4, 1, kRealLayoutSecond);
    out::TypedValue(ps, 4, &kLargestReal);
    out::GroupEnd(ps, kLayoutGroup, kRealLayout);
    CodeGroup(kRealLayoutFirst, kRealFirstCodes, ps);
    CodeGroup(kRealLayoutSecond, kRealSecondCodes, ps);
}

}  // namespace mpp
