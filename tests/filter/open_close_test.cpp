// Opening and closing documents of every version, built in code: which storages and streams
// land in which slots, the result codes, and that closing leaves nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/document/layouts.h"
#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "host/services/memory.h"
#include "host/services/storage.h"
#include "host/services/strings.h"
#include "filter/values/value_state.h"
#include "mpp/host.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"

namespace {

using namespace mpp::fixtures;
using mpp::testing::Harness;

// Builds a storage whose streams all hold the same four filler bytes, because the tests that use
// it check which streams open and not what is in them.
Node SubStorage(const std::string& name, const std::vector<std::string>& streams) {
    std::vector<Node> children;
    for (const std::string& s : streams) children.push_back(Stream(s, {1, 2, 3, 4}));
    return Storage(name, children);
}

// These names have to cover what LayoutStreams plans for the fixed-meta layout:
// EveryVersionOpensItsLayoutsStreams requires every planned place to be open, so dropping a
// planned name here fails that test.
const std::vector<std::string> kFixedMetaSix = {"FixedMeta", "FixedData",  "VarMeta",
                                                "Var2Data",  "Fixed2Meta", "Fixed2Data"};
// Used for TBkndAssn, which gets no Fixed2Meta or Fixed2Data stream in these files.
const std::vector<std::string> kFixedMetaFour = {"FixedMeta", "FixedData", "VarMeta", "Var2Data"};

// The defaults describe a file that opens with result 0 as FileId 1228, so a test sets only the
// fields it is about.
struct ProjectShape {
    std::string root = "   114";
    // An empty name leaves the second root out of the file altogether.
    std::string second_root = "   214";
    bool fixed_meta = true;
    bool summary_information = true;
    // Written as property 19 even when it is 0; only summary_information = false leaves it out,
    // together with the whole stream.
    uint32_t security = 0;
    bool security_first = false;  // property 19 before the others in the index
};

// Puts the property streams and the one or two root storages side by side at the top level and
// returns the bytes of the finished compound file. DocumentSummaryInformation is written in every
// shape, so a refusal for a missing summary can only come from SummaryInformation.
std::vector<uint8_t> ProjectFile(const ProjectShape& shape) {
    std::vector<Node> top;
    if (shape.summary_information) {
        std::vector<Property> props = {LpstrProperty(kPidTitle, "Plan"), LpstrProperty(kPidAuthor, "A. Author")};
        // Both branches write the same three properties and differ only in where 19 stands, so a
        // lookup that works at one position in the index alone gives different results for the two
        // protected cases.
        if (shape.security_first)
            props.insert(props.begin(), SecurityProperty(shape.security));
        else
            props.push_back(SecurityProperty(shape.security));
        top.push_back(SummaryInformationStream(props));
    }
    top.push_back(DocumentSummaryInformationStream({LpstrProperty(kPidCompany, "Co")}));
    std::vector<Node> project;
    if (shape.fixed_meta) {
        // Props is a stream directly under the root and exists in this branch only, which is why
        // the tests expect doc.props to be open exactly when fixed_meta is set.
        project = {SubStorage("TBkndTask", kFixedMetaSix),
                   SubStorage("TBkndRsc", kFixedMetaSix),
                   SubStorage("TBkndAssn", kFixedMetaFour),
                   SubStorage("TBkndCal", kFixedMetaSix),
                   SubStorage("TBkndCons", {"FixedMeta", "FixedData"}),
                   SubStorage("TBkndOutlCode", kFixedMetaSix),
                   Stream("Props", {0, 0, 0, 0})};
    } else {
        // In this layout TBkndCons has the first of the two streams only, and TBkndOutlCode exists
        // with a stream of an unrelated name.
        std::vector<std::string> both = {"FixFix   0", "FixDeferFix   0"};
        project = {SubStorage("TBkndTask", both),           SubStorage("TBkndRsc", both),
                   SubStorage("TBkndAssn", both),           SubStorage("TBkndCal", both),
                   SubStorage("TBkndCons", {"FixFix   0"}), SubStorage("TBkndOutlCode", {"unused"})};
    }
    top.push_back(Storage(shape.root, project));
    if (!shape.second_root.empty())
        top.push_back(Storage(shape.second_root, {SubStorage("CV_iew", {"VarMeta", "Var2Data"})}));
    return WriteCompound(Root(top));
}

// A slot counts as open only with both pointers set, so a half-filled one is reported as closed.
bool Open(const mpp::StreamSlot& slot) { return slot.reader != nullptr && slot.stream != nullptr; }

TEST(OpenClose, EveryVersionOpensItsLayoutsStreams) {
    struct Case {
        uint16_t file_id;
        std::string root, second_root;
        bool fixed_meta;
    };
    // The root names follow the FileId: 1223 and 1225 share one pair, 1228 and 1233 another. The
    // unknown 999 must behave like the first pair in every check below while doc.file_id still
    // keeps 999.
    const Case cases[] = {
        {1223, "   1", "   2", false},    {1225, "   1", "   2", false},    {1224, "   19", "   29", true},
        {1226, "   112", "   212", true}, {1228, "   114", "   214", true}, {1233, "   114", "   214", true},
        {999, "   1", "   2", false},  // an unknown FileId reads as Project 98
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_id);
        ProjectShape shape;
        shape.root = c.root;
        // The second roots listed for the FixFix rows never reach the file: the empty name leaves
        // the storage out, and the check on kStorageView below then expects a null pointer.
        shape.second_root = c.fixed_meta ? c.second_root : "";
        shape.fixed_meta = c.fixed_meta;
        Harness h;
        ASSERT_EQ(h.Open(ProjectFile(shape), c.file_id), 0);
        const mpp::DocumentData& doc = h.ps()->doc;
        EXPECT_EQ(doc.file_id, c.file_id);
        EXPECT_EQ(doc.fixed_meta_layout, c.fixed_meta ? 1 : 0);
        EXPECT_TRUE(Open(doc.summary_information));
        EXPECT_TRUE(Open(doc.document_summary_information));
        for (uint32_t s = 0; s < mpp::kStorageView; ++s) EXPECT_NE(doc.storages[s], nullptr) << s;
        // The expected places come from the filter's own plan, so they need no second list here.
        mpp::StreamPlan plan = mpp::LayoutStreams(c.fixed_meta);
        size_t open = 0;
        for (auto& storage : doc.streams)
            for (const mpp::StreamSlot& slot : storage) open += Open(slot);
        // This total and the loop after it work together: every planned place must be open and the
        // number of open slots must equal the plan's count, so an additional stream in an
        // unplanned slot fails here.
        EXPECT_EQ(open, plan.count);
        for (uint32_t i = 0; i < plan.count; ++i)
            EXPECT_TRUE(Open(doc.streams[plan.places[i].storage][plan.places[i].stream])) << i;
        EXPECT_EQ(Open(doc.props), c.fixed_meta);
        EXPECT_EQ(doc.storages[mpp::kStorageView] != nullptr, c.fixed_meta);
        // The open record does not vary with the version: 2007 and 2010 files also report magic
        // 122 and the Project98 display name.
        EXPECT_EQ(h.record().magic, 122u);
        EXPECT_EQ(h.record().charset, MPP_CHARSET_UTF16);
        EXPECT_STREQ(h.record().display_name, "Microsoft Project98");
    }
}

