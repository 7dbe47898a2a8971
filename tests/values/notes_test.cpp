// Notes and embedded view items handed to the host's support filters: what each record's notes
// field and each view entry write, the nested run's area, and that nothing is left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/assignments/assignment_record.h"
#include "filter/frame/memory.h"
#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/resources/resource_record.h"
#include "filter/sections/view_step.h"
#include "filter/tasks/task_record.h"
#include "filter/values/notes.h"
#include "filter/values/notes_state.h"
#include "host/services/memory.h"
#include "host/services/storage.h"
#include "host/services/support_filters.h"
#include "mpp/host.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"

namespace {

using namespace mpp::fixtures;
using mpp::RecordKind;
using mpp::testing::Harness;
using Lines = std::vector<std::string>;

std::vector<uint8_t> Of(const std::string& s) { return {s.begin(), s.end()}; }
std::string Rtf(const std::string& text) {
    return "{\\rtf1\\ansi\\ansicpg1252 " + text + "\\par}" + std::string(1, '\0');
}
// The same as short as RTF gets, for items of 20 bytes.
std::string ShortRtf(const std::string& text) { return "{\\rtf1 " + text + "}" + std::string(1, '\0'); }

// A kind's "Var2Data": four bytes of other data, then one variable-data item holding the note:
// its u32 length, then the note's bytes from offset 8.
constexpr uint32_t kNoteBegin = 8;
std::vector<uint8_t> NoteVar2Data(const std::string& note) {
    return Bytes().u32(0x12345678).u32(static_cast<uint32_t>(note.size())).raw(Of(note));
}

// A view entry at offset X of "CV_iew" "Var2Data": total length, nine lengths, the items.
std::vector<uint8_t> ViewEntry(const std::vector<std::string>& items, const std::vector<uint32_t>& lengths) {
    Bytes b;
    b.u32(0);  // total length, patched below
    size_t next = 0;
    for (uint32_t length : lengths) b.u32(length);
    for (uint32_t length : lengths) {
        if (length == 0 || next >= items.size()) continue;
        std::string item = items[next++];
        item.resize(length, ' ');  // the item's own bytes fill its length
        b.raw(Of(item));
    }
    b.put_u32_at(0, static_cast<uint32_t>(b.size()));
    return b;
}

struct Contents {
    std::string task_note = Rtf("task note");
    std::string resource_note = Rtf("resource note");
    std::string assignment_note = Rtf("assignment note");
    bool assignment_var2data = true;
    std::vector<uint8_t> view_var_meta = Bytes().zeros(24);
    std::vector<uint8_t> view_var2data = Bytes().zeros(4);
};

std::vector<uint8_t> Document(const Contents& c) {
    std::vector<Node> assignments;
    if (c.assignment_var2data) assignments.push_back(Stream("Var2Data", NoteVar2Data(c.assignment_note)));
    return WriteCompound(Root({
        SummaryInformationStream({LpstrProperty(kPidTitle, "Plan")}),
        Storage("   114", {Storage("TBkndTask", {Stream("Var2Data", NoteVar2Data(c.task_note))}),
                           Storage("TBkndRsc", {Stream("Var2Data", NoteVar2Data(c.resource_note))}),
                           Storage("TBkndAssn", assignments)}),
        Storage("   214",
                {Storage("CV_iew", {Stream("VarMeta", c.view_var_meta), Stream("Var2Data", c.view_var2data)})}),
    }));
}

struct NotesOfRecord {
    uint32_t* begin;
    uint32_t* end;
    mpp::HandleBuffer* text;
};

NotesOfRecord NotesOf(RecordKind kind, ProcState* ps) {
    switch (kind) {
        case mpp::kRecordTask:
            return {&mpp::StateOf<mpp::TaskRecord>(ps).notes_begin, &mpp::StateOf<mpp::TaskRecord>(ps).notes_end,
                    &mpp::StateOf<mpp::TaskRecord>(ps).notes_text};
        case mpp::kRecordResource:
            return {&mpp::StateOf<mpp::ResourceRecord>(ps).notes_begin,
                    &mpp::StateOf<mpp::ResourceRecord>(ps).notes_end,
                    &mpp::StateOf<mpp::ResourceRecord>(ps).notes_text};
        default:
            return {&mpp::StateOf<mpp::AssignmentRecord>(ps).notes_begin,
                    &mpp::StateOf<mpp::AssignmentRecord>(ps).notes_end,
                    &mpp::StateOf<mpp::AssignmentRecord>(ps).notes_text};
    }
}

// A text buffer as the FixFix item readers leave it: a locked handle holding the chain's bytes as
// 16-bit units, the last unit padded with a zero byte when the length is odd.
void FillText(mpp::HandleBuffer* text, const std::string& bytes = "\x01\x02\x03\x04\x05\x06\x07") {
    const uint32_t units = static_cast<uint32_t>((bytes.size() + 1) / 2);
    text->handle = SYSNativeAlloc(uint64_t{units} * 2);
    text->units = static_cast<uint16_t*>(SYSNativeLock(text->handle));
    std::memset(text->units, 0, uint64_t{units} * 2);
    std::memcpy(text->units, bytes.data(), bytes.size());
    text->count = units;
}

const std::string kUtf16 = "90 Charset 0x14b00000";

// Every test opens one document and must leave no handle, storage object or support filter.
class Notes : public ::testing::Test {
protected:
    void SetUp() override {
        handles_ = mpp::host::LiveHandleCount();
        objects_ = mpp::host::LiveStorageObjectCount();
        h_ = std::make_unique<Harness>();
    }
    void TearDown() override {
        mpp::host::SetConvertedBytesHandler(nullptr);
        h_.reset();
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles_);
        EXPECT_EQ(mpp::host::LiveStorageObjectCount(), objects_);
        EXPECT_EQ(mpp::host::LiveSupportFilterCount(), 0u);
    }

