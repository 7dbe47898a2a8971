// Record indexes: insertion order, the FixedMeta builds of the three kinds and FileIds, the FixFix
// task build, and what closing and failing allocations leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/storage/chains.h"
#include "filter/tasks/task_kind.h"
#include "filter/storage/record_index.h"
#include "host/services/memory.h"
#include "tests/filter/harness.h"
#include "tests/storage/storage_support.h"

namespace {

using namespace mpp;
using namespace mpp::fixtures;
using mpp::testing::FixedMetaStreams;
using mpp::testing::Harness;
using mpp::testing::IndexKeys;
using mpp::testing::KindStorage;
using mpp::testing::ProjectFile;
using mpp::testing::SlotRecord;

using Keys = std::vector<uint32_t>;

TEST(StorageIndexInsert, KeepsKeysAscendingAndTheFirstOfADuplicate) {
    struct Case {
        const char* name;
        Keys inserted;
        Keys expected;
    };
    const Case cases[] = {
        {"ascending", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"descending", {9, 7, 5, 3}, {3, 5, 7, 9}},
        {"back and forth", {5, 1, 9, 3, 7, 2, 8}, {1, 2, 3, 5, 7, 8, 9}},
        {"duplicates", {4, 2, 4, 2, 6}, {2, 4, 6}},
        {"the extreme keys", {0xFFFFFFFF, 0, 0x80000000}, {0, 0x80000000, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const uint64_t before = host::LiveHandleCount();
        IndexNode** cursor = &h.ps()->doc.indexes[kRecordTask].cursor;
        ASSERT_TRUE(h.Guard([&] {
            for (size_t i = 0; i < c.inserted.size(); ++i) {
                IndexEntry e{};
                e.id = c.inserted[i];
                e.unique_id = static_cast<uint32_t>(i + 1);
                const bool inserted = InsertIndexNode(cursor, e, e.id, h.ps());
                EXPECT_EQ((*cursor)->key, e.id) << "the cursor stands on the key's node";
                if (inserted) {
                    EXPECT_EQ((*cursor)->entry->unique_id, e.unique_id);
                }
            }
        }));
        EXPECT_EQ(IndexKeys(kRecordTask, h.ps()), c.expected);
        // The first record of a key stays.
        for (const IndexNode* n = FirstIndexNode(kRecordTask, h.ps()); n != nullptr; n = n->next) {
            size_t first = 0;
            while (c.inserted[first] != n->key) ++first;
            EXPECT_EQ(n->entry->unique_id, first + 1);
        }
        EXPECT_EQ(host::LiveHandleCount(), before + 2 * c.expected.size()) << "one entry and one node per key";
        ReleaseIndexes(h.ps());
        EXPECT_EQ(host::LiveHandleCount(), before);
    }
}

TEST(StorageIndexInsert, WalkHelpers) {
    Harness h;
    ASSERT_TRUE(h.Guard([&] {
        for (uint32_t key : {3u, 5u, 9u}) {
            IndexEntry e{};
            InsertIndexNode(&h.ps()->doc.indexes[kRecordAssignment].cursor, e, key, h.ps());
        }
    }));
    EXPECT_EQ(FirstIndexNode(kRecordAssignment, h.ps())->key, 3u);
    EXPECT_EQ(IndexTail(h.ps()->doc.indexes[kRecordAssignment].cursor)->key, 9u);
    EXPECT_EQ(FirstIndexNodeAbove(kRecordAssignment, 5, h.ps())->key, 9u);
    EXPECT_EQ(FirstIndexNodeAbove(kRecordAssignment, 4, h.ps())->key, 5u);
    EXPECT_EQ(FirstIndexNodeAbove(kRecordAssignment, 9, h.ps()), nullptr);
    EXPECT_EQ(FirstIndexNode(kRecordTask, h.ps()), nullptr);
    ReleaseIndexes(h.ps());
}

class StorageFixedMetaIndex : public ::testing::Test {
protected:
    // Opens a FixedMeta project of file_id whose kind storage holds the slots, and builds.
    bool Build(uint16_t file_id, RecordKind kind, const std::vector<SlotRecord>& slots,
               uint32_t counted_records = mpp::testing::kEverySlot) {
        auto file = ProjectFile(file_id, {Storage(KindStorage(kind), FixedMetaStreams(kind, slots, counted_records))});
        EXPECT_EQ(h_.Open(file, file_id), 0);
        bool any = false;
        EXPECT_TRUE(h_.Guard([&] { any = BuildFixedMetaIndex(kind, h_.ps()); }));
        EXPECT_EQ(h_.ps()->doc.indexes[kind].built, 1);
        return any;
    }
    const IndexEntry& Entry(RecordKind kind, uint32_t key) {
        for (IndexNode* n = FirstIndexNode(kind, h_.ps()); n != nullptr; n = n->next)
            if (n->key == key) return *n->entry;
        ADD_FAILURE() << "no key " << key;
        static const IndexEntry none{};
        return none;
    }
    Harness h_;
};

TEST_F(StorageFixedMetaIndex, SlotsInDescendingOrderGiveAnAscendingIndex) {
    // FileId 1228 tasks: unique ID, then ID.
    EXPECT_TRUE(Build(1228, kRecordTask, {{1, 30, 3}, {1, 20, 2}, {1, 10, 1}}));
    EXPECT_EQ(IndexKeys(kRecordTask, h_.ps()), (Keys{1, 2, 3}));
    EXPECT_EQ(Entry(kRecordTask, 1).unique_id, 10u);
}

TEST_F(StorageFixedMetaIndex, ADuplicateIdKeepsTheFirstSlot) {
    Build(1226, kRecordResource, {{1, 100, 5}, {1, 200, 5}, {1, 300, 4}});
    EXPECT_EQ(IndexKeys(kRecordResource, h_.ps()), (Keys{4, 5}));
    EXPECT_EQ(Entry(kRecordResource, 5).unique_id, 100u);
}

TEST_F(StorageFixedMetaIndex, SkipMasksByKind) {
    struct Case {
        RecordKind kind;
        Keys unique_ids;  // of the slots with flags 1, 4, 2, 0 and 0x20 and unique IDs 901 to 905
    };
    // Resources skip flags sharing a bit with 6, tasks and assignments with 2; 0 is empty.
    const Case cases[] = {
        {kRecordTask, {901, 902, 905}},
        {kRecordResource, {901, 905}},
        {kRecordAssignment, {901, 902, 905}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindStorage(c.kind));
        // Assignments: unique ID, then the task's; tasks and resources (1228): unique ID, then ID.
        auto slot = [&](uint32_t flags, uint32_t n) { return SlotRecord{flags, 900 + n, n}; };
        Build(1228, c.kind, {slot(1, 1), slot(4, 2), slot(2, 3), slot(0, 4), slot(0x20, 5)});
        Keys unique_ids;
        for (const IndexNode* n = FirstIndexNode(c.kind, h_.ps()); n != nullptr; n = n->next)
            unique_ids.push_back(n->entry->unique_id);
        EXPECT_EQ(unique_ids, c.unique_ids);
        h_.Close();
    }
}

// The header's slot count bounds the slots of every kind: the slots past it are left over from
// an earlier save, whatever flags they carry.
TEST_F(StorageFixedMetaIndex, SlotsPastTheHeadersCountAreNoRecords) {
    for (RecordKind kind : {kRecordTask, kRecordResource, kRecordAssignment}) {
        SCOPED_TRACE(KindStorage(kind));
        EXPECT_TRUE(Build(1228, kind, {{1, 11, 1}, {1, 12, 2}, {1, 13, 3}, {1, 11, 1}}, 2));
        Keys unique_ids;
        for (const IndexNode* n = FirstIndexNode(kind, h_.ps()); n != nullptr; n = n->next)
            unique_ids.push_back(n->entry->unique_id);
        EXPECT_EQ(unique_ids, (Keys{11, 12}));
        EXPECT_EQ(h_.ps()->doc.indexes[kind].slots, 2u);
        h_.Close();
    }
    // A header that counts none of the kind's slots leaves the kind without records.
    EXPECT_FALSE(Build(1228, kRecordAssignment, {{1, 11, 1}}, 0));
}

// Task rows are numbered 1 to n: a null task (a placeholder's slot, flags 4) keeps its ID, the
// task records take the IDs left over in the order of theirs, slot order between equal ones.
TEST_F(StorageFixedMetaIndex, TaskRowsAreNumberedOneToN) {
    struct Case {
        const char* what;
        std::vector<SlotRecord> slots;  // FileId 1228: unique ID, then ID
        std::vector<std::string> rows;  // "ID:unique ID" in index order
    };
    constexpr uint32_t kTask = 1, kNull = 4;
    const Case cases[] = {
        {"IDs 1 to n stay, whatever the slot order",
         {{kTask, 10, 2}, {kTask, 11, 1}, {kNull, 12, 3}},
         {"1:11", "2:10", "3:12"}},
        {"a gap left by a deleted record closes",
         {{kTask, 10, 1}, {kTask, 11, 2}, {kTask, 12, 4}},
         {"1:10", "2:11", "3:12"}},
        {"IDs kept from before rows were deleted, and a null task's own",
         {{kTask, 2, 2}, {kTask, 4, 4}, {kTask, 6, 6}, {kNull, 8, 4}, {kTask, 9, 9}},
         {"1:2", "2:4", "3:6", "4:8", "5:9"}},
        {"a null task first in the list", {{kTask, 5, 7}, {kNull, 6, 1}, {kTask, 7, 9}}, {"1:6", "2:5", "3:7"}},
        {"two null tasks of one ID: the first keeps it",
         {{kNull, 20, 2}, {kTask, 21, 1}, {kNull, 22, 2}},
         {"1:21", "2:20", "3:22"}},
        {"a null task's ID beyond the rows is numbered with the others",
         {{kTask, 30, 1}, {kNull, 31, 9}, {kTask, 32, 5}},
         {"1:30", "2:32", "3:31"}},
        {"equal IDs of task records follow the slots",
         {{kTask, 40, 3}, {kTask, 41, 3}, {kTask, 42, 1}},
         {"1:42", "2:40", "3:41"}},
        {"a unique ID twice is one row, the first slot's",
         {{kTask, 50, 1}, {kTask, 51, 2}, {kTask, 50, 3}},
         {"1:50", "2:51"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(1228, kRecordTask, c.slots);
        std::vector<std::string> rows;
        for (const IndexNode* n = FirstIndexNode(kRecordTask, h_.ps()); n != nullptr; n = n->next) {
            EXPECT_EQ(n->entry->id, n->key);
            rows.push_back(std::to_string(n->key) + ":" + std::to_string(n->entry->unique_id));
        }
        EXPECT_EQ(rows, c.rows);
        h_.Close();
    }
}

TEST_F(StorageFixedMetaIndex, TheOrderOfTheLeadingWordsByFileIdAndKind) {
    struct Case {
        uint16_t file_id;
        RecordKind kind;
        uint32_t key, id, unique_id;  // from the leading words 7, 8
    };
    // A task's ID is its row's: the project's only task is row 1, whatever ID its record keeps.
    const Case cases[] = {
        {1224, kRecordTask, 1, 1, 7},       {1226, kRecordResource, 8, 8, 7}, {1228, kRecordTask, 1, 1, 7},
        {1233, kRecordTask, 1, 1, 8},       {1233, kRecordResource, 7, 7, 8}, {1228, kRecordAssignment, 7, 8, 7},
        {1233, kRecordAssignment, 7, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.file_id) + " " + KindStorage(c.kind));
        Build(c.file_id, c.kind, {{1, 7, 8}});
        ASSERT_EQ(IndexKeys(c.kind, h_.ps()), Keys{c.key});
        EXPECT_EQ(Entry(c.kind, c.key).id, c.id);
        EXPECT_EQ(Entry(c.kind, c.key).unique_id, c.unique_id);
        h_.Close();
    }
}

TEST_F(StorageFixedMetaIndex, EntriesCarryTheSlotFields) {
    SlotRecord slot{0x11, 70, 7, 0x12345678, 0xABCD, 0x0BADF00D, 32};
    Build(1228, kRecordTask, {{1, 60, 6}, slot});
    const IndexEntry& e = Entry(kRecordTask, 2);
    EXPECT_EQ(e.record_offset, 32u);
    EXPECT_EQ(e.flags2, 0x12345678u);
    EXPECT_EQ(e.flags3, 0xABCD);
    EXPECT_EQ(e.word14, 0x0BADF00Du);
    EXPECT_EQ(e.item_number, (204u + 47u) / 47u);
    EXPECT_EQ(e.first_var_meta, 0u);
    h_.Close();

    // Resources: the extra word is the slot flags again; assignments: the next slot's flags.
    Build(1228, kRecordResource, {{0x31, 1, 1}});
    EXPECT_EQ(Entry(kRecordResource, 1).extra_word, 0x31u);
    EXPECT_EQ(Entry(kRecordResource, 1).item_number, 1u);
    h_.Close();
    Build(1228, kRecordAssignment, {{1, 5, 0}, {0x41, 6, 0}});
    EXPECT_EQ(Entry(kRecordAssignment, 5).extra_word, 0x41u);
}

TEST_F(StorageFixedMetaIndex, RecordsWithoutUsableIds) {
    // Unique ID 0 is released and does not hold its ID against a later slot; a slot pointing past
    // "FixedData" has no record to take IDs from.
    EXPECT_TRUE(
        Build(1228, kRecordTask, {{1, 0, 3}, {1, 33, 3}, {1, 44, 4, 0, 0, 0, mpp::testing::kOutsideFixedData}}));
    EXPECT_EQ(IndexKeys(kRecordTask, h_.ps()), Keys{1});
    EXPECT_EQ(Entry(kRecordTask, 1).unique_id, 33u);
    h_.Close();

    // A slot that passed the flag test makes the result true even when nothing was indexed.
    EXPECT_TRUE(Build(1228, kRecordTask, {{1, 0, 3}}));
    EXPECT_EQ(IndexKeys(kRecordTask, h_.ps()), Keys{});
    h_.Close();
    EXPECT_FALSE(Build(1228, kRecordTask, {{0, 5, 3}, {2, 6, 4}}));
    h_.Close();

    // No "FixedMeta" at all.
    ASSERT_EQ(h_.Open(ProjectFile(1228, {Storage("TBkndTask", {Stream("Props", {0})})}), 1228), 0);
    EXPECT_FALSE(BuildFixedMetaIndex(kRecordTask, h_.ps()));
    EXPECT_EQ(h_.ps()->doc.indexes[kRecordTask].built, 1);
}

// The task "FixFix   0" stream with records of size from first on, each (unique ID, ID, zero
// word, status byte).
struct FixFixTask {
    uint32_t unique_id, id, zero_word;
    uint8_t status;
};
std::vector<uint8_t> FixFixTaskStream(uint16_t layout_word, uint32_t first, uint32_t size,
                                      const std::vector<FixFixTask>& tasks) {
    const uint32_t zero_at = size == 316 ? 272 : 322;
    Bytes b;
    b.zeros(1236).u16(layout_word).pad_to(first);
    for (const FixFixTask& t : tasks) {
        const size_t at = b.size();
        b.u32(t.unique_id).u32(t.id).zeros(size - 8);
        b.put_u32_at(at + zero_at, t.zero_word);
        b.put_u16_at(at + size - 30, t.status);  // the status byte and a 0 after it
    }
    return b;
}

TEST(StorageFixFixTaskIndex, RecordSizeByTheLayoutWordAndTheRecordTests) {
    struct Case {
        const char* name;
        uint16_t layout_word;
        uint32_t first, size;
    };
    const Case cases[] = {
        {"low bits 111: 316-byte records from 1264", 0x0F, 1264, 316},
        {"otherwise 366-byte records from 1464", 0x06, 1464, 366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto stream = FixFixTaskStream(c.layout_word, c.first, c.size,
                                       {{10, 2, 0, 0},     // indexed
                                        {11, 1, 0, 0xFF},  // indexed: status 0xFF
                                        {12, 3, 0, 5},     // other status: not a task
                                        {13, 4, 9, 0},     // zero word not 0: not a task
                                        {14, 2, 0, 0},     // duplicate ID 2: released
                                        {15, 5, 0, 0}});
        ASSERT_EQ(h.Open(ProjectFile(1223, {Storage("TBkndTask", {Stream("FixFix   0", stream)})}), 1223), 0);
        ASSERT_TRUE(h.Guard([&] { BuildFixFixIndex(kRecordTask, FixFixTaskRecords(h.ps()), h.ps()); }));
        EXPECT_EQ(h.ps()->doc.indexes[kRecordTask].built, 1);
        EXPECT_EQ(IndexKeys(kRecordTask, h.ps()), (Keys{1, 2, 5}));
        const IndexNode* two = FirstIndexNode(kRecordTask, h.ps())->next;
        EXPECT_EQ(two->entry->unique_id, 10u);
        EXPECT_EQ(two->entry->record_offset, c.first);
        EXPECT_EQ(two->next->entry->record_offset, c.first + 5 * c.size);
        EXPECT_EQ(FirstIndexNode(kRecordTask, h.ps())->entry->extra_word, 0xFFu);
    }
}

// Everything the storage readers allocate while reading is gone after VwStreamClose, also when
// an allocation fails part-way and the fatal error jumps out of the middle of a build.
class StorageLifecycle : public ::testing::Test {
protected:
    std::vector<uint8_t> File() {
        auto task = FixedMetaStreams(kRecordTask, {{1, 30, 3}, {1, 10, 1}, {1, 20, 2}});
        auto resource = FixedMetaStreams(kRecordResource, {{1, 5, 1}, {1, 6, 2}});
        task.push_back(Stream("VarMeta", mpp::testing::VarMetaBytes(2, {{10, 0, 1}, {20, 0, 1}})));
        return ProjectFile(1228, {Storage("TBkndTask", task), Storage("TBkndRsc", resource)});
    }
    static void BuildAll(ProcState* ps) {
        BuildFixedMetaIndex(kRecordTask, ps);
        AttachVarMeta(kRecordTask, ps);
        BuildFixedMetaIndex(kRecordResource, ps);
    }
};

TEST_F(StorageLifecycle, CloseLeavesNoHandle) {
    const uint64_t before = host::LiveHandleCount();
    {
        Harness h;
        ASSERT_EQ(h.Open(File(), 1228), 0);
        ASSERT_TRUE(h.Guard([&] { BuildAll(h.ps()); }));
        EXPECT_EQ(IndexKeys(kRecordTask, h.ps()), (Keys{1, 2, 3}));
        h.Close();
        EXPECT_EQ(h.ps()->doc.indexes[kRecordTask].cursor, nullptr);
    }
    EXPECT_EQ(host::LiveHandleCount(), before);
}

TEST_F(StorageLifecycle, AFailedAllocationIsFatalAndCloseStillFreesEverything) {
    const uint64_t before = host::LiveHandleCount();
    // Fails each allocation of the builds in turn, until a run needs no more than were allowed.
    uint64_t failed = 0;
    for (uint64_t n = 1; n < 100; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        bool finished = false;
        {
            Harness h;
            ASSERT_EQ(h.Open(File(), 1228), 0);
            host::FailAllocationAfter(n);
            finished = h.Guard([&] { BuildAll(h.ps()); });
            host::FailAllocationAfter(0);
            if (!finished) {
                ++failed;
                EXPECT_EQ(h.session().fatal_code, static_cast<uint32_t>(MPP_FATAL_MEMORY));
            }
            h.Close();
        }
        EXPECT_EQ(host::LiveHandleCount(), before);
        if (finished) break;
    }
    // Two sort tables, two tables of record offsets, the attach lookup, and an entry and a node
    // for each of the five records.
    EXPECT_EQ(failed, 5u + 2u * 5u);
}

}  // namespace
