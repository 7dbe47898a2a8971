// mppcat on real files: the document properties every version delivers, the titles of all
// generated files, and the embedded view items with --extract-items and --notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "tests/mppcat/run.h"
#include "tests/mppcat/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using mpp::testing::Ran;
using mpp::testing::RunProgram;
using nlohmann::json;

const fs::path kGenerated = fs::path(MPP_CORPUS_DIR) / "generated";

Ran Cat(std::vector<std::string> args) {
    args.insert(args.begin(), MPPCAT_PATH);
    return RunProgram(args);
}

// The .mpp files of a folder, sorted.
std::vector<fs::path> ProjectFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".mpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The objects of mppcat's JSON output, one per file, by file.
std::map<std::string, json> JsonByFile(const std::string& out) {
    std::map<std::string, json> docs;
    std::istringstream in(out);
    while ((in >> std::ws).peek() != std::char_traits<char>::eof()) {
        json j;
        in >> j;
        const std::string file = j["file"];
        docs[file] = std::move(j);
    }
    return docs;
}

// A document's properties by name; a name that came twice fails.
std::map<std::string, json> PropertiesByName(const json& doc) {
    std::map<std::string, json> byName;
    for (const json& p : doc["properties"]) {
        EXPECT_TRUE(p["code"].is_number_integer()) << p.dump();
        EXPECT_TRUE(byName.emplace(p["name"].get<std::string>(), p).second) << "twice: " << p.dump();
    }
    return byName;
}

// Whether text matches a pattern in which '9' stands for any digit.
bool Shaped(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    return true;
}

bool IsMoment(std::string_view text) {
    return Shaped(text, "9999-99-99T99:99:99Z") || Shaped(text, "9999-99-99T99:99:99.999Z");
}

