// mppcat's writers over documents made up in code and delivered through the host's output
// routines and the model: the JSON contract, JSON Lines, CSV files, the terminal summary and
// the extraction of embedded items.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "host/api/api_bridge.h"
#include "host/model/model.h"
#include "tests/model/feed.h"
#include "tests/mppcat/temp_directory.h"
#include "tools/mppcat/writer.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;
using nlohmann::json;

// Model, section filter and writer in the order mppcat connects them, the model's stream passed
// on in the library's public types as the library's reading does.
class Pipeline {
public:
    // The writer is passed as a factory function because it needs the address of the destination,
    // which exists only once this object holds it. An empty list of sections lets them all
    // through.
    Pipeline(std::unique_ptr<mppcat::Writer> (*make)(mppcat::Destination*), mppcat::Destination destination,
             std::vector<std::string> sections = {})
        : destination_(std::move(destination)),
          writer_(make(&destination_)),
          filter_(std::move(sections), writer_.get()),
          bridge_(&filter_),
          model_(&bridge_),
          feed_(&model_) {
        // The writer gets the file's opening data directly, ahead of anything that is fed through
        // the model.
        writer_->OnBegin({"plan.mpp", 1228, "Microsoft Project 2010"});
    }
    Feed& feed() { return feed_; }
    mpp::host::ModelSink& model() { return model_; }
    mppcat::Writer& writer() { return *writer_; }
    // The model is finished first so that whatever it passes on at that point reaches the writer
    // before OnEnd. The flags stand for a refused file (opened false) and for one cut short
    // (opened true, complete false).
    void Finish(bool opened = true, bool complete = true) {
        model_.Finish();
        writer_->OnEnd(opened, complete);
    }

private:
    // Members are built in the order declared here, and each stage is given a pointer to the one
    // before it. Moving writer_ above destination_, or filter_ above writer_, would use a member
    // that is not built yet. Destruction runs the other way, so a stage goes before the one it
    // points to.
    mppcat::Destination destination_;
    std::unique_ptr<mppcat::Writer> writer_;
    mppcat::SectionFilter filter_;
    mpp::host::VisitorBridge bridge_;
    mpp::host::ModelSink model_;
    Feed feed_;
};

// A small document: the summary, two tasks (one a record without fields between them) and a
// resource.
void DeliverPlan(Feed& feed) {
    feed.Section(u"Document Summary", {{u"Title", kSummaryKind}, {u"Author", kSummaryKind}}, 0);
    feed.TextField(u"Plan, \"final\"");
    feed.TextField(u"");
    feed.EndRecord();
    feed.EndSection();
    feed.Section(u"Tasks", {{u"ID", kTextKind},
                            {u"Name", kTextKind},
                            {u"Duration", kFloatKind},
                            {u"Start", kDateKind},
                            {u"Cost", kDoubleKind}});
    feed.ValueField(uint32_t{1});
    feed.TextField(u"Design\nphase");
    feed.ValueField(5.0f, u" days");
    feed.ValueField(int32_t{11273});
    feed.ValueField(1234.5);
    feed.EndRecord();
    feed.EndRecord();
    feed.ValueField(uint32_t{2});
    feed.TextField(u"    Build");
    feed.ValueField(0.5f, u" hrs");
    feed.Begin();
    feed.Chars(u"NA");
    feed.End();
    feed.Begin();
    feed.End();
    feed.EndRecord();
    feed.EndSection();
    feed.Section(u"Resources", {{u"Resource Name", kTextKind}, {u"Standard Rate", kDoubleKind}});
    feed.TextField(u"Ann");
    feed.ValueField(40.0, u"/hr");
    feed.EndRecord();
    feed.EndSection();
    feed.EndDocument();
}

// Each byte becomes one unit without any decoding. The cast through unsigned char matters where
// char is signed: byte C3 must become 0x00C3, not 0xFFC3.
std::vector<uint16_t> Units(std::string_view bytes) {
    std::vector<uint16_t> units;
    for (char c : bytes) units.push_back(static_cast<unsigned char>(c));
    return units;
}

