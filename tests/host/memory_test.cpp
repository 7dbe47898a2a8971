/*
 * Exercises the handle-based heap behind the SYSNative calls: a block is allocated, locked to get
 * its address, unlocked, and then resized or freed by its handle. The tests pin how the lock count
 * holds back a resize, what stale and made-up handles get, and what a failed allocation leaves
 * behind. FailAllocationAfter forces such failures through a countdown shared by the process, so
 * the fixture resets it after each test and compares the number of live handles with that at the
 * start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/services/memory.h"
#include "mpp/host.h"
#include "tests/fixtures/sanitizers.h"

#if MPP_TESTS_ADDRESS_SANITIZER
// ASan aborts on an impossible size unless told to answer null, as malloc does, so that the
// exhausted-heap test runs in the sanitized build too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using mpp::host::FailAllocationAfter;
using mpp::host::HandleSize;
using mpp::host::LiveHandleCount;

class HostMemory : public ::testing::Test {
protected:
    // Counting from the number at the start keeps handles that were alive before the test from
    // being taken for leaks.
    void SetUp() override { baseline_ = LiveHandleCount(); }
    void TearDown() override {
        // A countdown left running would make an allocation in a later test fail.
        FailAllocationAfter(0);
        EXPECT_EQ(LiveHandleCount(), baseline_) << "a test leaked handles";
    }
    uint64_t baseline_ = 0;
};

TEST_F(HostMemory, LocksNestAndReAllocWaitsForTheLastUnlock) {
    const MppHandle h = SYSNativeAlloc(16);
    ASSERT_NE(h, 0u);
    void* first = SYSNativeLock(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SYSNativeLock(h), first);

    // Two locks are held, so this unlock leaves one and the resize must answer 0. The second
    // unlock brings the count to zero and the resize goes through.
    SYSNativeUnlock(h);
    EXPECT_EQ(SYSNativeReAlloc(h, 32), 0u) << "still locked once";
    EXPECT_EQ(HandleSize(h), 16u);
    SYSNativeUnlock(h);
    EXPECT_NE(SYSNativeReAlloc(h, 32), 0u);
    // A resize keeps the handle's value, so h still names the block and its returned handle need
    // not be stored.
    SYSNativeFree(h);
}

TEST_F(HostMemory, ExtraUnlocksDoNotUnderflowTheLockCount) {
    const MppHandle h = SYSNativeAlloc(8);
    // Unlocking at zero must leave the count at zero. If it fell to -2, the lock below would bring
    // it to -1 and the resize check could not rely on it.
    SYSNativeUnlock(h);
    SYSNativeUnlock(h);
    ASSERT_NE(SYSNativeLock(h), nullptr);
    EXPECT_EQ(SYSNativeReAlloc(h, 64), 0u) << "one lock must still hold the block";
    SYSNativeUnlock(h);
    EXPECT_NE(SYSNativeReAlloc(h, 64), 0u) << "and one unlock release it";
    SYSNativeFree(h);
}

TEST_F(HostMemory, ReAllocKeepsContentsAndSize) {
    // Shrinks the block to 4 bytes, keeps it at 8 and grows it to 1 MiB. The comparison covers the
    // smaller of the old and new sizes: 4, 8 and 8 bytes.
    for (const uint64_t new_size : {uint64_t{4}, uint64_t{8}, uint64_t{1 << 20}}) {
        SCOPED_TRACE(new_size);
        const MppHandle h = SYSNativeAlloc(8);
        std::memcpy(SYSNativeLock(h), "abcdefgh", 8);
        SYSNativeUnlock(h);

        const MppHandle resized = SYSNativeReAlloc(h, new_size);
        ASSERT_NE(resized, 0u);
        EXPECT_EQ(HandleSize(resized), new_size);
        const auto* bytes = static_cast<const char*>(SYSNativeLock(resized));
        EXPECT_EQ(std::memcmp(bytes, "abcdefgh", std::min<uint64_t>(8, new_size)), 0);
        SYSNativeUnlock(resized);
        SYSNativeFree(resized);
    }
}

TEST_F(HostMemory, FreedHandlesStayUnknown) {
    const MppHandle h = SYSNativeAlloc(8);
    SYSNativeFree(h);
    const MppHandle next = SYSNativeAlloc(8);
    EXPECT_NE(next, h) << "ids are never reused";
    EXPECT_EQ(SYSNativeLock(h), nullptr);
    EXPECT_EQ(SYSNativeReAlloc(h, 16), 0u);
    // Unlock and free report nothing here, so their effect on the stale handle is judged by the
    // new block, which must keep its size.
    SYSNativeUnlock(h);
    SYSNativeFree(h);
    EXPECT_EQ(HandleSize(next), 8u) << "touching the stale handle must not reach the new block";
    SYSNativeFree(next);
}

TEST_F(HostMemory, NoneAndUnknownHandlesAreIgnored) {
    const MppHandle live = SYSNativeAlloc(8);
    // A handle near a live one's value: another generation of its slot, or the next slot.
    for (const MppHandle h : {MppHandle{0}, MppHandle{0xFFFFFFFFFFFFull}, live + (MppHandle{1} << 32),
                              live - (MppHandle{1} << 32), live + 1}) {
        EXPECT_EQ(SYSNativeLock(h), nullptr) << h;
        EXPECT_EQ(SYSNativeReAlloc(h, 16), 0u) << h;
        SYSNativeUnlock(h);
        SYSNativeFree(h);
    }
    EXPECT_EQ(HandleSize(live), 8u) << "the live block is untouched";
    SYSNativeFree(live);
}

TEST_F(HostMemory, FreeReleasesALockedHandle) {
    const MppHandle h = SYSNativeAlloc(8);
    ASSERT_NE(SYSNativeLock(h), nullptr);
    SYSNativeFree(h);
    // Checked before the stale lock below, so it is the free itself that is shown to have released
    // the handle, lock or no lock.
    EXPECT_EQ(LiveHandleCount(), baseline_);
    EXPECT_EQ(SYSNativeLock(h), nullptr);
}

TEST_F(HostMemory, ZeroSizedBlocksCanBeLocked) {
    const MppHandle h = SYSNativeAlloc(0);
    ASSERT_NE(h, 0u);
    EXPECT_NE(SYSNativeLock(h), nullptr);
    SYSNativeFree(h);
}

TEST_F(HostMemory, ExhaustedHeapAnswersZero) {
    // 2^62 bytes is more than a heap can supply, so this reaches the real failure path without the
    // countdown.
    EXPECT_EQ(SYSNativeAlloc(uint64_t{1} << 62), 0u);
    const MppHandle h = SYSNativeAlloc(8);
    EXPECT_EQ(SYSNativeReAlloc(h, uint64_t{1} << 62), 0u);
    EXPECT_EQ(HandleSize(h), 8u) << "a failed resize leaves the block as it was";
    SYSNativeFree(h);
}

TEST_F(HostMemory, InjectedFailureHitsOnlyTheCountedAllocation) {
    // Allocations and resizes share the countdown; the third call from now fails.
    FailAllocationAfter(3);
    // a is call 1 and its resize call 2, so c is call 3 and gets 0; the countdown is then spent
    // and d succeeds. b equals a because the resize keeps the handle.
    const MppHandle a = SYSNativeAlloc(8);
    const MppHandle b = SYSNativeReAlloc(a, 16);
    const MppHandle c = SYSNativeAlloc(8);
    const MppHandle d = SYSNativeAlloc(8);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, 0u);
    EXPECT_NE(d, 0u) << "later allocations succeed again";
    SYSNativeFree(a);
    SYSNativeFree(d);
}

TEST_F(HostMemory, InjectedReAllocFailureLeavesTheBlock) {
    const MppHandle h = SYSNativeAlloc(8);
    std::memcpy(SYSNativeLock(h), "12345678", 8);
    SYSNativeUnlock(h);
    FailAllocationAfter(1);
    EXPECT_EQ(SYSNativeReAlloc(h, 64), 0u);
    EXPECT_EQ(HandleSize(h), 8u);
    EXPECT_EQ(std::memcmp(SYSNativeLock(h), "12345678", 8), 0);
    SYSNativeUnlock(h);
    SYSNativeFree(h);
}

TEST_F(HostMemory, ZeroCountdownTurnsInjectionOff) {
    // Left running, a countdown of 2 would fail the second allocation, which is why b is needed as
    // well as a.
    FailAllocationAfter(2);
    FailAllocationAfter(0);
    const MppHandle a = SYSNativeAlloc(8);
    const MppHandle b = SYSNativeAlloc(8);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    SYSNativeFree(a);
    SYSNativeFree(b);
}

}  // namespace
