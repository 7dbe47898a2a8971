// The buffered stream reader over a real compound-document stream, behind a wrapper that counts
// the host calls it makes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "filter/io/stream_reader.h"
#include "host/services/storage.h"
#include "host/services/strings.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"

namespace {

using mpp::StreamReader;
using mpp::StreamSlot;
using mpp::host::CallCounts;

// A stream "data" holding bytes 0, 1, 2, … (mod 251, so that no period matches a buffer size).
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    // Position i holds i % 251, so a wrong position shows in the value: the first byte of the
    // second 2,048-byte buffer is 2048 % 251 = 40, not 0 again.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i % 251);
    return v;
}

// Owns a one-stream compound file and the slot opened on it for the length of a test. The wrapper
// reports into the counts member through a pointer, so the object must stay where it was built.
class Reader {
public:
    explicit Reader(std::vector<uint8_t> content, mpp::host::WrapOptions wrap = {}) {
        auto bytes = mpp::fixtures::WriteCompound(mpp::fixtures::Root({mpp::fixtures::Stream("data", content)}));
        mpp::host::OpenError error;
        std::string message;
        root_ = mpp::host::OpenCompoundBytes(bytes, "/tmp/r.mpp", &error, &message);
        wrap.counts = &counts;
        // The stream is opened through the wrapper, which is what makes its host calls show up in
        // counts. From here on root_ is the wrapper, and the destructor closes that.
        root_ = mpp::host::WrapStorage(root_, wrap);
        EXPECT_EQ(mpp::OpenChildStream(root_, reinterpret_cast<const uint16_t*>(u"data"), &slot), 0);
        // Forgets the calls made while opening, so the tests count only what their own reads and
        // seeks cause.
        counts = {};
    }
    ~Reader() {
        // The slot's stream is a child of root_ and has to go before the root is closed.
        mpp::ReleaseSlot(&slot);
        root_->ops.Close(root_);
    }
    StreamReader* r() { return slot.reader; }
    StorageObject* stream() { return slot.stream; }

    CallCounts counts;
    StreamSlot slot{};

private:
    StorageObject* root_ = nullptr;
};

TEST(StreamReader, BufferSizeFollowsOption112) {
    struct Case {
        std::optional<uint32_t> kb;
        uint32_t capacity;
    };
    // Both no answer and an answer of 0 KB give the default of 2,048 bytes.
    for (Case c : {Case{std::nullopt, 2048}, Case{8, 8192}, Case{1, 1024}, Case{0, 2048}}) {
        // Set before the Reader is built, since the buffer's capacity is already fixed when the
        // constructor returns.
        mpp::host::SetReaderBufferKb(c.kb);
        Reader reader(Pattern(10000));
        EXPECT_EQ(reader.r()->capacity, c.capacity);
        // Reading the whole stream takes one host read per buffer, plus the one that finds the end.
        for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(mpp::ReadByte(reader.r()), static_cast<int32_t>(i % 251)) << i;
        EXPECT_EQ(mpp::ReadByte(reader.r()), -1);
        // The first term rounds up. With 2,048 bytes, 10,000 bytes take 5 reads and the end a
        // sixth; with 8,192 it is 2 + 1, with 1,024 it is 10 + 1.
        EXPECT_EQ(reader.counts.read, (10000 + c.capacity - 1) / c.capacity + 1);
    }
    // The option is host-wide, and the other tests count on the 2,048-byte default.
    mpp::host::SetReaderBufferKb(std::nullopt);
}

TEST(StreamReader, IntegersLittleAndBigEndian) {
    auto content = mpp::fixtures::Bytes()
                       .u16(0x1234)                                        // u16 LE
                       .u32(0xA1B2C3D4)                                    // u32 LE
                       .raw(std::vector<uint8_t>{0x12, 0x34})              // u16 BE
                       .raw(std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4})  // u32 BE
                       .u32(5)
                       .u16(2)                   // 48-bit: 2 * 2^32 + 5
                       .u64(0x0102030405060708)  // raw 8
                       .data();
    Reader reader(content);
    StreamReader* r = reader.r();
    EXPECT_EQ(mpp::ReadU16(r), 0x1234u);
    EXPECT_EQ(mpp::ReadU32(r), 0xA1B2C3D4u);
    EXPECT_EQ(mpp::ReadU16BE(r), 0x1234u);
    EXPECT_EQ(mpp::ReadU32BE(r), 0xA1B2C3D4u);
    // The low 32 bits come first, then the high 16. The result, 8589934597, fits a double exactly,
    // so comparing for equality is sound.
    EXPECT_EQ(mpp::Read48(r), 2.0 * 4294967296.0 + 5.0);
    uint64_t raw = 0;
    uint32_t untouched = 0xCAFE;
    // The refused length must also leave the position alone, or the 8-byte read that follows would
    // start in the wrong place.
    mpp::ReadRaw(r, &untouched, 3);  // only 4 and 8 are read
    EXPECT_EQ(untouched, 0xCAFEu);
    mpp::ReadRaw(r, &raw, 8);
    EXPECT_EQ(raw, 0x0102030405060708u);
    // 2 + 4 + 2 + 4 + 4 + 2 + 8 = 26 bytes: each call consumed exactly its own width.
    EXPECT_EQ(mpp::ReaderTell(r), content.size());
}