TEST(OpenClose, ResultCodes) {
    struct Case {
        const char* what;
        ProjectShape shape;
        uint16_t file_id;
        int32_t result;
    };
    ProjectShape p2007;
    p2007.root = "   112";
    p2007.second_root = "   212";
    ProjectShape none;
    none.root = "other";
    ProjectShape no_summary;
    no_summary.summary_information = false;
    ProjectShape protected_last;
    protected_last.security = kSecurityPasswordProtected;
    // Copied after security is set, so the two protected shapes differ only in the position of
    // property 19.
    ProjectShape protected_first = protected_last;
    protected_first.security_first = true;
    ProjectShape write_only;
    write_only.security = 2;  // other bits (read-only recommended …) do not refuse the file
    ProjectShape no_second;
    no_second.second_root = "";
    // The two 2007 rows use the same file and differ in the FileId asked for: 1224 gives 14, while
    // 1228 gives 12, the same code as a file with no root storage at all.
    const Case cases[] = {
        {"plain 2010", {}, 1228, 0},
        {"2007 file asked as 2000", p2007, 1224, 14},
        {"2007 file asked as 2010", p2007, 1228, 12},
        {"no root storage", none, 1224, 12},
        {"no SummaryInformation", no_summary, 1228, 9},
        {"protected, property 19 last", protected_last, 1228, 11},
        {"protected, property 19 first", protected_first, 1228, 11},
        {"other security bits", write_only, 1228, 0},
        {"no second root", no_second, 1228, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counts are taken before the harness exists and compared as differences, so objects
        // alive for other reasons do not disturb the checks.
        uint64_t handles = mpp::host::LiveHandleCount();
        uint64_t objects = mpp::host::LiveStorageObjectCount();
        {
            Harness h;
            EXPECT_EQ(h.Open(ProjectFile(c.shape), c.file_id), c.result);
            if (c.result != 0) {
                // A refused file has already released everything but the file itself.
                EXPECT_EQ(mpp::host::LiveStorageObjectCount(), objects + 1);
                EXPECT_EQ(h.ps()->doc.root, nullptr);
            }
        }
        // The harness went out of scope without a call to Close, so its destructor alone has to
        // bring both counts back, for accepted and refused files alike.
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles);
        EXPECT_EQ(mpp::host::LiveStorageObjectCount(), objects);
    }
}

