// Chains of "FixDeferFix   0" read as text and as bytes: block walks of one, two and three
// blocks, odd lengths, refusals, and links that loop or leave the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filter/frame/memory.h"
#include "filter/storage/chains.h"
#include "host/services/memory.h"
#include "tests/filter/harness.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using mpp::testing::DeferStream;
using mpp::testing::Harness;
using mpp::testing::Utf16;

// A refused read leaves handle 0, and units is not touched in that case. The count is in UTF-16
// units, so zero units inside the text survive the copy.
std::u16string Text(const HandleBuffer& b) { return b.handle == 0 ? u"" : std::u16string(b.units, b.units + b.count); }

class StorageChains : public ::testing::Test {
protected:
    // A FixFix project whose task "FixDeferFix   0" holds defer.
    void OpenWith(const DeferStream& defer) {
        // The "FixFix   0" stream gets a single byte because these tests read only the deferred
        // stream, straight through its reader.
        auto file = mpp::testing::ProjectFile(
            1223, {Storage("TBkndTask", {Stream("FixFix   0", {0}), Stream("FixDeferFix   0", defer.bytes())})});
        ASSERT_EQ(h_.Open(file, 1223), 0);
    }
    // Looked up anew on every call, since ReadFrom closes and reopens the project between cases
    // and a kept pointer would belong to the earlier one.
    StreamReader* reader() { return h_.ps()->doc.streams[kStorageTasks][kStreamFixDeferFix].reader; }

    using Reader = void (*)(StreamReader*, HandleBuffer*, uint32_t, ProcState*);
    // The assertion sits in this void helper because a gtest ASSERT cannot be used in a function
    // that returns a value, as ReadFrom does.
    void Read(Reader read, uint32_t offset, HandleBuffer* target) {
        ASSERT_TRUE(h_.Guard([&] { read(reader(), target, offset, h_.ps()); }));
    }
    // Reads the chain at offset of a project freshly opened over defer.
    HandleBuffer ReadFrom(const DeferStream& defer, Reader read, uint32_t offset) {
        // The first case gets here with nothing opened yet, so Close has to accept that too.
        h_.Close();
        OpenWith(defer);
        // Must start zeroed: the chain readers replace what their target held, so a stray handle
        // here would be taken for a buffer to release. The caller frees the returned buffer.
        HandleBuffer target{};
        Read(read, offset, &target);
        return target;
    }

    Harness h_;
};

// 40 distinct units.
const std::u16string kForty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

