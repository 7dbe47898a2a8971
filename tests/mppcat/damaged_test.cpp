// Damaged copies of real files, written by the test into a directory of its own: what mppcat
// makes of them. A damaged record ID must not make the record walks run on into millions of
// blank rows, and every record read before the damage stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/fixtures/compound.h"
#include "tests/mppcat/run.h"
#include "tests/mppcat/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using mpp::fixtures::Node;
using mpp::testing::Ran;
using mpp::testing::RunProgram;
using nlohmann::json;

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream named stream inside a storage named storage, anywhere below node.
Node* FindStream(Node& node, const std::string& storage, const std::string& stream) {
    for (Node& child : node.children) {
        if (!child.is_storage) continue;
        if (child.name == storage)
            if (Node* found = mpp::fixtures::FindNode(child, {stream})) return found;
        if (Node* found = FindStream(child, storage, stream)) return found;
    }
    return nullptr;
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

const json* Section(const json& doc, const std::string& key) {
    for (const json& s : doc["sections"])
        if (s["key"] == key) return &s;
    return nullptr;
}

size_t ColumnOf(const json& section, const std::string& name) {
    const auto& c = section["columns"];
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// The run ended as damaged: exit 6 and one line on stderr, which says message.
void ExpectDamageLine(const Ran& ran, const std::string& message) {
    EXPECT_EQ(ran.exit_code, 6) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_NE(ran.err.find(message), std::string::npos) << ran.err;
}

class DamagedFiles : public mpp::testing::TempDirectory {
protected:
    json Cat(const fs::path& file, Ran* ran) {
        *ran = RunProgram({MPPCAT_PATH, "--format", "json", file.string()});
        return json::parse(ran->out, nullptr, false);
    }
    // The corpus file read into root and, written back whole, through mppcat (which must read it
    // with exit 0); false, with the reason, when the corpus has no such file.
    bool ReadWhole(const char* file, Node* root, json* whole, std::string* why) {
        const fs::path source = fs::path(MPP_CORPUS_DIR) / file;
        if (!fs::exists(source)) return *why = "no corpus file " + source.string(), false;
        *root = mpp::fixtures::ReadCompound(ReadFile(source));
        Ran ran;
        *whole = Cat(Write("whole", *root), &ran);
        EXPECT_EQ(ran.exit_code, 0) << "the undamaged copy: " << ran.err;
        return true;
    }
    // The file's name is a column of its own: the copies differ only in their folder's.
    fs::path Write(const std::string& folder, const Node& root) {
        fs::create_directories(dir_ / folder);
        const fs::path path = dir_ / folder / "project.mpp";
        EXPECT_TRUE(mpp::fixtures::WriteCompoundFile(root, path.string()));
        return path;
    }
};

// One record's ID in "FixedData" set far beyond what the file can number: the host hears of the
// damage, and the rows do not run away. A resource comes at that ID at once (no blank row for
// every ID below it); a task takes its place among the rows 1 to n by that ID, the last. Every
// other row is the undamaged file's own.
TEST_F(DamagedFiles, ARecordIdBeyondTheSlotsGivesNoRunawayRows) {
    struct Case {
        const char* file;
        const char* storage;
        const char* section;
        size_t first_slot, slot_size;  // of its "FixedMeta"
        bool id_first;                 // Project 2013 and later: the ID before the unique ID
    };
    const Case cases[] = {
        {"generated/resource-text/resource-text-project2010-mpp14.mpp", "TBkndRsc", "resources", 53, 37, false},
        {"generated/resource-text/resource-text-project2007-mpp12.mpp", "TBkndRsc", "resources", 53, 37, false},
        {"generated/resource-text/resource-text-project2003-mpp9.mpp", "TBkndRsc", "resources", 53, 37, false},
        {"generated/resource-text/resource-text-project2019-mpp14.mpp", "TBkndRsc", "resources", 53, 37, true},
        {"generated/task-text/task-text-project2019-mpp14.mpp", "TBkndTask", "tasks", 204, 47, true},
        {"generated/task-text/task-text-project2010-mpp14.mpp", "TBkndTask", "tasks", 204, 47, false},
        {"generated/task-text/task-text-project2007-mpp12.mpp", "TBkndTask", "tasks", 204, 47, false},
    };
    constexpr uint32_t kDamagedId = 5000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Node root;
        json whole;
        std::string why;
        if (!ReadWhole(c.file, &root, &whole, &why)) GTEST_SKIP() << why;
        Ran ran;
        const json* before = Section(whole, c.section);
        ASSERT_NE(before, nullptr);
        const size_t id_col = ColumnOf(*before, "ID"), uid_col = ColumnOf(*before, "Unique ID");
        const auto& rows = (*before)["rows"];
        ASSERT_GE(rows.size(), 3u);
        const size_t victim = rows.size() / 2;
        const uint32_t id = rows[victim][id_col].get<uint32_t>();
        const uint32_t uid = rows[victim][uid_col].get<uint32_t>();
        Node* meta = FindStream(root, c.storage, "FixedMeta");
        Node* data = FindStream(root, c.storage, "FixedData");
        ASSERT_TRUE(meta != nullptr && data != nullptr);
        // The records start where the "FixedMeta" slots say (the record offset is the slot's
        // second word); the one of the victim begins with its two IDs.
        size_t id_at = 0;
        for (size_t slot = c.first_slot; slot + 8 <= meta->bytes.size() && id_at == 0; slot += c.slot_size) {
            const size_t at = U32At(meta->bytes, slot + 4);
            if (at + 8 > data->bytes.size()) continue;
            const size_t at_id = c.id_first ? at : at + 4, at_uid = c.id_first ? at + 4 : at;
            if (U32At(data->bytes, at_id) == id && U32At(data->bytes, at_uid) == uid) id_at = at_id;
        }
        ASSERT_NE(id_at, 0u) << "record of unique ID " << uid;
        PutU32(data->bytes, id_at, kDamagedId);

        const json damaged = Cat(Write("damaged", root), &ran);
        ASSERT_FALSE(damaged.is_discarded()) << ran.err;
        // Read to the end, but damaged: the message names the record stream.
        EXPECT_EQ(ran.exit_code, 6) << ran.err;
        EXPECT_NE(ran.err.find(std::string(c.storage) + "/FixedData\" holds a record the file cannot number"),
                  std::string::npos)
            << ran.err;
        const json* after = Section(damaged, c.section);
        ASSERT_NE(after, nullptr);
        const auto& got = (*after)["rows"];
        std::string ids;
        for (const json& row : got) ids += row[id_col].dump() + " ";
        if (std::string(c.section) == "tasks") {
            // The rows after it move up one, and the record comes last, as row n.
            ASSERT_EQ(got.size(), rows.size()) << "IDs " << ids << "; damaged at " << id_at;
            for (size_t i = 0; i + 1 < rows.size(); ++i) {
                const json& expected = rows[i < victim ? i : i + 1];
                EXPECT_EQ(got[i][uid_col], expected[uid_col]) << "row " << i;
                EXPECT_EQ(got[i][id_col],
                          i < victim ? expected[id_col].get<uint32_t>() : expected[id_col].get<uint32_t>() - 1)
                    << "row " << i;
            }
            EXPECT_EQ(got.back()[id_col], rows.back()[id_col]);
            EXPECT_EQ(got.back()[uid_col], uid);
            continue;
        }
        // Its old ID is a blank row now, and the record itself comes last.
        ASSERT_EQ(got.size(), rows.size() + 1) << "IDs " << ids << "; damaged at " << id_at;
        // The rows before the damage are the undamaged file's own; the later ones keep their IDs
        // (values numbered by position, such as outline numbers, may follow the blank row).
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i < victim) {
                EXPECT_EQ(got[i], rows[i]) << "row " << i;
            } else if (i > victim) {
                EXPECT_EQ(got[i][uid_col], rows[i][uid_col]) << "row " << i;
            }
        }
        EXPECT_EQ(got.back()[id_col], kDamagedId);
        EXPECT_EQ(got.back()[uid_col], uid);
    }
}