// The document's properties as the filter sends them (before the first section), a value of
// every form, then the plan, with two embedded items between its summary and its tasks.
void DeliverPlanWithProperties(Feed& feed, mpp::host::ModelSink& model) {
    constexpr uint32_t kCp1252 = 0x14E40100;
    using mpp::host::kIntegerLayout;
    feed.PropertyBegin(6, 6);
    feed.Charset(kCp1252);
    feed.Run(Units("Plan, \"final\""), kCp1252);
    feed.PropertyEnd(6);
    feed.PropertyBegin(4, 4);
    feed.HandOver({0x5C71, 0x7530}, MPP_CHARSET_UTF16);
    feed.PropertyEnd(4);
    feed.PropertyBegin(61, 61);
    feed.Run(Units("Acme"), kCp1252);
    feed.PropertyEnd(61);
    feed.PropertyBegin(0x400017, 23);
    feed.DateValue(145731.0 + (13 * 3600 + 17 * 60 + 5) / 86400.0);
    feed.PropertyEnd(0x400017);
    feed.PropertyBegin(0x400021, 33);  // never printed: no value
    feed.PropertyEnd(0x400021);
    feed.PropertyBegin(0x40001C, 28);
    feed.TypedPrefix(kIntegerLayout);
    feed.TypedDouble(10.0);
    feed.PropertyEnd(0x40001C);
    feed.PropertyBegin(0x30033, 51);
    feed.TypedPrefix(kIntegerLayout);
    feed.TypedU32(0);
    feed.PropertyEnd(0x30033);
    feed.PropertyBegin(0xB0049, 73);
    feed.HostString(mpp::host::kHostStringYes);
    feed.PropertyEnd(0xB0049);
    feed.PropertyBegin(0x50205, 517);
    feed.PropertyName(0x50205, 517, Units("CustomFloat"), kCp1252);
    feed.TypedPrefix(mpp::host::kRealLayout);
    feed.TypedDouble(1.5);
    feed.PropertyEnd(0x50205);
    feed.PropertyBegin(0x101E0208, 520);
    feed.PropertyName(0x101E0208, 520, Units("Keys"), kCp1252);
    feed.Run(Units("A\x0E"
                   "B"),
             kCp1252);
    feed.PropertyEnd(0x101E0208);

    feed.Section(u"Document Summary", {{u"Title", kSummaryKind}}, 0);
    feed.TextField(u"Plan");
    feed.EndRecord();
    feed.EndSection();
    feed.ItemKind(14, 1);
    feed.Item(0x30000001, 1);
    feed.GroupBegin(mpp::host::kItemGroup, 0x30000001);
    model.ConvertedBytes(std::vector<uint8_t>{'{', '\\', 'r', 't', 'f', '1', ' ', 'P', '}', 0});
    feed.Run({'P', 'a', 'g', 'e', ' ', '&', 'P'}, MPP_CHARSET_UTF16);
    feed.GroupEnd(mpp::host::kItemGroup, 0x30000001);
    feed.GroupBegin(mpp::host::kItemGroup, 0x30000006);
    model.ConvertedBytes(std::vector<uint8_t>{'{', '}'});
    feed.GroupEnd(mpp::host::kItemGroup, 0x30000006);
    feed.Section(u"Tasks", {{u"Name", kTextKind}});
    feed.TextField(u"Design");
    feed.EndRecord();
    feed.EndSection();
    feed.EndDocument();
}

TEST(WriterText, JsonStrings) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\tnew\nline\r", "\"tab\\tnew\\nline\\r\""},
        {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
        {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "\"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\""},
        // Not UTF-8: a stray continuation byte, an overlong form, a surrogate, a cut sequence.
        {"a\x80z", "\"a\\ufffdz\""},
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"\xE6\x97", "\"\\ufffd\\ufffd\""},
    };
    for (const auto& [in, out] : cases) {
        std::string s;
        mppcat::AppendJsonString(&s, in);
        EXPECT_EQ(s, out);
        EXPECT_TRUE(json::accept(s)) << s;
        // Appended after what the text already holds, not over it.
        std::string row = "[1,";
        mppcat::AppendJsonString(&row, in);
        EXPECT_EQ(row, "[1," + out);
    }
}

