// The fixed-layout engine: each stored form into each kind of member, over a record of bytes.
#include "filter/storage/fixed_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using mpp::Amount8;
using mpp::DayTime;
using mpp::ValueCell;
using enum mpp::FieldForm;

// The decoding target, with members of different widths and types so that one stored form can be
// tried against several of them.
struct Sample {
    uint8_t byte;
    uint8_t bits[2];
    uint16_t word;
    uint32_t dword;
    uint32_t duration;
    DayTime date;
    DayTime day_only;
    ValueCell cell;
    Amount8 amount;
    double number;
    uint32_t series[3];
};

using S = Sample;

// Copies the raw bytes, so a double or a byte array can be compared with an integer constant. The
// constants are written for a little-endian host.
uint64_t Eight(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A record of 40 bytes, each its own offset, so that every field shows where it was read.
std::vector<uint8_t> Ramp() {
    std::vector<uint8_t> bytes(40);
    // The byte at offset i holds i + 1: offset 3 gives 0x04, and a u16 at offset 1 reads 02 03,
    // which is 0x0302. No byte of the record is 0, so a zero in a result never came from it.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// Every case decodes a layout of one field into a new sample and reads the member back as an
// integer. Narrowing keeps the low byte: the u16 at offset 3 is 0x0504, and a byte member receives
// 0x04. The u48 at offset 10 covers 0B to 10 and keeps 0x0E0D0C0B, with the upper four bytes of
// the amount zero.
TEST(FixedLayout, EachFormFillsItsMember) {
    struct Case {
        const char* name;
        mpp::FixedField<S> field;
        uint64_t (*read)(const S&);
        uint64_t expected;
    };
    const Case cases[] = {
        {"a byte", mpp::At<&S::byte, kByte>(3), [](const S& s) -> uint64_t { return s.byte; }, 0x04},
        {"a u16 cut to a byte", mpp::At<&S::byte, kU16>(3), [](const S& s) -> uint64_t { return s.byte; }, 0x04},
        {"a byte widened to a u32", mpp::At<&S::dword, kByte>(9), [](const S& s) -> uint64_t { return s.dword; }, 0x0A},
        {"a u16", mpp::At<&S::word, kU16>(1), [](const S& s) -> uint64_t { return s.word; }, 0x0302},
        {"a u32", mpp::At<&S::dword, kU32>(4), [](const S& s) -> uint64_t { return s.dword; }, 0x08070605},
        {"a u16 into a date's day", mpp::At<&S::day_only, kU16>(6),
         [](const S& s) -> uint64_t { return uint64_t{s.day_only.day} << 16 | s.day_only.time; }, 0x08070000},
        {"time, then day", mpp::At<&S::date, kTimeDay>(0),
         [](const S& s) -> uint64_t { return uint64_t{s.date.day} << 16 | s.date.time; }, 0x04030201},
        {"a time alone, the day untouched", mpp::TimeAt<&S::date>(2),
         [](const S& s) -> uint64_t { return uint64_t{s.date.day} << 16 | s.date.time; }, 0xEEEE0403},
        {"eight bytes into a cell", mpp::At<&S::cell, kEight>(8), [](const S& s) { return Eight(s.cell.value); },
         0x100F0E0D0C0B0A09},
        {"eight bytes into a double", mpp::At<&S::number, kEight>(0), [](const S& s) { return Eight(&s.number); },
         0x0807060504030201},
        {"a u48 keeps its low 32 bits", mpp::At<&S::amount, kU48>(10), [](const S& s) { return Eight(s.amount.bytes); },
         0x0E0D0C0B},
        {"a u32 into a cell clears its upper half", mpp::At<&S::cell, kU32>(0),
         [](const S& s) { return Eight(s.cell.value); }, 0x04030201},
        {"an array element", mpp::At<&S::series, kU32, 2>(0), [](const S& s) -> uint64_t { return s.series[2]; },
         0x04030201},
    };
    const std::vector<uint8_t> bytes = Ramp();
    for (const Case& c : cases) {
        Sample s;
        // The fill exposes bytes the decoder leaves alone. The time-only case expects it in the
        // day, 0xEEEE, while a byte widened to a u32 must replace all of it to give 0x0A.
        std::memset(&s, 0xEE, sizeof s);
        // The case that stores only a day expects 0x0807 above a zero time, so the time must not
        // start out as 0xEEEE.
        s.day_only.time = 0;
        const mpp::FixedLayout<S> layout = {&c.field, 1};
        mpp::DecodeFixedFields(bytes.data(), layout, &s);
        EXPECT_EQ(c.read(s), c.expected) << c.name;
    }
}

// Only the whole value 0xFFFF0000 stands for no duration. 0xFFFF0001 shares its upper half and
// still comes through unchanged, so a test of the upper half alone would fail here.
TEST(FixedLayout, DurationsOfNoneReadAsZero) {
    struct Case {
        uint32_t stored, expected;
    };
    for (const Case& c : {Case{0xFFFF0000u, 0}, Case{0xFFFF0001u, 0xFFFF0001u}, Case{4800, 4800}}) {
        uint8_t bytes[4];
        std::memcpy(bytes, &c.stored, sizeof bytes);
        Sample s{};
        constexpr mpp::FixedField<S> kField[] = {mpp::At<&S::duration, kDuration>(0)};
        mpp::DecodeFixedFields(bytes, mpp::LayoutOf(kField), &s);
        EXPECT_EQ(s.duration, c.expected) << std::hex << c.stored;
    }
}

// 0x42 has just bits 1 and 6 set and 0xBD is its complement, so a missing mask shows either way. A
// set bit must read as 1, not as 0x02 or 0x40.
TEST(FixedLayout, BitsOfOneByteAreEachZeroOrOne) {
    constexpr mpp::FixedField<S> kFields[] = {mpp::BitAt<&S::bits, 1>(0), mpp::BitAt<&S::byte, 6>(0)};
    // Two bits may share an offset as long as their bit numbers rise, here 1 and then 6.
    static_assert(mpp::AscendingOffsets(kFields));
    for (uint8_t stored : {uint8_t{0x42}, uint8_t{0x02}, uint8_t{0x40}, uint8_t{0xBD}}) {
        Sample s{};
        // The record is this single byte, so the layout must not reach beyond offset 0.
        mpp::DecodeFixedFields(&stored, mpp::LayoutOf(kFields), &s);
        EXPECT_EQ(s.bits[0], (stored >> 1) & 1) << int{stored};
        EXPECT_EQ(s.byte, (stored >> 6) & 1) << int{stored};
    }
}

// The order is checked at compile time, the span at run time. In kOverlapping the dword covers
// offsets 0 to 3 and the word starts at 2; kBitsBackwards goes from bit 3 to bit 2 of one byte;
// kPastTheLargest ends four bytes beyond the limit.
TEST(FixedLayout, TablesMustListTheirOffsetsInOrderWithoutOverlaps) {
    constexpr mpp::FixedField<S> kInOrder[] = {mpp::At<&S::word, kU16>(0), mpp::At<&S::dword, kU32>(2)};
    constexpr mpp::FixedField<S> kOverlapping[] = {mpp::At<&S::dword, kU32>(0), mpp::At<&S::word, kU16>(2)};
    constexpr mpp::FixedField<S> kBackwards[] = {mpp::At<&S::word, kU16>(4), mpp::At<&S::dword, kU32>(0)};
    constexpr mpp::FixedField<S> kBitsBackwards[] = {mpp::BitAt<&S::byte, 3>(0), mpp::BitAt<&S::word, 2>(0)};
    constexpr mpp::FixedField<S> kPastTheLargest[] = {mpp::At<&S::cell, kEight>(mpp::kLargestFixedRecord - 4)};
    static_assert(mpp::AscendingOffsets(kInOrder));
    static_assert(!mpp::AscendingOffsets(kOverlapping));
    static_assert(!mpp::AscendingOffsets(kBackwards));
    static_assert(!mpp::AscendingOffsets(kBitsBackwards));
    static_assert(!mpp::AscendingOffsets(kPastTheLargest));
    // The span is the end of the furthest field: 2 + 4 = 6 here. In the overlapping table both
    // fields end at 4.
    EXPECT_EQ(mpp::LayoutSpan(mpp::LayoutOf(kInOrder)), 6u);
    EXPECT_EQ(mpp::LayoutSpan(mpp::LayoutOf(kOverlapping)), 4u);
}

}  // namespace