// A value no record can hold, set in one task's "FixedData" record of a copy of a real file of
// each record layout: a finish after 2149, a cost that is no number, a task type outside its
// list. mppcat writes every row, the damaged cell without the value and every other cell as the
// undamaged copy has it, exits 6 and names the stream and what it holds in one line.
TEST_F(DamagedFiles, AnImpossibleValueIsReportedAndLeftOut) {
    struct Layout {
        const char* file;
        bool id_first;                       // Project 2013 and later: the ID before the unique ID
        size_t finish_day, cost, task_type;  // offsets in the record
    };
    const Layout layouts[] = {
        {"generated/task-dates/task-dates-project2007-mpp12.mpp", false, 94, 200, 126},  // 264 bytes
        {"generated/task-dates/task-dates-project2010-mpp14.mpp", false, 70, 150, 94},   // 206 bytes
        {"generated/task-dates/task-dates-project2019-mpp14.mpp", true, 102, 32, 140},   // 202 bytes
    };
    struct Value {
        const char* column;
        const char* follows;  // a column worked out from it, without the value too
        const char* message;
    };
    const Value values[] = {{"Finish", "Scheduled Finish", "holds a date after 2149"},
                            {"Cost", "Cost Variance", "holds a cost that is no number"},
                            {"Type", "Type", "holds a code outside its list"}};
    for (const Layout& l : layouts) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(l.file) + ": " + v.column);
            Node root;
            json whole;
            std::string why;
            if (!ReadWhole(l.file, &root, &whole, &why)) GTEST_SKIP() << why;
            const json* before = Section(whole, "tasks");
            ASSERT_NE(before, nullptr);
            const size_t uid_col = ColumnOf(*before, "Unique ID");
            const std::vector<std::string> columns = (*before)["columns"].get<std::vector<std::string>>();
            const auto& rows = (*before)["rows"];
            ASSERT_GE(rows.size(), 3u);
            const size_t victim = 2;
            const uint32_t uid = rows[victim][uid_col].get<uint32_t>();
            Node* meta = FindStream(root, "TBkndTask", "FixedMeta");
            Node* data = FindStream(root, "TBkndTask", "FixedData");
            ASSERT_TRUE(meta != nullptr && data != nullptr);
            size_t record = 0;
            for (size_t slot = 204; slot + 8 <= meta->bytes.size() && record == 0; slot += 47) {
                const size_t at = U32At(meta->bytes, slot + 4);
                if (at + 8 <= data->bytes.size() && U32At(data->bytes, l.id_first ? at + 4 : at) == uid) record = at;
            }
            ASSERT_NE(record, 0u) << "record of unique ID " << uid;
            auto& b = data->bytes;
            if (v.column == std::string("Finish")) {
                b[record + l.finish_day] = 0xD8;  // day 60632: 1 January 2150
                b[record + l.finish_day + 1] = 0xEC;
            } else if (v.column == std::string("Cost")) {
                PutU32(b, record + l.cost, 0);
                PutU32(b, record + l.cost + 4, 0x7FF80000);  // NaN
            } else {
                b[record + l.task_type] = 77;
            }
            Ran ran;
            const json damaged = Cat(Write("damaged", root), &ran);
            ASSERT_FALSE(damaged.is_discarded()) << ran.err;
            ExpectDamageLine(ran, std::string("TBkndTask/FixedData\" ") + v.message);
            const auto& got = (*Section(damaged, "tasks"))["rows"];
            ASSERT_EQ(got.size(), rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                if (i != victim) {
                    EXPECT_EQ(got[i], rows[i]) << "row " << i;
                    continue;
                }
                // Only the value's columns lose it (the value itself, or what is worked out from
                // it, such as the scheduled finish where a manual finish is shown).
                size_t lost = 0;
                for (size_t c = 0; c < rows[i].size(); ++c) {
                    if (got[i][c] == rows[i][c]) continue;
                    EXPECT_TRUE(columns[c] == v.column || columns[c] == v.follows) << columns[c];
                    const json& cell = got[i][c];
                    EXPECT_TRUE(cell.is_null() || cell == "NA" || cell == "") << columns[c] << " " << cell;
                    ++lost;
                }
                EXPECT_GT(lost, 0u);
            }
        }
    }
}