    void Open(const Contents& c) { ASSERT_EQ(h_->Open(Document(c), MPP_FILEID_PROJECT2010), 0); }
    ProcState* ps() { return h_->ps(); }

    // What f wrote.
    template <typename F>
    Lines Written(F&& f) {
        h_->trace().clear();
        EXPECT_TRUE(h_->Guard(f));
        return h_->trace().lines();
    }

    Lines PutNotes(RecordKind kind, uint32_t begin, uint32_t end) {
        NotesOfRecord notes = NotesOf(kind, ps());
        *notes.begin = begin;
        *notes.end = end;
        return Written([&] { mpp::PutNotes(kind, ps()); });
    }

    std::unique_ptr<Harness> h_;
    uint64_t handles_ = 0, objects_ = 0;
};

TEST_F(Notes, ARecordWithoutNotesGetsAnEmptyField) {
    Open({});
    for (RecordKind kind : {mpp::kRecordTask, mpp::kRecordResource, mpp::kRecordAssignment}) {
        SCOPED_TRACE(kind);
        NotesOfRecord notes = NotesOf(kind, ps());
        EXPECT_EQ(PutNotes(kind, 0, 20), (Lines{"103 FieldBegin"}));
        EXPECT_EQ(*notes.end, 20u);
        // A text buffer without units is no note either.
        FillText(notes.text, "");
        EXPECT_EQ(PutNotes(kind, 0, 0), (Lines{"103 FieldBegin"}));
        mpp::FreeHandleBuffer(notes.text);
    }
}

// The FixFix layout reads a note's RTF from its chain into the kind's text buffer; its bytes are
// converted as one range, in either notes format, and the buffer is released.
TEST_F(Notes, ANoteInTheTextBufferIsConvertedAsOneRange) {
    Open({});
    struct Case {
        std::string bytes;
        mpp::host::NotesFormat format;
        Lines written;
    };
    const std::string odd = ShortRtf("odd") + "x";  // odd length: the last unit's second byte is 0
    const Case cases[] = {
        {Rtf("a note long enough for several chain blocks"),
         mpp::host::NotesFormat::kPlainText,
         {"9 Value null", "129 Run \"a note long enough for several chain blocks\" cs=0x14b00000", kUtf16}},
        {odd, mpp::host::NotesFormat::kPlainText, {"9 Value null", "129 Run \"odd\" cs=0x14b00000", kUtf16}},
        {ShortRtf("as stored"),
         mpp::host::NotesFormat::kRtf,
         {"9 Value null", R"(129 Run "{\\rtf1 as stored}" cs=0x14b00000)", kUtf16}},  // the trace doubles a backslash
        {"plain text, no RTF", mpp::host::NotesFormat::kPlainText, {"9 Value null", kUtf16}},
    };
    for (RecordKind kind : {mpp::kRecordTask, mpp::kRecordResource, mpp::kRecordAssignment}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.bytes);
            mpp::host::SetNotesFormat(c.format);
            NotesOfRecord notes = NotesOf(kind, ps());
            FillText(notes.text, c.bytes);
            EXPECT_EQ(PutNotes(kind, 0, 0), c.written) << kind;
            EXPECT_EQ(notes.text->handle, 0u) << "the note's buffer is released";
            EXPECT_EQ(mpp::StateOf<mpp::SupportRunState>(ps()).range, nullptr);
        }
    }
    mpp::host::SetNotesFormat(mpp::host::NotesFormat::kPlainText);
}