TEST(WriterText, CsvFields) {
    // A comma, a quote, a line feed or a carriage return puts the field in quotes, with inner
    // quotes doubled. Leading and trailing spaces are kept and need no quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {" padded ", " padded "},
    };
    for (const auto& [in, out] : cases) {
        std::string s;
        mppcat::AppendCsvField(&s, in);
        EXPECT_EQ(s, out);
    }
}

TEST(JsonWriter, DocumentShape) {
    std::ostringstream out;
    Pipeline p(mppcat::MakeJsonWriter, mppcat::Destination::Stdout(out));
    DeliverPlan(p.feed());
    p.Finish();
    const json doc = json::parse(out.str());
    const json expected = {
        {"file", "plan.mpp"},
        {"fileId", 1228},
        {"format", "Microsoft Project 2010"},
        {"properties", json::array()},
        {"sections",
         {{{"key", "summary"},
           {"name", "Document Summary"},
           {"columns", {"Title", "Author"}},
           {"rows", json::array({json::array({"Plan, \"final\"", ""})})}},
          {{"key", "tasks"},
           {"name", "Tasks"},
           {"columns", {"ID", "Name", "Duration", "Start", "Cost"}},
           {"rows", {{1, "Design\nphase", "5 days", "2014-11-11", 1234.5}, {2, "    Build", "0.5 hrs", "NA", ""}}}},
          {{"key", "resources"},
           {"name", "Resources"},
           {"columns", {"Resource Name", "Standard Rate"}},
           {"rows", json::array({json::array({"Ann", "40/hr"})})}}}},
        {"items", json::array()},
    };
    EXPECT_EQ(doc, expected) << doc.dump(1);
    size_t at = 0;
    for (const char* key : {"\"file\"", "\"fileId\"", "\"format\"", "\"properties\"", "\"sections\"", "\"items\""}) {
        const size_t found = out.str().find(key, at);
        EXPECT_NE(found, std::string::npos) << key << " missing or out of the contract's order";
        at = found;
    }
}

// Texts as strings, integers, reals and elapsed minutes as numbers, booleans as true and false,
// moments as ISO strings in UTC, vectors as arrays, nothing as null; the items with their kind,
// size and text, after the sections.
TEST(JsonWriter, PropertiesAndItems) {
    std::ostringstream out;
    Pipeline p(mppcat::MakeJsonWriter, mppcat::Destination::Stdout(out), {"tasks"});
    DeliverPlanWithProperties(p.feed(), p.model());
    p.Finish();
    const json doc = json::parse(out.str());
    const json properties = json::parse(R"([
        {"code": 6, "name": "Title", "value": "Plan, \"final\""},
        {"code": 4, "name": "Author", "value": "\u5c71\u7530"},
        {"code": 61, "name": "Company", "value": "Acme"},
        {"code": 23, "name": "Created", "value": "2000-01-01T13:17:05Z"},
        {"code": 33, "name": "Last Printed", "value": null},
        {"code": 28, "name": "Total Editing Time", "value": 10},
        {"code": 51, "name": "Security", "value": 0},
        {"code": 73, "name": "Links Up To Date", "value": true},
        {"code": 517, "name": "CustomFloat", "value": 1.5},
        {"code": 520, "name": "Keys", "value": ["A", "B"]}])");
    EXPECT_EQ(doc["properties"], properties) << doc["properties"].dump(1);
    const json items = json::parse(R"([
        {"id": 805306369, "kind": 0, "size": 10, "text": "Page &P"},
        {"id": 805306374, "kind": 2, "size": 2, "text": ""}])");
    EXPECT_EQ(doc["items"], items) << doc["items"].dump(1);
    // The section filter chose the tasks; properties and items are no section.
    ASSERT_EQ(doc["sections"].size(), 1u);
    EXPECT_EQ(doc["sections"][0]["key"], "tasks");
}

