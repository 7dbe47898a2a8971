// The public API as a program meets it: the typed cells made of what the filter sends, reading
// a file whole, from bytes or as a stream, the errors and their categories, and threads
// reading at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/api/api_bridge.h"
#include "host/services/memory.h"
#include "host/services/storage.h"
#include "mppfilter/mppfilter.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/project_sample.h"
#include "tests/fixtures/property_sets.h"

namespace {

namespace fs = std::filesystem;
using mppfilter::CellType;
using mppfilter::ErrorCategory;

// value_at is the position in text where the number's digits go: "$/hr" with 40 at 1 shows as
// "$40/hr". The default 0 puts the number in front, as in "50%".
mpp::host::Field ValueField(mpp::host::TypedValue value, std::string text = "", size_t value_at = 0) {
    mpp::host::Field field;
    field.value = value;
    field.text = std::move(text);
    field.value_at = value_at;
    return field;
}

// Leaves the value unset, so MakeCell has only the characters to judge by.
mpp::host::Field TextField(std::string text) {
    mpp::host::Field field;
    field.text = std::move(text);
    return field;
}

// A field the filter marked (a missing value, a flag).
mpp::host::Field MarkedField(mpp::host::Mark mark, std::string text) {
    mpp::host::Field field = TextField(std::move(text));
    field.mark = mark;
    return field;
}

mpp::host::Date DateAt(int64_t julian_day, int32_t tenths = -1) { return {julian_day, tenths}; }

TEST(Cells, TypedFromTheFieldsValueAndText) {
    using mpp::host::Mark;
    struct Case {
        const char* what;
        mpp::host::Field field;
        CellType type;
        std::string text;
        bool bare_number;
        bool missing = false;
    } cases[] = {
        {"nothing", {}, CellType::kEmpty, "", false},
        {"text", TextField("Design"), CellType::kText, "Design", false},
        {"a flag", MarkedField(Mark::kFlag, "Yes"), CellType::kFlag, "Yes", false},
        {"a flag not set", MarkedField(Mark::kFlag, "No"), CellType::kFlag, "No", false},
        {"words without a mark are text", TextField("Yes"), CellType::kText, "Yes", false},
        {"missing", MarkedField(Mark::kMissing, "NA"), CellType::kEmpty, "NA", false, true},
        {"missing with a blank word", MarkedField(Mark::kMissing, " "), CellType::kEmpty, "NA", false, true},
        {"NA without a mark is text", TextField("NA"), CellType::kText, "NA", false},
        {"unsigned", ValueField(uint32_t{7}), CellType::kInteger, "7", true},
        {"signed", ValueField(int32_t{-3}), CellType::kInteger, "-3", true},
        {"percent", ValueField(uint32_t{50}, "%"), CellType::kInteger, "50%", false},
        {"double", ValueField(1234.5), CellType::kReal, "1234.5", true},
        {"rate", ValueField(40.0, "$/hr", 1), CellType::kReal, "$40/hr", false},
        {"not finite", ValueField(std::nan("")), CellType::kReal, "NaN", false},
        {"date", ValueField(DateAt(2456973)), CellType::kDateTime, "2014-11-11", false},
        {"date-time", ValueField(DateAt(2456973, 4800)), CellType::kDateTime, "2014-11-11T08:00", false},
        {"hours", ValueField(8.0f, " hrs"), CellType::kDuration, "8 hrs", false},
        {"a number before a unit-like word", ValueField(2.0, "x hrs", 1), CellType::kReal, "x2 hrs", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const mppfilter::Cell cell = mpp::host::MakeCell(c.field);
        EXPECT_EQ(cell.type, c.type);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.bare_number, c.bare_number);
        EXPECT_EQ(cell.missing, c.missing);
        // A visitor that reads texts only gets the same text and missing mark.
        mppfilter::Cell text_only;
        mpp::host::FillCellText(c.field, &text_only);
        EXPECT_EQ(text_only.text, c.text);
        EXPECT_EQ(text_only.missing, c.missing);
        EXPECT_EQ(text_only.type, CellType::kEmpty);
    }
    EXPECT_EQ(mpp::host::MakeCell(ValueField(uint32_t{50}, "%")).integer(), 50);
    EXPECT_EQ(mpp::host::MakeCell(ValueField(40.0, "$/hr", 1)).real(), 40.0);
    EXPECT_TRUE(mpp::host::MakeCell(MarkedField(Mark::kFlag, "Yes")).flag());
    EXPECT_FALSE(mpp::host::MakeCell(MarkedField(Mark::kFlag, "No")).flag());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(mpp::host::MakeCell(MarkedField(Mark::kMissing, "NA")).value));
    const mppfilter::DateTime date = mpp::host::MakeCell(ValueField(DateAt(2456973))).date_time();
    EXPECT_EQ(date, (mppfilter::DateTime{2014, 11, 11, 0, 0, 0, 0, false}));
    EXPECT_EQ(date.ToString(), "2014-11-11");
    // A date-time has its time, in tenths of a minute: 17:00, 00:00 and 12:34:54.
    struct Time {
        int32_t tenths;
        uint32_t hour, minute, second;
        const char* text;
    };
    for (const Time& t : {Time{10200, 17, 0, 0, "2014-11-11T17:00"}, Time{0, 0, 0, 0, "2014-11-11T00:00"},
                          Time{7549, 12, 34, 54, "2014-11-11T12:34:54"}}) {
        const mppfilter::Cell cell = mpp::host::MakeCell(ValueField(DateAt(2456973, t.tenths)));
        EXPECT_EQ(cell.text, t.text);
        EXPECT_EQ(cell.date_time(), (mppfilter::DateTime{2014, 11, 11, t.hour, t.minute, t.second, 0, true}));
        EXPECT_EQ(cell.date_time().minutes(), t.hour * 60 + t.minute);
        EXPECT_EQ(cell.date_time().ToString(), t.text);
    }
}