TEST(OpenClose, SummaryInformationCutShort) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        int32_t result;
    };
    // The set holds the security property alone, with bit 0 set. A walk that reaches the value
    // therefore gives 11, the code for a protected file, and one that cannot gives 9, the code for
    // a missing SummaryInformation.
    std::vector<uint8_t> whole = PropertySetBytes(kSummaryInformationFmtid, {SecurityProperty(1)});
    // A property set starts with a 28-byte header and a 20-byte entry for its section, so 48 bytes
    // end just before the section's size and property count.
    std::vector<uint8_t> header_only(whole.begin(), whole.begin() + 48);
    // Removes the property's type and value, 4 bytes each, while its index entry stays and now
    // points at the end of the stream.
    std::vector<uint8_t> no_value(whole.begin(), whole.end() - 8);
    // A count far beyond the stream: the walk ends at the end of the stream.
    Bytes huge(whole);
    // The count follows the section's 4-byte size, hence offset 48 + 4 = 52. The one real entry
    // still comes first, so the walk finds it and the result is 11.
    huge.put_u32_at(48 + 4, 0x7FFFFFFF);
    const Case cases[] = {
        {"empty", {}, 9},
        {"header only", header_only, 9},
        {"value cut off", no_value, 9},  // not mistaken for protection by reading past the end
        {"huge count", huge, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The root storage can stay empty because none of the cases expects the open to succeed.
        auto file = WriteCompound(Root({Stream("\x05SummaryInformation", c.stream), Storage("   114", {})}));
        Harness h;
        EXPECT_EQ(h.Open(file, 1228), c.result);
    }
}

TEST(OpenClose, FileThatIsNotAStorage) {
    // Query 4 answers non-zero for a stream: hand the filter a stream as its file.
    auto file = WriteCompound(Root({Stream("plain", {1, 2, 3})}));
    mpp::host::OpenError error;
    std::string message;
    StorageObject* root = mpp::host::OpenCompoundBytes(file, "/tmp/x.mpp", &error, &message);
    OpenNameRequest request{root, "plain"};
    StorageObject* stream = nullptr;
    ASSERT_EQ(root->ops.OpenChild(root, &stream, MPP_OPEN_STREAM, &request, 1), 0);
    Harness h;
    OpenRecord record{};
    // Starts at a value that is not a result code expected here, so a fatal-error jump out of
    // Guard, which skips the assignment, cannot pass for 12.
    int32_t rc = -1;
    h.Guard([&] { rc = VwStreamOpen(stream, 1228, 0, &record, h.ps()); });
    EXPECT_EQ(rc, 12);
    // The test opened both objects itself and closes them itself, the child before its parent.
    stream->ops.Close(stream);
    root->ops.Close(root);
}

