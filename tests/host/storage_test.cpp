#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <numeric>

#include "host/services/storage.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/host/host_test_support.h"

namespace {

using mpp::fixtures::Root;
using mpp::fixtures::Storage;
using mpp::fixtures::Stream;
using mpp::fixtures::WriteCompound;
using mpp::host::LiveStorageObjectCount;
using mpp::host::OpenError;
using mpp::testing::ObjectPtr;
using mpp::testing::OpenBytes;
using mpp::testing::OpenNamed;
using mpp::testing::OpenRange;
using mpp::testing::ReadRest;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The end of a stream reads as success with nothing read.
void ExpectAtEnd(StorageObject* stream) {
    uint8_t byte = 0;
    // 99 is a marker, so a read that succeeds without setting the count is noticed.
    uint32_t count = 99;
    EXPECT_EQ(stream->ops.Read(stream, &byte, 1, &count), 0);
    EXPECT_EQ(count, 0u);
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // i * 7 alone repeats every 256 bytes, so a read misplaced by 256 would go unnoticed. The
    // second term breaks that: byte 0 is 0, but byte 256 is 1792 + 1, whose low byte is 1.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Small streams live in OLE2's mini stream, large ones (4096 bytes and more) in regular sectors;
// both paths are read.
const std::vector<uint8_t> kSmall = Pattern(100);
const std::vector<uint8_t> kLarge = Pattern(10000);

// Holds a child for each case the tests need: both stream sizes, an empty stream and an empty
// storage, a name with a control character, a non-ASCII name, and a storage nested two deep.
std::vector<uint8_t> Document() {
    return WriteCompound(Root({
        Stream("\x05SummaryInformation", {1, 2, 3}),
        Stream("Small", kSmall),
        Stream("Large", kLarge),
        Stream("Nothing", {}),
        Stream("caf\xc3\xa9", {9}),
        Storage("   114", {Storage("TBkndTask", {Stream("FixedData", {4, 5, 6})}), Stream("Props", {7})}),
        Storage("Empty", {}),
    }));
}

class HostStorage : public ::testing::Test {
protected:
    void SetUp() override {
        baseline_ = LiveStorageObjectCount();
        root_ = OpenBytes(Document());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use root_
        // without checking it.
        ASSERT_NE(root_, nullptr);
    }
    void TearDown() override {
        // The root is itself a live object, so it has to be closed before the count is compared.
        root_.reset();
        EXPECT_EQ(LiveStorageObjectCount(), baseline_) << "objects left open";
    }
    // Within the fixture's tests this hides the Stream that builds fixture documents. Document()
    // lies outside the class and still gets the builder.
    ObjectPtr Stream(std::string_view name) { return OpenNamed(root_.get(), MPP_OPEN_STREAM, name); }

    uint64_t baseline_ = 0;
    ObjectPtr root_;
};

// A name opens only with the kind that matches it, so asking for the wrong kind fails just as a
// missing name does.
TEST_F(HostStorage, OpensChildrenByNameAndKind) {
    struct Case {
        uint32_t kind;
        const char* name;
        bool opens;
    } cases[] = {
        {MPP_OPEN_STORAGE, "   114", true},
        {MPP_OPEN_STREAM, "   114", false},
        {MPP_OPEN_STREAM, "Small", true},
        {MPP_OPEN_STORAGE, "Small", false},
        // An empty storage is still a storage, an empty stream still a stream.
        {MPP_OPEN_STORAGE, "Empty", true},
        {MPP_OPEN_STREAM, "Empty", false},
        {MPP_OPEN_STREAM, "Nothing", true},
        {MPP_OPEN_STORAGE, "Nothing", false},
        // The 0x05 prefix is part of the name.
        {MPP_OPEN_STREAM, "\x05SummaryInformation", true},
        {MPP_OPEN_STREAM, "SummaryInformation", false},
        // Names match after narrowing each UTF-16 unit to its low byte: U+00E9 is 0xE9.
        {MPP_OPEN_STREAM, "caf\xe9", true},
        {MPP_OPEN_STREAM, "caf\xc3\xa9", false},
        {MPP_OPEN_STREAM, "small", false},
        {MPP_OPEN_STREAM, "Missing", false},
        {MPP_OPEN_STREAM, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        OpenNameRequest request{};
        request.parent = root_.get();
        std::strcpy(request.name, c.name);
        // Starts as a non-null pointer, so a refusal that forgets to clear it is caught.
        StorageObject* child = reinterpret_cast<StorageObject*>(&request);  // must be overwritten
        const int32_t status = root_->ops.OpenChild(root_.get(), &child, c.kind, &request, 1);
        EXPECT_EQ(status == 0, c.opens);
        EXPECT_EQ(child != nullptr, c.opens) << "a refused open leaves no child";
        // Closes the child when the open succeeded; on a refusal it holds null and does nothing.
        ObjectPtr owned(child);
    }
}

TEST_F(HostStorage, RefusesKindsThatDoNotFitTheObject) {
    ObjectPtr stream = Stream("Small");
    OpenNameRequest by_name{};
    std::strcpy(by_name.name, "Small");
    // An empty range at 0 would be valid on a stream, so here the refusal is down to the root
    // being a storage. In the same way "Small" exists, which leaves kind 99 as the reason the next
    // call fails.
    OpenRangeRequest range{root_.get(), 0, 0};
    StorageObject* child = nullptr;
    EXPECT_NE(root_->ops.OpenChild(root_.get(), &child, MPP_OPEN_RANGE, &range, 1), 0);
    EXPECT_NE(root_->ops.OpenChild(root_.get(), &child, 99, &by_name, 1), 0);
    EXPECT_NE(stream->ops.OpenChild(stream.get(), &child, MPP_OPEN_STREAM, &by_name, 1), 0);
    EXPECT_NE(stream->ops.OpenChild(stream.get(), &child, MPP_OPEN_STORAGE, &by_name, 1), 0);
    // A missing request is refused too, even for a kind the root supports.
    EXPECT_NE(root_->ops.OpenChild(root_.get(), &child, MPP_OPEN_STREAM, nullptr, 1), 0);
    EXPECT_EQ(child, nullptr);
}

// Each level is opened from the object above it, with a single name and not a path.
TEST_F(HostStorage, OpensNestedStorages) {
    ObjectPtr project = OpenNamed(root_.get(), MPP_OPEN_STORAGE, "   114");
    ASSERT_NE(project, nullptr);
    ObjectPtr table = OpenNamed(project.get(), MPP_OPEN_STORAGE, "TBkndTask");
    ASSERT_NE(table, nullptr);
    ObjectPtr data = OpenNamed(table.get(), MPP_OPEN_STREAM, "FixedData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ReadRest(data.get()), (std::vector<uint8_t>{4, 5, 6}));
}

TEST_F(HostStorage, QueryTellsStoragesFromStreams) {
    ObjectPtr stream = Stream("Small");
    ObjectPtr range = OpenRange(stream.get(), 0, 10);
    struct Case {
        StorageObject* object;
        uint32_t code;
        bool zero;
    } cases[] = {
        {root_.get(), MPP_QUERY_NOT_STORAGE, true},  {stream.get(), MPP_QUERY_NOT_STORAGE, false},
        {range.get(), MPP_QUERY_NOT_STORAGE, false}, {root_.get(), MPP_QUERY_NO_64BIT, true},
        {stream.get(), MPP_QUERY_NO_64BIT, true},    {stream.get(), 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->ops.Query(c.object, c.code, 0) == 0, c.zero)
            << "code " << c.code << (c.object == root_.get() ? " on the root" : " on a stream");
    }
}

TEST_F(HostStorage, ReadsWholeStreamsInAnyChunkSize) {
    for (const auto& [name, bytes] : {std::pair{"Small", kSmall}, std::pair{"Large", kLarge}}) {
        // One byte at a time, a size that does not divide the stream, a round block, and more than
        // the whole stream. With 333, the large stream takes 30 full reads and a last one of 10
        // bytes.
        for (const uint32_t chunk : {1u, 333u, 4096u, 1u << 20}) {
            SCOPED_TRACE(std::string(name) + " in chunks of " + std::to_string(chunk));
            ObjectPtr stream = Stream(name);
            EXPECT_EQ(ReadRest(stream.get(), chunk), bytes);
        }
    }
}

// Small reads here and there in a stream of several blocks, by turns in places far apart and
// across the ends of the blocks read ahead, find the bytes that stand there.
TEST_F(HostStorage, SmallReadsAnywhereFindTheirBytes) {
    const std::vector<uint8_t> long_bytes = Pattern(100000);
    ObjectPtr root = OpenBytes(WriteCompound(Root({mpp::fixtures::Stream("Long", long_bytes)})));
    ASSERT_NE(root, nullptr);
    ObjectPtr stream = OpenNamed(root.get(), MPP_OPEN_STREAM, "Long");
    ASSERT_NE(stream, nullptr);
    struct Read {
        uint32_t at, count;
    };
    const Read reads[] = {{0, 2048},   {70000, 2048}, {10, 100},  {70100, 4000},  {32700, 200}, {65530, 12}, {5, 1},
                          {99990, 10}, {97952, 2048}, {99999, 1}, {40000, 40000}, {33000, 7},   {0, 100000}};
    for (const Read& r : reads) {
        SCOPED_TRACE(std::to_string(r.at) + "+" + std::to_string(r.count));
        ASSERT_EQ(stream->ops.Seek(stream.get(), MPP_SEEK_SET, r.at), 0);
        std::vector<uint8_t> got(r.count);
        uint32_t count = 0;
        ASSERT_EQ(stream->ops.Read(stream.get(), got.data(), r.count, &count), 0);
        ASSERT_EQ(count, r.count);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), long_bytes.begin() + r.at));
    }
    ExpectAtEnd(stream.get());
}

// The empty stream is at its end from the first read; the other gets there by being read. Both
// have to report it in the same way.
TEST_F(HostStorage, EndOfStreamIsCountZeroWithSuccess) {
    for (const char* name : {"Small", "Nothing"}) {
        SCOPED_TRACE(name);
        ObjectPtr stream = Stream(name);
        ReadRest(stream.get());
        ExpectAtEnd(stream.get());
    }
}

TEST_F(HostStorage, SeeksFromStartAndEnd) {
    ObjectPtr s = Stream("Large");
    StorageOps& ops = s->ops;
    const auto size = static_cast<uint32_t>(kLarge.size());
    uint32_t position = 0;
    uint8_t buffer[4];
    uint32_t count = 0;

    ASSERT_EQ(ops.Seek(s.get(), MPP_SEEK_END, 0), 0);
    ASSERT_EQ(ops.Tell(s.get(), &position), 0);
    EXPECT_EQ(position, size) << "Seek(end, 0) then Tell gives the size";

    ASSERT_EQ(ops.Seek(s.get(), MPP_SEEK_SET, 5000), 0);
    ASSERT_EQ(ops.Read(s.get(), buffer, 4, &count), 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + count),
              std::vector<uint8_t>(kLarge.begin() + 5000, kLarge.begin() + 5004));
    ops.Tell(s.get(), &position);
    EXPECT_EQ(position, 5004u);