TEST(StreamReader, EmptyStreamReadsAsEnd) {
    Reader reader({});
    EXPECT_EQ(mpp::ReadByte(reader.r()), -1);
    // Repeated to show that reaching the end is a lasting state and not a one-time answer.
    EXPECT_EQ(mpp::ReadByte(reader.r()), -1);
    // At the end every byte reads as -1, so integers come back with all bits of their width set. A
    // caller cannot tell that from a stored 0xFFFF by the value alone.
    EXPECT_EQ(mpp::ReadU16(reader.r()), 0xFFFFu);
    EXPECT_EQ(mpp::ReadU32(reader.r()), 0xFFFFFFFFu);
    EXPECT_EQ(mpp::ReaderSize(reader.r()), 0u);
}

TEST(StreamReader, ReadsPastTheEndKeepFailing) {
    Reader reader(Pattern(3));
    // Bytes 0 and 1 read little-endian give 0x0100.
    EXPECT_EQ(mpp::ReadU16(reader.r()), 0x0100u);
    // One byte left: the u16 takes it and then the end.
    EXPECT_EQ(mpp::ReadU16(reader.r()) & 0xFF, 2u);
    EXPECT_EQ(mpp::ReadU32(reader.r()), 0xFFFFFFFFu);
}

TEST(StreamReader, SeeksInsideTheBufferMakeNoHostCall) {
    Reader reader(Pattern(5000));
    StreamReader* r = reader.r();
    mpp::ReadByte(r);  // fills the first 2,048 bytes
    CallCounts after_fill = reader.counts;
    // The targets cover both edges of the buffer. Reading byte 2047 leaves the position at 2048,
    // just past the buffered data, and the seek to 0 must still be served from memory. Having 0
    // last puts the reader at 1 for the relative seek below.
    for (uint32_t target : {1000u, 10u, 2047u, 0u}) {
        ASSERT_EQ(mpp::ReaderSeek(r, target, mpp::kReaderSeekSet), 0);
        EXPECT_EQ(mpp::ReadByte(r), static_cast<int32_t>(target % 251));
    }
    ASSERT_EQ(mpp::ReaderSeek(r, 5, mpp::kReaderSeekCurrent), 0);  // from 1 to 6
    EXPECT_EQ(mpp::ReadByte(r), 6);
    EXPECT_EQ(reader.counts.Total(), after_fill.Total());
}

TEST(StreamReader, SeekOutsideTheBufferMovesTheHost) {
    Reader reader(Pattern(5000));
    StreamReader* r = reader.r();
    mpp::ReadByte(r);
    ASSERT_EQ(mpp::ReaderSeek(r, 4000, mpp::kReaderSeekSet), 0);
    // Checked before the next read: the seek itself moves the host. The two counters are added
    // because either call may be used, depending on the 64-bit path.
    EXPECT_EQ(reader.counts.seek + reader.counts.seek64, 1u);
    EXPECT_EQ(mpp::ReadByte(r), static_cast<int32_t>(4000 % 251));
    EXPECT_EQ(mpp::ReaderTell(r), 4001u);
}

TEST(StreamReader, SeekFromTheEnd) {
    Reader reader(Pattern(300));
    EXPECT_EQ(mpp::ReaderSize(reader.r()), 300u);
    // Seeks back first, so the test does not depend on where ReaderSize leaves the position.
    ASSERT_EQ(mpp::ReaderSeek(reader.r(), 0, mpp::kReaderSeekSet), 0);
    EXPECT_EQ(mpp::ReadByte(reader.r()), 0);
}