TEST(JsonWriter, RefusedFileWritesNothingAndCutShortStaysValid) {
    std::ostringstream refused;
    {
        // The pipeline's constructor has already sent OnBegin, so the writer must hold its opening
        // back until it knows that the file was opened. The inner scope destroys the pipeline
        // before the stream is examined, which would also reveal output written on destruction.
        Pipeline p(mppcat::MakeJsonWriter, mppcat::Destination::Stdout(refused));
        p.Finish(/*opened=*/false, /*complete=*/false);
    }
    EXPECT_EQ(refused.str(), "");

    std::ostringstream cut;
    Pipeline p(mppcat::MakeJsonWriter, mppcat::Destination::Stdout(cut));
    p.feed().Section(u"Tasks", {{u"Name", kTextKind}});
    p.feed().TextField(u"A");
    p.feed().EndRecord();
    // The record of B is never ended, nor is its section. The unfinished record is dropped, the
    // row of A stays, and the writer still closes the JSON so that it parses.
    p.feed().TextField(u"B");  // the fatal error came here
    p.Finish(/*opened=*/true, /*complete=*/false);
    const json doc = json::parse(cut.str());
    EXPECT_EQ(doc["sections"][0]["rows"], json({{"A"}}));
}

TEST(JsonWriter, SectionFilterKeepsTheChosenSections) {
    std::ostringstream out;
    // The names are given in the opposite order to the document's; the result keeps the order of
    // the document.
    Pipeline p(mppcat::MakeJsonWriter, mppcat::Destination::Stdout(out), {"resources", "summary"});
    DeliverPlan(p.feed());
    p.Finish();
    const json doc = json::parse(out.str());
    ASSERT_EQ(doc["sections"].size(), 2u);
    EXPECT_EQ(doc["sections"][0]["key"], "summary");
    EXPECT_EQ(doc["sections"][1]["key"], "resources");
}

TEST(JsonlWriter, ObjectPerRecordWithUniqueKeys) {
    std::ostringstream out;
    Pipeline p(mppcat::MakeJsonlWriter, mppcat::Destination::Stdout(out));
    DeliverPlan(p.feed());
    p.feed().Section(u"Document Summary", {{u"", kSummaryKind}, {u"Title", kSummaryKind}, {u"Title", kSummaryKind}}, 0);
    for (const char16_t* text : {u"a", u"b", u"c", u"extra"}) p.feed().TextField(text);
    p.feed().EndRecord();
    p.Finish();

    std::vector<json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(
        lines[0],
        json::parse(
            R"({"file":"plan.mpp","section":"summary","row":0,"fields":{"Title":"Plan, \"final\"","Author":""}})"));
    EXPECT_EQ(lines[2], json::parse(R"({"file":"plan.mpp","section":"tasks","row":1,"fields":
        {"ID":2,"Name":"    Build","Duration":"0.5 hrs","Start":"NA","Cost":""}})"));
    EXPECT_EQ(lines[3]["section"], "resources");
    EXPECT_EQ(lines[4]["fields"], json::parse(R"j({"Field 1":"a","Title":"b","Title (2)":"c","Field 4":"extra"})j"));
}

// Money, a duration in its own unit and a text of spaces, as each writer shows them: JSON and
// JSON Lines give money as its number and the duration as its text, CSV both as their text,
// and a text of spaces is empty everywhere.
void DeliverShownValues(Feed& feed) {
    feed.Section(u"Tasks", {{u"Cost", kDoubleKind}, {u"Duration", kFloatKind}, {u"Notes", kTextKind}});
    const double cost = 1234.5;
    // The number goes in first, and the special code after it tells how the characters that follow
    // relate to it. With MPP_SPECIAL_SHOWN_NUMBER JSON keeps the number 1234.5; with
    // MPP_SPECIAL_SHOWN_TEXT below, the 16 gives way to "2 days?".
    feed.Value(&cost);
    feed.Special(MPP_SPECIAL_SHOWN_NUMBER);
    feed.Chars(u"\u00a31,234.50");
    feed.End();
    const float hours = 16;
    feed.Value(&hours);
    feed.Special(MPP_SPECIAL_SHOWN_TEXT);
    feed.Chars(u"2 days?");
    feed.End();
    feed.TextField(u" ");
    feed.EndRecord();
    feed.EndSection();
}

