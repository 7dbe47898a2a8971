// The read loop: the document summary record, the breaks, and pausing and resuming. With the
// readers the filter has, every record section ends at once; the loop's pauses are exercised
// over records scripted below, which walk their lists the way the kinds' readers walk an index.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "filter/frame/entry_points.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/assignments/assignment_kind.h"
#include "filter/resources/resource_kind.h"
#include "filter/sections/record_readers.h"
#include "filter/tasks/task_kind.h"
#include "filter/sections/sections.h"
#include "filter/storage/record_index.h"
#include "host/api/driver.h"
#include "host/services/storage.h"
#include "host/model/trace.h"
#include "tests/fixtures/bytes.h"
#include "tests/sections/project_files.h"

namespace {

using mpp::testing::Call;
using mpp::testing::Drive;
using mpp::testing::Harness;
using mpp::testing::OpenProject;
using mpp::testing::ProjectFile;
using mpp::testing::ProjectShape;
using mpp::testing::Records;
using mpp::testing::Shape;
using Lines = std::vector<std::string>;

constexpr uint32_t kShiftJis = 0x13A40000;

TEST(SectionsReadLoop, SummaryRecordHasSevenFieldsWhateverTheAnswer) {
    for (int32_t answer : {0, 1}) {
        SCOPED_TRACE(answer);
        Harness h;
        ASSERT_EQ(OpenProject(h, Shape(MPP_FILEID_PROJECT2010, Records::kAbsent, Records::kAbsent, Records::kAbsent)),
                  0);
        h.trace().set_record_answer(answer);
        h.ps()->doc.charset = kShiftJis;
        std::memcpy(h.ps()->doc.summary[0].value, "Plan", 4);
        std::memcpy(h.ps()->doc.summary[2].value, "\x82\xA0!", 3);  // one double-byte character
        std::memset(h.ps()->doc.summary[6].value, 'x', 20);         // all 20 bytes, no NUL
        std::vector<Call> calls = Drive(h);
        ASSERT_GE(calls.size(), 2u);
        Lines expected = {"103 FieldBegin", "1 Char 'P'",    "1 Char 'l'",     "1 Char 'a'",
                          "1 Char 'n'",     "2 Special 0xd", "103 FieldBegin", "2 Special 0xd",
                          "103 FieldBegin", "1 Char 0x82a0", "1 Char '!'",     "2 Special 0xd"};
        for (int empty = 3; empty < 6; ++empty) expected.insert(expected.end(), {"103 FieldBegin", "2 Special 0xd"});
        expected.push_back("103 FieldBegin");
        expected.insert(expected.end(), 20, "1 Char 'x'");
        expected.insert(expected.end(), {"2 Special 0xd", "5 Break 5 record", "5 Break 3 section"});
        EXPECT_EQ(calls[1].lines, expected);
        EXPECT_TRUE(h.ps()->resume.head.summary_done);
    }
}

TEST(SectionsReadLoop, AfterTheEndOnlyTheEndOfDocumentBreak) {
    struct Case {
        const char* what;
        ProjectShape shape;
        Lines last_read;  // the read call that ended the document
    };
    const Records absent = Records::kAbsent;
    const Case cases[] = {
        {"assignments last", Shape(1228), {"5 Break 3 section", "5 Break 2 document"}},
        // No task in the index: no assignments either.
        {"resources last", Shape(1223, Records::kNone), {"5 Break 3 section", "5 Break 2 document"}},
        {"summary only", Shape(1228, absent, absent, absent), {"5 Break 2 document"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_EQ(OpenProject(h, c.shape), 0);
        std::vector<Call> calls = Drive(h);
        ASSERT_TRUE(h.session().document_ended);
        // The call that ends the document may deliver the section's last records first.
        const Lines last = mpp::testing::ReadCalls(calls).back();
        ASSERT_GE(last.size(), c.last_read.size());
        EXPECT_EQ(Lines(last.end() - static_cast<ptrdiff_t>(c.last_read.size()), last.end()), c.last_read);
        for (int again = 0; again < 2; ++again) {
            h.trace().clear();
            ASSERT_TRUE(h.Guard([&] { VwStreamSection(0, h.ps()); }));
            EXPECT_TRUE(h.trace().lines().empty());
            ASSERT_TRUE(h.Guard([&] { VwStreamRead(0, h.ps()); }));
            EXPECT_EQ(h.trace().lines(), Lines{"5 Break 2 document"});
        }
    }
}

TEST(SectionsReadLoop, PausingChangesNothingWithTheCurrentReaders) {
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1226}, uint16_t{1233}}) {
        SCOPED_TRACE(file_id);
        Lines traces[2];
        for (int32_t answer : {0, 1}) {
            Harness h;
            ASSERT_EQ(OpenProject(h, Shape(file_id)), 0);
            h.trace().set_record_answer(answer);
            traces[answer] = mpp::testing::AllLines(Drive(h));
            EXPECT_TRUE(h.session().document_ended);
        }
        EXPECT_EQ(traces[1], traces[0]);
    }
}

