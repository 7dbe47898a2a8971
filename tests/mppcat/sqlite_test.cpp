// The SQLite writer: typed columns with their original names kept, companion texts, keys and
// indexes, one transaction per file, appending, and a corpus file whose database holds exactly
// the rows of its JSON and answers the hours-per-resource join.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "tests/mppcat/run.h"
#include "tests/mppcat/temp_directory.h"
#include "tools/mppcat/writer.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;
using mppfilter::Cell;
using mppfilter::CellType;
using nlohmann::json;

// What a query returned: a row per result row, each value as SQLite gives it.
using Value = std::variant<std::monostate, int64_t, double, std::string>;
using Rows = std::vector<std::vector<Value>>;

Rows Query(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    Rows rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db);
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<Value> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER: row.emplace_back(int64_t{sqlite3_column_int64(stmt, i)}); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(stmt, i)); break;
                case SQLITE_NULL: row.emplace_back(); break;
                default: row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

Cell Text(std::string text) { return {CellType::kText, std::move(text), false, {}}; }
Cell Integer(int64_t v, std::string text) { return {CellType::kInteger, text, text == std::to_string(v), v}; }
Cell Real(double v, std::string text, bool bare = false) { return {CellType::kReal, std::move(text), bare, v}; }
// A duration as shown ("5 days") and its hours.
Cell Hours(std::string shown, double hours) {
    return {CellType::kDuration, std::move(shown), false, mppfilter::Duration{0, "", hours}};
}
// A date-time of a date column (it carries its time, 00:00 included).
Cell Date(int32_t y, uint32_t m, uint32_t d, uint32_t hour = 0, uint32_t minute = 0) {
    mppfilter::DateTime t{y, m, d, hour, minute, 0, 0, true};
    return {CellType::kDateTime, t.ToString(), false, t};
}
Cell Flag(bool v) { return {CellType::kFlag, v ? "Yes" : "No", false, v}; }
Cell Empty() { return {}; }
// A value the field does not have.
Cell Missing() {
    Cell cell{CellType::kEmpty, "NA", false, {}};
    cell.missing = true;
    return cell;
}

mppfilter::Section MakeSection(size_t index, std::string key, std::vector<std::string> names) {
    mppfilter::Section section{index, key, key, {}};
    for (std::string& name : names) section.columns.push_back({std::move(name)});
    return section;
}

// A plan of two tasks and two resources, the first resource on both tasks; the task table holds a
// column whose name is SQL of its own.
struct Plan {
    mppfilter::Section tasks = MakeSection(
        1, "tasks",
        {"ID", "Unique ID", "Name", "Duration", "Start", "Milestone", "% Complete", "x\"); DROP TABLE files; --"});
    mppfilter::Section resources = MakeSection(2, "resources", {"ID", "Unique ID", "Resource Name", "Standard Rate"});
    mppfilter::Section assignments = MakeSection(3, "assignments", {"ID", "Resource ID", "Unique ID", "Work"});
    std::vector<mppfilter::Row> task_rows = {
        {{Integer(1, "1"), Integer(10, "10"), Text("Design"), Hours("5 days", 40), Date(2014, 11, 11, 8, 0),
          Flag(false), Integer(50, "50%"), Text("a")}},
        {{Integer(2, "2"), Integer(11, "11"), Text("Build"), Hours("0.5 hrs", 0.5), Missing(), Flag(true),
          Integer(0, "0%"), Empty()}},
    };
    std::vector<mppfilter::Row> resource_rows = {
        {{Integer(1, "1"), Integer(1, "1"), Text("Ann"), Real(40, "$40.00/hr")}},
        {{Integer(2, "2"), Integer(2, "2"), Text("Bob"), Real(0, "$0.00/hr")}},
    };
    std::vector<mppfilter::Row> assignment_rows = {
        {{Integer(1, "1"), Integer(1, "1"), Integer(20, "20"), Hours("40 hrs", 40)}},
        {{Integer(2, "2"), Integer(1, "1"), Integer(21, "21"), Hours("1 day", 8)}},
        {{Integer(2, "2"), Integer(2, "2"), Integer(22, "22"), Hours("30 mins", 0.5)}},
    };