TEST(Writers, MoneyDurationsAndBlankTextsByWriter) {
    struct Case {
        const char* writer;
        std::unique_ptr<mppcat::Writer> (*make)(mppcat::Destination*);
        std::string expected;  // the record, as it begins its line
    };
    const Case cases[] = {
        {"json", mppcat::MakeJsonWriter, R"([1234.5,"2 days?",""])"},
        {"jsonl", mppcat::MakeJsonlWriter,
         R"({"file":"plan.mpp","section":"tasks","row":0,"fields":{"Cost":1234.5,"Duration":"2 days?","Notes":""}})"},
        {"csv", mppcat::MakeCsvWriter,
         "\"\xC2\xA3"
         "1,234.50\",2 days?,\r"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Pipeline p(c.make, mppcat::Destination::Stdout(out));
        DeliverShownValues(p.feed());
        p.Finish();
        EXPECT_NE(("\n" + out.str()).find("\n" + c.expected), std::string::npos) << c.writer << ":\n" << out.str();
    }
}

// A task as the filter sends it when the host asks for the value forms: its name as stored and
// its outline level, a start with its time of day, a missing finish and a missing start of
// another column (its word a blank), a flag.
void DeliverMarkedTask(Feed& feed) {
    feed.Section(u"Tasks", {{u"ID", kTextKind},
                            {u"Name", kTextKind},
                            {u"Outline Level", kTextKind},
                            {u"Start", kDateKind},
                            {u"Finish", kDateKind},
                            {u"Early Start", kDateKind},
                            {u"Milestone", kTextKind}});
    feed.ValueField(uint32_t{3});
    feed.TextField(u"Build");
    feed.ValueField(uint32_t{2});
    const uint32_t day = 11273;
    feed.Value(&day);
    feed.Attribute(MPP_ATTR_TIME_OF_DAY, 4800);
    feed.End();
    for (const char16_t* word : {u"NA", u" "}) {
        feed.Begin();
        feed.Special(MPP_SPECIAL_MISSING);
        feed.Chars(word);
        feed.End();
    }
    feed.Begin();
    feed.Special(MPP_SPECIAL_FLAG);
    feed.Chars(u"Yes");
    feed.End();
    feed.EndRecord();
    feed.EndSection();
    feed.EndDocument();
}

// A date-time is ISO 8601 with its time in every writer; a value the field does not have is
// null in JSON and JSON Lines and an empty field in CSV.
TEST(Writers, DateTimesAndMissingValuesByWriter) {
    struct Case {
        const char* writer;
        std::unique_ptr<mppcat::Writer> (*make)(mppcat::Destination*);
        std::string expected;  // the record, as it begins its line
    };
    const Case cases[] = {
        {"json", mppcat::MakeJsonWriter, R"([3,"Build",2,"2014-11-11T08:00",null,null,"Yes"])"},
        {"jsonl", mppcat::MakeJsonlWriter,
         R"({"file":"plan.mpp","section":"tasks","row":0,"fields":{"ID":3,"Name":"Build","Outline Level":2,)"
         R"("Start":"2014-11-11T08:00","Finish":null,"Early Start":null,"Milestone":"Yes"}})"},
        {"csv", mppcat::MakeCsvWriter, "3,Build,2,2014-11-11T08:00,,,Yes\r"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Pipeline p(c.make, mppcat::Destination::Stdout(out));
        DeliverMarkedTask(p.feed());
        p.Finish();
        EXPECT_NE(("\n" + out.str()).find("\n" + c.expected), std::string::npos) << c.writer << ":\n" << out.str();
    }
}

using CsvWriter = mpp::testing::TempDirectory;

TEST_F(CsvWriter, FilePerSectionNamedByItsKey) {
    Pipeline p(mppcat::MakeCsvWriter, mppcat::Destination::Directory(dir_ / "out"));
    DeliverPlan(p.feed());
    p.feed().Section(u"Tasks", {{u"Name", kTextKind}});  // a second task table does not overwrite the first
    p.feed().TextField(u"again");
    p.feed().EndRecord();
    p.feed().EndSection();
    p.Finish();
    EXPECT_EQ(p.writer().error(), "");

    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "out")) names.insert(e.path().filename().string());
    EXPECT_EQ(names,
              (std::set<std::string>{"summary.csv", "tasks.csv", "resources.csv", "tasks-2.csv", "properties.csv"}));
    EXPECT_EQ(Read(dir_ / "out" / "summary.csv"), "Title,Author\r\n\"Plan, \"\"final\"\"\",\r\n");
    EXPECT_EQ(Read(dir_ / "out" / "tasks.csv"),
              "ID,Name,Duration,Start,Cost\r\n"
              "1,\"Design\nphase\",5 days,2014-11-11,1234.5\r\n"
              "2,    Build,0.5 hrs,NA,\r\n");
    EXPECT_EQ(Read(dir_ / "out" / "tasks-2.csv"), "Name\r\nagain\r\n");
}