// Through the library as a host loads it: a host that saves the state after every read call and
// puts it back receives what a host that does not receives.
TEST(SectionsReadLoop, SavingAndRestoringTheStateChangesNothing) {
    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
    ASSERT_NE(filter, nullptr) << error;
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1224}, uint16_t{1228}}) {
        SCOPED_TRACE(file_id);
        std::vector<uint8_t> bytes = ProjectFile(Shape(file_id));
        Lines traces[2];
        for (bool save : {false, true}) {
            mpp::host::OpenError open_error{};
            std::string message;
            StorageObject* file = mpp::host::OpenCompoundBytes(bytes, "/tmp/project.mpp", &open_error, &message);
            ASSERT_NE(file, nullptr) << message;
            mpp::host::TraceSink sink;
            sink.set_record_answer(1);
            mpp::host::RunOptions options;
            options.save_and_restore = save;
            mpp::host::RunResult result = mpp::host::RunDocument(*filter, file, file_id, sink, options);
            file->ops.Close(file);
            EXPECT_EQ(result.open_result, 0);
            EXPECT_EQ(result.fatal_code, 0u);
            EXPECT_FALSE(result.stalled);
            traces[save] = sink.lines();
        }
        ASSERT_FALSE(traces[0].empty());
        EXPECT_EQ(traces[0].back(), "5 Break 2 document");
        EXPECT_EQ(traces[1], traces[0]);
    }
}

// ---- Pauses over scripted records -----------------------------------------------------------

// The records a scripted document holds. Task and resource lists are index nodes linked as the
// record indexes link theirs; the walks keep their place in the ResumeData cursors.
struct Script {
    std::vector<mpp::IndexNode> tasks;
    std::vector<mpp::IndexNode> resources;            // FixedMeta
    std::map<uint32_t, uint32_t> fixfix_resource_at;  // FixFix: ID -> record position
    std::vector<uint32_t> assignments;                // keys, ascending
    size_t fixfix_assignments_read = 0;
    uint32_t current = 0;  // the ID or key of the record just read
};
Script* g_script = nullptr;

void Link(std::vector<mpp::IndexNode>* nodes, const std::vector<uint32_t>& keys) {
    nodes->assign(keys.size(), mpp::IndexNode{});
    for (size_t i = 0; i < keys.size(); ++i) {
        mpp::IndexNode& n = (*nodes)[i];
        n.key = keys[i];
        n.previous = i > 0 ? &(*nodes)[i - 1] : nullptr;
        n.next = i + 1 < keys.size() ? &(*nodes)[i + 1] : nullptr;
    }
}

mpp::IndexNode* Head(std::vector<mpp::IndexNode>& nodes) { return nodes.empty() ? nullptr : &nodes[0]; }
bool FixedMeta(const ProcState* ps) { return ps->doc.fixed_meta_layout != 0; }

// A row shows the scripted record's ID as a host string.
void EmitCurrent(ProcState* ps) { mpp::out::HostString(ps, g_script->current); }
void Nothing(ProcState*) {}