    // From the end the offset steps back as a signed value.
    ASSERT_EQ(ops.Seek(s.get(), MPP_SEEK_END, static_cast<uint32_t>(-3)), 0);
    ASSERT_EQ(ops.Read(s.get(), buffer, 4, &count), 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + count), std::vector<uint8_t>(kLarge.end() - 3, kLarge.end()));

    // Whence values other than "end" count from the start.
    ASSERT_EQ(ops.Seek(s.get(), 1, 10), 0);
    ops.Tell(s.get(), &position);
    EXPECT_EQ(position, 10u);
}

TEST_F(HostStorage, SeekingPastTheEndIsAllowedAndReadsNothing) {
    ObjectPtr s = Stream("Small");
    // The position is kept as asked and not clamped to the size: 7 past the end of 100 bytes is
    // told as 107.
    for (const auto& [whence, offset, expected] :
         {std::tuple{MPP_SEEK_SET, 100u, 100u}, std::tuple{MPP_SEEK_SET, 5000u, 5000u},
          std::tuple{MPP_SEEK_END, 7u, 107u}}) {
        ASSERT_EQ(s->ops.Seek(s.get(), whence, offset), 0);
        uint32_t position = 0;
        s->ops.Tell(s.get(), &position);
        EXPECT_EQ(position, expected);
        ExpectAtEnd(s.get());
    }
}