TEST_F(StorageChains, TextChains) {
    struct Case {
        const char* name;
        DeferStream stream;
        uint32_t offset;
        bool present;
        // In UTF-16 units, and larger than text's length where only the start of the result is
        // compared, as in the looping case (100 against 30).
        uint32_t count;
        std::u16string text;  // the first units expected
    };
    // A first block gives 28 payload bytes and each later one up to 32. The 40 units of the
    // three-block case are 80 bytes: 28 from offset 252, 32 from 36 and the last 20 from 144. A
    // text is refused when its length, counted straight on from the offset, passes the stream's
    // end: 36 + 80 is beyond 100.
    const Case cases[] = {
        {"a chain of one block does not follow its link", DeferStream(400).Chain({36}, Utf16(u"ABCDE"), 0xDEADBEEF), 36,
         true, 5, u"ABCDE"},
        {"28 bytes are read from the first block alone",
         DeferStream(400).Chain({36}, Utf16(kForty.substr(0, 14)), 5000), 36, true, 14, kForty.substr(0, 14)},
        {"29 to 60 bytes take the second block from its offset 4",
         DeferStream(400).Chain({36, 108}, Utf16(kForty.substr(0, 15))), 36, true, 15, kForty.substr(0, 15)},
        {"three blocks in any order", DeferStream(400).Chain({252, 36, 144}, Utf16(kForty)), 252, true, 40, kForty},
        // L = 5: the third unit is 'C' with the byte after the payload ('z') as its high byte.
        {"an odd length takes the byte after the payload",
         DeferStream(400).Chain({36}, {'A', 0, 'B', 0, 'C', 'z'}, 0, 5), 36, true, 3, u"AB\u7A43"},
        {"zero units inside the text are kept", DeferStream(400).Chain({36}, Utf16(std::u16string(u"A\0B", 3))), 36,
         true, 3, std::u16string(u"A\0B", 3)},
        {"length 0 is no text", DeferStream(400).Chain({36}, {}, 0, 0), 36, false, 0, u""},
        {"length 0xFFFFFFFF is no text", DeferStream(400).Chain({36}, Utf16(u"AB"), 0, 0xFFFFFFFF), 36, false, 0, u""},
        {"an offset past the stream is no text", DeferStream(400).Chain({36}, Utf16(u"AB")), 401, false, 0, u""},
        {"a length running past the stream is no text", DeferStream(100).Chain({36}, Utf16(u"AB"), 0, 80), 36, false, 0,
         u""},
        // The loop 36 -> 72 -> 36 -> ... is walked until 100 units are read, then stops.
        {"links that loop end at the stated length",
         DeferStream(400).Chain({36, 72}, Utf16(kForty.substr(0, 30)), 36, 200), 36, true, 100, kForty.substr(0, 30)},
        {"a link out of the stream ends the text", DeferStream(200).Chain({36}, Utf16(kForty.substr(0, 14)), 5000, 60),
         36, true, 14, kForty.substr(0, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandleBuffer text = ReadFrom(c.stream, ReadChainText, c.offset);
        EXPECT_EQ(text.handle != 0, c.present);
        EXPECT_EQ(text.count, c.count);
        // Compares only the expected prefix; the count above checks the full length.
        EXPECT_EQ(Text(text).substr(0, c.text.size()), c.text);
        FreeHandleBuffer(&text);
    }
}

TEST_F(StorageChains, ATextReplacesWhatItsTargetHeldEvenWhenRefused) {
    OpenWith(DeferStream(400).Chain({36}, Utf16(u"First")).Chain({108}, {}, 0, 0));
    // Taken after the project is open, so that only the handles of the two reads can change the
    // count.
    const uint64_t before = host::LiveHandleCount();
    HandleBuffer text{};
    Read(ReadChainText, 36, &text);
    EXPECT_EQ(Text(text), u"First");
    Read(ReadChainText, 108, &text);
    EXPECT_EQ(text.handle, 0u);
    EXPECT_EQ(text.count, 0u);
    // The refused read must itself have released the first text's handle, as nothing here frees
    // it.
    EXPECT_EQ(host::LiveHandleCount(), before);
}

TEST_F(StorageChains, ByteChains) {
    struct Case {
        const char* name;
        DeferStream stream;
        uint32_t offset;
        bool present;
        // In bytes here, although the same HandleBuffer field counts units for texts.
        uint32_t count;
    };
    std::vector<uint8_t> forty(40);
    // Values 1 to 40, distinct and nonzero, so a skipped, repeated or unfilled byte shows.
    for (size_t i = 0; i < forty.size(); ++i) forty[i] = static_cast<uint8_t>(i + 1);
    // Unlike a text, a byte chain may have a length that passes the stream's end when counted from
    // its offset: 144 + 40 is beyond 180, yet the second block at 36 supplies the last 12 bytes.
    // Only a length too great for the stream's blocks together is refused, such as 1000 in 200
    // bytes.
    const Case cases[] = {
        {"exactly L bytes, odd or even", DeferStream(400).Chain({36, 108}, {forty.begin(), forty.begin() + 31}), 36,
         true, 31},
        // Starts at 144 with 40 bytes in a 180-byte stream: its second block lies before the first.
        {"a chain may run on before its first block", DeferStream(180).Chain({144, 36}, forty), 144, true, 40},
        {"a length that no blocks of the stream could carry is refused", DeferStream(200).Chain({36}, forty, 0, 1000),
         36, false, 0},
        {"links that loop end at the stated length", DeferStream(400).Chain({36, 72}, forty, 36, 100), 36, true, 100},
        {"length 0 is nothing", DeferStream(400).Chain({36}, {}, 0, 0), 36, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandleBuffer bytes = ReadFrom(c.stream, ReadChainBytes, c.offset);
        EXPECT_EQ(bytes.handle != 0, c.present);
        EXPECT_EQ(bytes.count, c.count);
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.units);
        // Capped at 40 because the looping case returns 100 bytes while forty holds only 40 to
        // compare with.
        for (uint32_t i = 0; i < std::min<uint32_t>(bytes.count, 40); ++i) ASSERT_EQ(b[i], forty[i]) << "byte " << i;
        FreeHandleBuffer(&bytes);
    }
}

}  // namespace