void ScriptedBeginTasks(ProcState* ps) {
    if (FixedMeta(ps)) ps->resume.head.task_iteration_started = 1;
}

uint32_t ScriptedNextFixFixTask(uint32_t after_id, ProcState* ps) {
    mpp::IndexNode*& saved = ps->resume.head.task_cursor;
    mpp::IndexNode* candidate = saved == nullptr ? Head(g_script->tasks) : saved->next != nullptr ? saved->next : saved;
    if (candidate == nullptr || candidate->key != after_id + 1) return 0;
    saved = candidate;
    return 1264 + 316 * candidate->key;
}

// FixFix: stops at the first missing ID. FixedMeta: a missing ID is a blank row of its own.
uint32_t ScriptedReadNextTask(ProcState* ps) {
    const uint32_t wanted = ps->resume.head.last_task_id + 1;
    if (!FixedMeta(ps)) {
        ps->resume.head.task_iteration_started = 1;  // as the task reader's first read
        if (ScriptedNextFixFixTask(ps->resume.head.last_task_id, ps) == 0) return mpp::kNoRecord;
        return g_script->current = wanted;
    }
    mpp::IndexNode*& saved = ps->resume.head.task_cursor;
    mpp::IndexNode* candidate = saved == nullptr ? Head(g_script->tasks) : saved->next;
    if (candidate == nullptr) return mpp::kNoRecord;
    if (candidate->key == wanted) saved = candidate;
    return g_script->current = wanted;
}

uint32_t ScriptedLocateResource(uint32_t id, ProcState* ps) {
    mpp::IndexNode*& saved = ps->resume.head.resource_cursor;
    mpp::IndexNode* candidate = saved == nullptr ? Head(g_script->resources) : saved->next;
    if (candidate == nullptr) return 0;
    if (candidate->key == id) saved = candidate;  // otherwise a gap row for id
    return id;
}

uint32_t ScriptedFindResource(uint32_t id, ProcState*) {
    auto at = g_script->fixfix_resource_at.find(id);
    return at == g_script->fixfix_resource_at.end() ? 0 : at->second;
}

uint32_t ScriptedReadNextResource(ProcState* ps) {
    const uint32_t wanted = ps->resume.head.last_resource_id + 1;
    if (FixedMeta(ps)) {
        if (ScriptedLocateResource(wanted, ps) == 0) return mpp::kNoRecord;
        return g_script->current = wanted;
    }
    uint32_t at = ScriptedFindResource(wanted, ps);
    if (at == 0) return mpp::kNoRecord;
    mpp::StreamReader* r = ps->doc.streams[mpp::kStorageResources][mpp::kStreamFixFix].reader;
    mpp::ReaderSeek(r, at, mpp::kReaderSeekSet);
    if (mpp::ReadU32(r) == 0xFFFFFFFFu) return mpp::kNoRecord;
    return g_script->current = wanted;
}

uint32_t ScriptedReadAssignment(ProcState* ps) {
    if (FixedMeta(ps)) {
        // The walk keeps the key read last, as the assignment kind's reader does.
        uint32_t& last = ps->resume.head.last_assignment_key;
        for (uint32_t key : g_script->assignments)
            if (key > last) return last = g_script->current = key;
        return last = mpp::kNoRecord;
    }
    if (g_script->fixfix_assignments_read == g_script->assignments.size()) return mpp::kNoRecord;
    return g_script->current = g_script->assignments[g_script->fixfix_assignments_read++];
}

bool ScriptedTasksStayOpen(ProcState* ps) { return mpp::TasksStayOpenAfterPause(&ScriptedNextFixFixTask, ps); }
bool ScriptedResourcesStayOpen(ProcState* ps) {
    return mpp::ResourcesStayOpenAfterPause(&ScriptedLocateResource, &ScriptedFindResource, ps);
}