TEST_F(Notes, EachKindsNoteIsConvertedFromItsOwnStream) {
    Contents c;
    Open(c);
    struct Case {
        RecordKind kind;
        const std::string& note;
        const char* text;
    };
    for (const Case& k : {Case{mpp::kRecordTask, c.task_note, "task note"},
                          Case{mpp::kRecordResource, c.resource_note, "resource note"},
                          Case{mpp::kRecordAssignment, c.assignment_note, "assignment note"}}) {
        SCOPED_TRACE(k.text);
        NotesOfRecord notes = NotesOf(k.kind, ps());
        FillText(notes.text);
        OutputRoutineTable before = ps()->routines;
        EXPECT_EQ(PutNotes(k.kind, kNoteBegin, kNoteBegin + static_cast<uint32_t>(k.note.size())),
                  (Lines{"9 Value null", "129 Run \"" + std::string(k.text) + "\" cs=0x14b00000", kUtf16}));
        EXPECT_EQ(std::memcmp(&before, &ps()->routines, sizeof before), 0)
            << "the routine table is the same after a run";
        EXPECT_EQ(*notes.begin, 0u);
        EXPECT_EQ(*notes.end, 0u);
        EXPECT_EQ(notes.text->handle, 0u);
        // The range is used up: the same record's notes now read as none.
        EXPECT_EQ(Written([&] { mpp::PutNotes(k.kind, ps()); }), (Lines{"103 FieldBegin"}));
    }
}

TEST_F(Notes, ANoteThatCannotBeConvertedLeavesTheFieldBegunAndClearsTheRecord) {
    struct Case {
        const char* what;
        RecordKind kind;
        uint32_t begin, end;
    };
    const Case cases[] = {
        {"no support filter for the bytes", mpp::kRecordTask, kNoteBegin, kNoteBegin + 10},
        {"the range lies past the stream's end", mpp::kRecordResource, kNoteBegin, kNoteBegin + 1000},
        {"the range ends before it begins", mpp::kRecordResource, kNoteBegin + 10, kNoteBegin},
        {"the kind has no Var2Data", mpp::kRecordAssignment, kNoteBegin, kNoteBegin + 10},
    };
    Contents c;
    c.task_note = "plain text, no RTF";
    c.assignment_var2data = false;
    Open(c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NotesOfRecord notes = NotesOf(k.kind, ps());
        FillText(notes.text);
        EXPECT_EQ(PutNotes(k.kind, k.begin, k.end), (Lines{"9 Value null", kUtf16}));
        EXPECT_EQ(*notes.begin, 0u);
        EXPECT_EQ(*notes.end, 0u);
        EXPECT_EQ(notes.text->handle, 0u);
    }
}