TEST(OpenClose, FileNameAndReopen) {
    Harness h;
    ASSERT_EQ(h.Open(ProjectFile({}), 1228, nullptr, "/data/plans/Road works.mpp"), 0);
    EXPECT_STREQ(h.ps()->doc.file_name, "Road works.mpp");
    // Marks left by hand in the state of the first document; the second open has to clear them.
    h.ps()->resume.head.kind_done[mpp::kRecordTask] = 1;
    h.ps()->doc.kind_absent[mpp::kRecordTask] = 1;
    // The name part is 300 + 4 = 304 characters long. Cut to 255 it loses the extension too, so
    // only the letter n remains.
    std::string long_name = "/d/" + std::string(300, 'n') + ".mpp";
    ASSERT_EQ(h.Open(ProjectFile({}), 1228, nullptr, long_name), 0);
    EXPECT_EQ(std::string(h.ps()->doc.file_name), std::string(255, 'n'));
    EXPECT_EQ(h.ps()->resume.head.kind_done[mpp::kRecordTask], 0);
    EXPECT_EQ(h.ps()->doc.kind_absent[mpp::kRecordTask], 0);
    // The routines and host values survive a reopen.
    EXPECT_NE(h.ps()->routines.slot[SO_FATAL - 1], reinterpret_cast<SoRoutine>(&SODummy));
    EXPECT_EQ(h.ps()->user1, reinterpret_cast<HostValue>(&h.session()));
}

// The value forms are the host's answer to option 113 when the document is opened: none when
// the host does not set the option, the forms the filter knows of the mask it sets.
TEST(OpenClose, ValueFormsAreTheHostsAnswerAtOpen) {
    // The setting belongs to the host and outlives each Harness, so the old value is kept and put
    // back at the end.
    const uint32_t before = mpp::host::ValueForms();
    struct Case {
        uint32_t asked;
        uint8_t kept;
    };
    // The last case sets all 32 bits, and only the four forms named here may survive in
    // value_forms.
    for (const Case& c : {Case{0, 0}, Case{MPP_VALUE_FORM_MARKS, MPP_VALUE_FORM_MARKS},
                          Case{0xFFFFFFFF, MPP_VALUE_FORM_TIME_OF_DAY | MPP_VALUE_FORM_MARKS |
                                               MPP_VALUE_FORM_PLAIN_NAMES | MPP_VALUE_FORM_COLUMN_TYPES}}) {
        SCOPED_TRACE(c.asked);
        // Has to come before Open, which is when the filter asks for the option.
        mpp::host::SetValueForms(c.asked);
        Harness h;
        ASSERT_EQ(h.Open(ProjectFile({}), 1228), 0);
        EXPECT_EQ(mpp::StateOf<mpp::ValueState>(h.ps()).value_forms, c.kept);
    }
    mpp::host::SetValueForms(before);
}

TEST(OpenClose, CloseLeavesNoHandleOrObjectBehind) {
    uint64_t handles = mpp::host::LiveHandleCount();
    uint64_t objects = mpp::host::LiveStorageObjectCount();
    {
        Harness h;
        ASSERT_EQ(h.Open(ProjectFile({}), 1228), 0);
        // Shows that the count really rises while a document is open; without this the equality
        // after Close could hold trivially.
        EXPECT_GT(mpp::host::LiveStorageObjectCount(), objects + 40);
        // Close is called explicitly so that slots and objects can be checked while the ProcState
        // still exists. Handles are compared only after the harness is gone.
        h.Close();
        for (auto& storage : h.ps()->doc.streams)
            for (const mpp::StreamSlot& slot : storage) EXPECT_FALSE(slot.reader || slot.stream);
        EXPECT_EQ(mpp::host::LiveStorageObjectCount(), objects);
    }
    EXPECT_EQ(mpp::host::LiveHandleCount(), handles);
}

}  // namespace
