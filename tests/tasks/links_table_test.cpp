// Task links of both layouts, read from TBkndCons streams built in code, as the predecessor and
// successor columns write them: the other task's ID, types and lags, hidden links, links to tasks
// the document lacks, repeated links, stored order, and streams that are absent, empty, cut
// short or state more than they hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "filter/sections/links_step.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/link_state.h"
#include "filter/tasks/links.h"
#include "host/services/memory.h"
#include "host/services/storage.h"
#include "tests/fixtures/bytes.h"
#include "tests/tasks/row_support.h"

namespace {

using namespace mpp;
using mpp::fixtures::Bytes;
using mpp::fixtures::Node;
using mpp::fixtures::Storage;
using mpp::fixtures::Stream;
using mpp::testing::Harness;
using mpp::testing::ProjectWith;

struct FixFixLink {
    uint32_t predecessor, successor;
    uint16_t type = 1;
    uint16_t lag_unit = 7;
    int32_t lag = 0;
    bool hidden = false;
};

// TBkndCons "FixFix   0": one record per link, then the end marker unless told otherwise.
std::vector<uint8_t> FixFixLinks(const std::vector<FixFixLink>& links, bool end_marker = true) {
    Bytes b;
    for (const FixFixLink& l : links) {
        const size_t at = b.size();
        b.u32(0)                    // 0: not the end marker
            .u32(0)                 // 4: not used
            .u32(0)                 // 8: not used
            .u32(l.predecessor)     // 12
            .u32(l.successor)       // 16
            .u16(l.type)            // 20
            .u16(l.lag_unit)        // 22
            .i32(l.lag)             // 24
            .u32(l.hidden ? 2 : 0)  // 28: 2 hides the link
            .u32(0);                // 32: not used
        b.at(at + 36);
    }
    if (end_marker) b.u32(0xFFFFFFFF).zeros(32);
    return b;
}

struct IndexedLink {
    uint32_t predecessor, successor;
    uint16_t type = 1;
    uint16_t lag_unit = 7;
    int32_t lag = 0;
};

// TBkndCons "FixedMeta" (a header stating `stated` slots, then one 10-byte slot per link) and
// "FixedData" (a 20-byte record per link, in reverse order so that offsets matter; FileId 1233
// keeps the lag before its unit).
std::vector<Node> IndexedLinks(const std::vector<IndexedLink>& links, int64_t stated = -1, uint32_t extra_offset = 0,
                               uint16_t file_id = 1228) {
    Bytes meta, data;
    meta.u32(0).u32(0).u32(stated < 0 ? static_cast<uint32_t>(links.size()) : static_cast<uint32_t>(stated)).u32(0);
    const size_t n = links.size();
    for (size_t i = 0; i < n; ++i) {
        const IndexedLink& l = links[n - 1 - i];
        data.u32(0).u32(l.predecessor).u32(l.successor).u16(l.type);
        if (file_id == 1233)
            data.i32(l.lag).u16(l.lag_unit);
        else
            data.u16(l.lag_unit).i32(l.lag);
    }
    for (size_t i = 0; i < n; ++i)
        meta.u32(0).u32(static_cast<uint32_t>(20 * (n - 1 - i)) + (i == 0 ? extra_offset : 0)).u16(0);
    return {Stream("FixedMeta", meta), Stream("FixedData", data)};
}

// A task of the document: its ID (row number) and unique ID.
struct Task {
    uint32_t id, unique_id;
};

// A document whose links are built, and the columns of any task. The task index holds the given
// tasks; without any, every unique ID from 0 to 3001 is a task whose ID equals it.
class Links {
public:
    Links(uint16_t file_id, std::vector<Node> links_storage, bool with_storage = true, std::vector<Task> tasks = {}) {
        std::vector<Node> storages;
        if (with_storage) storages.push_back(Storage("TBkndCons", std::move(links_storage)));
        storages.push_back(Storage("TBkndTask", {}));
        EXPECT_EQ(h_.Open(ProjectWith(file_id, std::move(storages)), file_id), 0);
        handles_before_links_ = mpp::host::LiveHandleCount();
        if (tasks.empty())
            for (uint32_t u = 0; u <= 3001; ++u) tasks.push_back({u, u});
        h_.Guard([&] {
            for (const Task& t : tasks) {
                IndexEntry e{};
                e.id = t.id;
                e.unique_id = t.unique_id;
                InsertIndexNode(&h_.ps()->doc.indexes[kRecordTask].cursor, e, t.id, h_.ps());
            }
        });
        ok_ = h_.Guard([&] { BuildTaskLinks(h_.ps()); });
    }
    bool built() const { return ok_; }
    // Live handles before the task index and the links were made.
    uint64_t handles_before_links() const { return handles_before_links_; }
    std::string Predecessors(uint32_t unique_id) { return Column(unique_id, &WritePredecessors); }
    std::string Successors(uint32_t unique_id) { return Column(unique_id, &WriteSuccessors); }
    // Every row of the links section, a text per field.
    std::vector<std::vector<std::string>> SectionRows();
    Harness& harness() { return h_; }

private:
    std::string Column(uint32_t unique_id, void (*write)(ProcState*)) {
        return mpp::testing::ColumnOf(h_, unique_id, write);
    }