// A value with a unit of a fixed length after it (the filter's words, mpp/units.h): hours by the
// unit. Working days, weeks and months after a value are no duration: their length is the project's, and the filter shows
// them in a form of their own with the hours as the value (ShownForms).
TEST(Cells, DurationsInHoursWithTheUnitShown) {
    struct Case {
        mpp::host::TypedValue value;
        const char* after;
        double hours;
        const char* unit;
        bool estimated, elapsed;
    } cases[] = {
        {8.0f, " hrs?", 8, "hrs", true, false},      {90.0, " Mins", 1.5, "Mins", false, false},
        {2.0, " edays", 48, "edays", false, true},   {30.0, " emins?", 0.5, "emins", true, true},
        {1.0, " ewk", 168, "ewk", false, true},      {1.0, " emons", 720, "emons", false, true},
        {uint32_t{3}, " hr", 3, "hr", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const mppfilter::Cell cell = mpp::host::MakeCell(ValueField(c.value, c.after));
        ASSERT_EQ(cell.type, CellType::kDuration);
        EXPECT_DOUBLE_EQ(cell.duration().hours, c.hours);
        EXPECT_EQ(cell.duration().unit, c.unit);
        EXPECT_EQ(cell.duration().estimated, c.estimated);
        EXPECT_EQ(cell.duration().elapsed, c.elapsed);
    }
    for (const char* after : {" days", " wk", " mons"}) {
        SCOPED_TRACE(after);
        const mppfilter::Cell cell = mpp::host::MakeCell(ValueField(2.0, after));
        EXPECT_EQ(cell.type, CellType::kReal);
        EXPECT_EQ(cell.real(), 2.0);
    }
}

// Fields whose characters show their value: money keeps its number for typed writers and shows
// its currency; a duration shown in its own unit takes its hours from the value, which counts
// the project's working time (a day of 7 hours here), not the default.
TEST(Cells, ShownForms) {
    auto shown = [](mpp::host::TypedValue value, mpp::host::ValueForm form, std::string text) {
        mpp::host::Field field = ValueField(value, std::move(text));
        field.form = form;
        return mpp::host::MakeCell(field);
    };
    const mppfilter::Cell money = shown(1234.5, mpp::host::ValueForm::kShownNumber,
                                        "\xC2\xA3"
                                        "1,234.50");
    EXPECT_EQ(money.type, CellType::kReal);
    EXPECT_EQ(money.real(), 1234.5);
    EXPECT_EQ(money.text,
              "\xC2\xA3"
              "1,234.50");
    EXPECT_EQ(money.number, "1234.5");
    EXPECT_FALSE(money.bare_number);

    const mppfilter::Cell days = shown(14.0f, mpp::host::ValueForm::kShownText, "2 days?");
    ASSERT_EQ(days.type, CellType::kDuration);
    EXPECT_EQ(days.text, "2 days?");
    EXPECT_EQ(days.number, "");
    EXPECT_DOUBLE_EQ(days.duration().amount, 2);
    EXPECT_EQ(days.duration().unit, "days");
    EXPECT_DOUBLE_EQ(days.duration().hours, 14);
    EXPECT_TRUE(days.duration().estimated);

    const mppfilter::Cell minute = shown(1.0f / 60, mpp::host::ValueForm::kShownText, "1 emin");
    ASSERT_EQ(minute.type, CellType::kDuration);
    EXPECT_TRUE(minute.duration().elapsed);
    EXPECT_EQ(shown(1.0f, mpp::host::ValueForm::kShownText, "odd").type, CellType::kText);

    // A material's work: the quantity in its label, which is no time: it has no hours, so that
    // a sum of hours (SQLite's NULL, pandas' NaN) does not count it.
    const mppfilter::Cell metres = shown(1234.5, mpp::host::ValueForm::kShownQuantity, "1,234.5 cubic metre");
    ASSERT_EQ(metres.type, CellType::kDuration);
    EXPECT_EQ(metres.text, "1,234.5 cubic metre");
    EXPECT_DOUBLE_EQ(metres.duration().amount, 1234.5);
    EXPECT_EQ(metres.duration().unit, "cubic metre");
    EXPECT_TRUE(std::isnan(metres.duration().hours));
    EXPECT_FALSE(metres.duration().estimated || metres.duration().elapsed);
    const mppfilter::Cell bare = shown(1234.5678, mpp::host::ValueForm::kShownQuantity, "1,234.57");
    ASSERT_EQ(bare.type, CellType::kDuration);
    EXPECT_EQ(bare.text, "1,234.57");
    EXPECT_EQ(bare.number, "1234.57");
    EXPECT_DOUBLE_EQ(bare.duration().amount, 1234.5678);
    EXPECT_EQ(bare.duration().unit, "");
    EXPECT_TRUE(std::isnan(bare.duration().hours));
}

// A row's cells are filled in place record after record: whatever a cell held before, it then
// holds what a cell made afresh holds.
TEST(Cells, FilledInPlaceAsIfMadeAfresh) {
    auto shown = [](mpp::host::TypedValue value, mpp::host::ValueForm form, std::string text) {
        mpp::host::Field field = ValueField(value, std::move(text));
        field.form = form;
        return field;
    };
    const mpp::host::Field fields[] = {
        {},
        TextField("Design of the foundations, second phase"),
        TextField("Yes"),
        MarkedField(mpp::host::Mark::kFlag, "Yes"),
        MarkedField(mpp::host::Mark::kMissing, "NA"),
        ValueField(uint32_t{7}),
        ValueField(40.0, "$/hr", 1),
        ValueField(DateAt(2456973)),
        ValueField(DateAt(2456973, 10200)),
        ValueField(8.0f, " hrs"),
        shown(1234.5, mpp::host::ValueForm::kShownNumber,
              "\xC2\xA3"
              "1,234.50"),
        shown(14.0f, mpp::host::ValueForm::kShownText, "2 days?"),
        shown(1.0f, mpp::host::ValueForm::kShownText, "odd"),
    };
    for (const mpp::host::Field& before : fields) {
        for (const mpp::host::Field& field : fields) {
            mppfilter::Cell cell;
            mpp::host::FillCell(before, &cell);
            mpp::host::FillCell(field, &cell);
            const mppfilter::Cell fresh = mpp::host::MakeCell(field);
            SCOPED_TRACE("\"" + fresh.text + "\" after \"" + mpp::host::MakeCell(before).text + "\"");
            EXPECT_EQ(cell.type, fresh.type);
            EXPECT_EQ(cell.text, fresh.text);
            EXPECT_EQ(cell.bare_number, fresh.bare_number);
            EXPECT_EQ(cell.number, fresh.number);
            EXPECT_EQ(cell.missing, fresh.missing);
            EXPECT_TRUE(cell.value == fresh.value);
        }
    }
}

TEST(Properties, ValuesAndTheirText) {
    mpp::host::Property property;
    property.code = 23;
    property.name = "Created";
    property.value = mpp::host::DateTime{2456973, (13 * 3600 + 17 * 60 + 5) * 1000 + 250};
    const mppfilter::Property out = mpp::host::MakeProperty(property);
    EXPECT_EQ(out.text, "2014-11-11T13:17:05.250Z");
    EXPECT_EQ(std::get<mppfilter::DateTime>(out.value), (mppfilter::DateTime{2014, 11, 11, 13, 17, 5, 250, true}));
    EXPECT_EQ(std::get<mppfilter::DateTime>(out.value).ToString(), "2014-11-11T13:17:05.250");
    property.value = std::vector<std::string>{"A", "B"};
    EXPECT_EQ(mpp::host::MakeProperty(property).text, "A; B");
}

// Every cell exactly: type, text, value (NaN hours by their being NaN), marks.
void ExpectSameCell(const mppfilter::Cell& got, const mppfilter::Cell& want, const std::string& where) {
    ASSERT_EQ(got.type, want.type) << where;
    EXPECT_EQ(got.text, want.text) << where;
    EXPECT_EQ(got.number, want.number) << where;
    EXPECT_EQ(got.bare_number, want.bare_number) << where;
    EXPECT_EQ(got.missing, want.missing) << where;
    if (want.type == CellType::kDuration && std::isnan(want.duration().hours)) {
        EXPECT_TRUE(std::isnan(got.duration().hours)) << where;
        EXPECT_EQ(got.duration().amount, want.duration().amount) << where;
        EXPECT_EQ(got.duration().unit, want.duration().unit) << where;
    } else {
        EXPECT_TRUE(got.value == want.value) << where;
    }
}

// The rows a visitor gets one by one, as Rows.
class RowsVisitor : public mppfilter::Visitor {
public:
    void OnSectionBegin(const mppfilter::Section& section) override { sections.push_back({section, {}}); }
    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        sections.back().second.push_back(row);
    }
    std::vector<std::pair<mppfilter::Section, std::vector<mppfilter::Row>>> sections;
};

