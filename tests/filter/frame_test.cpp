// The entry points of the frame: the table, the information answers, routine installation,
// per-document state and the exported data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filter/frame/proc_state.h"
#include "host/services/memory.h"
#include "mpp/filter.h"
#include "tests/filter/harness.h"

extern "C" {
// These functions are declared by hand with C linkage, which carries no parameter types. A
// signature that drifts from its definition would still link and misbehave only when called, so
// change the two together.
void VwGetData(void*, ProcState*);
void VwSetData(const void*, ProcState*);
int32_t VwGetInfo(void*, uint16_t);
}

namespace {

// A non-null address that is compared but never called. It lets a test tell an entry that
// VwGetRtns left alone from one set to null or to a function.
void* const kUntouched = reinterpret_cast<void*>(0x5a5a);

VwRoutineTable FreshTable() {
    VwRoutineTable table;
    for (auto& e : table.entry) e = reinterpret_cast<void (*)(void)>(kUntouched);
    return table;
}

bool Untouched(const VwRoutineTable& t, int i) { return reinterpret_cast<void*>(t.entry[i]) == kUntouched; }

// With version 0, entries 0 to 33 must still hold the sentinel, so a caller's own values there
// survive; only 34 and 35 become null.
TEST(FrameRoutines, VersionZeroClearsOnlyTheLastTwoEntries) {
    VwRoutineTable t = FreshTable();
    VwGetRtns(&t, 0);
    for (int i = 0; i < 34; ++i) EXPECT_TRUE(Untouched(t, i)) << i;
    EXPECT_EQ(t.entry[34], nullptr);
    EXPECT_EQ(t.entry[35], nullptr);
}

// Versions 18 and 19 stand on either side of the step at which entry 18 is filled. Versions 23 and
// 30 show the two later groups being cleared, but the versions between them are not tried.
TEST(FrameRoutines, EntriesByHostVersion) {
    struct Case {
        uint16_t version;
        bool do_special;  // entry 18
        bool cleared_19_22;
        bool cleared_23_33;
    };
    for (Case c : {Case{1, false, false, false}, Case{18, false, false, false}, Case{19, true, false, false},
                   Case{23, true, true, false}, Case{30, true, true, true}}) {
        SCOPED_TRACE(c.version);
        VwRoutineTable t = FreshTable();
        VwGetRtns(&t, c.version);
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17}) EXPECT_NE(t.entry[i], nullptr) << i;
        EXPECT_EQ(t.entry[15], nullptr);
        EXPECT_EQ(t.entry[16], nullptr);
        EXPECT_EQ(t.entry[34], nullptr);
        EXPECT_EQ(t.entry[35], nullptr);
        // A null entry would also count as touched, so the null check below is needed to show that
        // a function was installed.
        EXPECT_EQ(!Untouched(t, 18), c.do_special);
        if (c.do_special) {
            EXPECT_NE(t.entry[18], nullptr);
        }
        // False in these two columns means only "not null": the sentinel passes as well as a
        // function would.
        for (int i = 19; i <= 22; ++i) EXPECT_EQ(t.entry[i] == nullptr, c.cleared_19_22) << i;
        for (int i = 23; i <= 33; ++i) EXPECT_EQ(t.entry[i] == nullptr, c.cleared_23_33) << i;
    }
}

TEST(FrameRoutines, TableHandsOutTheExportedFunctions) {
    VwRoutineTable t = FreshTable();
    VwGetRtns(&t, 30);
    EXPECT_EQ(reinterpret_cast<void*>(t.entry[VW_GET_INFO]), reinterpret_cast<void*>(&VwGetInfo));
    EXPECT_EQ(reinterpret_cast<void*>(t.entry[VW_ALLOC_PROC]), reinterpret_cast<void*>(&VwAllocProc));
    EXPECT_EQ(reinterpret_cast<void*>(t.entry[VW_STREAM_OPEN]), reinterpret_cast<void*>(&VwStreamOpen));
}

// Numbers are expected low byte first: 0x80, 0xC1 is 0xC180, or 49,536. Type 7 packs six 16-bit
// numbers, 1223 to 1233, the same IDs that OverlayIdsAndVersion checks. The text answers include
// their closing zero byte.
TEST(FrameInfo, Answers) {
    struct Case {
        uint16_t type;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {1, {0x80, 0xC1}},  // 49,536
        {10, {0x80, 0xC1}},
        {2, {0xB0, 0xF3}},  // 62,384
        {3, {0x84, 0x0F}},  // 3,972
        {4, {0x90, 0x01}},  // 400
        {5, {0xB8, 0x01}},  // 440
        {6, {0x06, 0x00}},
        {7, {0xC7, 0x04, 0xC8, 0x04, 0xC9, 0x04, 0xCA, 0x04, 0xCC, 0x04, 0xD1, 0x04}},
        {8, {'A', 'u', 'g', ' ', '2', '0', ' ', '2', '0', '1', '8', 0}},
        {9, {'1', '5', ':', '5', '6', ':', '0', '8', 0}},
        {11, {0, 0}},
        {12, {0x78, 0x56, 0x34, 0x12}},
        {13, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The 0xEE fill makes even all-zero answers visible as writes, and the byte just after
        // each answer must keep it. The longest answer is 12 bytes, so that guard byte stays
        // inside the 32.
        std::vector<uint8_t> out(32, 0xEE);
        EXPECT_EQ(VwGetInfo(out.data(), c.type), 1);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.bytes.size()), c.bytes);
        EXPECT_EQ(out[c.bytes.size()], 0xEE) << "wrote past its answer";
    }
}