TEST_F(CsvWriter, PropertiesFileInTheDirectoryOnly) {
    Pipeline p(mppcat::MakeCsvWriter, mppcat::Destination::Directory(dir_ / "out"));
    DeliverPlanWithProperties(p.feed(), p.model());
    p.Finish();
    EXPECT_EQ(p.writer().error(), "");
    EXPECT_EQ(Read(dir_ / "out" / "properties.csv"),
              "code,name,value\r\n"
              "6,Title,\"Plan, \"\"final\"\"\"\r\n"
              "4,Author,\xE5\xB1\xB1\xE7\x94\xB0\r\n"
              "61,Company,Acme\r\n"
              "23,Created,2000-01-01T13:17:05Z\r\n"
              "33,Last Printed,\r\n"
              "28,Total Editing Time,10\r\n"
              "51,Security,0\r\n"
              "73,Links Up To Date,Yes\r\n"
              "517,CustomFloat,1.5\r\n"
              "520,Keys,A; B\r\n");
    EXPECT_EQ(Read(dir_ / "out" / "tasks.csv"), "Name\r\nDesign\r\n");

    // On stdout CSV holds its one section and nothing else.
    std::ostringstream out;
    // The filter leaves a single section, since the document has a summary as well as the tasks.
    // The properties, which get a file of their own in a directory, do not appear here at all.
    Pipeline one(mppcat::MakeCsvWriter, mppcat::Destination::Stdout(out), {"tasks"});
    DeliverPlanWithProperties(one.feed(), one.model());
    one.Finish();
    EXPECT_EQ(out.str(), "Name\r\nDesign\r\n");
}

// A link planted in the output directory does not take mppcat's writes elsewhere.
TEST_F(CsvWriter, LinkInTheDirectoryIsNotFollowed) {
    fs::create_directories(dir_ / "out");
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the writer runs.
    std::ofstream(dir_ / "elsewhere") << "keep";
    fs::create_symlink(dir_ / "elsewhere", dir_ / "out" / "properties.csv");
    Pipeline p(mppcat::MakeCsvWriter, mppcat::Destination::Directory(dir_ / "out"));
    DeliverPlanWithProperties(p.feed(), p.model());
    p.Finish();
    // Both halves matter: the writer reports the link as an error, and the file behind it keeps
    // its content.
    EXPECT_NE(p.writer().error().find("symbolic link"), std::string::npos) << p.writer().error();
    EXPECT_EQ(Read(dir_ / "elsewhere"), "keep");
}

using ItemExtractor = mpp::testing::TempDirectory;

// Counts what reaches it, to show what the extractor passes on.
struct Counts : mppfilter::Visitor {
    // Just these three callbacks are overridden; whatever else the extractor passes on is left to
    // the base class and not counted.
    size_t properties = 0, items = 0, sections = 0;
    void OnProperty(const mppfilter::Property&) override { ++properties; }
    void OnItem(const mppfilter::Item&) override { ++items; }
    void OnSectionBegin(const mppfilter::Section&) override { ++sections; }
};

// Each item's bytes in a file named by its ID, whatever the item holds; everything else passes
// on to the next consumer.
TEST_F(ItemExtractor, FilesNamedByItemId) {
    Counts document;
    // The extractor stands where the section filter stands in Pipeline, with the counter as its
    // next consumer, so both sections of the document are expected to reach it.
    mppcat::ItemExtractor extractor(dir_ / "items", &document);
    mpp::host::VisitorBridge bridge(&extractor);
    mpp::host::ModelSink model(&bridge);
    Feed feed(&model);
    DeliverPlanWithProperties(feed, model);
    EXPECT_EQ(extractor.error(), "");
    EXPECT_EQ(extractor.written(), 2u);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "items")) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"805306369.rtf", "805306374.rtf"}));
    // The length is given so that the closing zero byte is part of the comparison; the item is
    // written byte for byte.
    EXPECT_EQ(Read(dir_ / "items" / "805306369.rtf"), std::string("{\\rtf1 P}\0", 10));
    EXPECT_EQ(Read(dir_ / "items" / "805306374.rtf"), "{}");
    EXPECT_EQ(document.items, 2u);
    EXPECT_EQ(document.properties, 10u);
    EXPECT_EQ(document.sections, 2u);
}