    // Delivers the plan as the library does; with stop_after_tasks the reading stops there.
    void Deliver(mppfilter::Visitor& v, const std::string& path, bool stop_after_tasks = false) const {
        v.OnBegin({path, 1228, "Microsoft Project 2010"});
        mppfilter::Property title{6, "Title", false, std::string("Plan"), "Plan"};
        mppfilter::Property revision{48, "Revision Number", false, int32_t{3}, "3"};
        v.OnProperty(title);
        v.OnProperty(revision);
        const std::pair<const mppfilter::Section*, const std::vector<mppfilter::Row>*> sections[] = {
            {&tasks, &task_rows}, {&resources, &resource_rows}, {&assignments, &assignment_rows}};
        for (const auto& [section, rows] : sections) {
            v.OnSectionBegin(*section);
            for (const mppfilter::Row& row : *rows) v.OnRecord(*section, row);
            if (stop_after_tasks) {
                v.OnEnd(true, false);
                return;
            }
            v.OnSectionEnd(*section);
        }
        v.OnEnd(true, true);
    }
};

// The README's question: hours of work per resource, over every file of the database.
constexpr const char* kHoursPerResource =
    "SELECT r.resource_name, SUM(a.work) AS hours FROM assignments a"
    " JOIN resources r ON r.file = a.file AND r.id = a.resource_id"
    " GROUP BY r.file, r.unique_id ORDER BY r.file, hours DESC";

class SqliteWriter : public TempDirectory {
protected:
    fs::path db() const { return dir_ / "plan.db"; }
    // Writes the plan as one file of the database; the writer's error, "" when none.
    std::string Write(bool append, const std::string& path = "plan.mpp", bool stop_after_tasks = false) {
        fs::create_directories(dir_);
        mppcat::SqliteDatabase database;
        if (!database.Open(db(), append)) return database.error();
        std::unique_ptr<mppcat::Writer> writer = mppcat::MakeSqliteWriter(&database);
        plan_.Deliver(*writer, path, stop_after_tasks);
        return writer->error();
    }
    Plan plan_;
};

TEST_F(SqliteWriter, TypedColumnsWithTheirNamesAndShownTexts) {
    ASSERT_EQ(Write(false), "");
    EXPECT_EQ(Query(db(), "SELECT file, path, file_id, format FROM files"),
              (Rows{{int64_t{1}, "plan.mpp", int64_t{1228}, "Microsoft Project 2010"}}));
    EXPECT_EQ(Query(db(), "SELECT code, name, value, text FROM properties ORDER BY position"),
              (Rows{{int64_t{6}, "Title", "Plan", "Plan"}, {int64_t{48}, "Revision Number", int64_t{3}, "3"}}));
    // Numbers stay numbers, durations are hours with the shown text beside them, a date is ISO
    // text with its time, a value the field does not have NULL, a flag 0 or 1; a shown text that
    // adds nothing to its value gets no companion.
    EXPECT_EQ(Query(db(),
                    "SELECT row, id, unique_id, name, duration, duration_text, start, milestone, pct_complete,"
                    " pct_complete_text FROM tasks ORDER BY row"),
              (Rows{{int64_t{0}, int64_t{1}, int64_t{10}, "Design", 40.0, "5 days", "2014-11-11T08:00", int64_t{0},
                     int64_t{50}, "50%"},
                    {int64_t{1}, int64_t{2}, int64_t{11}, "Build", 0.5, "0.5 hrs", {}, int64_t{1}, int64_t{0}, "0%"}}));
    EXPECT_EQ(Query(db(), "SELECT MAX(start), COUNT(*) FROM tasks WHERE start IS NULL OR start >= '2014'"),
              (Rows{{"2014-11-11T08:00", int64_t{2}}}));
    EXPECT_TRUE(
        Query(db(), "SELECT name FROM pragma_table_info('tasks') WHERE name IN ('start_text', 'milestone_text')")
            .empty());
    EXPECT_EQ(Query(db(), "SELECT standard_rate, standard_rate_text FROM resources ORDER BY row"),
              (Rows{{40.0, "$40.00/hr"}, {0.0, "$0.00/hr"}}));
    EXPECT_TRUE(
        Query(db(), "SELECT name FROM pragma_table_info('tasks') WHERE name IN ('id_text', 'name_text')").empty());
    // The column whose name is SQL is a column like any other, its name kept.
    EXPECT_EQ(Query(db(), "SELECT column_name, type FROM columns WHERE table_name = 'tasks' AND field LIKE 'x%'"),
              (Rows{{"x_drop_table_files", "text"}}));
    EXPECT_EQ(Query(db(),
                    "SELECT field, type FROM columns WHERE table_name = 'tasks' AND column_name IN"
                    " ('duration', 'duration_text', 'start', 'milestone') ORDER BY column_name"),
              (Rows{{"Duration", "hours"}, {"Duration text", "shown text"}, {"Milestone", "flag"}, {"Start", "date"}}));
}