// Types 0 and 14 lie just outside the answered range of 1 to 13. The caller learns of a refusal
// from the returned 0, since its buffer stays as it was.
TEST(FrameInfo, UnansweredTypesWriteNothing) {
    for (uint16_t type : {uint16_t{0}, uint16_t{14}, uint16_t{15}, uint16_t{200}, uint16_t{0xFFFF}}) {
        std::vector<uint8_t> out(16, 0xEE);
        EXPECT_EQ(VwGetInfo(out.data(), type), 0) << type;
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0xEE)) << type;
    }
}

// Makes a recognisable routine pointer out of a number. It serves for comparison only and must not
// be called.
SoRoutine Marker(uintptr_t v) { return reinterpret_cast<SoRoutine>(v); }

// The slot index is the ID less one, so ID 121 lands in slot 120. The IDs 0, 119, 120, 149 and
// 0xFFFF must be ignored.
TEST(FrameState, SetSoRtnSetsOnlyItsOwnSlot) {
    mpp::testing::Harness h;
    ProcState* ps = h.ps();
    OutputRoutineTable before = ps->routines;

    VwSetSoRtn(121, Marker(0x1234), ps);
    for (int i = 0; i < MPP_ROUTINE_SLOTS; ++i) {
        if (i == 120)
            EXPECT_EQ(ps->routines.slot[i], Marker(0x1234));
        else
            EXPECT_EQ(ps->routines.slot[i], before.slot[i]) << i;
    }
    // The baseline is taken again because slot 120 has changed since the first copy; comparing
    // with the old one would fail for that reason alone.
    before = ps->routines;
    for (uint16_t id : {uint16_t{0}, uint16_t{119}, uint16_t{120}, uint16_t{149}, uint16_t{0xFFFF}})
        VwSetSoRtn(id, Marker(0x9999), ps);
    EXPECT_EQ(std::memcmp(&before, &ps->routines, sizeof before), 0);

    // Passing null puts the dummy routine back, so the slot can still be called without a null
    // check.
    VwSetSoRtn(121, nullptr, ps);
    EXPECT_EQ(ps->routines.slot[120], reinterpret_cast<SoRoutine>(&SODummy));
}

TEST(FrameState, LocalUpFillsEveryRoutineWithTheDummy) {
    mpp::testing::Harness h;
    uint64_t out = 0;
    VwLocalUp(77, &out, h.ps());
    EXPECT_EQ(out, 77u);
    for (SoRoutine r : h.ps()->routines.slot) EXPECT_EQ(r, reinterpret_cast<SoRoutine>(&SODummy));
}