    Harness h_;
    bool ok_ = false;
    uint64_t handles_before_links_ = 0;
};

// The fields of the links section's rows as texts: a value sent in brackets, as the column sends
// it (the lag in hours as a float, the others as 32-bit integers), then the characters after it.
class LinkRowSink : public host::OutputSink {
public:
    std::vector<std::vector<std::string>> rows;
    void NewRow() { rows.emplace_back(); }
    void Value(const void* value, const host::FieldDef*) override {
        char text[32];
        if (rows.back().size() == kLagField)
            std::snprintf(text, sizeof text, "[%g]", static_cast<double>(*static_cast<const float*>(value)));
        else
            std::snprintf(text, sizeof text, "[%d]", *static_cast<const int32_t*>(value));
        field_ += text;
    }
    void Char(uint32_t c) override { field_ += static_cast<char>(c); }
    void Special(uint32_t code) override {
        if (code != MPP_SPECIAL_END_FIELD) return;
        rows.back().push_back(field_);
        field_.clear();
    }

private:
    static constexpr size_t kLagField = 3;
    std::string field_;
};

std::vector<std::vector<std::string>> Links::SectionRows() {
    LinkRowSink sink;
    host::OutputSink* before = h_.session().sink;
    h_.session().sink = &sink;
    h_.Guard([&] {
        ProcState* ps = h_.ps();
        kLinksTable.announced(ps);
        while (kLinksTable.read_next(ps) != kNoRecord) {
            sink.NewRow();
            kLinksTable.emit_row(ps);
        }
    });
    h_.session().sink = before;
    return sink.rows;
}

Links FixFix(const std::vector<FixFixLink>& links, bool end_marker = true) {
    return Links(1223, {Stream("FixFix   0", FixFixLinks(links, end_marker))});
}

// Every layout keeps a link's type, lag unit and lag; FileId 1233 in another order.
Links OneLinkIn(uint16_t file_id, uint32_t predecessor, uint32_t successor, uint16_t type, uint16_t unit, int32_t lag) {
    if (file_id == 1223) return FixFix({{predecessor, successor, type, unit, lag}});
    return Links(file_id, IndexedLinks({{predecessor, successor, type, unit, lag}}, -1, 0, file_id));
}

TEST(TaskLinks, TypesAndSignedLagsInEveryLayout) {
    struct Case {
        uint16_t type, unit;
        int32_t lag;
        std::string link;  // as both columns write it
    };
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1224}, uint16_t{1226}, uint16_t{1228}, uint16_t{1233}}) {
        for (const Case& c : {
                 Case{1, 7, 0, ""},  // finish-to-start without lag: the bare ID
                 Case{0, 7, 0, "FF"}, Case{2, 7, 0, "SF"}, Case{3, 5, 0, "SS"}, Case{1, 7, 4800, "FS+1 day"},
                 Case{1, 7, -9600, "FS-2 days"}, Case{3, 7, 9600, "SS+2 days"}, Case{0, 5, -600, "FF-1 hr"},
                 Case{2, 9, 48000, "SF+2 wks"}, Case{1, 8, 43200, "FS+3 edays"}, Case{1, 19, 50, "FS+50%"},
                 Case{3, 19, -25, "SS-25%"}, Case{1, 19, INT32_MIN, "FS-2147483648%"},
                 Case{4, 5, 600, "+1 hr"},  // a type outside the four writes nothing
             }) {
            Links links = OneLinkIn(file_id, 5, 7, c.type, c.unit, c.lag);
            ASSERT_TRUE(links.built());
            EXPECT_EQ(links.Predecessors(7), "|5" + c.link) << file_id << " " << c.link;
            EXPECT_EQ(links.Successors(5), "|7" + c.link) << file_id << " " << c.link;
            EXPECT_EQ(links.Predecessors(5), "|") << "a task without predecessors";
            EXPECT_EQ(links.Successors(7), "|");
            EXPECT_EQ(links.Predecessors(99), "|");
        }
    }
}