TEST_F(Notes, TheSupportFilterWorksInTheAreaAsLaidOut) {
    Contents c;
    Open(c);
    ProcState* p = ps();
    bool checked = false;
    // Called by the host's converter in the middle of the run, while it has the area.
    mpp::host::SetConvertedBytesHandler([&](HostValue session, const std::vector<uint8_t>& bytes) {
        const SupportFilterArea& area = p->resume.support;
        EXPECT_EQ(session, p->user1);
        EXPECT_EQ(std::memcmp(&area.saved_routines, &p->routines, sizeof area.saved_routines), 0);
        EXPECT_EQ(area.user1, p->user1);
        EXPECT_EQ(area.user2, p->user2);
        EXPECT_EQ(area.owner, p);
        EXPECT_EQ(area.input_code, MPP_SUPPORT_INPUT_CODE);
        EXPECT_EQ(area.input, mpp::StateOf<mpp::SupportRunState>(p).reader) << "the filter's reader replaced the range";
        EXPECT_NE(area.input, nullptr);
        EXPECT_EQ(mpp::ReaderTell(mpp::StateOf<mpp::SupportRunState>(p).reader), 0u);
        EXPECT_EQ(area.open_result, 0u);
        EXPECT_NE(area.handle, 0u);
        EXPECT_EQ(bytes, Of(c.task_note));
        checked = true;
    });
    PutNotes(mpp::kRecordTask, kNoteBegin, kNoteBegin + static_cast<uint32_t>(c.task_note.size()));
    EXPECT_TRUE(checked);
    EXPECT_EQ(mpp::StateOf<mpp::SupportRunState>(p).range, nullptr);
    EXPECT_EQ(mpp::StateOf<mpp::SupportRunState>(p).reader, nullptr);
    EXPECT_EQ(mpp::StateOf<mpp::SupportRunState>(p).filter_open, 0u);
}

TEST_F(Notes, ACutShortRunIsReleasedWithTheDocument) {
    Contents c;
    Open(c);
    // What a run holds when a fatal error leaves it in the middle: its range, an open support
    // filter and the reader.
    mpp::SupportRunState& run = mpp::StateOf<mpp::SupportRunState>(ps());
    StorageObject* var2data = ps()->doc.streams[mpp::kStorageTasks][mpp::kStreamVar2Data].stream;
    OpenRangeRequest request{var2data, kNoteBegin, kNoteBegin + c.task_note.size()};
    ASSERT_EQ(var2data->ops.OpenChild(var2data, &run.range, MPP_OPEN_RANGE, &request, 1), 0);
    SupportFilterArea& area = ps()->resume.support;
    ASSERT_EQ(FAOpenSupportFilter(run.range, MPP_SUPPORT_OPEN_CODE, &area.block, &run.handle), 0);
    run.filter_open = 1;
    run.reader = mpp::CreateReader(run.range);
    area.input = run.reader;
    mpp::ReleaseSupportRun(ps());
    EXPECT_EQ(mpp::host::LiveSupportFilterCount(), 0u);
    EXPECT_EQ(run.range, nullptr);
    EXPECT_EQ(run.reader, nullptr);
    EXPECT_EQ(area.input, nullptr);
    mpp::ReleaseSupportRun(ps());  // nothing left: nothing happens
}

// ---- View items ----------------------------------------------------------------------------

constexpr uint32_t kEntryAt = 12;  // X: the entry's offset in "CV_iew" "Var2Data"

std::vector<uint8_t> ViewVar2Data(const std::vector<uint8_t>& entry) { return Bytes().zeros(kEntryAt).raw(entry); }

const std::vector<std::string> kThreeItems = {Rtf("Header &P"), Rtf("Footer"), ShortRtf("Legend")};
const std::vector<uint32_t> kThreeLengths = {100, 0, 0, 50, 0, 0, 0, 0, 20};

// Lines of one delivered item.
Lines Item(uint32_t kind, uint32_t counter, uint32_t id, const std::string& text) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", id);
    Lines lines;
    if (kind == 0) lines.push_back("76 ItemKind 14 " + std::to_string(counter) + " first=8");
    if (kind == 1) lines.push_back("76 ItemKind 22 " + std::to_string(counter) + " first=4");
    if (kind < 2) lines.push_back("73 Item " + std::string(hex) + " " + std::to_string(counter));
    lines.push_back("49 GroupBegin 0xa00a0000 " + std::string(hex) + " null");
    lines.push_back("129 Run \"" + text + "\" cs=0x14b00000");
    lines.push_back("50 GroupEnd 0xa00a0000 " + std::string(hex));
    return lines;
}