TEST_F(ItemExtractor, LinkOrUnwritableDirectoryIsAnError) {
    fs::create_directories(dir_ / "items");
    std::ofstream(dir_ / "elsewhere") << "keep";
    // The link has the name the first item will get, so writing that item meets it.
    fs::create_symlink(dir_ / "elsewhere", dir_ / "items" / "805306369.rtf");
    std::ofstream(dir_ / "file") << "x";
    struct Case {
        const char* what;
        fs::path dir;
        const char* error;
    } cases[] = {
        {"a link where the first item goes", dir_ / "items", "cannot create"},
        {"a directory below a file", dir_ / "file" / "items", "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counts document;
        mppcat::ItemExtractor extractor(c.dir, &document);
        mpp::host::VisitorBridge bridge(&extractor);
        mpp::host::ModelSink model(&bridge);
        Feed feed(&model);
        DeliverPlanWithProperties(feed, model);
        EXPECT_NE(extractor.error().find(c.error), std::string::npos) << extractor.error();
        // A failed write is recorded in error() and does not stop the stream: both items are still
        // counted downstream.
        EXPECT_EQ(document.items, 2u) << "the items still pass on";
    }
    EXPECT_EQ(Read(dir_ / "elsewhere"), "keep");
}

TEST_F(CsvWriter, DirectoryThatCannotBeMadeIsAnError) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "file") << "x";
    // A regular file stands where a parent directory is needed, so creating out fails whatever
    // rights the user running the test has.
    Pipeline p(mppcat::MakeCsvWriter, mppcat::Destination::Directory(dir_ / "file" / "out"));
    DeliverPlan(p.feed());
    p.Finish();
    EXPECT_NE(p.writer().error().find("cannot create"), std::string::npos) << p.writer().error();
}

// What a writer on stdout (made by make) writes of what deliver sends, for a reading that ends
// complete or stops after it.
using MakeOnStdout = std::unique_ptr<mppcat::Writer> (*)(mppcat::Destination*, std::ostream*);
std::string Written(MakeOnStdout make, const std::function<void(Feed&)>& deliver, bool complete = true) {
    std::ostringstream out;
    mppcat::Destination destination = mppcat::Destination::Stdout(out);
    std::unique_ptr<mppcat::Writer> writer = make(&destination, &out);
    mppcat::SectionFilter filter({}, writer.get());
    mpp::host::VisitorBridge bridge(&filter);
    mpp::host::ModelSink model(&bridge);
    Feed feed(&model);
    writer->OnBegin({"plan.mpp", 1228, "Microsoft Project 2010"});
    deliver(feed);
    model.Finish();
    writer->OnEnd(true, complete);
    return out.str();
}

std::unique_ptr<mppcat::Writer> SummaryOn(mppcat::Destination*, std::ostream* out) {
    return mppcat::MakeSummaryWriter(out);
}

// The terminal summary of what deliver sends for a complete document.
std::string Summary(const std::function<void(Feed&)>& deliver) { return Written(SummaryOn, deliver); }

TEST(SummaryWriter, StartsWithTitleAuthorAndCompany) {
    const std::string out = Summary([](Feed& feed) {
        // Company first and an empty subject: the lines keep their order, and only what is there.
        feed.PropertyBegin(61, 61);
        feed.Run(Units("Acme"), MPP_CHARSET_UTF16);
        feed.PropertyEnd(61);
        feed.PropertyBegin(5, 5);
        feed.PropertyEnd(5);
        feed.PropertyBegin(6, 6);
        feed.Run(Units("Plan\nB " + std::string(80, 'x')), MPP_CHARSET_UTF16);
        feed.PropertyEnd(6);
        feed.Section(u"Document Summary", {{u"Title", kSummaryKind}}, 0);
        feed.TextField(u"Plan");
        feed.EndRecord();
        feed.EndSection();
        feed.EndDocument();
    });
    EXPECT_EQ(out,
              "plan.mpp: Microsoft Project 2010 (1228), opened\n"
              "  Title    Plan B " +
                  std::string(64, 'x') +
                  "\xE2\x80\xA6\n"
                  "  Company  Acme\n"
                  "\n"
                  "  Document Summary  1 row\n");
}