// The title of a generated file: its name without the leading X, when the name is of the
// <category>-project<YEAR>-mpp<N> kind.
std::optional<std::string> TitleOf(std::string stem) {
    if (!stem.empty() && stem[0] == 'X') stem.erase(0, 1);
    const size_t project = stem.rfind("-project"), mpp = stem.rfind("-mpp");
    auto digits = [&](size_t from, size_t to) {
        return from < to && std::all_of(stem.data() + from, stem.data() + to,
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (project == std::string::npos || project == 0 || mpp == std::string::npos || mpp < project ||
        !digits(project + 8, mpp) || !digits(mpp + 4, stem.size()))
        return std::nullopt;
    return stem;
}

// The files of project-properties set each standard text property to its own name (the title
// is "Title" in some saves and the file's name in others) and carry user-defined properties of
// each type; the statistics Microsoft Project writes as user-defined properties come first.
TEST(MppcatProperties, EveryPropertyOfTheProjectPropertiesFiles) {
    const fs::path dir = kGenerated / "project-properties";
    if (!fs::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    const std::vector<fs::path> files = ProjectFiles(dir);
    ASSERT_FALSE(files.empty());
    const struct {
        const char* name;
        int code;
    } own_names[] = {{"Subject", 5},   {"Author", 4},  {"Keywords", 2}, {"Comments", 1}, {"Template", 234},
                     {"Category", 16}, {"Format", 63}, {"Manager", 60}, {"Company", 61}};
    std::set<int> file_ids;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Ran r = Cat({"--format", "json", "--section", "summary", file.string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const json doc = json::parse(r.out);
        file_ids.insert(doc["fileId"].get<int>());
        std::map<std::string, json> p = PropertiesByName(doc);
        auto value = [&](const std::string& name) { return p.count(name) ? p[name]["value"] : json("<absent>"); };

        const json title = value("Title");
        EXPECT_TRUE(title == "Title" || title == file.stem().string()) << title;
        EXPECT_EQ(p["Title"]["code"], 6);
        for (const auto& own : own_names) {
            EXPECT_EQ(value(own.name), own.name);
            EXPECT_EQ(p[own.name]["code"], own.code) << own.name;
        }
        EXPECT_TRUE(value("Last Saved By").is_string() && !value("Last Saved By").get<std::string>().empty());
        EXPECT_EQ(value("Revision Number"), "1");
        EXPECT_NE(value("Application Name").get<std::string>().find("Project"), std::string::npos);
        EXPECT_EQ(value("Security"), 0);
        EXPECT_EQ(value("Scale Crop"), false);
        EXPECT_EQ(value("Links Up To Date"), false);
        EXPECT_TRUE(value("Total Editing Time").is_null()) << value("Total Editing Time");
        const std::string created = value("Created"), saved = value("Last Saved");
        EXPECT_TRUE(IsMoment(created)) << created;
        EXPECT_TRUE(IsMoment(saved)) << saved;
        EXPECT_LE(created, saved);

        // User-defined properties, by their own names.
        EXPECT_EQ(value("CustomNumber"), 1000);
        EXPECT_EQ(value("CustomFloat"), 1.5);
        EXPECT_EQ(value("CustomString"), "This is a custom property.");
        // Midnight of 2014-01-01 where it was typed in, kept in UTC: within 14 hours of it.
        const std::string custom_date = value("CustomDate");
        EXPECT_TRUE(IsMoment(custom_date) && custom_date.substr(16) == ":00Z" &&
                    ((custom_date.rfind("2014-01-01T", 0) == 0 && custom_date.substr(11, 2) <= "14") ||
                     (custom_date.rfind("2013-12-31T", 0) == 0 && custom_date.substr(11, 2) >= "10")))
            << custom_date;
        EXPECT_EQ(value("% Complete"), "0%");
        EXPECT_EQ(value("% Work Complete"), "0%");
        EXPECT_EQ(value("Work"), "0 hrs");
        EXPECT_EQ(value("Cost"),
                  "\xC2\xA3"
                  "0.00");
        // Project 2010 and later say "Scheduled Start" where the older ones say "Start"; the
        // project starts and finishes on the day it was made.
        const bool scheduled = p.count("Scheduled Start") != 0;
        const std::string start = value(scheduled ? "Scheduled Start" : "Start");
        const std::string finish = value(scheduled ? "Scheduled Finish" : "Finish");
        EXPECT_EQ(value(scheduled ? "Scheduled Duration" : "Duration"), "0 days?");
        EXPECT_TRUE(IsMoment(start)) << start;
        EXPECT_EQ(start.substr(0, 10), created.substr(0, 10));
        EXPECT_LT(start, finish);

        // User-defined codes run from 502 in the file's order, the statistics at every second one.
        std::vector<int> codes;
        for (const json& property : doc["properties"])
            if (property["code"] >= 500) codes.push_back(property["code"]);
        ASSERT_GE(codes.size(), 11u);
        EXPECT_EQ(codes[0], 502);
        EXPECT_EQ(codes[1], 504);
        EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
        EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
    }
    // Project 2000, 2007, 2010 and 2013 formats.
    EXPECT_EQ(file_ids, (std::set<int>{1224, 1226, 1228, 1233}));
}

// Every other generated file is titled by its own name, without the leading X of the files
// saved through an older format.
TEST(MppcatProperties, GeneratedFilesAreTitledByTheirNames) {
    if (!fs::exists(kGenerated)) GTEST_SKIP() << "no corpus at " << kGenerated;
    std::vector<std::string> args = {"--format", "json", "--section", "summary"};
    std::map<std::string, std::string> expected;  // file → title
    for (const fs::path& file : ProjectFiles(kGenerated)) {
        const std::optional<std::string> title = TitleOf(file.stem().string());
        if (file.parent_path().filename() == "project-properties" || !title) continue;
        expected[file.string()] = *title;
        args.push_back(file.string());
    }
    ASSERT_FALSE(expected.empty());
    Ran r = Cat(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, json> docs = JsonByFile(r.out);
    ASSERT_EQ(docs.size(), expected.size());
    for (const auto& [file, title] : expected) {
        SCOPED_TRACE(file);
        std::map<std::string, json> p = PropertiesByName(docs[file]);
        ASSERT_EQ(p.count("Title"), 1u);
        EXPECT_EQ(p["Title"]["value"], title);
    }
}

using MppcatItems = mpp::testing::TempDirectory;

// Each item listed in the JSON has its bytes in DIR/<id>.rtf, and nothing else is written; with
// several files each gets a numbered directory.
TEST_F(MppcatItems, ExtractedByItemId) {
    const fs::path dir = kGenerated / "project-properties";
    if (!fs::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    const std::string one = (dir / "project-properties-project2010-mpp14.mpp").string();
    const std::string two = (dir / "project-properties-project2019-mpp14.mpp").string();
    Ran r = Cat({"--format", "json", "--section", "summary", "--extract-items", (dir_ / "items").string(), one, two});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, json> docs = JsonByFile(r.out);
    ASSERT_EQ(docs.size(), 2u);

    std::set<std::string> expected_names;
    size_t index = 1;
    for (const std::string& file : {one, two}) {
        SCOPED_TRACE(file);
        const json& items = docs[file]["items"];
        ASSERT_FALSE(items.empty());
        const fs::path sub = dir_ / "items" / std::to_string(index);
        expected_names.insert(std::to_string(index));
        for (const json& item : items) {
            const std::string name = std::to_string(item["id"].get<uint32_t>()) + ".rtf";
            expected_names.insert(std::to_string(index) + "/" + name);
            const std::string bytes = Read(sub / name);
            EXPECT_EQ(bytes.size(), item["size"].get<size_t>()) << name;
            EXPECT_EQ(bytes.rfind("{\\rtf", 0), 0u) << name;
            EXPECT_TRUE(item["kind"] == 0 || item["kind"] == 1 || item["kind"] == 2) << item.dump();
        }
        ++index;
    }
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "items"))
        names.insert(fs::relative(e.path(), dir_ / "items").string());
    EXPECT_EQ(names, expected_names);
    // The page set-up's texts: the footer's page number and the legend's project and date.
    const json& items = docs[one]["items"];
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const json& i) { return i["text"] == "Page &P"; }))
        << items.dump();
}

// With several files and no --out, a numbered item directory that exists as a symbolic link is
// refused, as below --out: the other file's items are still written.
TEST_F(MppcatItems, NumberedDirectoryThatIsALinkIsRefused) {
    const fs::path dir = kGenerated / "project-properties";
    if (!fs::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    const std::string one = (dir / "project-properties-project2010-mpp14.mpp").string();
    const std::string two = (dir / "project-properties-project2019-mpp14.mpp").string();
    const fs::path items = dir_ / "items", elsewhere = dir_ / "elsewhere";
    fs::create_directories(items);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, items / "1");
    Ran r = Cat({"--format", "json", "--section", "summary", "--extract-items", items.string(), one, two});
    EXPECT_EQ(r.exit_code, 9) << r.err;
    EXPECT_EQ(r.err, "mppcat: " + one + ": will not write through the symbolic link " + (items / "1").string() + "\n");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(fs::is_empty(items / "2"));
}

// --notes rtf hands the converter's input over as it is stored; the items, converted by the same
// converter, show it too.
TEST_F(MppcatItems, NotesFormatOption) {
    const fs::path file = kGenerated / "project-properties" / "project-properties-project2010-mpp14.mpp";
    if (!fs::exists(file)) GTEST_SKIP() << "no corpus file " << file;
    auto texts = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--format", "json", "--section", "summary", file.string()});
        Ran r = Cat(args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const json doc = json::parse(r.out);
        std::vector<std::string> out;
        for (const json& item : doc["items"]) out.push_back(item["text"]);
        return out;
    };
    const std::vector<std::string> plain = texts({}), text = texts({"--notes", "text"}),
                                   rtf = texts({"--notes", "rtf"});
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain, text);
    ASSERT_EQ(rtf.size(), plain.size());
    for (size_t i = 0; i < rtf.size(); ++i) {
        EXPECT_EQ(rtf[i].rfind("{\\rtf1", 0), 0u) << rtf[i];
        EXPECT_EQ(plain[i].find("\\rtf"), std::string::npos) << plain[i];
    }
    EXPECT_EQ(Cat({"--notes", "html", file.string()}).exit_code, 1);
}

}  // namespace
