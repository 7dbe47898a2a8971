/*
 * Checks the storage wrapper, which counts calls, makes a chosen read fail and alters what 64-bit
 * support looks like. A test wraps the root of a small document and opens streams and ranges from
 * it; these come back wrapped too and share the root's options and counters. The fixture compares
 * the number of live objects before and after each test, so every object must be closed by the end
 * of the test body. Counters are declared before the objects that write to them, because closing
 * is counted as well.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "host/services/storage.h"
#include "tests/fixtures/compound.h"
#include "tests/host/host_test_support.h"

namespace {

using mpp::fixtures::Root;
using mpp::fixtures::Storage;
using mpp::fixtures::Stream;
using mpp::host::CallCounts;
using mpp::host::LiveStorageObjectCount;
using mpp::host::WrapOptions;
using mpp::testing::ObjectPtr;
using mpp::testing::OpenNamed;
using mpp::testing::OpenRange;

// Puts the counters into one tuple, so that a single comparison covers them all and a failure
// prints them side by side. A counter left out here would go unchecked by that comparison.
auto Fields(const CallCounts& c) {
    return std::tuple(c.close, c.read, c.seek, c.tell, c.query, c.open_child, c.seek64, c.tell64);
}

class HostStorageWrap : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = LiveStorageObjectCount(); }
    void TearDown() override { EXPECT_EQ(LiveStorageObjectCount(), baseline_) << "objects left open"; }

    // A wrapped root over a document with two streams, "A" (0..9) and "B" (10..19).
    ObjectPtr WrappedRoot(const WrapOptions& options) {
        // Byte n of "A" is n and byte n of "B" is 10 + n, so a value read tells both its stream
        // and its position.
        std::vector<uint8_t> a(10), b(10);
        for (uint8_t i = 0; i < 10; ++i) {
            a[i] = i;
            b[i] = static_cast<uint8_t>(10 + i);
        }
        ObjectPtr root = mpp::testing::OpenBytes(
            mpp::fixtures::WriteCompound(Root({Stream("A", a), Stream("B", b), Storage("S", {})})));
        // The wrapper takes over the inner object, hence the release: closing the wrapper has to
        // close both, or the live count in TearDown would be off.
        return ObjectPtr(mpp::host::WrapStorage(root.release(), options));
    }

    uint64_t baseline_ = 0;
};

TEST_F(HostStorageWrap, CountsEveryCallOverTheWholeTree) {
    // Lives outside the block below, whose end closes the range, the stream and the root; those
    // are the three closes expected.
    CallCounts counts;
    {
        ObjectPtr root = WrappedRoot({.counts = &counts});
        root->ops.Query(root.get(), MPP_QUERY_NOT_STORAGE, 0);
        ObjectPtr a = OpenNamed(root.get(), MPP_OPEN_STREAM, "A");
        ObjectPtr range = OpenRange(a.get(), 2, 6);
        uint8_t buffer[4];
        uint32_t count = 0, position = 0;
        uint64_t position64 = 0;
        a->ops.Read(a.get(), buffer, 4, &count);
        range->ops.Read(range.get(), buffer, 4, &count);
        a->ops.Seek(a.get(), MPP_SEEK_SET, 1);
        range->ops.Tell(range.get(), &position);
        a->ops.Seek64(a.get(), MPP_SEEK_END, 0);
        range->ops.Tell64(range.get(), &position64);
        range->ops.Tell64(range.get(), &position64);
        // The range keeps its own position: its read of 4 bytes counts, while the seeks on the
        // stream it was opened from do not move it.
        EXPECT_EQ(position64, 4u) << "calls still reach the object";
    }
    CallCounts expected;
    expected.close = 3;
    expected.read = 2;
    expected.seek = 1;
    expected.tell = 1;
    expected.query = 1;
    expected.open_child = 2;
    expected.seek64 = 1;
    expected.tell64 = 2;
    EXPECT_EQ(Fields(counts), Fields(expected));
    // 3 + 2 + 1 + 1 + 1 + 2 + 1 + 2 = 13. Opening the stream and opening the range are the two
    // child opens.
    EXPECT_EQ(counts.Total(), 13u);
}

TEST_F(HostStorageWrap, FailsTheNthReadAcrossTheTree) {
    ObjectPtr root = WrappedRoot({.fail_read_at = 3});
    ObjectPtr a = OpenNamed(root.get(), MPP_OPEN_STREAM, "A");
    ObjectPtr b = OpenNamed(root.get(), MPP_OPEN_STREAM, "B");
    uint8_t byte = 0;
    uint32_t count = 0;
    ASSERT_EQ(a->ops.Read(a.get(), &byte, 1, &count), 0);  // read 1
    ASSERT_EQ(b->ops.Read(b.get(), &byte, 1, &count), 0);  // read 2
    // Preset so that the zero below must have been written by the failing call.
    count = 99;
    EXPECT_NE(b->ops.Read(b.get(), &byte, 1, &count), 0);  // read 3
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(b->ops.Read(b.get(), &byte, 1, &count), 0);  // read 4: works again
    // Read 2 took 10 from "B", so 11 here means that the refused read left the position alone.
    EXPECT_EQ(byte, 11) << "the failed read consumed nothing";
}

TEST_F(HostStorageWrap, ChoosesWhat64BitSupportLooksLike) {
    struct Case {
        bool offer_64bit;
        bool query24_allows_64;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offer " << c.offer_64bit << " allow " << c.query24_allows_64);
        ObjectPtr root = WrappedRoot({.offer_64bit = c.offer_64bit, .query24_allows_64 = c.query24_allows_64});
        ObjectPtr a = OpenNamed(root.get(), MPP_OPEN_STREAM, "A");
        ObjectPtr range = OpenRange(a.get(), 0, 4);
        // The options reach the stream and the range although just the root was wrapped. The
        // function pointers and the query's answer are set independently, so a pair that
        // contradicts itself, such as offered but not allowed, is possible.
        for (StorageObject* object : {a.get(), range.get()}) {
            EXPECT_EQ(object->ops.Seek64 != nullptr, c.offer_64bit);
            EXPECT_EQ(object->ops.Tell64 != nullptr, c.offer_64bit);
            EXPECT_EQ(object->ops.Query(object, MPP_QUERY_NO_64BIT, 0) == 0, c.query24_allows_64);
        }
        // Other queries are still the inner object's answer.
        EXPECT_EQ(root->ops.Query(root.get(), MPP_QUERY_NOT_STORAGE, 0), 0);
        EXPECT_NE(a->ops.Query(a.get(), MPP_QUERY_NOT_STORAGE, 0), 0);
    }
}

TEST_F(HostStorageWrap, RefusedOpensStayRefused) {
    CallCounts counts;
    ObjectPtr root = WrappedRoot({.counts = &counts});
    // The kind asked for must match the entry: "S" is a storage and "A" a stream. A refusal has to
    // come through as null and not as a wrapper around nothing, and it still counts as an open.
    EXPECT_EQ(OpenNamed(root.get(), MPP_OPEN_STREAM, "S"), nullptr);
    EXPECT_EQ(OpenNamed(root.get(), MPP_OPEN_STORAGE, "A"), nullptr);
    EXPECT_NE(OpenNamed(root.get(), MPP_OPEN_STORAGE, "S"), nullptr);
    EXPECT_EQ(counts.open_child, 3u);
}

TEST_F(HostStorageWrap, WrappersOfWrappersForward) {
    CallCounts outer, inner;
    // The inner wrapper is handed to the outer one, so one read passes through both layers and
    // adds one to each counter.
    ObjectPtr root(mpp::host::WrapStorage(WrappedRoot({.counts = &inner}).release(), {.counts = &outer}));
    ObjectPtr a = OpenNamed(root.get(), MPP_OPEN_STREAM, "A");
    uint8_t byte = 0;
    uint32_t count = 0;
    a->ops.Read(a.get(), &byte, 1, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(outer.read, 1u);
    EXPECT_EQ(inner.read, 1u);
    EXPECT_EQ(mpp::host::ChildNames(root.get()).size(), 3u);
}

}  // namespace