// Each kind's own descriptor over scripted records, which hold nothing that the item walk or
// the notes writer could reach; the kinds' starts, pause policies and walk positions stay theirs.
mpp::RecordKindOps Scripted(const mpp::RecordKindOps& own, uint32_t (*read_next)(ProcState*),
                            void (*begin_read)(ProcState*), bool (*stays_open)(ProcState*)) {
    mpp::RecordKindOps ops = own;
    ops.clear = &Nothing;
    ops.read_next = read_next;
    ops.emit_row = &EmitCurrent;
    ops.release_texts = &Nothing;
    ops.begin_read = begin_read;
    ops.stays_open_after_pause = stays_open;
    ops.decoded = nullptr;
    ops.notes = nullptr;
    ops.fixfix_items = nullptr;
    ops.var_items = nullptr;
    ops.columns = nullptr;
    return ops;
}
const mpp::RecordKindOps kScriptedKinds[] = {
    Scripted(mpp::kTaskKind, &ScriptedReadNextTask, &ScriptedBeginTasks, &ScriptedTasksStayOpen),
    Scripted(mpp::kResourceKind, &ScriptedReadNextResource, nullptr, &ScriptedResourcesStayOpen),
    Scripted(mpp::kAssignmentKind, &ScriptedReadAssignment, nullptr, nullptr),
};

const mpp::RecordKindOps& ScriptedKind(mpp::RecordKind kind) { return kScriptedKinds[kind]; }

constexpr mpp::ReadSections kScripted = {.summary = &mpp::kSummaryKind, .kind = &ScriptedKind};  // summary as it is

// A read call as a short text: each row's ID, "r" for a record break, "s" for a section break,
// "d" for the end of the document (the summary record's fields are left out).
std::string Brief(const Lines& lines) {
    std::ostringstream out;
    for (const std::string& line : lines) {
        std::string token;
        if (line.rfind("97 HostString ", 0) == 0)
            token = line.substr(14);
        else if (line == "5 Break 5 record")
            token = "r";
        else if (line == "5 Break 3 section")
            token = "s";
        else if (line == "5 Break 2 document")
            token = "d";
        if (token.empty()) continue;
        if (out.tellp() > 0) out << ' ';
        out << token;
    }
    return out.str();
}

// TBkndRsc "FixFix   0" with the records of IDs 1 and 2 and the end marker after them.
std::vector<uint8_t> TwoFixFixResources() {
    mpp::fixtures::Bytes b;
    b.pad_to(784)
        .u32(11)
        .u32(1)  // unique ID, ID
        .pad_to(980)
        .u32(12)
        .u32(2)
        .pad_to(1176)
        .u32(0xFFFFFFFFu)  // no record follows
        .pad_to(1372);
    return b;
}

