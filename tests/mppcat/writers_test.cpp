// mppcat's writers over documents made up in code and delivered through the host's output
// routines and the model: the JSON contract, JSON Lines, CSV files and the terminal summary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/model.h"
#include "tests/model/feed.h"
#include "tools/mppcat/writer.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;
using nlohmann::json;

// Model, section filter and writer in the order mppcat connects them.
class Pipeline {
public:
    Pipeline(std::unique_ptr<mppcat::Writer> (*make)(mppcat::Destination*), mppcat::Destination destination,
             std::vector<std::string> sections = {})
        : destination_(std::move(destination)),
          writer_(make(&destination_)),
          filter_(std::move(sections), writer_.get()),
          model_(&filter_),
          feed_(&model_) {
        writer_->Begin({"plan.mpp", 1228, "Microsoft Project 2010"});
    }
    Feed& feed() { return feed_; }
    mppcat::Writer& writer() { return *writer_; }
    void Finish(bool opened = true, bool complete = true) {
        model_.Finish();
        writer_->End(opened, complete);
    }

private:
    mppcat::Destination destination_;
    std::unique_ptr<mppcat::Writer> writer_;
    mppcat::SectionFilter filter_;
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
    feed.Section(u"Tasks", {{u"ID", kTextKind}, {u"Name", kTextKind}, {u"Duration", kFloatKind}, {u"Start", kDateKind},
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

TEST(WriterText, JsonStrings) {
    const std::pair<std::string, std::string> cases[] = {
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
    }
}

TEST(WriterText, CsvFields) {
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
           {"rows",
            {{1, "Design\nphase", "5 days", "2014-11-11", 1234.5}, {2, "    Build", "0.5 hrs", "NA", ""}}}},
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

TEST(JsonWriter, RefusedFileWritesNothingAndCutShortStaysValid) {
    std::ostringstream refused;
    {
        Pipeline p(mppcat::MakeJsonWriter, mppcat::Destination::Stdout(refused));
        p.Finish(/*opened=*/false, /*complete=*/false);
    }
    EXPECT_EQ(refused.str(), "");

    std::ostringstream cut;
    Pipeline p(mppcat::MakeJsonWriter, mppcat::Destination::Stdout(cut));
    p.feed().Section(u"Tasks", {{u"Name", kTextKind}});
    p.feed().TextField(u"A");
    p.feed().EndRecord();
    p.feed().TextField(u"B");  // the fatal error came here
    p.Finish(/*opened=*/true, /*complete=*/false);
    const json doc = json::parse(cut.str());
    EXPECT_EQ(doc["sections"][0]["rows"], json({{"A"}}));
}

TEST(JsonWriter, SectionFilterKeepsTheChosenSections) {
    std::ostringstream out;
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
    EXPECT_EQ(lines[0], json::parse(R"({"section":"summary","row":0,"fields":{"Title":"Plan, \"final\"","Author":""}})"));
    EXPECT_EQ(lines[2], json::parse(R"({"section":"tasks","row":1,"fields":
        {"ID":2,"Name":"    Build","Duration":"0.5 hrs","Start":"NA","Cost":""}})"));
    EXPECT_EQ(lines[3]["section"], "resources");
    EXPECT_EQ(lines[4]["fields"], json::parse(R"j({"Field 1":"a","Title":"b","Title (2)":"c","Field 4":"extra"})j"));
}

class TempDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("mppcat-writers-" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

using CsvWriter = TempDirectory;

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
    EXPECT_EQ(names, (std::set<std::string>{"summary.csv", "tasks.csv", "resources.csv", "tasks-2.csv"}));
    EXPECT_EQ(Read(dir_ / "out" / "summary.csv"), "Title,Author\r\n\"Plan, \"\"final\"\"\",\r\n");
    EXPECT_EQ(Read(dir_ / "out" / "tasks.csv"),
              "ID,Name,Duration,Start,Cost\r\n"
              "1,\"Design\nphase\",5 days,2014-11-11,1234.5\r\n"
              "2,    Build,0.5 hrs,NA,\r\n");
    EXPECT_EQ(Read(dir_ / "out" / "tasks-2.csv"), "Name\r\nagain\r\n");
}

TEST_F(CsvWriter, DirectoryThatCannotBeMadeIsAnError) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "file") << "x";
    Pipeline p(mppcat::MakeCsvWriter, mppcat::Destination::Directory(dir_ / "file" / "out"));
    DeliverPlan(p.feed());
    p.Finish();
    EXPECT_NE(p.writer().error().find("cannot create"), std::string::npos) << p.writer().error();
}

TEST(SummaryWriter, SectionCountsAndTheFirstTasks) {
    std::ostringstream out;
    {
        std::unique_ptr<mppcat::Writer> writer = mppcat::MakeSummaryWriter(&out);
        mppcat::SectionFilter filter({}, writer.get());
        mpp::host::ModelSink model(&filter);
        Feed feed(&model);
        writer->Begin({"plan.mpp", 1228, "Microsoft Project 2010"});
        DeliverPlan(feed);
        writer->End(true, true);
    }
    EXPECT_EQ(out.str(),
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

}  // namespace