// Gives each test a new reader and an empty directory for the files it writes. GoogleTest builds a
// new fixture object for every test, so nothing carries over from one to the next.
class Reading : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test processes running at the same time out of each other's
        // directory. Tests within one process can reuse the name, because TearDown removes the
        // directory after each.
        dir_ = fs::temp_directory_path() / ("mppfilter-api-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::vector<uint8_t> FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the vector takes every byte of
        // the file.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    mppfilter::Reader reader_{MPP_FILTER_PATH};
    fs::path dir_;
};

// The sample's tables as a program sees them.
TEST_F(Reading, SampleProjectWhole) {
    const mppfilter::Project project = reader_.Read(MPP_SAMPLE_PATH);
    EXPECT_EQ(project.file.file_id, 1228);
    EXPECT_EQ(project.file.format_name, "Microsoft Project 2010");
    std::vector<std::string> keys;
    for (const mppfilter::Table& table : project.tables) keys.push_back(table.section.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"summary", "tasks", "resources", "assignments", "project", "links"}));
    const mppfilter::Table* tasks = project.Find("tasks");
    ASSERT_NE(tasks, nullptr);
    ASSERT_EQ(tasks->size(), 5u);
    const std::optional<mppfilter::Cell> name = tasks->Get(2, "Name");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->type, CellType::kText);
    EXPECT_EQ(name->text, "Lay the foundations");  // as stored: Outline Level gives its depth
    const std::optional<mppfilter::Cell> start = tasks->Get(4, "Start");
    ASSERT_TRUE(start.has_value());
    ASSERT_EQ(start->type, CellType::kDateTime);
    EXPECT_EQ(start->date_time().ToString(), "2026-01-15T08:00");
    // Columns say what they hold: dates, texts (ColumnsCarryTheirDeclaredTypes has more).
    EXPECT_EQ(tasks->section.columns[static_cast<size_t>(tasks->section.ColumnIndex("Deadline"))].type,
              CellType::kDateTime);
    EXPECT_EQ(tasks->section.columns[static_cast<size_t>(tasks->section.ColumnIndex("Name"))].type, CellType::kText);
    const std::optional<mppfilter::Cell> actual = tasks->Get(4, "Actual Start");
    ASSERT_TRUE(actual.has_value());
    EXPECT_TRUE(actual->missing);
    EXPECT_EQ(actual->type, CellType::kEmpty);
    const std::optional<mppfilter::Cell> milestone = tasks->Get(4, "Milestone");
    ASSERT_TRUE(milestone.has_value());
    ASSERT_EQ(milestone->type, CellType::kFlag);
    EXPECT_FALSE(milestone->flag());
    const std::optional<mppfilter::Cell> id = tasks->Get(1, "ID");
    ASSERT_TRUE(id.has_value());
    ASSERT_EQ(id->type, CellType::kInteger);
    EXPECT_EQ(id->integer(), 1);
    EXPECT_FALSE(tasks->Get(0, "No such column").has_value());
    EXPECT_FALSE(tasks->Get(99, "Name").has_value());
    EXPECT_EQ(project.Find("calendars"), nullptr);
    ASSERT_NE(project.Find("resources"), nullptr);
    EXPECT_EQ(project.Find("resources")->size(), 2u);
    EXPECT_EQ(mpp::host::LiveStorageObjectCount(), 0u);
}