TEST(SummaryWriter, SectionCountsAndTheFirstTasks) {
    // The table leaves out Cost and shows the line break in Design as a space, so that a task
    // stays on one line. The indent of Build is kept, and the Name column is as wide as its
    // longest entry, "Design phase".
    EXPECT_EQ(Summary(DeliverPlan),
              "plan.mpp: Microsoft Project 2010 (1228), opened\n"
              "  Document Summary  1 row\n"
              "  Tasks             2 rows\n"
              "  Resources         1 row\n"
              "\n"
              "  Tasks, the first 2 of 2:\n"
              "  ID  Name          Duration  Start\n"
              "  1   Design phase  5 days    2014-11-11\n"
              "  2       Build     0.5 hrs   NA\n");
}

// The summary indents a name by its outline level itself (two spaces a level), shows a date by
// its day and a missing value as NA.
TEST(SummaryWriter, NamesIndentedByTheirLevelDatesByTheirDay) {
    EXPECT_EQ(Summary(DeliverMarkedTask),
              "plan.mpp: Microsoft Project 2010 (1228), opened\n"
              "  Tasks  1 row\n"
              "\n"
              "  Tasks, the first 1 of 1:\n"
              "  ID  Name       Start       Finish\n"
              "  3       Build  2014-11-11  NA\n");
}

}  // namespace

namespace {

template <std::unique_ptr<mppcat::Writer> (*make)(mppcat::Destination*)>
std::unique_ptr<mppcat::Writer> On(mppcat::Destination* destination, std::ostream*) {
    return make(destination);
}

// Each writer on stdout tells a reading that stopped part way in its own form, beside
// everything that was read, and only then; CSV on stdout has no room for it.
TEST(Writers, OnStdoutAReadingCutShortIsWhatWasReadAndItsMark) {
    struct Case {
        const char* format;
        MakeOnStdout make;
        std::string (*marked)(std::string whole);  // the incomplete output made from the complete one
    };
    const Case cases[] = {
        {"json", On<mppcat::MakeJsonWriter>,
         [](std::string s) { return s.insert(s.rfind('}'), ",\"complete\":false"); }},
        {"jsonl", On<mppcat::MakeJsonlWriter>,
         [](std::string s) { return s + "{\"file\":\"plan.mpp\",\"complete\":false}\n"; }},
        {"text", On<mppcat::MakeTextWriter>,
         [](std::string s) {
             return s + "[incomplete: the reading stopped part way; the lines above are what was read before it]\n";
         }},
        {"summary", SummaryOn,
         [](std::string s) {
             return s +
                    "\n  Incomplete: the reading stopped part way; these are the sections and rows read before it.\n";
         }},
        {"html", On<mppcat::MakeHtmlWriter>,
         [](std::string s) {
             return s.replace(s.find("<body>\n"), 7,
                              "<body data-complete=\"false\">\n<p class=\"incomplete\" role=\"alert\"><strong>"
                              "Incomplete:</strong> the reading of this file stopped part way (the file is damaged or "
                              "memory ran out), and this page shows only what was read before it.</p>\n");
         }},
        {"mspdi", On<mppcat::MakeMspdiWriter>,
         [](std::string s) {
             return s.insert(s.rfind("</Project>"),
                             "\t<!-- The reading stopped part way: this document holds what was read before it. -->\n");
         }},
        {"csv", On<mppcat::MakeCsvWriter>, [](std::string s) { return s; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string whole = Written(c.make, DeliverPlan);
        ASSERT_NE(whole.find("Build"), std::string::npos) << whole;
        EXPECT_EQ(whole.find("ncomplete"), std::string::npos) << "a whole reading carries no mark";
        EXPECT_EQ(Written(c.make, DeliverPlan, /*complete=*/false), c.marked(whole));
    }
}

}  // namespace