// The links section: one row per link, its tasks by unique ID, its type, and its lag as a duration
// in its own unit (hours sent, the unit shown) or as a percentage, in every layout.
TEST(TaskLinks, SectionRowsInEveryLayout) {
    using Row = std::vector<std::string>;
    struct Case {
        uint16_t type, unit;
        int32_t lag;
        Row row;
    };
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1224}, uint16_t{1226}, uint16_t{1228}, uint16_t{1233}}) {
        for (const Case& c : {
                 Case{1, 7, 0, {"[5]", "[7]", "FS", "[0]0 days", "No", ""}},
                 Case{3, 7, 9600, {"[5]", "[7]", "SS", "[16]2 days", "No", ""}},
                 Case{0, 5, -600, {"[5]", "[7]", "FF", "[-1]-1 hr", "No", ""}},
                 Case{2, 9, 48000, {"[5]", "[7]", "SF", "[80]2 wks", "No", ""}},
                 Case{1, 8, 43200, {"[5]", "[7]", "FS", "[72]3 edays", "No", ""}},
                 Case{1, 19, 50, {"[5]", "[7]", "FS", "", "Yes", "[50]"}},
                 Case{3, 20, -25, {"[5]", "[7]", "SS", "", "Yes", "[-25]"}},
             }) {
            SCOPED_TRACE(std::to_string(file_id) + " " + c.row[3] + c.row[5]);
            Links links = OneLinkIn(file_id, 5, 7, c.type, c.unit, c.lag);
            ASSERT_TRUE(links.built());
            EXPECT_EQ(links.SectionRows(), std::vector<Row>{c.row});
            EXPECT_EQ(host::DocumentDamageOf(links.harness().file()).stream, "");
        }
    }
}

// The rows come by successor, each one's predecessors in stored order; a hidden link is no row; a
// link of a task the file does not hold is damage of the link records, and no row either.
TEST(TaskLinks, SectionRowsOfTheLinksShown) {
    const std::vector<Task> tasks = {{1, 30}, {2, 10}, {3, 20}};
    FixFixLink hidden{30, 10};
    hidden.hidden = true;
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1228}}) {
        SCOPED_TRACE(file_id);
        Links links = file_id == 1223
                          ? Links(1223, {Stream("FixFix   0", FixFixLinks({{30, 20}, {10, 20}, hidden}))}, true, tasks)
                          : Links(1228, IndexedLinks({{30, 20}, {10, 20}}), true, tasks);
        std::vector<std::string> pairs;
        for (const auto& row : links.SectionRows()) pairs.push_back(row.at(0) + row.at(1));
        EXPECT_EQ(pairs, (std::vector<std::string>{"[30][20]", "[10][20]"}));
        EXPECT_EQ(host::DocumentDamageOf(links.harness().file()).stream, "");

        Links broken = file_id == 1223
                           ? Links(1223, {Stream("FixFix   0", FixFixLinks({{40, 20}, {10, 20}}))}, true, tasks)
                           : Links(1228, IndexedLinks({{10, 20}, {10, 41}}), true, tasks);
        ASSERT_EQ(broken.SectionRows().size(), 1u);
        const host::StreamDamage damage = host::DocumentDamageOf(broken.harness().file());
        EXPECT_NE(damage.stream.find(file_id == 1223 ? "TBkndCons/FixFix   0" : "TBkndCons/FixedData"),
                  std::string::npos)
            << damage.stream;
    }
}