// Sets a position other than 0 first, so a failed seek that resets it would be seen.
TEST_F(HostStorage, SeekBeforeTheStartFailsAndKeepsThePosition) {
    ObjectPtr s = Stream("Small");
    ASSERT_EQ(s->ops.Seek(s.get(), MPP_SEEK_SET, 40), 0);
    // 100 - 101 is -1, one byte before the start. The last line of the test shows the neighbouring
    // value, 100 - 100 = 0, being accepted.
    EXPECT_NE(s->ops.Seek(s.get(), MPP_SEEK_END, static_cast<uint32_t>(-101)), 0);
    // From the start, too, the 64-bit offset is read as signed, so this is -1 and not a huge
    // position.
    EXPECT_NE(s->ops.Seek64(s.get(), MPP_SEEK_SET, static_cast<uint64_t>(-1)), 0);
    uint64_t position = 0;
    s->ops.Tell64(s.get(), &position);
    EXPECT_EQ(position, 40u);
    EXPECT_EQ(s->ops.Seek(s.get(), MPP_SEEK_END, static_cast<uint32_t>(-100)), 0) << "exactly the start";
}

TEST_F(HostStorage, Seek64AndTell64ReachBeyond32Bits) {
    ObjectPtr s = Stream("Large");
    ASSERT_NE(s->ops.Seek64, nullptr);
    ASSERT_NE(s->ops.Tell64, nullptr);
    uint64_t position = 0;
    ASSERT_EQ(s->ops.Seek64(s.get(), MPP_SEEK_END, 0), 0);
    s->ops.Tell64(s.get(), &position);
    EXPECT_EQ(position, kLarge.size());

    // The stream has 10000 bytes, but a position may lie far beyond them, so no large file is
    // needed to test 64-bit values.
    ASSERT_EQ(s->ops.Seek64(s.get(), MPP_SEEK_SET, uint64_t{1} << 40), 0);
    s->ops.Tell64(s.get(), &position);
    EXPECT_EQ(position, uint64_t{1} << 40);
    uint32_t narrow = 0;
    // The low 32 bits of 2^40 are zero, so a truncating Tell would claim to be at the start. It
    // has to fail instead.
    EXPECT_NE(s->ops.Tell(s.get(), &narrow), 0) << "the position does not fit 32 bits";

    // Coming back from 2^40 to one byte before the end gives 9999, the last byte.
    ASSERT_EQ(s->ops.Seek64(s.get(), MPP_SEEK_END, static_cast<uint64_t>(-1)), 0);
    uint8_t byte = 0;
    uint32_t count = 0;
    ASSERT_EQ(s->ops.Read(s.get(), &byte, 1, &count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(byte, kLarge.back());
}

TEST_F(HostStorage, StoragesRefuseStreamOperations) {
    uint8_t byte = 0;
    // The failing read must also set the count to 0, so a caller that looks at the count alone
    // does not use stale data.
    uint32_t count = 99, position = 0;
    uint64_t position64 = 0;
    EXPECT_NE(root_->ops.Read(root_.get(), &byte, 1, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(root_->ops.Seek(root_.get(), MPP_SEEK_SET, 0), 0);
    EXPECT_NE(root_->ops.Tell(root_.get(), &position), 0);
    EXPECT_NE(root_->ops.Tell64(root_.get(), &position64), 0);
}

TEST_F(HostStorage, RangesShowTheirSliceOfTheParent) {
    ObjectPtr stream = Stream("Large");
    const uint64_t size = kLarge.size();
    struct Case {
        uint64_t begin, end;
        bool opens;
    } cases[] = {
        {0, size, true},      {4000, 4200, true},          {20, 20, true}, {size, size, true}, {21, 20, false},
        {0, size + 1, false}, {size + 1, size + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + std::to_string(c.begin) + ", " + std::to_string(c.end) + ")");
        ObjectPtr range = OpenRange(stream.get(), c.begin, c.end);
        ASSERT_EQ(range != nullptr, c.opens);
        if (!range) continue;
        uint64_t position = 0;
        range->ops.Tell64(range.get(), &position);
        EXPECT_EQ(position, 0u) << "positions are relative to begin";
        EXPECT_EQ(ReadRest(range.get(), 77), std::vector<uint8_t>(kLarge.begin() + static_cast<long>(c.begin),
                                                                  kLarge.begin() + static_cast<long>(c.end)));
        range->ops.Seek64(range.get(), MPP_SEEK_END, 0);
        range->ops.Tell64(range.get(), &position);
        EXPECT_EQ(position, c.end - c.begin);
    }
}

TEST_F(HostStorage, RangesNestRelativeToTheirParent) {
    ObjectPtr stream = Stream("Large");
    ObjectPtr outer = OpenRange(stream.get(), 1000, 2000);
    ASSERT_NE(outer, nullptr);
    // The outer range is 1000 bytes long, so an end of 1001 is refused even though the stream
    // itself continues.
    EXPECT_EQ(OpenRange(outer.get(), 0, 1001), nullptr) << "bounded by the outer range";
    ObjectPtr inner = OpenRange(outer.get(), 10, 20);
    ASSERT_NE(inner, nullptr);
    // Offsets add up: 1000 + 10 to 1000 + 20.
    EXPECT_EQ(ReadRest(inner.get()), std::vector<uint8_t>(kLarge.begin() + 1010, kLarge.begin() + 1020));
    // A range behaves as a stream here and has no named children.
    EXPECT_EQ(OpenNamed(inner.get(), MPP_OPEN_STREAM, "Small"), nullptr);
}

// Reads alternate between the two objects. The parent goes from 0 to 5 and continues at 5, the
// range from 3000 to 3005 and continues there, so neither may borrow the other's position.
TEST_F(HostStorage, RangeAndParentKeepTheirOwnPositions) {
    ObjectPtr stream = Stream("Large");
    uint8_t buffer[5];
    uint32_t count = 0;
    stream->ops.Read(stream.get(), buffer, 5, &count);
    ObjectPtr range = OpenRange(stream.get(), 3000, 3010);
    range->ops.Read(range.get(), buffer, 5, &count);
    EXPECT_EQ(buffer[0], kLarge[3000]);
    stream->ops.Read(stream.get(), buffer, 5, &count);
    EXPECT_EQ(buffer[0], kLarge[5]) << "the parent continues where it was";
    range->ops.Read(range.get(), buffer, 5, &count);
    EXPECT_EQ(buffer[0], kLarge[3005]);
}

TEST_F(HostStorage, RangeIgnoresTheParentNamedInTheRequest) {
    ObjectPtr stream = Stream("Large");
    // The root is a storage and could not give a range at all. The open succeeds because the
    // object it is called on decides.
    OpenRangeRequest request{root_.get(), 10, 20};  // names the wrong object
    StorageObject* child = nullptr;
    ASSERT_EQ(stream->ops.OpenChild(stream.get(), &child, MPP_OPEN_RANGE, &request, 1), 0);
    ObjectPtr range(child);
    EXPECT_EQ(ReadRest(range.get()), std::vector<uint8_t>(kLarge.begin() + 10, kLarge.begin() + 20));
}

// Closes from the outside in, leaving the range as the last object. It must still reach the data:
// [1, 3) of {4, 5, 6} is {5, 6}.
TEST_F(HostStorage, ParentsMayCloseBeforeTheirChildren) {
    ObjectPtr project = OpenNamed(root_.get(), MPP_OPEN_STORAGE, "   114");
    ObjectPtr table = OpenNamed(project.get(), MPP_OPEN_STORAGE, "TBkndTask");
    ObjectPtr data = OpenNamed(table.get(), MPP_OPEN_STREAM, "FixedData");
    ObjectPtr range = OpenRange(data.get(), 1, 3);
    ASSERT_NE(range, nullptr);
    // Leaves root_ null, which the reset in TearDown accepts.
    root_.reset();
    project.reset();
    table.reset();
    data.reset();
    EXPECT_EQ(ReadRest(range.get()), (std::vector<uint8_t>{5, 6}));
}

TEST_F(HostStorage, ListsChildNames) {
    EXPECT_THAT(mpp::host::ChildNames(root_.get()), UnorderedElementsAre("\x05SummaryInformation", "Small", "Large",
                                                                         "Nothing", "caf\xc3\xa9", "   114", "Empty"));
    ObjectPtr stream = Stream("Small");
    EXPECT_TRUE(mpp::host::ChildNames(stream.get()).empty());
}

TEST_F(HostStorage, ReadsAChildStreamWhole) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mpp::host::ReadChildStream(root_.get(), "Large", &bytes));
    EXPECT_EQ(bytes, kLarge);
    // `bytes` still holds the large stream here, so the call must replace the contents and not
    // append. An empty stream is a success; a missing name or a storage is a failure.
    EXPECT_TRUE(mpp::host::ReadChildStream(root_.get(), "Nothing", &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(mpp::host::ReadChildStream(root_.get(), "Missing", &bytes));
    EXPECT_FALSE(mpp::host::ReadChildStream(root_.get(), "   114", &bytes));
}

// ---- Opening files --------------------------------------------------------------------------------

struct OpenCase {
    const char* label;
    std::vector<uint8_t> content;  // written to the file, unless...
    bool is_directory = false;
    bool missing = false;
    // The expected error, and below it a text that the message must contain.
    OpenError error;
    const char* message;
};

// Overwrites the document from `offset` with `patch`, then cuts it to `keep` bytes, where 0 keeps
// the full length. The patch has to fit inside the document, because the copy does not extend it.
std::vector<uint8_t> Damaged(size_t offset, std::vector<uint8_t> patch, size_t keep = 0) {
    std::vector<uint8_t> bytes = Document();
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<long>(offset));
    if (keep != 0) bytes.resize(keep);
    return bytes;
}

std::vector<OpenCase> OpenCases() {
    const std::string text = "Name,Start,Finish\nDesign,2024-01-01,2024-01-05\n";
    return {
        {"missing file", {}, false, true, OpenError::kUnreadable, "No such file or directory"},
        {"directory", {}, true, false, OpenError::kUnreadable, "Is a directory"},
        {"empty file", {}, false, false, OpenError::kEmpty, "the file is empty"},
        {"text file",
         {text.begin(), text.end()},
         false,
         false,
         OpenError::kNotCompound,
         "not an OLE2 compound document"},
        {"bad signature", Damaged(0, {0xD0, 0xCF, 0x11, 0xE0, 0, 0, 0, 0}), false, false, OpenError::kNotCompound,
         "not an OLE2 compound document"},
        // Past a whole signature the file is a compound document, damaged or cut short; the
        // message says which part of its structure.
        {"sector shift 40", Damaged(30, {40, 0}), false, false, OpenError::kDamaged,
         "the file is damaged: its compound-document header gives no sector size"},
        {"FAT sectors out of the file", Damaged(0x4C, std::vector<uint8_t>(80, 0xEE)), false, false,
         OpenError::kDamaged,
         "the file is damaged: its compound-document FAT sector 4008636142 lies beyond the end of the file"},
        {"header only", Damaged(0, {}, 512), false, false, OpenError::kDamaged,
         "the file is damaged: its compound-document directory sector 22 lies beyond the end of the file"},
    };
}

TEST(HostStorageOpen, ReportsWhyAFileCannotBeOpened) {
    mpp::testing::TempDir dir;
    const uint64_t baseline = LiveStorageObjectCount();
    for (const OpenCase& c : OpenCases()) {
        SCOPED_TRACE(c.label);
        // The label doubles as the file name, so labels must be unique and valid as names.
        const std::string path = (dir / c.label).string();
        if (c.is_directory) {
            std::filesystem::create_directory(path);
        } else if (!c.missing) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before it is opened below.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.content.data()), static_cast<long>(c.content.size()));
        }
        OpenError error = OpenError::kNone;
        std::string message;
        ::testing::internal::CaptureStderr();
        StorageObject* root = mpp::host::OpenCompoundFile(path, &error, &message);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_THAT(message, HasSubstr(c.message));
        EXPECT_EQ(printed, "") << "bad input must not make glib print";
    }
    // A failed open must not leave a half-built object behind.
    EXPECT_EQ(LiveStorageObjectCount(), baseline);
}