// Every kind is served by its own descriptor, both where the storage readers look a kind up and
// where the read loop calls it: a descriptor at the wrong place would fill one kind's record from
// another's items, or write the wrong rows.
TEST(SectionsReadLoop, EachKindIsReachedThroughItsOwnDescriptor) {
    struct Case {
        mpp::RecordKind kind;
        const mpp::RecordKindOps* own;
        const mpp::RecordKindOps* in_loop;
    };
    const Case cases[] = {
        {mpp::kRecordTask, &mpp::kTaskKind, &mpp::StreamSections().kind(mpp::kRecordTask)},
        {mpp::kRecordResource, &mpp::kResourceKind, &mpp::StreamSections().kind(mpp::kRecordResource)},
        {mpp::kRecordAssignment, &mpp::kAssignmentKind, &mpp::StreamSections().kind(mpp::kRecordAssignment)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(&mpp::KindOps(c.kind), c.own);
        EXPECT_EQ(c.in_loop, c.own);
    }
}

TEST(SectionsReadLoop, PausesResumeAfterTheLastRecordDelivered) {
    using V = std::vector<std::string>;
    using Keys = std::vector<uint32_t>;
    struct Case {
        const char* what;
        ProjectShape shape;
        Keys tasks, resources, assignments;
        V paused;    // read calls when the host answers 1 to every record break
        V unpaused;  // when it answers 0
    };
    const Records one = Records::kOne, none = Records::kNone, absent = Records::kAbsent;
    ProjectShape fixfix_resources = Shape(1223, none, one, one);
    fixfix_resources.fixfix_resources = TwoFixFixResources();

    const Case cases[] = {
        // The FixFix look-ahead ends the section with the last task's call.
        {"FixFix tasks",
         Shape(1223, one, absent, absent),
         {1, 2, 3},
         {},
         {},
         {"r s", "1 r", "2 r", "3 r s", "d"},
         {"r s", "1 r 2 r 3 r s", "d"}},
        {"FixFix tasks end at the first missing ID",
         Shape(1225, one, absent, absent),
         {1, 2, 4},
         {},
         {},
         {"r s", "1 r", "2 r s", "d"},
         {"r s", "1 r 2 r s", "d"}},
        {"FixedMeta tasks with a blank row",
         Shape(1228, one, absent, absent),
         {1, 2, 4},
         {},
         {},
         {"r s", "1 r", "2 r", "3 r", "4 r", "s", "d"},
         {"r s", "1 r 2 r 3 r 4 r s", "d"}},
        // Resources of a document without assignments end it with their section.
        {"FixedMeta resources",
         Shape(1226, none, one, one),
         {},
         {1, 2, 3},
         {},
         {"r s", "1 r", "2 r", "3 r s d"},
         {"r s", "1 r 2 r 3 r s d"}},
        {"FixedMeta resources after a gap row",
         Shape(1226, none, one, one),
         {},
         {2, 3},
         {},
         {"r s", "1 r", "2 r", "3 r s d"},
         {"r s", "1 r 2 r 3 r s d"}},
        {"FixedMeta resources around a gap row",
         Shape(1233, none, one, one),
         {},
         {1, 3},
         {},
         {"r s", "1 r", "2 r", "3 r s d"},
         {"r s", "1 r 2 r 3 r s d"}},
        {"FixFix resources up to the end marker",
         fixfix_resources,
         {},
         {},
         {},
         {"r s", "1 r", "2 r s d"},
         {"r s", "1 r 2 r s d"}},
        // One assignment per call whatever the answer; the call after the last ends it all.
        {"FixedMeta assignments",
         Shape(1228, absent, absent, one),
         {},
         {},
         {5, 9},
         {"r s", "5 r", "9 r", "s d"},
         {"r s", "5 r", "9 r", "s d"}},
        {"FixFix assignments",
         Shape(1225, absent, absent, one),
         {},
         {},
         {5, 9},
         {"r s", "5 r", "9 r", "s d"},
         {"r s", "5 r", "9 r", "s d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t answer : {1, 0}) {
            SCOPED_TRACE(answer);
            Script script;
            Link(&script.tasks, c.tasks);
            Link(&script.resources, c.resources);
            script.fixfix_resource_at = {{1, 784}, {2, 980}, {3, 1176}};
            script.assignments = c.assignments;
            g_script = &script;

            Harness h;
            ASSERT_EQ(OpenProject(h, c.shape), 0);
            h.trace().set_record_answer(answer);
            std::vector<Call> calls = Drive(h, [](ProcState* ps) {
                // A FixFix pause also moves the task index's own cursor, which belongs to the
                // real index here: keep it there.
                mpp::IndexNode* index_cursor = ps->doc.indexes[mpp::kRecordTask].cursor;
                mpp::ReadRecords(kScripted, ps);
                ps->doc.indexes[mpp::kRecordTask].cursor = index_cursor;
            });
            V got;
            for (const Lines& read : mpp::testing::ReadCalls(calls)) got.push_back(Brief(read));
            EXPECT_EQ(got, answer == 1 ? c.paused : c.unpaused);
            // The walk cursors point into the script, which goes before the harness.
            h.ps()->resume.head.task_cursor = h.ps()->resume.head.resource_cursor = nullptr;
            h.Close();
            g_script = nullptr;
        }
    }
}

}  // namespace