// Reading less: only the sections and columns asked for, in the section's order, each cell as
// the whole reading has it; a visitor gets the same, and how far the reading got still counts
// every section. A name no section has keeps nothing; no list keeps everything.
TEST_F(Reading, OnlyTheSectionsAndColumnsAskedFor) {
    const mppfilter::Project whole = reader_.Read(MPP_SAMPLE_PATH);
    mppfilter::Options options;
    options.sections = {"resources", "tasks", "no such section"};
    options.columns = {"Name", "ID", "Resource Name", "No such column"};
    const mppfilter::Project part = reader_.Read(MPP_SAMPLE_PATH, options);
    std::vector<std::string> keys;
    for (const mppfilter::Table& table : part.tables) keys.push_back(table.section.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"tasks", "resources"}));
    RowsVisitor streamed;
    reader_.Stream(MPP_SAMPLE_PATH, streamed, options);
    ASSERT_EQ(streamed.sections.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const std::string key = k == 0 ? "tasks" : "resources";
        SCOPED_TRACE(key);
        // The asked names the section has, in its own order.
        std::vector<std::string> names;
        for (const mppfilter::Column& column : whole.Find(key)->section.columns)
            if (column.name == "Name" || column.name == "ID" || column.name == "Resource Name")
                names.push_back(column.name);
        EXPECT_EQ(names.size(), 2u);
        const mppfilter::Table* table = part.Find(key);
        ASSERT_NE(table, nullptr);
        std::vector<std::string> got;
        for (const mppfilter::Column& column : table->section.columns) got.push_back(column.name);
        EXPECT_EQ(got, names);
        const mppfilter::Table& full = *whole.Find(key);
        ASSERT_EQ(table->size(), full.size());
        ASSERT_EQ(streamed.sections[k].second.size(), full.size());
        for (size_t r = 0; r < full.size(); ++r) {
            ASSERT_EQ(table->width(r), names.size());
            for (size_t c = 0; c < names.size(); ++c) {
                ExpectSameCell(*table->Get(r, names[c]), *full.Get(r, names[c]), names[c]);
                ExpectSameCell(streamed.sections[k].second[r].cells[c], *full.Get(r, names[c]), names[c]);
            }
        }
    }
    options.sections = {"no such section"};
    EXPECT_TRUE(reader_.Read(MPP_SAMPLE_PATH, options).tables.empty());
    options.sections.clear();
    options.columns = {"No such column"};
    const mppfilter::Project none = reader_.Read(MPP_SAMPLE_PATH, options);
    ASSERT_EQ(none.tables.size(), whole.tables.size());
    for (const mppfilter::Table& table : none.tables) {
        EXPECT_TRUE(table.section.columns.empty());
        EXPECT_TRUE(table.columns().empty());
    }
}