// A date column the filter declares as such is typed "date" in the columns table, also in a file
// where it holds no date at all; its missing values are NULL.
TEST_F(SqliteWriter, ADateColumnIsTypedAsDatesWithoutAnyDate) {
    plan_.tasks.columns.push_back({"Deadline", CellType::kDateTime});
    plan_.task_rows[0].cells.push_back(Missing());
    plan_.task_rows[1].cells.push_back(Missing());
    ASSERT_EQ(Write(false), "");
    EXPECT_EQ(Query(db(), "SELECT type FROM columns WHERE table_name = 'tasks' AND field = 'Deadline'"),
              (Rows{{"date"}}));
    EXPECT_EQ(Query(db(), "SELECT COUNT(*) FROM tasks WHERE deadline IS NULL"), (Rows{{int64_t{2}}}));
}

// Names of a table's columns, in their order.
Rows ColumnsOf(const fs::path& db, const std::string& table) {
    return Query(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

Rows Names(std::initializer_list<const char*> names) {
    Rows rows;
    for (const char* name : names) rows.push_back({std::string(name)});
    return rows;
}

TEST_F(SqliteWriter, ColumnsComeInTheOrderTheirFieldsAndShownTextsCame) {
    // The key columns first, then the fields in their order, then each shown text as a record
    // first needed it: the first record's, then one that only the second record shows.
    plan_.tasks.columns.push_back({"Cost"});
    plan_.task_rows[0].cells.push_back(Real(5, "5", true));
    plan_.task_rows[1].cells.push_back(Real(3, "$3.00"));
    plan_.resource_rows.clear();
    ASSERT_EQ(Write(false), "");
    EXPECT_EQ(ColumnsOf(db(), "tasks"),
              Names({"file", "row", "unique_id", "id", "name", "duration", "start", "milestone", "pct_complete",
                     "x_drop_table_files", "cost", "duration_text", "pct_complete_text", "cost_text"}));
    EXPECT_EQ(Query(db(), "SELECT cost, cost_text FROM tasks ORDER BY row"), (Rows{{5.0, {}}, {3.0, "$3.00"}}));
    // A section without records has its table all the same, and so has one that a reading
    // stopped in before its first record.
    EXPECT_EQ(ColumnsOf(db(), "resources"),
              Names({"file", "row", "unique_id", "id", "resource_name", "standard_rate"}));
    plan_.task_rows.clear();
    ASSERT_EQ(Write(false, "cut.mpp", true), "");
    EXPECT_EQ(ColumnsOf(db(), "tasks"), Names({"file", "row", "unique_id", "id", "name", "duration", "start",
                                               "milestone", "pct_complete", "x_drop_table_files", "cost"}));
    EXPECT_EQ(Query(db(), "SELECT f.path FROM incomplete JOIN files f USING (file)"), (Rows{{"cut.mpp"}}));
}

TEST_F(SqliteWriter, KeysIndexesAndTheJoin) {
    ASSERT_EQ(Write(false), "");
    const Rows keys = {{"file", int64_t{1}}, {"unique_id", int64_t{2}}};
    for (const char* table : {"tasks", "resources", "assignments"})
        EXPECT_EQ(Query(db(), std::string("SELECT name, pk FROM pragma_table_info('") + table +
                                  "') WHERE pk > 0 ORDER BY pk"),
                  keys)
            << table;
    EXPECT_EQ(Query(db(), "SELECT name FROM pragma_index_list('assignments') WHERE origin = 'c' ORDER BY name"),
              (Rows{{"assignments_id"}, {"assignments_resource_id"}}));
    EXPECT_EQ(Query(db(), kHoursPerResource), (Rows{{"Ann", 48.0}, {"Bob", 0.5}}));
}

// A damaged file can give two records one unique ID: both keep their rows (the second with its key
// left empty and noted in "duplicate_keys"), and the file its row, whether the reading ends whole
// or stops part way (then listed as incomplete).
TEST_F(SqliteWriter, DuplicateKeysOfADamagedFileKeepTheirRows) {
    plan_.task_rows[1].cells[1] = Integer(10, "10");  // the second task repeats unique ID 10
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped after the tasks" : "read whole");
        ASSERT_EQ(Write(false, "damaged.mpp", stopped), "");
        EXPECT_EQ(Query(db(), "SELECT path FROM files"), (Rows{{"damaged.mpp"}}));
        EXPECT_EQ(Query(db(), "SELECT row, unique_id, name FROM tasks ORDER BY row"),
                  (Rows{{int64_t{0}, int64_t{10}, "Design"}, {int64_t{1}, {}, "Build"}}));
        EXPECT_EQ(Query(db(), "SELECT file, table_name, row, field, key FROM duplicate_keys"),
                  (Rows{{int64_t{1}, "tasks", int64_t{1}, "Unique ID", int64_t{10}}}));
        EXPECT_EQ(Query(db(), "SELECT count(*) FROM sqlite_master WHERE name = 'incomplete'"),
                  (Rows{{int64_t{stopped ? 1 : 0}}}));
    }
}

TEST_F(SqliteWriter, FileCutShortKeepsWhatWasReadAndAppendAddsFiles) {
    ASSERT_EQ(Write(false, "first.mpp"), "");
    EXPECT_TRUE(Query(db(), "SELECT name FROM sqlite_master WHERE name = 'incomplete'").empty())
        << "whole files make no table of incomplete ones";
    // A second file that stops after its task table keeps what was read, and is listed as
    // incomplete.
    ASSERT_EQ(Write(true, "cut.mpp", true), "");
    EXPECT_EQ(Query(db(), "SELECT path FROM files ORDER BY file"), (Rows{{"first.mpp"}, {"cut.mpp"}}));
    EXPECT_EQ(Query(db(), "SELECT f.path FROM incomplete JOIN files f USING (file)"), (Rows{{"cut.mpp"}}));
    EXPECT_EQ(Query(db(), "SELECT COUNT(*) FROM tasks"), (Rows{{int64_t{4}}}));
    EXPECT_EQ(Query(db(), "SELECT COUNT(*) FROM resources"), (Rows{{int64_t{2}}}));
    EXPECT_EQ(Query(db(), "SELECT COUNT(*) FROM properties"), (Rows{{int64_t{4}}}));
    // A later file with a field the tables lack gets a column for it; its records stay its own.
    plan_.resources.columns.push_back({"Group"});
    plan_.resource_rows[0].cells.push_back(Text("Crew"));
    ASSERT_EQ(Write(true, "second.mpp"), "");
    EXPECT_EQ(Query(db(),
                    "SELECT f.path, r.resource_name, r.\"group\" FROM resources r JOIN files f USING (file)"
                    " ORDER BY f.file, r.row"),
              (Rows{{"first.mpp", "Ann", {}},
                    {"first.mpp", "Bob", {}},
                    {"second.mpp", "Ann", "Crew"},
                    {"second.mpp", "Bob", {}}}));
    EXPECT_EQ(Query(db(), kHoursPerResource).size(), 4u);
    // Without append the database starts again.
    ASSERT_EQ(Write(false, "third.mpp"), "");
    EXPECT_EQ(Query(db(), "SELECT path FROM files"), (Rows{{"third.mpp"}}));
}

TEST_F(SqliteWriter, LinkInThePlaceOfTheDatabaseIsRefused) {
    fs::create_directories(dir_);
    fs::create_symlink(dir_ / "elsewhere.db", db());
    EXPECT_NE(Write(false).find("symbolic link"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere.db"));
}

TEST(SqlName, ColumnNamesReduced) {
    const std::pair<const char*, const char*> cases[] = {
        {"Unique ID", "unique_id"},
        {"% Work Complete", "pct_work_complete"},
        {"E-Mail Address", "e_mail_address"},
        {"Cost1", "cost1"},
        {"1st", "f1st"},
        {"", "field"},
        {"\xC3\x84nderung", "nderung"},
        {"Flag Bit 0x80000", "flag_bit_0x80000"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(mppcat::SqlName(name), expected) << name;
}

// A real file through mppcat: every JSON cell is in the database, as its value or its shown
// text, and the join gives the work the JSON's assignments add up to.
class SqliteCorpus : public TempDirectory {};

TEST_F(SqliteCorpus, DatabaseHoldsTheJsonRows) {
    const fs::path file = fs::path(MPP_CORPUS_DIR) /
                          "generated/assignment-assignments/assignment-assignments-project2010-mpp14.mpp";
    if (!fs::exists(file)) GTEST_SKIP() << "corpus file absent: " << file;
    fs::create_directories(dir_);
    const fs::path db = dir_ / "corpus.db";
    Ran j = RunProgram({MPPCAT_PATH, "--format", "json", file.string()});
    ASSERT_EQ(j.exit_code, 0) << j.err;
    Ran s = RunProgram({MPPCAT_PATH, "--format", "sqlite", "--out", db.string(), file.string()});
    ASSERT_EQ(s.exit_code, 0) << s.err;
    EXPECT_EQ(s.out, "");
    const json doc = json::parse(j.out);
    for (const json& section : doc["sections"]) {
        const std::string table = section["key"];
        std::map<std::string, std::string> column_of;
        for (const Rows::value_type& r :
             Query(db, "SELECT field, column_name FROM columns WHERE table_name = '" + table + "'"))
            column_of[std::get<std::string>(r[0])] = std::get<std::string>(r[1]);
        for (size_t c = 0; c < section["columns"].size(); ++c) {
            const std::string field = section["columns"][c];
            SCOPED_TRACE(table + "." + field);
            ASSERT_EQ(column_of.count(field), 1u);
            const std::string column = column_of[field];
            const std::string companion = column_of.count(field + " text") ? column_of[field + " text"] : "NULL";
            const Rows values = Query(db, "SELECT \"" + column + "\", " +
                                              (companion == "NULL" ? companion : "\"" + companion + "\"") + " FROM \"" +
                                              table + "\" ORDER BY row");
            ASSERT_EQ(values.size(), section["rows"].size());
            for (size_t r = 0; r < values.size(); ++r) {
                const json& cell = section["rows"][r][c];
                const Value& value = values[r][0];
                const Value& shown = values[r][1];
                // Money is a number in JSON, with its shown text ("£0.00") beside its value here.
                if (const auto* text = std::get_if<std::string>(&shown); text != nullptr && !cell.is_number()) {
                    EXPECT_EQ(*text, cell.get<std::string>()) << "row " << r;
                } else if (cell.is_number()) {
                    const double stored = std::holds_alternative<int64_t>(value) ? double(std::get<int64_t>(value))
                                                                                 : std::get<double>(value);
                    EXPECT_DOUBLE_EQ(stored, cell.get<double>()) << "row " << r;
                } else if (cell.is_null()) {
                    // A value the field does not have: NULL, and no shown text beside it.
                    EXPECT_TRUE(std::holds_alternative<std::monostate>(value)) << "row " << r;
                    EXPECT_TRUE(std::holds_alternative<std::monostate>(shown)) << "row " << r;
                } else if (cell == "") {
                    EXPECT_TRUE(std::holds_alternative<std::monostate>(value) || value == Value{std::string()})
                        << "row " << r;
                } else if (cell == "Yes" || cell == "No") {
                    // Every yes/no word of this file is a flag.
                    EXPECT_EQ(value, Value{int64_t{cell == "Yes"}}) << "row " << r;
                } else {
                    EXPECT_EQ(value, Value{cell.get<std::string>()}) << "row " << r;
                }
            }
        }
    }
    // The JSON's assignments of each resource, their work added up in hours ("80 hrs").
    std::map<std::string, double> expected;
    for (const json& section : doc["sections"]) {
        if (section["key"] != "assignments") continue;
        size_t name = 0, work = 0;
        for (size_t c = 0; c < section["columns"].size(); ++c) {
            if (section["columns"][c] == "Resource Name") name = c;
            if (section["columns"][c] == "Work") work = c;
        }
        for (const json& row : section["rows"]) {
            const std::string shown = row[work];
            ASSERT_NE(shown.find(" hrs"), std::string::npos) << shown;
            expected[row[name]] += std::stod(shown);
        }
    }
    ASSERT_FALSE(expected.empty());
    std::map<std::string, double> joined;
    for (const Rows::value_type& r : Query(db, kHoursPerResource))
        joined[std::get<std::string>(r[0])] = std::get<double>(r[1]);
    EXPECT_EQ(joined, expected);
}

}  // namespace