// Live handles are compared with the count at the start, so handles held elsewhere do not matter.
// The zero check stops at MPP_PROCSTATE_HANDLE_OFFSET because own_handle is filled in by the
// allocation and must not be zero.
TEST(FrameState, AllocZeroFillsAndFreeReleasesTheHandle) {
    uint64_t live = mpp::host::LiveHandleCount();
    ProcState* ps = VwAllocProc();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(mpp::host::LiveHandleCount(), live + 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(ps);
    size_t nonzero = 0;
    for (size_t i = 0; i < MPP_PROCSTATE_HANDLE_OFFSET; ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    EXPECT_NE(ps->own_handle, 0u);
    VwFreeProc(ps);
    EXPECT_EQ(mpp::host::LiveHandleCount(), live);
}

TEST(FrameState, AllocWithoutMemoryGivesNull) {
    mpp::host::FailAllocationAfter(1);
    // This has to be EXPECT rather than ASSERT: a fatal failure would return before the next line
    // resets the allocator, and later tests in the process would inherit the setting.
    EXPECT_EQ(VwAllocProc(), nullptr);
    mpp::host::FailAllocationAfter(0);
}

TEST(FrameState, ResumeDataRoundTrips) {
    mpp::testing::Harness h;
    ProcState* ps = h.ps();
    ps->resume.head.last_task_id = 41;
    ps->resume.head.outline_counters[255] = 7;
    // VwGetData takes no length, so the buffer must hold the full MPP_RESUME_DATA_SIZE.
    std::vector<uint8_t> saved(MPP_RESUME_DATA_SIZE);
    VwGetData(saved.data(), ps);
    // Without this wipe the checks below would pass even if VwSetData did nothing. Changing
    // file_id after the save likewise exposes a restore that reaches beyond the resume data.
    std::memset(static_cast<void*>(&ps->resume), 0, sizeof ps->resume);
    ps->doc.file_id = 1228;  // outside ResumeData: untouched by a restore
    VwSetData(saved.data(), ps);
    EXPECT_EQ(ps->resume.head.last_task_id, 41u);
    EXPECT_EQ(ps->resume.head.outline_counters[255], 7);
    EXPECT_EQ(ps->doc.file_id, 1228);
}

// Joins four bytes, lowest first: F3 37 01 00 gives 0x137F3, or 79,859. The last byte is made
// unsigned before its shift, as a value of 0x80 or more would not fit a signed int.
uint32_t Id(const uint8_t (&entry)[4]) {
    return entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<uint32_t>(entry[3]) << 24;
}

TEST(FrameExports, MppInitNames) {
    // The octal \005 is needed before "Document": D is a hex digit, so \x05D would be read as a
    // single character. S is not one, so \x05 works before "Summary".
    const char16_t* expected[] = {u"FixFix   0",
                                  u"FixDeferFix   0",
                                  u"FixedMeta",
                                  u"FixedData",
                                  u"VarMeta",
                                  u"Var2Data",
                                  u"Fixed2Meta",
                                  u"Fixed2Data",
                                  u"\x05SummaryInformation",
                                  u"\005DocumentSummaryInformation",
                                  u"Props"};
    // The names lie end to end as two-byte characters, low byte first, each closed by two zero
    // bytes. Here at counts bytes; stepping over each terminator must bring it exactly to the
    // array's size, so an extra name or stray padding fails too.
    size_t at = 0;
    for (const char16_t* name : expected) {
        std::u16string got;
        for (; MppInit.names[at] | MppInit.names[at + 1]; at += 2)
            got += static_cast<char16_t>(MppInit.names[at] | MppInit.names[at + 1] << 8);
        at += 2;
        EXPECT_EQ(got, std::u16string(name));
    }
    EXPECT_EQ(at, sizeof MppInit.names);
}

TEST(FrameExports, MppInitIds) {
    // Both ends of runs, where an off-by-one in the tables would show.
    EXPECT_EQ(Id(MppInit.value_texts[0]), 79859u);
    EXPECT_EQ(Id(MppInit.value_texts[3]), 79849u);
    EXPECT_EQ(Id(MppInit.value_texts[20]), 79843u);
    EXPECT_EQ(Id(MppInit.value_texts[36]), 79872u);
    // Entries 0 to 56 span one run: 79,536 + 56 = 79,592. Entry 57 then jumps to 79,749, so a
    // table shifted by one place shows up at such a joint.
    EXPECT_EQ(Id(MppInit.task_columns[0]), 79536u);
    EXPECT_EQ(Id(MppInit.task_columns[56]), 79592u);
    EXPECT_EQ(Id(MppInit.task_columns[57]), 79749u);
    EXPECT_EQ(Id(MppInit.task_columns[198]), 79733u);
    EXPECT_EQ(Id(MppInit.task_columns[199]), 79761u);
    EXPECT_EQ(Id(MppInit.task_columns[250]), 79994u);
    EXPECT_EQ(Id(MppInit.task_columns[251]), 79993u);
    EXPECT_EQ(Id(MppInit.task_columns[380]), 79832u);
    EXPECT_EQ(Id(MppInit.resource_columns[0]), 79734u);
    EXPECT_EQ(Id(MppInit.resource_columns[211]), 79761u);
    EXPECT_EQ(Id(MppInit.resource_columns[238]), 80026u);
    EXPECT_EQ(Id(MppInit.assignment_columns[0]), 79547u);
    EXPECT_EQ(Id(MppInit.assignment_columns[166]), 79761u);
    EXPECT_EQ(Id(MppInit.assignment_columns[265]), 80065u);
}

TEST(FrameExports, OverlayIdsAndVersion) {
    const struct {
        uint16_t id;
        const char* name;
    } expected[] = {{1223, "Microsoft Project98"},    {1224, "Microsoft Project 2000"},
                    {1225, "Microsoft Project 2002"}, {1226, "Microsoft Project 2007"},
                    {1228, "Microsoft Project 2010"}, {1233, "Microsoft Project 2013"}};
    // Rows are matched by position, so expected needs the order of MppOverlayId and at least
    // MPP_OVERLAY_COUNT rows.
    for (int i = 0; i < MPP_OVERLAY_COUNT; ++i) {
        EXPECT_EQ(MppOverlayId[i].file_id[0] | MppOverlayId[i].file_id[1] << 8, expected[i].id);
        EXPECT_EQ(MppOverlayId[i].marker, 0x7A);
        EXPECT_STREQ(MppOverlayId[i].name, expected[i].name);
    }
    // The text starts after a leading zero byte; read from its first character, version would be
    // an empty string.
    EXPECT_EQ(version[0], '\0');
    EXPECT_STREQ(version + 1, "NUV_VER=8.5.4.7.1808200001");
}

}  // namespace
