// The project's formats, from "Props".
//
// "Props" is a list of blocks, each a 12-byte header and L bytes:
//   +0   u32  L, the length of the block after its header
//   +4   u32  property ID
//   +8   u32  not used
// The project's settings are a run of consecutive blocks, the same in both layouts, although
// what stands before the run differs: the run is found by its currency symbol's block and read
// from there, block after block, to the end of the stream or the first header that does not
// fit in it.
//   0x02400010  the currency symbol, UTF-16 up to a zero unit
//   0x02400011  u16 the symbol's position: 0 before, 1 after, 2 before and 3 after with a space
//   0x02400012  u16 the decimals of money
//   0x02400015  u16 the duration format of the project (7: days)
//   0x0240001D  u32 minutes per working day
//   0x0240001E  u32 minutes per working week
//   0x0240138F  u16 working days per month (not in Project 98 files)
#include "filter/values/project_formats.h"

#include <iterator>

#include "filter/io/stream_reader.h"
#include "filter/values/value_state.h"

namespace mpp {

namespace {

constexpr uint32_t kFirstBlock = 16;
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kCurrencySymbol = 0x02400010;
constexpr uint32_t kCurrencyPosition = 0x02400011;
constexpr uint32_t kCurrencyDigits = 0x02400012;
constexpr uint32_t kDurationFormat = 0x02400015;
constexpr uint32_t kMinutesPerDay = 0x0240001D;
constexpr uint32_t kMinutesPerWeek = 0x0240001E;
constexpr uint32_t kDaysPerMonth = 0x0240138F;
constexpr uint32_t kLongestSymbolBlock = 64;

constexpr uint16_t kDays = 7;

ProjectFormats Defaults() {
    ProjectFormats f{};
    f.loaded = 1;
    f.currency_digits = 2;
    f.default_duration_format = kDays;
    f.days_per_month = 20;
    f.minutes_per_day = 480;
    f.minutes_per_week = 2400;
    return f;
}

// The offset of the currency symbol's block header, or 0: the first place where a plausible
// length is followed by its ID. The stream is read forward once, a 16-bit unit at a time.
uint32_t FindSymbolBlock(StreamReader* r, uint32_t size) {
    if (size < kFirstBlock + kHeaderSize) return 0;
    ReaderSeek(r, kFirstBlock, kReaderSeekSet);
    uint32_t u[4] = {ReadU16(r), ReadU16(r), ReadU16(r), 0};
    for (uint32_t at = kFirstBlock; at + kHeaderSize <= size; at += 2) {
        u[3] = ReadU16(r);
        const uint32_t length = u[0] | u[1] << 16;
        const uint32_t id = u[2] | u[3] << 16;
        if (id == kCurrencySymbol && length >= 2 && length <= kLongestSymbolBlock && length % 2 == 0) return at;
        u[0] = u[1];
        u[1] = u[2];
        u[2] = u[3];
    }
    return 0;
}

}  // namespace

void ReadProjectFormats(StreamReader* r, ProjectFormats* formats) {
    *formats = Defaults();
    if (r == nullptr) return;
    const uint32_t size = ReaderSize(r);
    uint32_t at = FindSymbolBlock(r, size);
    if (at == 0) return;
    while (at + kHeaderSize <= size) {
        ReaderSeek(r, at, kReaderSeekSet);
        const uint32_t length = ReadU32(r);
        const uint32_t id = ReadU32(r);
        ReadU32(r);
        if (length > size - at - kHeaderSize) break;
        const uint32_t small = length >= 2 ? ReadU16(r) : 0;
        const uint32_t word = length >= 4 ? small | ReadU16(r) << 16 : small;
        switch (id) {
            case kCurrencySymbol: {
                ReaderSeek(r, at + kHeaderSize, kReaderSeekSet);
                uint8_t n = 0;
                for (uint32_t i = 0; i < length / 2 && n < std::size(formats->currency_symbol); ++i) {
                    const uint16_t unit = static_cast<uint16_t>(ReadU16(r));
                    if (unit == 0) break;
                    formats->currency_symbol[n++] = unit;
                }
                formats->currency_length = n;
                break;
            }
            case kCurrencyPosition:
                if (small <= 3) formats->currency_position = static_cast<uint8_t>(small);
                break;
            case kCurrencyDigits:
                if (small <= 9) formats->currency_digits = static_cast<uint8_t>(small);
                break;
            case kDurationFormat:
                if (small != 0) formats->default_duration_format = static_cast<uint16_t>(small);
                break;
            case kMinutesPerDay:
                if (word != 0 && length >= 4) formats->minutes_per_day = word;
                break;
            case kMinutesPerWeek:
                if (word != 0 && length >= 4) formats->minutes_per_week = word;
                break;
            case kDaysPerMonth:
                if (small != 0) formats->days_per_month = static_cast<uint16_t>(small);
                break;
            default: break;
        }
        at += kHeaderSize + length;
    }
}

const ProjectFormats& Formats(ProcState* ps) {
    ProjectFormats& f = StateOf<ValueState>(ps).formats;
    if (!f.loaded) ReadProjectFormats(ps->doc.props.reader, &f);
    return f;
}

}  // namespace mpp