// The columns of the record sections carry the types the filter declared; the document summary
// declares none, and a reading without the value forms asks for none: date columns are still
// dates there by their field kind.
TEST_F(Reading, ColumnsCarryTheirDeclaredTypes) {
    struct Case {
        const char* section;
        const char* column;
        CellType type;
    };
    const Case cases[] = {
        {"tasks", "Name", CellType::kText},
        {"tasks", "ID", CellType::kInteger},
        {"tasks", "Start", CellType::kDateTime},
        {"tasks", "Deadline", CellType::kDateTime},
        {"tasks", "Duration", CellType::kDuration},
        {"tasks", "Cost", CellType::kReal},
        {"tasks", "Milestone", CellType::kFlag},
        {"resources", "Standard Rate", CellType::kReal},
        {"assignments", "Work", CellType::kDuration},
        // The document summary's fields are the project summary task's, typed as its columns.
        {"summary", "Start", CellType::kDateTime},
        {"summary", "Duration", CellType::kDuration},
        {"summary", "Work", CellType::kDuration},
        {"summary", "Cost", CellType::kReal},
        {"summary", "% Complete", CellType::kInteger},
    };
    mppfilter::Options plain;
    plain.value_forms = false;
    const mppfilter::Project typed = reader_.Read(MPP_SAMPLE_PATH);
    const mppfilter::Project untyped = reader_.Read(MPP_SAMPLE_PATH, plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.column);
        for (const mppfilter::Project* project : {&typed, &untyped}) {
            const mppfilter::Table* table = project->Find(c.section);
            ASSERT_NE(table, nullptr);
            const int at = table->section.ColumnIndex(c.column);
            ASSERT_GE(at, 0);
            const bool by_kind = c.type == CellType::kDateTime;
            EXPECT_EQ(table->section.columns[static_cast<size_t>(at)].type,
                      project == &typed || by_kind ? c.type : CellType::kEmpty);
        }
    }
}

// The same file read from bytes, and streamed, gives the same tables; the stream tells the
// sections and ends complete.
TEST_F(Reading, BytesAndStreamGiveTheSameTables) {
    const mppfilter::Project whole = reader_.Read(MPP_SAMPLE_PATH);
    // The name given with the bytes stands for the file's (the tasks' file-name column shows it).
    const std::string name = fs::path(MPP_SAMPLE_PATH).filename().string();
    const mppfilter::Project from_bytes = reader_.Read(FileBytes(MPP_SAMPLE_PATH), name);
    EXPECT_EQ(from_bytes.file.path, name);
    ASSERT_EQ(from_bytes.tables.size(), whole.tables.size());
    for (size_t t = 0; t < whole.tables.size(); ++t) {
        ASSERT_EQ(from_bytes.tables[t].size(), whole.tables[t].size());
        for (size_t r = 0; r < whole.tables[t].size(); ++r)
            for (size_t c = 0; c < whole.tables[t].row(r).cells.size(); ++c)
                EXPECT_EQ(from_bytes.tables[t].row(r).cells[c].text, whole.tables[t].row(r).cells[c].text);
    }

    struct Events : mppfilter::Visitor {
        std::vector<std::string> seen;
        void OnBegin(const mppfilter::FileInfo& file) override {
            seen.push_back("begin " + std::to_string(file.file_id));
        }
        void OnSectionBegin(const mppfilter::Section& section) override { seen.push_back(section.key); }
        void OnRecord(const mppfilter::Section&, const mppfilter::Row&) override { ++records; }
        void OnEnd(bool opened, bool complete) override {
            seen.push_back(std::string("end ") + (opened ? "opened" : "") + (complete ? " complete" : ""));
        }
        size_t records = 0;
    } events;
    reader_.Stream(MPP_SAMPLE_PATH, events);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"begin 1228", "summary", "tasks", "resources", "assignments",
                                                     "project", "links", "end opened complete"}));
    size_t rows = 0;
    for (const mppfilter::Table& table : whole.tables) rows += table.size();
    EXPECT_EQ(events.records, rows);

    // Read and discarded, from the file and from its bytes: the same sections and records.
    for (const mppfilter::Progress& discarded :
         {reader_.Discard(MPP_SAMPLE_PATH), reader_.Discard(FileBytes(MPP_SAMPLE_PATH), name)}) {
        EXPECT_EQ(discarded.sections, whole.tables.size());
        EXPECT_EQ(discarded.records, rows);
    }
    EXPECT_EQ(mpp::host::LiveStorageObjectCount(), 0u);
}