TEST(HostStorageOpen, BytesFailLikeFiles) {
    for (const OpenCase& c : OpenCases()) {
        // These two cases exist only on disk; bytes in memory cannot be missing or a directory.
        if (c.missing || c.is_directory) continue;
        SCOPED_TRACE(c.label);
        OpenError error = OpenError::kNone;
        std::string message;
        EXPECT_EQ(mpp::host::OpenCompoundBytes(c.content, "x.mpp", &error, &message), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostStorageOpen, SuccessClearsTheError) {
    mpp::testing::TempDir dir;
    const std::string path = (dir / "good.mpp").string();
    ASSERT_TRUE(mpp::fixtures::WriteCompoundFile(Root({Stream("Small", kSmall)}), path));
    for (const bool from_file : {true, false}) {
        // Both outputs start with leftovers from a supposed earlier failure, so a success that
        // does not write them is caught.
        OpenError error = OpenError::kUnreadable;
        std::string message = "stale";
        // The file holds a single stream and the bytes hold the full document. That does not
        // matter, since just the outcome and the kind of the root are checked.
        ObjectPtr root(from_file ? mpp::host::OpenCompoundFile(path, &error, &message)
                                 : mpp::host::OpenCompoundBytes(Document(), path, &error, &message));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(error, OpenError::kNone);
        EXPECT_EQ(message, "");
        EXPECT_EQ(root->ops.Query(root.get(), MPP_QUERY_NOT_STORAGE, 0), 0);
    }
}

}  // namespace