// Damage to the compound document's own tables, made in a copy's bytes: a chain in the FAT
// ended early, a MiniFAT entry pointing far past the mini stream. The streams they cut cannot
// be read whole: mppcat writes what it read, exits 6 and names the stream in one line of its
// own (libgsf's warnings stay off the terminal). The copy left whole reads with exit 0.
TEST_F(DamagedFiles, AStreamThatCannotBeReadWholeIsReportedAsDamage) {
    const fs::path source = fs::path(MPP_CORPUS_DIR) / "generated/task-text/task-text-project2010-mpp14.mpp";
    if (!fs::exists(source)) GTEST_SKIP() << "no corpus file " << source;
    const std::vector<uint8_t> whole = ReadFile(source);
    ASSERT_GT(whole.size(), 4096u);
    const size_t sector = size_t{1} << (whole[0x1E] | whole[0x1F] << 8);
    const size_t fat = (U32At(whole, 0x4C) + 1) * sector;       // the first FAT sector
    const size_t mini_fat = (U32At(whole, 0x3C) + 1) * sector;  // the first MiniFAT sector
    struct Case {
        const char* what;
        size_t at;  // the table entry changed
        uint32_t value;
        int exit_code;
    };
    const Case cases[] = {
        {"undamaged", 0, 0, 0},
        {"a FAT chain ended early", fat + size_t{4} * 40, 0xFFFFFFFE, 6},
        {"a MiniFAT entry past the mini stream", mini_fat + size_t{4} * 3, 0x7FFF, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = whole;
        if (c.at != 0) PutU32(bytes, c.at, c.value);
        fs::create_directories(dir_);
        const fs::path path = dir_ / "project.mpp";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        Ran ran;
        const json doc = Cat(path, &ran);
        EXPECT_EQ(ran.exit_code, c.exit_code) << ran.err;
        ASSERT_FALSE(doc.is_discarded()) << "what was read is still written as JSON";
        EXPECT_TRUE(doc.contains("sections"));
        if (c.exit_code == 0) {
            EXPECT_EQ(ran.err, "");
            continue;
        }
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
        EXPECT_NE(ran.err.find("damaged: stream \""), std::string::npos) << ran.err;
    }
}

// Damage in a task's variable data, its directory or the unique ID that ties them together, made
// in a copy of a real file: the copy reads to the end with exit 6, one line naming the damaged
// stream, and every task row still there (a task that lost its name keeps its row). An item
// that ends exactly where its stream ends is no damage.
TEST_F(DamagedFiles, DamagedVariableDataIsReportedAndKeepsEveryTaskRow) {
    constexpr uint32_t kVictim = 1;  // the unique ID of the task damaged
    constexpr size_t kVarMetaCount = 8, kVarMetaFirst = 24;
    // Where the victim's "VarMeta" entries begin: 12 bytes (unique ID, offset, type) or, in FileId
    // 1224, 8 (low half of the unique ID, type code, offset); the item's offset is at 4 in both.
    constexpr size_t kEntryOffset = 4;
    auto entries_of = [](const Node& var_meta, uint32_t unique_id, bool old_form) {
        std::vector<size_t> found;
        const size_t size = old_form ? 8 : 12;
        const auto& b = var_meta.bytes;
        const size_t end = std::min(b.size(), kVarMetaFirst + size * U32At(b, kVarMetaCount));
        for (size_t at = kVarMetaFirst; at + size <= end; at += size) {
            const uint32_t id = old_form ? (b[at] | b[at + 1] << 8) : U32At(b, at);
            if (id == (old_form ? (unique_id & 0xFFFF) : unique_id)) found.push_back(at);
        }
        return found;
    };
    enum class Damage { kOffsetPastEnd, kSizePastEnd, kEntryOfNoRecord, kEndsAtStreamEnd, kRecordUniqueId };
    struct Case {
        const char* what;
        const char* file;
        Damage damage;
        const char* message;  // what stderr says, after the storage; null: exit 0
    };
    const Case cases[] = {
        {"an entry pointing past Var2Data", "generated/task-text/task-text-project2010-mpp14.mpp",
         Damage::kOffsetPastEnd, "TBkndTask/VarMeta\" holds an entry that names no record or no item"},
        {"an item running past Var2Data", "generated/task-text/task-text-project2007-mpp12.mpp", Damage::kSizePastEnd,
         "TBkndTask/Var2Data\" holds an item that runs past its end"},
        {"an entry of no record", "generated/task-text/task-text-project2019-mpp14.mpp", Damage::kEntryOfNoRecord,
         "TBkndTask/VarMeta\" holds an entry that names no record or no item"},
        {"an entry of no record, FileId 1224", "generated/task-text/task-text-project2000-mpp9.mpp",
         Damage::kEntryOfNoRecord, "TBkndTask/VarMeta\" holds an entry that names no record or no item"},
        {"the record's unique ID, FileId 1233", "generated/task-text/task-text-project2019-mpp14.mpp",
         Damage::kRecordUniqueId, "TBkndTask/VarMeta\" holds an entry that names no record or no item"},
        {"the last item ending with Var2Data", "generated/task-text/task-text-project2010-mpp14.mpp",
         Damage::kEndsAtStreamEnd, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node root;
        json whole;
        std::string why;
        if (!ReadWhole(c.file, &root, &whole, &why)) GTEST_SKIP() << why;
        Ran ran;
        Node* var_meta = FindStream(root, "TBkndTask", "VarMeta");
        Node* var2_data = FindStream(root, "TBkndTask", "Var2Data");
        ASSERT_TRUE(var_meta != nullptr && var2_data != nullptr);
        const bool old_form = std::string(c.file).find("project2000") != std::string::npos;
        const std::vector<size_t> victim = entries_of(*var_meta, kVictim, old_form);
        ASSERT_FALSE(victim.empty());
        auto& meta = var_meta->bytes;
        auto& items = var2_data->bytes;
        switch (c.damage) {
            case Damage::kOffsetPastEnd:
                for (size_t at : victim) PutU32(meta, at + kEntryOffset, static_cast<uint32_t>(items.size()) + 64);
                break;
            case Damage::kSizePastEnd:
                for (size_t at : victim) PutU32(items, U32At(meta, at + kEntryOffset), 0x7FFFFFF0);
                break;
            case Damage::kEntryOfNoRecord:
                for (size_t at : victim) {
                    meta[at] = 0xF0;
                    meta[at + 1] = 0xFF;
                }
                break;
            case Damage::kRecordUniqueId: {
                // The "FixedMeta" slots (47 bytes from 204) hold the record's offset at 4; a FileId
                // 1233 record begins with the ID, then the unique ID.
                Node* fixed_meta = FindStream(root, "TBkndTask", "FixedMeta");
                Node* data = FindStream(root, "TBkndTask", "FixedData");
                ASSERT_TRUE(fixed_meta != nullptr && data != nullptr);
                bool changed = false;
                for (size_t slot = 204; slot + 8 <= fixed_meta->bytes.size() && !changed; slot += 47) {
                    const size_t at = U32At(fixed_meta->bytes, slot + 4);
                    if (at + 8 > data->bytes.size() || U32At(data->bytes, at + 4) != kVictim) continue;
                    PutU32(data->bytes, at + 4, 0x00FFFFF0);
                    changed = true;
                }
                ASSERT_TRUE(changed);
                break;
            }
            case Damage::kEndsAtStreamEnd: {
                // Var2Data cut right after the item that ends last.
                size_t end = 0;
                const size_t count = U32At(meta, kVarMetaCount);
                for (size_t at = kVarMetaFirst; at + 12 <= meta.size() && (at - kVarMetaFirst) / 12 < count; at += 12) {
                    const size_t offset = U32At(meta, at + kEntryOffset);
                    if (offset + 4 <= items.size()) end = std::max(end, offset + 4 + U32At(items, offset));
                }
                ASSERT_LE(end, items.size());
                items.resize(end);
                break;
            }
        }
        const json damaged = Cat(Write("damaged", root), &ran);
        ASSERT_FALSE(damaged.is_discarded()) << ran.err;
        if (c.message == nullptr) {
            EXPECT_EQ(ran.exit_code, 0) << ran.err;
            EXPECT_EQ(damaged["sections"], whole["sections"]);
            continue;
        }
        ExpectDamageLine(ran, c.message);
        const json* before = Section(whole, "tasks");
        const json* after = Section(damaged, "tasks");
        ASSERT_TRUE(before != nullptr && after != nullptr);
        EXPECT_EQ((*after)["rows"].size(), (*before)["rows"].size());
    }
}

// A Project 98 task record whose unique ID is damaged: its assignment names a task that no
// record gave, which the FixFix layout never holds, so the reading is damaged and says so on
// the assignment stream; the tasks are all still there.
TEST_F(DamagedFiles, AProject98AssignmentOfNoTaskIsReportedAsDamage) {
    Node root;
    json whole;
    std::string why;
    if (!ReadWhole("generated/task-links/task-links-project98-mpp8.mpp", &root, &whole, &why)) GTEST_SKIP() << why;
    Ran ran;
    Node* tasks = FindStream(root, "TBkndTask", "FixFix   0");
    ASSERT_NE(tasks, nullptr);
    // The layout word at 1236 tells 316-byte records from 1264 (its low three bits set) from
    // 366-byte records from 1464; each begins with its unique ID.
    const bool short_records = (tasks->bytes.at(1236) & 0x7) == 0x7;
    const size_t first = short_records ? 1264 : 1464;
    ASSERT_GT(tasks->bytes.size(), first + 4);
    ASSERT_EQ(U32At(tasks->bytes, first), 1u);
    PutU32(tasks->bytes, first, 0x00FFFFF0);
    const json damaged = Cat(Write("damaged", root), &ran);
    ASSERT_FALSE(damaged.is_discarded()) << ran.err;
    ExpectDamageLine(ran, "TBkndAssn/FixFix   0\" holds an assignment of a task or resource the file does not hold");
    EXPECT_EQ((*Section(damaged, "tasks"))["rows"].size(), (*Section(whole, "tasks"))["rows"].size());
}

// An assignment record of the FixedMeta layout whose task's unique ID is damaged: deleting a
// task deletes its assignments (their slots masked, or past the counted ones), so an assignment
// that is read and names no task is damage, reported on the assignment records' stream; its row
// is left out, and every other row is the undamaged file's own.
TEST_F(DamagedFiles, AnAssignmentOfNoTaskIsReportedAsDamageInTheFixedMetaLayout) {
    const char* const files[] = {
        "generated/task-links/task-links-project2003-mpp9.mpp",
        "generated/task-links/task-links-project2007-mpp12.mpp",
        "generated/task-links/task-links-project2010-mpp14.mpp",
        "generated/task-links/task-links-project2019-mpp14.mpp",
    };
    constexpr size_t kFirstSlot = 16, kSlotSize = 34, kTaskUidAt = 4;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        Node root;
        json whole;
        std::string why;
        if (!ReadWhole(file, &root, &whole, &why)) GTEST_SKIP() << why;
        Node* meta = FindStream(root, "TBkndAssn", "FixedMeta");
        Node* data = FindStream(root, "TBkndAssn", "FixedData");
        ASSERT_TRUE(meta != nullptr && data != nullptr);
        // The first slot's record: its unique ID, then its task's.
        ASSERT_GE(meta->bytes.size(), kFirstSlot + kSlotSize);
        const size_t record = U32At(meta->bytes, kFirstSlot + 4);
        ASSERT_LE(record + 12, data->bytes.size());
        PutU32(data->bytes, record + kTaskUidAt, 0x00FFFFF0);
        Ran ran;
        const json damaged = Cat(Write("damaged", root), &ran);
        ASSERT_FALSE(damaged.is_discarded()) << ran.err;
        EXPECT_EQ(ran.exit_code, 6) << ran.err;
        EXPECT_NE(
            ran.err.find("TBkndAssn/FixedData\" holds an assignment of a task or resource the file does not hold"),
            std::string::npos)
            << ran.err;
        EXPECT_EQ((*Section(damaged, "tasks"))["rows"], (*Section(whole, "tasks"))["rows"]);
        const auto& before = (*Section(whole, "assignments"))["rows"];
        const auto& after = (*Section(damaged, "assignments"))["rows"];
        ASSERT_EQ(after.size() + 1, before.size());
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i + 1]) << "row " << i;
    }
}