Lines Joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(Notes, AViewEntryDeliversItsItemsInOrderWithGrowingIds) {
    Contents c;
    std::vector<uint8_t> entry = ViewEntry(kThreeItems, kThreeLengths);
    c.view_var2data = ViewVar2Data(entry);
    Open(c);
    std::vector<std::vector<uint8_t>> bytes;
    mpp::host::SetConvertedBytesHandler([&](HostValue, const std::vector<uint8_t>& b) { bytes.push_back(b); });

    EXPECT_EQ(Written([&] { mpp::DeliverViewItems(kEntryAt, ps()); }), Joined({Item(0, 1, 0x30000001, "Header &P"),
                                                                               Item(1, 2, 0x30000003, "Footer"),
                                                                               Item(2, 3, 0x30000006, "Legend"),
                                                                               {kUtf16}}));
    // Kind 0 at X + 40 (100 bytes), kind 1 at X + 140 (50 bytes), kind 2 at X + 190 (20 bytes).
    auto slice = [&](std::ptrdiff_t at, std::ptrdiff_t n) {
        return std::vector<uint8_t>(entry.begin() + at, entry.begin() + at + n);
    };
    EXPECT_EQ(bytes, (std::vector<std::vector<uint8_t>>{slice(40, 100), slice(140, 50), slice(190, 20)}));

    // The counter and the ID keep growing over the document.
    EXPECT_EQ(Written([&] { mpp::DeliverViewItems(kEntryAt, ps()); }), Joined({Item(0, 4, 0x3000000A, "Header &P"),
                                                                               Item(1, 5, 0x3000000F, "Footer"),
                                                                               Item(2, 6, 0x30000015, "Legend"),
                                                                               {kUtf16}}));
    EXPECT_EQ(ps()->resume.head.view_item_counter, 6u);
}

TEST_F(Notes, AnEntryWithoutItemsWritesOnlyTheCharacterSet) {
    Contents c;
    c.view_var2data = ViewVar2Data(ViewEntry({}, std::vector<uint32_t>(9, 0)));
    Open(c);
    EXPECT_EQ(Written([&] { mpp::DeliverViewItems(kEntryAt, ps()); }), (Lines{kUtf16}));
    EXPECT_EQ(ps()->doc.view_item_id, mpp::kViewItemIdBase);
    EXPECT_EQ(ps()->resume.head.view_item_counter, 0u);
}

TEST_F(Notes, ItemsThatCannotBeConvertedCountButGetNoId) {
    Contents c;
    // Kind 0: not RTF; kind 1: RTF; kind 2: longer than what is left of the stream.
    c.view_var2data = ViewVar2Data(ViewEntry({"plain text", ShortRtf("Footer")}, {10, 0, 0, 20, 0, 0, 0, 0, 5000}));
    Open(c);
    EXPECT_EQ(Written([&] { mpp::DeliverViewItems(kEntryAt, ps()); }),
              Joined({Item(1, 2, 0x30000002, "Footer"), {kUtf16}}));
    EXPECT_EQ(ps()->resume.head.view_item_counter, 3u);
    EXPECT_EQ(ps()->doc.view_item_id, 0x30000002u);
}

TEST_F(Notes, AnEntryAtTheEndOfTheOffsetsDeliversNothing) {
    Contents c;
    c.view_var2data = ViewVar2Data(ViewEntry(kThreeItems, kThreeLengths));
    Open(c);
    EXPECT_EQ(Written([&] { mpp::DeliverViewItems(0xFFFFFFF0u, ps()); }), (Lines{kUtf16}));
    EXPECT_EQ(ps()->resume.head.view_item_counter, 0u);
}

TEST_F(Notes, TheViewDirectoryHandsOverEntriesOfTheItemType) {
    Contents c;
    c.view_var2data = ViewVar2Data(ViewEntry({ShortRtf("Legend")}, {0, 0, 0, 0, 0, 0, 20, 0, 0}));
    // Six header words (the third the entry count), then 12-byte entries: u32, offset, u16 type,
    // u16. Only type 20 holds embedded items.
    c.view_var_meta = Bytes()
                          .u32(0)
                          .u32(0)
                          .u32(2)
                          .u32(0)
                          .u32(0)
                          .u32(0)
                          .u32(0)
                          .u32(0)
                          .u16(21)
                          .u16(0)  // another type at offset 0
                          .u32(0)
                          .u32(kEntryAt)
                          .u16(20)
                          .u16(0);  // the entry
    Open(c);
    EXPECT_EQ(Written([&] { mpp::ScanViewItems(ps()); }), Joined({Item(2, 1, 0x30000001, "Legend"), {kUtf16}}));
}

}  // namespace