TEST(TaskLinks, ColumnsShowTheOtherTasksIdNotItsUniqueId) {
    // IDs are row numbers; unique IDs stay with a task when rows move. Unique ID 40 is no task of
    // the document: its link is not written, and takes no separator.
    const std::vector<Task> tasks = {{1, 30}, {2, 10}, {3, 20}};
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1228}}) {
        Links links =
            file_id == 1223
                ? Links(1223, {Stream("FixFix   0", FixFixLinks({{10, 20}, {40, 20}, {30, 20, 3}}))}, true, tasks)
                : Links(1228, IndexedLinks({{10, 20}, {40, 20}, {30, 20, 3}}), true, tasks);
        EXPECT_EQ(links.Predecessors(20), "|2,1SS") << file_id;
        EXPECT_EQ(links.Successors(10), "|3") << file_id;
        EXPECT_EQ(links.Successors(30), "|3SS") << file_id;
    }
}

TEST(TaskLinks, HiddenLinksAreNotWritten) {
    struct Case {
        std::vector<FixFixLink> links;
        std::string predecessors_of_7;
    };
    FixFixLink hidden6{6, 7};
    hidden6.hidden = true;
    FixFixLink hidden5{5, 7};
    hidden5.hidden = true;
    for (const Case& c : {
             Case{{{5, 7}, hidden6}, "|5"},  // a hidden last link leaves no separator behind
             Case{{hidden6, {5, 7}}, "|5"},
             Case{{{5, 7}, hidden6, {8, 7, 0}}, "|5,8FF"},
             Case{{hidden5, {5, 7}}, "|"},  // the hidden link is the one kept of the two
             Case{{hidden5, hidden6}, "|"},
         }) {
        Links links = FixFix(c.links);
        EXPECT_EQ(links.Predecessors(7), c.predecessors_of_7);
    }
}

TEST(TaskLinks, RepeatedAndSelfLinks) {
    // A task's list names another task once, with the first link stored; a link of a task to
    // itself (both ends 0 in a deleted link's record) is none.
    Links fixfix = FixFix({{5, 7, 1}, {6, 7, 1}, {5, 7, 3, 5, 600}, {5, 8, 0}, {7, 7}});
    EXPECT_EQ(fixfix.Predecessors(7), "|5,6");
    EXPECT_EQ(fixfix.Successors(5), "|7,8FF");
    Links indexed(1228, IndexedLinks({{5, 7}, {5, 7, 3}, {6, 7}, {0, 0}}));
    EXPECT_EQ(indexed.Predecessors(7), "|5,6");
    EXPECT_EQ(indexed.Successors(5), "|7");
    EXPECT_EQ(indexed.Predecessors(0), "|");
}

TEST(TaskLinks, ListsKeepTheStoredOrder) {
    Links fixfix = FixFix({{9, 7}, {5, 7}, {7, 12}, {12, 7}, {7, 3}});
    EXPECT_EQ(fixfix.Predecessors(7), "|9,5,12");
    EXPECT_EQ(fixfix.Successors(7), "|12,3");
    for (uint16_t file_id : {uint16_t{1224}, uint16_t{1226}, uint16_t{1228}, uint16_t{1233}}) {
        Links indexed(file_id, IndexedLinks({{9, 7}, {5, 7}, {7, 12}, {12, 7}, {7, 3}}, -1, 0, file_id));
        EXPECT_EQ(indexed.Predecessors(7), "|9,5,12") << file_id;
        EXPECT_EQ(indexed.Successors(7), "|12,3") << file_id;
        EXPECT_EQ(indexed.Successors(9), "|7") << file_id;
    }
}

TEST(TaskLinks, WithoutALinkTableEveryColumnIsEmpty) {
    struct Case {
        const char* what;
        uint16_t file_id;
        std::vector<Node> storage;
        bool with_storage;
    };
    for (const Case& c : {
             Case{"no TBkndCons", 1223, {}, false},
             Case{"no TBkndCons", 1228, {}, false},
             Case{"an end marker first", 1223, {Stream("FixFix   0", FixFixLinks({}))}, true},
             Case{"an empty stream", 1225, {Stream("FixFix   0", {})}, true},
             Case{"no slots", 1228, IndexedLinks({}), true},
             Case{"no FixedData", 1226, {Stream("FixedMeta", Bytes().u32(0).u32(0).u32(1).u32(0).zeros(10))}, true},
         }) {
        Links links(c.file_id, c.storage, c.with_storage);
        ASSERT_TRUE(links.built()) << c.what;
        EXPECT_EQ(links.Predecessors(7), "|") << c.what;
        EXPECT_EQ(links.Successors(7), "|") << c.what;
    }
}