// A visitor that wants no typed cells gets every cell's text, number and bare_number as a
// typed reading has them, and no types.
TEST_F(Reading, UntypedCellsKeepTheirTexts) {
    const mppfilter::Project typed = reader_.Read(MPP_SAMPLE_PATH);
    struct Untyped : mppfilter::Visitor {
        std::vector<std::vector<mppfilter::Cell>> rows;
        void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override { rows.push_back(row.cells); }
        bool TypedCells() const override { return false; }
    } untyped;
    reader_.Stream(MPP_SAMPLE_PATH, untyped);
    size_t r = 0, typed_cells = 0;
    for (const mppfilter::Table& table : typed.tables) {
        for (const mppfilter::Row& row : table.rows()) {
            ASSERT_LT(r, untyped.rows.size());
            const std::vector<mppfilter::Cell>& cells = untyped.rows[r++];
            ASSERT_EQ(cells.size(), row.cells.size());
            for (size_t c = 0; c < cells.size(); ++c) {
                SCOPED_TRACE(table.section.key + " row " + std::to_string(r) + " cell " + std::to_string(c));
                EXPECT_EQ(cells[c].text, row.cells[c].text);
                EXPECT_EQ(cells[c].number, row.cells[c].number);
                EXPECT_EQ(cells[c].bare_number, row.cells[c].bare_number);
                EXPECT_EQ(cells[c].type, CellType::kEmpty);
                if (row.cells[c].type != CellType::kEmpty) ++typed_cells;
            }
        }
    }
    EXPECT_EQ(r, untyped.rows.size());
    EXPECT_GT(typed_cells, 0u);
}

TEST_F(Reading, ErrorsCarryTheirCategory) {
    // Summary information and a root storage of this name, with a Props stream.
    auto project = [&](const std::string& name, const std::string& root, uint32_t security) {
        using namespace mpp::fixtures;
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(WriteCompoundFile(
            Root({SummaryInformationStream({LpstrProperty(kPidTitle, "t"), SecurityProperty(security)}),
                  Storage(root, {Stream("Props", {0, 0, 0, 0})})}),
            path));
        return path;
    };
    struct Case {
        const char* what;
        std::string path;
        uint16_t file_id;  // the FileId asked for; 0: identified
        ErrorCategory category;
        const char* cause;
        std::string format;
    } cases[] = {
        {"missing", (dir_ / "missing.mpp").string(), 0, ErrorCategory::kUnreadable, "No such file or directory", ""},
        {"a directory", dir_.string(), 0, ErrorCategory::kUnreadable, "Is a directory", ""},
        {"text", Write("notes.mpp", "not a project\n"), 0, ErrorCategory::kNotProject, "not an OLE2", ""},
        {"no project storage", project("other.mpp", "Workbook", 0), 0, ErrorCategory::kNotProject, "no project storage",
         ""},
        {"protected", project("locked.mpp", "   114", 1), 0, ErrorCategory::kPassword, "password-protected",
         "Microsoft Project 2010 (1228)"},
        {"2007 file read as 2000", project("p2007.mpp", "   112", 0), 1224, ErrorCategory::kVersionMismatch,
         "does not match", "Microsoft Project 2000 (1224)"},
    };
    // Read whole, or read and discarded: the same error.
    for (const Case& c : cases)
        for (const bool discard : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (discard ? ", discarded" : ""));
            try {
                mppfilter::Options options;
                options.file_id = c.file_id;
                if (discard)
                    reader_.Discard(c.path, options);
                else
                    reader_.Read(c.path, options);
                ADD_FAILURE() << "no error";
            } catch (const mppfilter::Error& e) {
                EXPECT_EQ(e.category(), c.category);
                EXPECT_NE(e.cause().find(c.cause), std::string::npos) << e.cause();
                EXPECT_EQ(e.file(), c.path);
                EXPECT_EQ(e.format(), c.format);
                EXPECT_EQ(std::string(e.what()), c.path + ": " + (c.format.empty() ? "" : c.format + ": ") + e.cause());
            }
        }
    EXPECT_EQ(mpp::host::LiveStorageObjectCount(), 0u);
    try {
        mppfilter::Reader missing((dir_ / "nothing.so").string());
        ADD_FAILURE() << "loaded";
    } catch (const mppfilter::Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::kNoFilter);
        EXPECT_EQ(mppfilter::CategoryName(e.category()), "no filter");
    }
}