// Another reader of the same host object moves it between two refills: the refill must notice
// and seek the stream back to where its buffer ends.
TEST(StreamReader, RefillRechecksTheHostPosition) {
    for (bool offer_64 : {true, false}) {
        SCOPED_TRACE(offer_64);
        mpp::host::WrapOptions wrap;
        wrap.offer_64bit = offer_64;
        Reader reader(Pattern(5000), wrap);
        StreamReader* r = reader.r();
        mpp::ReadByte(r);
        // Leaves exactly one buffered byte, so the first read below needs no host call and the
        // second one forces the refill.
        ASSERT_EQ(mpp::ReaderSeek(r, 2047, mpp::kReaderSeekSet), 0);
        StorageObject* s = reader.stream();
        ASSERT_EQ(s->ops.Seek(s, MPP_SEEK_SET, 100), 0);  // the foreign seek
        // Still served from the buffer, so the foreign seek has no effect on it yet.
        EXPECT_EQ(mpp::ReadByte(r), 2047 % 251);
        // Taken after the foreign seek, which goes through the wrapper and is counted as well.
        CallCounts before = reader.counts;
        // The right byte is 2048 % 251 = 40. Reading on from the foreign position would give 100.
        EXPECT_EQ(mpp::ReadByte(r), 2048 % 251);  // refill
        EXPECT_EQ(reader.counts.tell + reader.counts.tell64, before.tell + before.tell64 + 1);
        EXPECT_EQ(reader.counts.seek + reader.counts.seek64, before.seek + before.seek64 + 1);
        if (!offer_64) {
            EXPECT_EQ(reader.counts.tell64 + reader.counts.seek64, 0u);
        }
    }
}

TEST(StreamReader, RefillWithoutAForeignSeekDoesNotSeek) {
    Reader reader(Pattern(5000));
    StreamReader* r = reader.r();
    // Uses up the first buffer exactly, so the next byte needs a refill.
    for (int i = 0; i < 2048; ++i) mpp::ReadByte(r);
    CallCounts before = reader.counts;
    EXPECT_EQ(mpp::ReadByte(r), 2048 % 251);
    EXPECT_EQ(reader.counts.seek + reader.counts.seek64, before.seek + before.seek64);
}

TEST(StreamReader, Query24DecidesThe64BitPath) {
    struct Case {
        bool offer;
        bool allows;
        bool uses64;
    };
    // The 64-bit calls are used only when the host both offers them and allows them in its answer
    // to query 24; either one missing means the 32-bit calls.
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        mpp::host::WrapOptions wrap;
        wrap.offer_64bit = c.offer;
        wrap.query24_allows_64 = c.allows;
        Reader reader(Pattern(100), wrap);
        // One byte is enough, because the first fill already asks the host for its position.
        mpp::ReadByte(reader.r());
        EXPECT_EQ(reader.counts.tell64 != 0, c.uses64);
        EXPECT_EQ(reader.counts.tell != 0, !c.uses64);
    }
}

// A read the host refuses (a damaged stream) leaves the reader at the stream's end, so that a
// walk bounded by the size stops; a seek reads the bytes again.
TEST(StreamReader, FailedReadLeavesTheReaderAtTheEndUntilASeek) {
    mpp::host::WrapOptions wrap;
    // Makes the first host read fail. The read after the seek succeeds, so the failure strikes
    // once.
    wrap.fail_read_at = 1;
    Reader reader(Pattern(100), wrap);
    StreamReader* r = reader.r();
    EXPECT_EQ(mpp::ReadByte(r), -1);
    // No byte was delivered, yet the position is the stream's size, 100, which is what ends a loop
    // that runs while the position is below the size.
    EXPECT_EQ(mpp::ReaderTell(r), 100u);
    EXPECT_EQ(mpp::ReadU32(r), 0xFFFFFFFFu);
    EXPECT_EQ(mpp::ReaderTell(r), 100u);
    ASSERT_EQ(mpp::ReaderSeek(r, 0, mpp::kReaderSeekSet), 0);
    EXPECT_EQ(mpp::ReadByte(r), 0);
}

TEST(StreamSlots, OpenChildStreamNarrowsTheName) {
    auto bytes = mpp::fixtures::WriteCompound(mpp::fixtures::Root({mpp::fixtures::Stream("\x05Props", {1, 2})}));
    mpp::host::OpenError error;
    std::string message;
    StorageObject* root = mpp::host::OpenCompoundBytes(bytes, "/tmp/n.mpp", &error, &message);
    StreamSlot slot{};
    // The stored name starts with the byte 0x05, so the plain name does not match. The same slot
    // is used again for the next attempt.
    EXPECT_EQ(mpp::OpenChildStream(root, reinterpret_cast<const uint16_t*>(u"Props"), &slot), 12);
    // High bytes are dropped: U+0105 narrows to 0x05.
    const char16_t name[] = {0x0105, u'P', u'r', u'o', u'p', u's', 0};
    EXPECT_EQ(mpp::OpenChildStream(root, reinterpret_cast<const uint16_t*>(name), &slot), 0);
    EXPECT_EQ(mpp::ReadByte(slot.reader), 1);
    mpp::ReleaseSlot(&slot);
    EXPECT_EQ(slot.reader, nullptr);
    EXPECT_EQ(slot.stream, nullptr);
    // A null parent gives the same code as a name that is not found.
    EXPECT_EQ(mpp::OpenChildStream(nullptr, reinterpret_cast<const uint16_t*>(u"x"), &slot), 12);
    root->ops.Close(root);
}

}  // namespace