TEST(TaskLinks, StreamsThatEndEarlyOrStateTooMuch) {
    // Without an end marker the records run to the end of the stream.
    Links unended = FixFix({{5, 7}, {6, 7, 3}}, false);
    EXPECT_EQ(unended.Predecessors(7), "|5,6SS");
    // A slot count beyond the slots that "FixedMeta" holds reads only those there are.
    Links overstated(1228, IndexedLinks({{5, 7}, {6, 7, 3}}, 0x7FFFFFFF));
    EXPECT_EQ(overstated.Predecessors(7), "|5,6SS");
    // A slot whose record lies outside "FixedData" names no tasks.
    Links outside(1228, IndexedLinks({{5, 7}, {6, 7}}, -1, 0x10000));
    EXPECT_EQ(outside.Predecessors(7), "|6");
    EXPECT_EQ(outside.Successors(5), "|");
    // A record that ends after its two unique IDs is a plain finish-to-start link.
    Bytes meta, data;
    meta.u32(0).u32(0).u32(2).u32(0).u32(0).u32(0).u16(0).u32(0).u32(20).u16(0);
    data.u32(0).u32(5).u32(7).u16(3).u16(7).i32(4800).u32(0).u32(6).u32(7).u16(3);
    Links cut(1228, {Stream("FixedMeta", meta), Stream("FixedData", data)});
    EXPECT_EQ(cut.Predecessors(7), "|5SS+1 day,6");
}

TEST(TaskLinks, ALargeProjectIsListedInFull) {
    // Task i links to task i + 1, and every task also links to task 0 (which then has them all,
    // in stored order).
    std::vector<FixFixLink> fixfix;
    std::vector<IndexedLink> indexed;
    constexpr uint32_t kTasks = 3000;
    for (uint32_t i = 1; i <= kTasks; ++i) {
        fixfix.push_back({i, i + 1});
        fixfix.push_back({i, 0, 0});
        indexed.push_back({i, i + 1});
        indexed.push_back({i, 0});
    }
    std::string all_fixfix, all_indexed;
    for (uint32_t i = 1; i <= kTasks; ++i) {
        all_fixfix += (i == 1 ? "" : ",") + std::to_string(i) + "FF";
        all_indexed += (i == 1 ? "" : ",") + std::to_string(i);
    }
    Links a = FixFix(fixfix);
    EXPECT_EQ(a.Predecessors(0), "|" + all_fixfix);
    EXPECT_EQ(a.Predecessors(1500), "|1499");
    EXPECT_EQ(a.Successors(1500), "|1501,0FF");
    Links b(1233, IndexedLinks(indexed, -1, 0, 1233));
    EXPECT_EQ(b.Predecessors(0), "|" + all_indexed);
    EXPECT_EQ(b.Successors(kTasks), "|" + std::to_string(kTasks + 1) + ",0");
}

TEST(TaskLinks, MemoryExhaustedWhileTheTableIsMadeStopsTheDocumentAndLeavesNothing) {
    for (uint64_t failing : {1, 2}) {
        Harness h;
        const std::vector<uint8_t> file =
            ProjectWith(1223, {Storage("TBkndCons", {Stream("FixFix   0", FixFixLinks({{5, 7}, {6, 7}}))})});
        ASSERT_EQ(h.Open(file, 1223), 0);
        const uint64_t handles = mpp::host::LiveHandleCount();
        mpp::host::FailAllocationAfter(failing);
        EXPECT_FALSE(h.Guard([&] { BuildTaskLinks(h.ps()); })) << "allocation " << failing;
        mpp::host::FailAllocationAfter(0);
        EXPECT_EQ(h.session().fatal_code, 30u);
        h.Close();
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles) << "allocation " << failing;
    }
}

TEST(TaskLinks, ClosingTheDocumentReleasesTheTable) {
    for (uint16_t file_id : {uint16_t{1223}, uint16_t{1228}}) {
        Links links = file_id == 1223 ? FixFix({{5, 7}}) : Links(file_id, IndexedLinks({{5, 7}, {6, 7}}));
        EXPECT_EQ(links.Successors(5), "|7") << file_id;  // the task IDs are made as well
        EXPECT_GT(mpp::host::LiveHandleCount(), links.handles_before_links());
        links.harness().Close();
        EXPECT_EQ(mpp::host::LiveHandleCount(), links.handles_before_links()) << file_id;
        EXPECT_EQ(mpp::StateOf<mpp::LinkState>(links.harness().ps()).table.exists, 0);
    }
}

}  // namespace