// The calendar table is read before the first section and checks its own streams: a calendar
// directory that has lost the stream it is read with, or that is cut short of its header or
// counts more entries than it holds, is damage named on the calendar storage or stream, never a
// crash (a "FixedData" of size 0 once read a stream that was never opened).
TEST_F(DamagedFiles, DamagedCalendarStreamsAreReportedByName) {
    enum class Damage { kFixedDataLost, kFixedDataEmpty, kFixedMetaCut, kVarMetaCount };
    struct Case {
        const char* what;
        const char* file;
        Damage damage;
        const char* message;  // what stderr says
    };
    const Case cases[] = {
        {"FixedData lost, FileId 1224", "generated/task-links/task-links-project2007-mpp9.mpp", Damage::kFixedDataLost,
         "TBkndCal\" lacks a record stream that its other record streams are read with"},
        {"FixedData lost, FileId 1233", "generated/task-links/task-links-project2019-mpp14.mpp", Damage::kFixedDataLost,
         "TBkndCal\" lacks a record stream that its other record streams are read with"},
        {"FixedData empty, FileId 1224", "generated/task-links/task-links-project2007-mpp9.mpp",
         Damage::kFixedDataEmpty, "TBkndCal/FixedData\" holds an entry that names no record or no item"},
        {"FixedData empty, FileId 1233", "generated/task-links/task-links-project2019-mpp14.mpp",
         Damage::kFixedDataEmpty, "TBkndCal/FixedData\" holds an entry that names no record or no item"},
        {"FixedMeta cut short of its header", "generated/task-links/task-links-project2010-mpp14.mpp",
         Damage::kFixedMetaCut, "TBkndCal/FixedMeta\" counts more entries in its header than it holds"},
        {"FixedMeta cut short of its header, FileId 1224", "generated/task-links/task-links-project2003-mpp9.mpp",
         Damage::kFixedMetaCut, "TBkndCal/FixedMeta\" counts more entries in its header than it holds"},
        {"VarMeta counting more entries than it holds", "generated/task-links/task-links-project2007-mpp12.mpp",
         Damage::kVarMetaCount, "TBkndCal/VarMeta\" counts more entries in its header than it holds"},
    };
    constexpr size_t kCountAt = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node root;
        json whole;
        std::string why;
        if (!ReadWhole(c.file, &root, &whole, &why)) GTEST_SKIP() << why;
        Node* fixed_meta = FindStream(root, "TBkndCal", "FixedMeta");
        Node* fixed_data = FindStream(root, "TBkndCal", "FixedData");
        Node* var_meta = FindStream(root, "TBkndCal", "VarMeta");
        ASSERT_TRUE(fixed_meta != nullptr && fixed_data != nullptr && var_meta != nullptr);
        switch (c.damage) {
            case Damage::kFixedDataLost: fixed_data->name = "FixedDatum"; break;  // no longer found
            case Damage::kFixedDataEmpty: fixed_data->bytes.clear(); break;
            case Damage::kFixedMetaCut: fixed_meta->bytes.resize(12); break;
            case Damage::kVarMetaCount:
                PutU32(var_meta->bytes, kCountAt, U32At(var_meta->bytes, kCountAt) + 1000);
                break;
        }
        Ran ran;
        const json damaged = Cat(Write("damaged", root), &ran);
        ASSERT_FALSE(damaged.is_discarded()) << ran.err;
        ExpectDamageLine(ran, c.message);
    }
}

}  // namespace
