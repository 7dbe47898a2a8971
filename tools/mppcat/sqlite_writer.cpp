// SQLite: every file goes into one database, a table per section with a column per field, so
// that schedules can be queried and joined. Values keep the types the library gives their cells
// (numbers as INTEGER or REAL, work and durations as REAL hours of the project's working time,
// dates as ISO 8601 text with their time of day, flags as 0 or 1, a value the field does not
// have as NULL) and, where
// the shown text says more than the value (a unit, a currency, an estimate mark), that text
// goes into a companion column "<column>_text". Each file is one transaction: a file that stops
// part way leaves nothing of itself behind. Every value goes in through a bound parameter;
// table and column names are made here from the section keys and column names, reduced to
// [a-z0-9_] and quoted.
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "writer.h"

namespace mppcat {

// ---- SqliteDatabase ----------------------------------------------------------------------------

namespace {

// libsqlite3 is loaded when the first database is opened, not with the program: only the sqlite
// format uses it, so the runs of every other format do not load and relocate it.
struct SqliteCalls {
    decltype(&::sqlite3_bind_double) bind_double = nullptr;
    decltype(&::sqlite3_bind_int) bind_int = nullptr;
    decltype(&::sqlite3_bind_int64) bind_int64 = nullptr;
    decltype(&::sqlite3_bind_null) bind_null = nullptr;
    decltype(&::sqlite3_bind_text) bind_text = nullptr;
    decltype(&::sqlite3_clear_bindings) clear_bindings = nullptr;
    decltype(&::sqlite3_close) close = nullptr;
    decltype(&::sqlite3_column_text) column_text = nullptr;
    decltype(&::sqlite3_errmsg) errmsg = nullptr;
    decltype(&::sqlite3_extended_errcode) extended_errcode = nullptr;
    decltype(&::sqlite3_exec) exec = nullptr;
    decltype(&::sqlite3_finalize) finalize = nullptr;
    decltype(&::sqlite3_free) free = nullptr;
    decltype(&::sqlite3_last_insert_rowid) last_insert_rowid = nullptr;
    decltype(&::sqlite3_open_v2) open_v2 = nullptr;
    decltype(&::sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&::sqlite3_reset) reset = nullptr;
    decltype(&::sqlite3_step) step = nullptr;
    std::string error;  // why the library or one of its entry points could not be found; "" if loaded
};

const SqliteCalls& Sqlite() {
    static const SqliteCalls loaded = [] {
        SqliteCalls calls;
        void* library = dlopen(MPPCAT_SQLITE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            calls.error = why != nullptr ? why : "cannot load " MPPCAT_SQLITE_LIBRARY;
            return calls;
        }
        const auto Load = [&](auto* entry, const char* name) {
            *entry = reinterpret_cast<std::remove_pointer_t<decltype(entry)>>(dlsym(library, name));
            if (*entry == nullptr && calls.error.empty())
                calls.error = std::string(MPPCAT_SQLITE_LIBRARY ": no ") + name;
        };
        Load(&calls.bind_double, "sqlite3_bind_double");
        Load(&calls.bind_int, "sqlite3_bind_int");
        Load(&calls.bind_int64, "sqlite3_bind_int64");
        Load(&calls.bind_null, "sqlite3_bind_null");
        Load(&calls.bind_text, "sqlite3_bind_text");
        Load(&calls.clear_bindings, "sqlite3_clear_bindings");
        Load(&calls.close, "sqlite3_close");
        Load(&calls.column_text, "sqlite3_column_text");
        Load(&calls.errmsg, "sqlite3_errmsg");
        Load(&calls.extended_errcode, "sqlite3_extended_errcode");
        Load(&calls.exec, "sqlite3_exec");
        Load(&calls.finalize, "sqlite3_finalize");
        Load(&calls.free, "sqlite3_free");
        Load(&calls.last_insert_rowid, "sqlite3_last_insert_rowid");
        Load(&calls.open_v2, "sqlite3_open_v2");
        Load(&calls.prepare_v2, "sqlite3_prepare_v2");
        Load(&calls.reset, "sqlite3_reset");
        Load(&calls.step, "sqlite3_step");
        return calls;
    }();
    return loaded;
}

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS files (file INTEGER PRIMARY KEY, path TEXT NOT NULL, file_id INTEGER,"
    " format TEXT);"
    "CREATE TABLE IF NOT EXISTS properties (file INTEGER NOT NULL REFERENCES files(file), position INTEGER NOT NULL,"
    " code INTEGER, name TEXT, user_defined INTEGER, value, text TEXT, PRIMARY KEY (file, position));"
    "CREATE TABLE IF NOT EXISTS items (file INTEGER NOT NULL REFERENCES files(file), id INTEGER NOT NULL,"
    " kind INTEGER, size INTEGER, text TEXT, PRIMARY KEY (file, id));"
    // One row per column of each section table: its original name, the type of its values and the
    // alias the file gives the field (the last file's, where several give one).
    "CREATE TABLE IF NOT EXISTS columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, field TEXT NOT NULL,"
    " type TEXT, alias TEXT, PRIMARY KEY (table_name, column_name));";

// The type the columns table gives a companion column.
constexpr const char* kShownText = "shown text";
// The columns every section table starts with.
constexpr const char* kOwnColumns[] = {"file", "row"};

// A statement, finalized when it goes out of scope.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql, std::string* error) {
        if (Sqlite().prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            *error = Sqlite().errmsg(db);
            stmt_ = nullptr;
        }
    }
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept {
        std::swap(stmt_, other.stmt_);
        return *this;
    }
    ~Statement() { Sqlite().finalize(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

}  // namespace

SqliteDatabase::~SqliteDatabase() {
    if (db_ != nullptr) Sqlite().close(db_);
}

bool SqliteDatabase::Open(const std::filesystem::path& given, bool append) {
    std::error_code ec;
    // A link in the place of the database or of a file SQLite keeps beside it would take the
    // output elsewhere.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const std::filesystem::path file = given.string() + suffix;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
            error_ = "will not write through the symbolic link " + file.string();
            return false;
        }
    }
    // Only the last part of the path is ours to refuse as a link: SQLite, told to follow none,
    // would refuse a folder above it that is one, so it is given the folder's own path.
    std::filesystem::path path = given;
    const std::filesystem::path folder =
        std::filesystem::canonical(given.has_parent_path() ? given.parent_path() : ".", ec);
    if (!ec) path = folder / given.filename();
    if (!append) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            std::filesystem::path file = given.string() + suffix;
            std::filesystem::remove(file, ec);
            if (ec) {
                error_ = "cannot replace " + file.string() + ": " + ec.message();
                return false;
            }
        }
    }
    if (!Sqlite().error.empty()) {
        error_ = "cannot open " + given.string() + ": " + Sqlite().error;
        return false;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    if (Sqlite().open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        error_ = "cannot open " + given.string() + ": " + (db_ != nullptr ? Sqlite().errmsg(db_) : "out of memory");
        return false;
    }
    // The database's own tables in one transaction: one commit, not one a statement.
    if (Exec(std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;")) return true;
    Sqlite().exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);  // none open when BEGIN failed
    return false;
}

bool SqliteDatabase::Exec(const std::string& sql) {
    char* message = nullptr;
    if (Sqlite().exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error_ = message != nullptr ? message : Sqlite().errmsg(db_);
    Sqlite().free(message);
    return false;
}

// ---- Names -------------------------------------------------------------------------------------

std::string SqlName(std::string_view name) {
    std::string out;
    bool gap = false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            if (gap && !out.empty()) out += '_';
            gap = false;
            out += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (gap && !out.empty()) out += '_';
            gap = false;
            out += c;
        } else if (c == '%') {
            if (!out.empty()) out += '_';
            out += "pct";
            gap = true;
        } else {
            gap = true;
        }
    }
    if (out.empty()) out = "field";
    if (out[0] >= '0' && out[0] <= '9') out.insert(0, "f");
    return out;
}