// An exception a visitor throws does not unwind through the filter: the reading ends, the file
// is let go, and the caller receives the exception.
TEST_F(Reading, VisitorExceptionReachesTheCaller) {
    struct Thrower : mppfilter::Visitor {
        void OnRecord(const mppfilter::Section& section, const mppfilter::Row&) override {
            // Thrown at the first record of the second section, so the summary has been delivered
            // and the filter is in the middle of its output.
            if (section.key == "tasks") throw std::runtime_error("enough");
            ++before;
        }
        void OnEnd(bool, bool) override { ended = true; }
        int before = 0;
        bool ended = false;
    } thrower;
    // EXPECT_THROW checks only the type of the exception. The inner try compares the message, then
    // throws the same exception on for the outer check.
    EXPECT_THROW(
        {
            try {
                reader_.Stream(MPP_SAMPLE_PATH, thrower);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "enough");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(thrower.before, 1) << "the summary's record only";
    // OnEnd comes even after the visitor's own exception, so a visitor can rely on it to finish
    // its work.
    EXPECT_TRUE(thrower.ended);
    EXPECT_EQ(mpp::host::LiveStorageObjectCount(), 0u);
}

// Memory that runs out at any allocation of the filter: the reading stops with the out-of-memory
// category and tells how far it got, the visitor has its end, and nothing is left held.
TEST_F(Reading, OutOfMemoryTellsHowFarReadingGot) {
    struct Ends : mppfilter::Visitor {
        void OnEnd(bool, bool complete) override {
            completes += complete;
            ++ends;
        }
        int ends = 0, completes = 0;
    };
    const uint64_t handles = mpp::host::LiveHandleCount();
    bool after_records = false, failed = false;
    for (uint64_t at = 1; at < 200; ++at) {
        Ends ends;
        mpp::host::FailAllocationAfter(at);
        try {
            reader_.Stream(MPP_SAMPLE_PATH, ends);
            mpp::host::FailAllocationAfter(0);
            EXPECT_EQ(ends.completes, 1);
        } catch (const mppfilter::Error& e) {
            mpp::host::FailAllocationAfter(0);
            failed = true;
            ASSERT_EQ(e.category(), ErrorCategory::kOutOfMemory) << at << ": " << e.what();
            EXPECT_EQ(ends.completes, 0);
            EXPECT_LE(e.progress().sections, 6u);
            if (e.progress().records > 0) {
                after_records = true;
                EXPECT_FALSE(e.progress().section.empty());
            }
        }
        EXPECT_EQ(ends.ends, 1) << at;
        EXPECT_EQ(mpp::host::LiveHandleCount(), handles) << at;
        EXPECT_EQ(mpp::host::LiveStorageObjectCount(), 0u) << at;
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(after_records) << "some allocation fails after records were delivered";
}

// Every reading asks the filter for its value forms: the trace shows each date's time of day
// after its day, the marks before missing values and flags, and names without indentation. A
// reading with the forms off gets the filter's plain calls, and its cells read as such.
TEST_F(Reading, ValueFormsAreAskedForUnlessTurnedOff) {
    struct Calls {
        size_t times = 0, missing = 0, flags = 0;
        bool indented_name = false;
    };
    const auto read = [&](bool forms, mppfilter::Project* project) {
        Calls calls;
        mppfilter::Options options;
        options.value_forms = forms;
        int spaces = -1;  // the spaces a field began with so far; -1: past them
        options.trace = [&](const std::string& line) {
            calls.times += line.rfind("99 Attribute 85 ", 0) == 0;
            calls.missing += line == "2 Special 0x202";
            calls.flags += line == "2 Special 0x203";
            // "Lay the foundations" is at level 2: its field begins with eight spaces.
            if (line == "103 FieldBegin")
                spaces = 0;
            else if (spaces >= 0 && line == "1 Char ' '")
                calls.indented_name |= ++spaces == 8;
            else
                spaces = -1;
        };
        *project = reader_.Read(MPP_SAMPLE_PATH, options);
        return calls;
    };
    mppfilter::Project with, without;
    const Calls asked = read(true, &with);
    const Calls plain = read(false, &without);
    EXPECT_GT(asked.times, 0u);
    EXPECT_GT(asked.missing, 0u);
    EXPECT_GT(asked.flags, 0u);
    EXPECT_FALSE(asked.indented_name);
    EXPECT_EQ(plain.times, 0u);
    EXPECT_EQ(plain.missing, 0u);
    EXPECT_EQ(plain.flags, 0u);
    EXPECT_TRUE(plain.indented_name);

    const mppfilter::Table* tasks = without.Find("tasks");
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->Get(2, "Name")->text, "        Lay the foundations");
    EXPECT_EQ(tasks->Get(4, "Start")->date_time().ToString(), "2026-01-15");
    EXPECT_FALSE(tasks->Get(4, "Start")->date_time().has_time);
    EXPECT_EQ(tasks->Get(4, "Actual Start")->type, CellType::kText);  // the word "NA"
    EXPECT_FALSE(tasks->Get(4, "Actual Start")->missing);
    EXPECT_EQ(tasks->Get(4, "Milestone")->type, CellType::kText);  // the word "No"
    EXPECT_EQ(with.Find("tasks")->Get(4, "Start")->date_time().ToString(), "2026-01-15T08:00");
}

// A project of 7.5-hour days (saved in the 2000, 2007 and 2010 formats): its 10-day task is 75
// hours, its summary the same, counted with the project's own day, not 8 hours.
TEST_F(Reading, DurationHoursFollowTheProjectsDay) {
    for (const char* name : {"mpp9nulltasks.mpp", "mpp12nulltasks.mpp", "mpp14nulltasks.mpp"}) {
        SCOPED_TRACE(name);
        const fs::path path = fs::path(MPP_CORPUS_DIR) / "misc" / name;
        if (!fs::exists(path)) GTEST_SKIP() << "corpus file absent: " << path;
        const mppfilter::Project project = reader_.Read(path.string());
        const mppfilter::Table* tasks = project.Find("tasks");
        ASSERT_NE(tasks, nullptr);
        for (size_t row : {0u, 1u}) {
            const std::optional<mppfilter::Cell> duration = tasks->Get(row, "Duration");
            ASSERT_TRUE(duration.has_value());
            ASSERT_EQ(duration->type, CellType::kDuration);
            EXPECT_EQ(duration->text, "10 days");
            EXPECT_DOUBLE_EQ(duration->duration().amount, 10);
            EXPECT_DOUBLE_EQ(duration->duration().hours, 75);
        }
    }
}

// Threads share one reader, each reading its own files, with notes in different forms.
TEST_F(Reading, ThreadsReadAtTheSameTime) {
    const mppfilter::Project expected = reader_.Read(MPP_SAMPLE_PATH);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            mppfilter::Options options;
            options.notes = t % 2 == 0 ? mppfilter::NotesFormat::kRtf : mppfilter::NotesFormat::kText;
            for (int i = 0; i < 10; ++i) {
                const mppfilter::Project project = reader_.Read(MPP_SAMPLE_PATH, options);
                if (project.tables.size() != expected.tables.size()) ++mismatches;
                for (size_t k = 0; k < expected.tables.size() && k < project.tables.size(); ++k)
                    if (project.tables[k].size() != expected.tables[k].size() ||
                        project.tables[k].rows().back().cells.size() != expected.tables[k].rows().back().cells.size())
                        ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// A cell of a column of a declared type has that type or is empty (a material resource's work
// is a duration too: its quantity, hours NaN).
bool FitsColumn(CellType cell, CellType column) { return cell == column || cell == CellType::kEmpty; }

// A project read whole holds every cell as a visitor streamed it (the table takes the records
// as they come, not through the visitor's rows), over every real file.
TEST(CorpusReading, TablesHoldEveryCellAsStreamed) {
    const fs::path corpus = MPP_CORPUS_DIR;
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const mppfilter::Reader reader(MPP_FILTER_PATH);
    size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".mpp") continue;
        mppfilter::Project project;
        RowsVisitor streamed;
        try {
            project = reader.Read(entry.path().string());
            reader.Stream(entry.path().string(), streamed);
        } catch (const mppfilter::Error&) {
            continue;  // the files that cannot be read are others' tests
        }
        ASSERT_EQ(project.tables.size(), streamed.sections.size()) << entry.path();
        for (size_t t = 0; t < project.tables.size(); ++t) {
            const mppfilter::Table& table = project.tables[t];
            const std::vector<mppfilter::Row>& rows = streamed.sections[t].second;
            ASSERT_EQ(table.size(), rows.size()) << entry.path() << " " << table.section.key;
            for (size_t r = 0; r < rows.size(); ++r) {
                const mppfilter::Row row = table.row(r);
                ASSERT_EQ(row.cells.size(), rows[r].cells.size()) << entry.path() << " " << table.section.key;
                for (size_t c = 0; c < row.cells.size(); ++c) {
                    ExpectSameCell(row.cells[c], rows[r].cells[c],
                                   entry.path().string() + " " + table.section.key + " row " + std::to_string(r) +
                                       " column " + std::to_string(c));
                    EXPECT_EQ(table.columns()[c].text(r), rows[r].cells[c].text);
                }
            }
        }
        ++compared;
    }
    EXPECT_GT(compared, 300u);
}

// Over the real files: every file reads or fails with a category, wherever a cell is a
// duration its text shows the amount and the unit it was made of, every column of the record
// sections has its declared type and every cell fits it.
TEST(CorpusReading, EveryFileReadsWithTypedCells) {
    const fs::path corpus = MPP_CORPUS_DIR;
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const mppfilter::Reader reader(MPP_FILTER_PATH);
    size_t read = 0, durations = 0, dates = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".mpp") continue;
        try {
            const mppfilter::Project project = reader.Read(entry.path().string());
            ++read;
            for (const mppfilter::Table& table : project.tables) {
                const std::vector<mppfilter::Column>& columns = table.section.columns;
                if (table.section.key != "summary") {
                    for (const mppfilter::Column& column : columns)
                        EXPECT_NE(column.type, CellType::kEmpty) << entry.path() << " " << column.name;
                }
                for (const mppfilter::Row& row : table.rows()) {
                    for (size_t i = 0; i < row.cells.size() && i < columns.size(); ++i)
                        EXPECT_TRUE(columns[i].type == CellType::kEmpty ||
                                    FitsColumn(row.cells[i].type, columns[i].type))
                            << entry.path() << " " << table.section.key << " " << columns[i].name << ": \""
                            << row.cells[i].text << "\" of type " << static_cast<int>(row.cells[i].type);
                    for (const mppfilter::Cell& cell : row.cells) {
                        if (cell.type == CellType::kDuration) {
                            ++durations;
                            EXPECT_NE(cell.text.find(cell.duration().unit), std::string::npos) << cell.text;
                        } else if (cell.type == CellType::kDateTime) {
                            ++dates;
                            EXPECT_EQ(cell.text, cell.date_time().ToString());
                        }
                    }
                }
            }
        } catch (const mppfilter::Error& e) {
            EXPECT_NE(e.category(), ErrorCategory::kOutOfMemory) << e.what();
            EXPECT_NE(e.category(), ErrorCategory::kDamaged) << e.what();
        }
    }
    EXPECT_GT(read, 300u);
    EXPECT_GT(durations, 0u);
    EXPECT_GT(dates, 0u);
}

}  // namespace
