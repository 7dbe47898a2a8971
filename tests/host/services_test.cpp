#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "host/services/memory.h"
#include "host/services/storage.h"
#include "mpp/host.h"
#include "mpp/support.h"
#include "tests/fixtures/compound.h"
#include "tests/host/host_test_support.h"

namespace {

using mpp::fixtures::Root;
using mpp::fixtures::Storage;
using mpp::fixtures::Stream;
using mpp::testing::ObjectPtr;
using mpp::testing::OpenNamed;

// The smallest document with both kinds of child, so that a stream and a storage can be asked for
// a path too.
std::vector<uint8_t> SmallDocument() {
    return mpp::fixtures::WriteCompound(Root({Stream("A", {1}), Storage("S", {})}));
}

// The name part of the path IOFillDPathNameA records for `file`; nullopt when it refuses.
std::optional<std::string> FileNameOf(StorageObject* file) {
    PathRecord record{};
    if (IOFillDPathNameA(file, &record) != 0) {
        EXPECT_EQ(record.path, 0u) << "a refusal leaves the record alone";
        return std::nullopt;
    }
    // Copied into a std::string before the free, because the returned text may lie in the block
    // that the handle owns.
    std::string name = UTGetFileNameFromPath(record.path);
    SYSNativeFree(record.path);  // still locked by UTGetFileNameFromPath
    return name;
}

class HostPath : public ::testing::Test {
protected:
    void SetUp() override { handles_ = mpp::host::LiveHandleCount(); }
    void TearDown() override {
        // A countdown that was never used up would otherwise fail an allocation in a later test.
        mpp::host::FailAllocationAfter(0);
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles_) << "path handles leaked";
    }
    uint64_t handles_ = 0;
};

// The name is whatever follows the last slash: the whole path when there is none, and nothing when
// the path ends in one.
TEST_F(HostPath, FileNameOfTheOpenedPath) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/data/plans/q3 plan.mpp", "q3 plan.mpp"},
        {"relative/x.mpp", "x.mpp"},
        {"plain.mpp", "plain.mpp"},
        {"ends/with/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ObjectPtr root = mpp::testing::OpenBytes(SmallDocument(), c.path);
        EXPECT_EQ(FileNameOf(root.get()), c.name);
    }
}

TEST_F(HostPath, PathOfAFileOnDisk) {
    mpp::testing::TempDir dir;
    const std::string path = (dir / "on disk.mpp").string();
    ASSERT_TRUE(mpp::fixtures::WriteCompoundFile(Root({Stream("A", {1})}), path));
    mpp::host::OpenError error{};
    std::string message;
    ObjectPtr root(mpp::host::OpenCompoundFile(path, &error, &message));
    ASSERT_NE(root, nullptr) << message;

    PathRecord record{};
    ASSERT_EQ(IOFillDPathNameA(root.get(), &record), 0);
    // The handle holds the full path with its terminator, not just the file name.
    EXPECT_STREQ(static_cast<const char*>(SYSNativeLock(record.path)), path.c_str());
    SYSNativeUnlock(record.path);
    SYSNativeFree(record.path);
}

TEST_F(HostPath, OnlyRootsHaveAPath) {
    ObjectPtr root = mpp::testing::OpenBytes(SmallDocument(), "/tmp/doc.mpp");
    ObjectPtr wrapped(mpp::host::WrapStorage(mpp::testing::OpenBytes(SmallDocument(), "/w/wrapped.mpp").release(), {}));
    ObjectPtr stream = OpenNamed(root.get(), MPP_OPEN_STREAM, "A");
    ObjectPtr storage = OpenNamed(root.get(), MPP_OPEN_STORAGE, "S");
    ObjectPtr wrapped_child = OpenNamed(wrapped.get(), MPP_OPEN_STREAM, "A");

    EXPECT_EQ(FileNameOf(wrapped.get()), "wrapped.mpp") << "wrappers forward to the root";
    EXPECT_EQ(FileNameOf(stream.get()), std::nullopt);
    EXPECT_EQ(FileNameOf(storage.get()), std::nullopt);
    EXPECT_EQ(FileNameOf(wrapped_child.get()), std::nullopt);
    PathRecord record{};
    EXPECT_NE(IOFillDPathNameA(root.get(), nullptr), 0);
    EXPECT_NE(IOFillDPathNameA(nullptr, &record), 0);
}

TEST_F(HostPath, AllocationFailureIsReported) {
    ObjectPtr root = mpp::testing::OpenBytes(SmallDocument(), "/tmp/doc.mpp");
    // Armed once the document is open, so the first counted allocation is the one for the path.
    // FileNameOf also checks that the record still holds 0.
    mpp::host::FailAllocationAfter(1);
    EXPECT_EQ(FileNameOf(root.get()), std::nullopt);
}

TEST_F(HostPath, FileNameOfAnythingButAPathIsEmpty) {
    EXPECT_STREQ(UTGetFileNameFromPath(0), "");
    EXPECT_STREQ(UTGetFileNameFromPath(0xFFFFFFFFFFFFull), "");
    // Four bytes without a NUL. The answer must be empty rather than "bc", since looking for the
    // end would run past the block.
    const MppHandle unterminated = SYSNativeAlloc(4);
    std::memcpy(SYSNativeLock(unterminated), "a/bc", 4);
    SYSNativeUnlock(unterminated);
    EXPECT_STREQ(UTGetFileNameFromPath(unterminated), "");
    SYSNativeFree(unterminated);
}

TEST(HostSupport, NoSupportFilterIsAvailableYet) {
    SupportRoutineBlock block{};
    // 77 is a marker: a refused open must leave the caller's handle as it was, and closing that
    // unopened handle must do no harm.
    uint64_t handle = 77;
    EXPECT_NE(FAOpenSupportFilter(nullptr, MPP_SUPPORT_OPEN_CODE, &block, &handle), 0);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(block.routine[0], nullptr);
    FACloseSupportFilter(handle);
}

TEST(HostSupport, SwitchingContextReturnsTheAreasOwner) {
    auto area = std::make_unique<SupportFilterArea>();
    int owner = 0;
    area->owner = &owner;
    // The owner is returned although the call receives just the addresses of two members, not the
    // area itself. A null context has no owner.
    EXPECT_EQ(FASwitchFilterContext(area->context, &area->saved_routines), &owner);
    EXPECT_EQ(FASwitchFilterContext(nullptr, nullptr), nullptr);
}

// The filter library finds these by name when it is loaded: each must be exported unmangled.
TEST(HostServices, ExportedUnderTheirCNames) {
    for (const char* name :
         {"SYSNativeAlloc", "SYSNativeLock", "SYSNativeUnlock", "SYSNativeReAlloc", "SYSNativeFree", "UTGetWordString",
          "_UTwstrlen", "UTIsLeadByte", "UTGetGlobalOption", "IOFillDPathNameA", "UTGetFileNameFromPath",
          "FAOpenSupportFilter", "FASwitchFilterContext", "FACloseSupportFilter"}) {
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    }
}

}  // namespace