// ---- The writer --------------------------------------------------------------------------------

namespace {

// A cell's value as it goes into its column, and the name of the kind in the columns table:
// one of these texts, compared as pointers.
constexpr const char* kTextType = "text";
const char* TypeName(mppfilter::CellType type) {
    switch (type) {
        case mppfilter::CellType::kInteger: return "integer";
        case mppfilter::CellType::kReal: return "real";
        case mppfilter::CellType::kText: return kTextType;
        case mppfilter::CellType::kDateTime: return "date";
        case mppfilter::CellType::kDuration: return "hours";
        case mppfilter::CellType::kFlag: return "flag";
        case mppfilter::CellType::kEmpty: break;
    }
    return nullptr;
}

// Whether the shown text says more than the stored value, and so goes into the companion
// column: the unit of a duration, the decoration of a number ("50%", "$40.00/hr"). A date-time
// is its ISO 8601 text, a flag its word, a missing value NULL.
bool NeedsCompanion(const mppfilter::Cell& cell) {
    switch (cell.type) {
        case mppfilter::CellType::kInteger:
        case mppfilter::CellType::kReal: return !cell.bare_number;
        case mppfilter::CellType::kDuration: return true;
        case mppfilter::CellType::kDateTime:
        case mppfilter::CellType::kFlag:
        case mppfilter::CellType::kText:
        case mppfilter::CellType::kEmpty: break;
    }
    return false;
}

int BindCell(sqlite3_stmt* stmt, int at, const mppfilter::Cell& cell) {
    switch (cell.type) {
        case mppfilter::CellType::kEmpty: return Sqlite().bind_null(stmt, at);
        case mppfilter::CellType::kInteger: return Sqlite().bind_int64(stmt, at, cell.integer());
        case mppfilter::CellType::kReal: return Sqlite().bind_double(stmt, at, cell.real());
        case mppfilter::CellType::kDuration: return Sqlite().bind_double(stmt, at, cell.duration().hours);
        case mppfilter::CellType::kFlag: return Sqlite().bind_int(stmt, at, cell.flag() ? 1 : 0);
        case mppfilter::CellType::kDateTime: {
            const std::string text = cell.date_time().ToString();
            return Sqlite().bind_text(stmt, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        case mppfilter::CellType::kText: break;
    }
    return Sqlite().bind_text(stmt, at, cell.text.data(), static_cast<int>(cell.text.size()), SQLITE_STATIC);
}

int BindText(sqlite3_stmt* stmt, int at, const std::string& text) {
    return Sqlite().bind_text(stmt, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Each section's primary key, by the field that identifies its records; a section without it
// is keyed by the record's position.
struct SectionKeyRule {
    const char* field;            // null: keyed by the record's position
    const char* index_fields[2];  // fields that join this table to another, indexed
};
const std::map<std::string, SectionKeyRule, std::less<>> kSectionKeys = {
    {"tasks", {"Unique ID", {"ID", nullptr}}},
    {"resources", {"Unique ID", {"ID", nullptr}}},
    {"assignments", {"Unique ID", {"ID", "Resource ID"}}},
    {"calendars", {"Unique ID", {"Resource Unique ID", nullptr}}},
    {"calendar_hours", {nullptr, {"Calendar Unique ID", nullptr}}},
    {"calendar_exceptions", {nullptr, {"Calendar Unique ID", nullptr}}},
    {"links", {nullptr, {"Predecessor Unique ID", "Successor Unique ID"}}},
};

class SqliteWriter : public Writer {
public:
    explicit SqliteWriter(SqliteDatabase* database) : database_(database), db_(database->handle()) {}

    void OnBegin(const FileInfo& info) override {
        if (!Ok()) return;
        if (!database_->Exec("BEGIN IMMEDIATE")) return Failed(database_->error());
        in_transaction_ = true;
        Statement insert(db_, "INSERT INTO files (path, file_id, format) VALUES (?, ?, ?)", &error_);
        if (!insert) return;
        const std::string path = NameAsText(info.path);  // bound, not copied: alive until the step
        BindText(insert.get(), 1, path);
        Sqlite().bind_int(insert.get(), 2, info.file_id);
        BindText(insert.get(), 3, info.format_name);
        if (!Step(insert.get())) return;
        file_ = Sqlite().last_insert_rowid(db_);
    }

    void OnProperty(const mppfilter::Property& property) override {
        if (!Active()) return;
        if (!properties_)
            properties_ = Statement(db_,
                                    "INSERT INTO properties (file, position, code, name, user_defined, value, text)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?)",
                                    &error_);
        if (!properties_) return;
        sqlite3_stmt* stmt = properties_.get();
        Sqlite().reset(stmt);
        Sqlite().bind_int64(stmt, 1, file_);
        Sqlite().bind_int64(stmt, 2, property_position_++);
        Sqlite().bind_int64(stmt, 3, property.code);
        BindText(stmt, 4, property.name);
        Sqlite().bind_int(stmt, 5, property.user_defined ? 1 : 0);
        const mppfilter::PropertyValue& value = property.value;
        if (std::holds_alternative<std::monostate>(value))
            Sqlite().bind_null(stmt, 6);
        else if (const auto* i = std::get_if<int32_t>(&value))
            Sqlite().bind_int64(stmt, 6, *i);
        else if (const auto* d = std::get_if<double>(&value))
            Sqlite().bind_double(stmt, 6, *d);
        else if (const auto* b = std::get_if<bool>(&value))
            Sqlite().bind_int(stmt, 6, *b ? 1 : 0);
        else if (const auto* m = std::get_if<mppfilter::Minutes>(&value))
            Sqlite().bind_double(stmt, 6, m->value);
        else
            BindText(stmt, 6, property.text);
        BindText(stmt, 7, property.text);
        Step(stmt);
    }

    void OnItem(const mppfilter::Item& item) override {
        if (!Active()) return;
        Statement insert(db_, "INSERT OR REPLACE INTO items (file, id, kind, size, text) VALUES (?, ?, ?, ?, ?)",
                         &error_);
        if (!insert) return;
        Sqlite().bind_int64(insert.get(), 1, file_);
        Sqlite().bind_int64(insert.get(), 2, item.id);
        Sqlite().bind_int(insert.get(), 3, item.kind);
        Sqlite().bind_int64(insert.get(), 4, static_cast<sqlite3_int64>(item.bytes.size()));
        BindText(insert.get(), 5, item.text);
        Step(insert.get());
    }

    void OnSectionBegin(const mppfilter::Section& section) override {
        if (!Active()) return;
        if (planning_ && !MakeTable()) return;  // the last section's, had it not ended
        table_ = SqlName(section.key);
        row_ = 0;
        fields_.clear();
        field_types_.clear();
        insert_ = Statement();
        bool exists = false;
        if (!LoadNames() || !TableExists(&exists)) return;
        // A new table is made with all its columns in one statement, once the first record has
        // shown its companions too: SQLite reads the whole schema again at every ALTER TABLE, so
        // adding several hundred columns one by one would cost far more than a small file's rows.
        if (!exists) PlanTable(section);
        planning_ = !exists;
        for (size_t i = 0; i < section.columns.size(); ++i) {
            if (!AddField(FieldName(section.columns[i].name, i))) return;
            // A date column is typed as dates also where every cell of it is missing.
            field_types_.back() = TypeName(section.columns[i].type);
        }
        key_field_ = -1;
        if (auto rule = kSectionKeys.find(section.key); rule != kSectionKeys.end() && rule->second.field != nullptr)
            key_field_ = section.ColumnIndex(rule->second.field);
    }

    void OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) override {
        if (!Active() || table_.empty()) return;
        if (section.key == "fields" && !NoteAlias(section, row)) return;
        // A record longer than its field list keeps its extra fields, by position; a shown text
        // that says more than the value gets its companion column.
        for (size_t i = fields_.size(); i < row.cells.size(); ++i)
            if (!AddField(FieldName(i < section.columns.size() ? section.columns[i].name : "", i))) return;
        shown_.resize(row.cells.size());
        for (size_t i = 0; i < row.cells.size(); ++i) {
            shown_[i] = NeedsCompanion(row.cells[i]) ? 1 : 0;
            if (shown_[i] != 0 && fields_[i].companion < 0 && !AddCompanion(i)) return;
            // A column that holds a number or a date besides a text ("NA") is typed by those.
            if (const char* type = TypeName(row.cells[i].type);
                type != nullptr && (field_types_[i] == nullptr || field_types_[i] == kTextType))
                field_types_[i] = type;
        }
        if (planning_ && !MakeTable()) return;
        if (!insert_ && !PrepareInsert()) return;
        sqlite3_stmt* stmt = insert_.get();
        Sqlite().reset(stmt);
        Sqlite().clear_bindings(stmt);
        Sqlite().bind_int64(stmt, 1, file_);
        Sqlite().bind_int64(stmt, 2, row_++);
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const mppfilter::Cell& cell = row.cells[i];
            if (fields_[i].parameter == 0) continue;  // a repeated field: its first column holds it
            BindCell(stmt, fields_[i].parameter, cell);
            if (fields_[i].companion > 0 && shown_[i] != 0) BindText(stmt, fields_[i].companion, cell.text);
        }
        if (Sqlite().step(stmt) == SQLITE_DONE) return;
        // A damaged file may give two records one key: the second keeps its row, its key left
        // empty there and noted in the table "duplicate_keys" with its value.
        const auto key = static_cast<size_t>(key_field_);
        if (key_field_ < 0 || key >= row.cells.size() || fields_[key].parameter == 0 ||
            Sqlite().extended_errcode(db_) != SQLITE_CONSTRAINT_PRIMARYKEY)
            return Failed(Sqlite().errmsg(db_));
        Sqlite().reset(stmt);
        Sqlite().bind_null(stmt, fields_[key].parameter);
        if (!Step(stmt)) return;
        if (!database_->Exec("CREATE TABLE IF NOT EXISTS duplicate_keys (file INTEGER NOT NULL REFERENCES files(file),"
                             " table_name TEXT NOT NULL, row INTEGER NOT NULL, field TEXT, key)"))
            return Failed(database_->error());
        Statement note(db_, "INSERT INTO duplicate_keys (file, table_name, row, field, key) VALUES (?, ?, ?, ?, ?)",
                       &error_);
        if (!note) return;
        Sqlite().bind_int64(note.get(), 1, file_);
        BindText(note.get(), 2, table_);
        Sqlite().bind_int64(note.get(), 3, row_ - 1);
        BindText(note.get(), 4, fields_[key].field);
        BindCell(note.get(), 5, row.cells[key]);
        Step(note.get());
    }

    void OnSectionEnd(const mppfilter::Section&) override {
        if (!Active() || table_.empty()) return;
        if (planning_ && !MakeTable()) return;  // a section without records
        insert_ = Statement();
        // The columns table tells each column's type once a value showed it.
        Statement update(db_,
                         "UPDATE columns SET type = ? WHERE table_name = ? AND column_name = ?"
                         " AND (type IS NULL OR type = 'text')",
                         &error_);
        for (size_t i = 0; update && i < fields_.size() && Ok(); ++i) {
            if (field_types_[i] == nullptr) continue;
            Sqlite().reset(update.get());
            Sqlite().bind_text(update.get(), 1, field_types_[i], -1, SQLITE_STATIC);
            BindText(update.get(), 2, table_);
            BindText(update.get(), 3, fields_[i].column);
            Step(update.get());
        }
        table_.clear();
    }

    void OnEnd(bool opened, bool complete) override {
        if (Active() && planning_) MakeTable();  // a section that never ended
        properties_ = Statement();
        insert_ = Statement();
        if (!in_transaction_) return;
        in_transaction_ = false;
        // What a reading that stopped part way delivered is kept, and the file is listed in the
        // table "incomplete" (made when the first such file comes).
        if (opened && !complete && Ok() &&
            !(database_->Exec(
                  "CREATE TABLE IF NOT EXISTS incomplete (file INTEGER PRIMARY KEY REFERENCES files(file))") &&
              database_->Exec("INSERT INTO incomplete (file) VALUES (" + std::to_string(file_) + ")")))
            Failed(database_->error());
        if (opened && Ok()) {
            if (!database_->Exec("COMMIT")) Failed(database_->error());
            if (Ok()) return;
        }
        database_->Exec("ROLLBACK");
    }

    std::string error() const override { return error_.empty() ? "" : "database: " + error_; }

private:
    struct Field {
        std::string field;   // the original name
        std::string column;  // the SQL column
        int parameter = 0;   // its parameter in the insert statement, from 1
        int companion = -1;  // the companion column's parameter; -1: none yet
        std::string companion_column;
    };

    bool Ok() const { return error_.empty(); }
    bool Active() const { return in_transaction_ && Ok(); }
    void Failed(const std::string& why) {
        if (error_.empty()) error_ = why.empty() ? "failed" : why;
    }
    bool Step(sqlite3_stmt* stmt) {
        const int rc = Sqlite().step(stmt);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        Failed(Sqlite().errmsg(db_));
        return false;
    }

    // The table's columns as the database knows them: field name to column, and the columns
    // taken.
    bool LoadNames() {
        names_.clear();
        pre_made_.clear();
        taken_ = {std::begin(kOwnColumns), std::end(kOwnColumns)};
        Statement select(db_, "SELECT field, column_name FROM columns WHERE table_name = ?", &error_);
        if (!select) return false;
        BindText(select.get(), 1, table_);
        int rc;
        while ((rc = Sqlite().step(select.get())) == SQLITE_ROW) {
            const std::string field = reinterpret_cast<const char*>(Sqlite().column_text(select.get(), 0));
            const std::string column = reinterpret_cast<const char*>(Sqlite().column_text(select.get(), 1));
            names_[field] = column;
            taken_.insert(column);
        }
        if (rc != SQLITE_DONE) Failed(Sqlite().errmsg(db_));
        return Ok();
    }

    static std::string FieldName(const std::string& name, size_t index) {
        return name.empty() ? "Field " + std::to_string(index + 1) : name;
    }

    bool TableExists(bool* exists) {
        Statement select(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", &error_);
        if (!select) return false;
        BindText(select.get(), 1, table_);
        *exists = Sqlite().step(select.get()) == SQLITE_ROW;
        return true;
    }

    // The key columns of a new table: the section's key field, else the row, and the fields
    // indexed with the file. They get the names their fields would get anyway.
    void PlanTable(const mppfilter::Section& section) {
        key_column_ = "row";
        indexed_.clear();
        planned_.clear();
        if (auto rule = kSectionKeys.find(section.key); rule != kSectionKeys.end()) {
            if (rule->second.field != nullptr && section.ColumnIndex(rule->second.field) >= 0)
                key_column_ = SqlName(rule->second.field);
            for (const char* field : rule->second.index_fields)
                if (field != nullptr && section.ColumnIndex(field) >= 0) indexed_.push_back(SqlName(field));
        }
        // The fields of the key columns map to them.
        if (key_column_ != "row") pre_made_.insert(key_column_);
        for (const std::string& column : indexed_) pre_made_.insert(column);
    }

    // Makes the table PlanTable planned, with the columns its fields took meanwhile (planned_),
    // in their order after the key columns, and its indexes; later columns are added to it.
    bool MakeTable() {
        planning_ = false;
        std::string sql = "CREATE TABLE " + Quoted(table_) +
                          " (file INTEGER NOT NULL REFERENCES files(file), row INTEGER NOT NULL";
        if (key_column_ != "row") sql += ", " + Quoted(key_column_);
        for (const std::string& column : indexed_) sql += ", " + Quoted(column);
        for (const std::string& column : planned_) sql += ", " + Quoted(column);
        sql += ", PRIMARY KEY (file, " + Quoted(key_column_) + "));";
        for (const std::string& column : indexed_)
            sql += "CREATE INDEX IF NOT EXISTS " + Quoted(table_ + "_" + column) + " ON " + Quoted(table_) +
                   " (file, " + Quoted(column) + ");";
        planned_.clear();
        if (!database_->Exec(sql)) {
            Failed(database_->error());
            return false;
        }
        return true;
    }

    // Adds the next field of the record (its column made when the table lacks it).
    bool AddField(const std::string& name) {
        Field field;
        field.field = name;
        if (!Column(name, &field.column)) return false;
        fields_.push_back(std::move(field));
        field_types_.push_back(nullptr);
        insert_ = Statement();
        return true;
    }

    bool AddCompanion(size_t i) {
        if (!Column(fields_[i].field + " text", &fields_[i].companion_column, kShownText)) return false;
        fields_[i].companion = 0;
        insert_ = Statement();
        return true;
    }

    // The column of a field, made (and entered into the columns table) when it is new.
    bool Column(const std::string& field, std::string* column, const char* type = nullptr) {
        if (auto known = names_.find(field); known != names_.end()) {
            *column = known->second;
            return true;
        }
        std::string name = SqlName(field);
        const bool pre_made = pre_made_.erase(name) != 0;
        if (!pre_made) {
            for (int n = 2; taken_.count(name) != 0; ++n) name = SqlName(field) + "_" + std::to_string(n);
            if (planning_) {
                planned_.push_back(name);  // made with the table
            } else if (!database_->Exec("ALTER TABLE " + Quoted(table_) + " ADD COLUMN " + Quoted(name))) {
                Failed(database_->error());
                return false;
            }
        }
        Statement insert(db_, "INSERT INTO columns (table_name, column_name, field, type) VALUES (?, ?, ?, ?)",
                         &error_);
        if (!insert) return false;
        BindText(insert.get(), 1, table_);
        BindText(insert.get(), 2, name);
        BindText(insert.get(), 3, field);
        if (type != nullptr) Sqlite().bind_text(insert.get(), 4, type, -1, SQLITE_STATIC);
        if (!Step(insert.get())) return false;
        names_[field] = name;
        taken_.insert(name);
        *column = name;
        return true;
    }

    // A fields row: the alias of its field in the columns table, whose column is named by the
    // field or, with --aliases, by the alias (its field then the field's own name again).
    bool NoteAlias(const mppfilter::Section& section, const mppfilter::Row& row) {
        Aliases aliases;
        AddAlias(section, row, &aliases);
        for (const auto& [table, names] : aliases)
            for (const auto& [field, alias] : names) {
                Statement update(
                    db_, "UPDATE columns SET field = ?, alias = ? WHERE table_name = ? AND field IN (?, ?)", &error_);
                if (!update) return false;
                BindText(update.get(), 1, field);
                BindText(update.get(), 2, alias);
                BindText(update.get(), 3, table);
                BindText(update.get(), 4, field);
                BindText(update.get(), 5, alias);
                if (!Step(update.get())) return false;
            }
        return true;
    }

    bool PrepareInsert() {
        std::string columns = "file, row", values = "?, ?";
        int parameter = 2;
        std::set<std::string> bound;
        for (Field& field : fields_) {
            // A field repeated in the section (two columns of one name) goes into its column once.
            if (!bound.insert(field.column).second) {
                field.parameter = 0;
                continue;
            }
            columns += ", " + Quoted(field.column);
            values += ", ?";
            field.parameter = ++parameter;
            if (field.companion >= 0) {
                columns += ", " + Quoted(field.companion_column);
                values += ", ?";
                field.companion = ++parameter;
            }
        }
        insert_ =
            Statement(db_, "INSERT INTO " + Quoted(table_) + " (" + columns + ") VALUES (" + values + ")", &error_);
        return static_cast<bool>(insert_);
    }

    SqliteDatabase* database_;
    sqlite3* db_;
    std::string error_;
    bool in_transaction_ = false;
    sqlite3_int64 file_ = 0;
    int64_t property_position_ = 0;
    Statement properties_;
    // The section being written.
    std::string table_;
    int64_t row_ = 0;
    std::vector<Field> fields_;
    std::vector<const char*> field_types_;      // by field: the TypeName its values showed; null: none yet
    std::vector<uint8_t> shown_;                // by cell of the record: its shown text goes to its companion
    std::map<std::string, std::string> names_;  // field to column, in this table
    std::set<std::string> taken_;               // columns of this table
    std::set<std::string> pre_made_;            // key columns made with the table, not yet mapped
    // A table not yet made (until the section's first record or its end): its key columns, and
    // the columns its fields took so far.
    bool planning_ = false;
    std::string key_column_;
    int key_field_ = -1;  // the section's key field (its Unique ID), or -1
    std::vector<std::string> indexed_;
    std::vector<std::string> planned_;
    Statement insert_;
};

}  // namespace

std::unique_ptr<Writer> MakeSqliteWriter(SqliteDatabase* database) { return std::make_unique<SqliteWriter>(database); }

}  // namespace mppcat
