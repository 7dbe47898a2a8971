// Every real project file of the corpus through the task readers: the task section is read to
// its end without a fatal error, and in the generated files each task's identity, outline level,
// name, custom flags, dates and duration as decoded match Microsoft Project's XML export of the
// same project. A difference fails the test unless the table below explains it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "filter/tasks/task_record.h"
#include "filter/lookups/task_table.h"
#include "host/api/driver.h"
#include "host/services/storage.h"
#include "tests/corpus/mspdi.h"
#include "tests/tasks/reader_support.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp;
using namespace mpp::testing;

std::vector<fs::path> CorpusFiles(const std::string& under = "") {
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path root = fs::path(MPP_CORPUS_DIR) / under;
    if (!fs::is_directory(root, ec)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file() && e.path().extension() == ".mpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t Identify(const fs::path& path) {
    host::OpenError error{};
    std::string message;
    StorageObject* file = host::OpenCompoundFile(path.string(), &error, &message);
    if (file == nullptr) return 0;
    const uint16_t id = host::IdentifyFileId(file).file_id;
    file->ops.Close(file);
    return id;
}

struct ReadFile {
    uint16_t file_id = 0;
    bool opened = false;
    TaskSection section;
};

ReadFile ReadCorpusFile(Harness& h, const fs::path& path) {
    ReadFile out;
    out.file_id = Identify(path);
    if (out.file_id == 0) return out;
    const std::vector<uint8_t> bytes = FileBytes(path);
    if (h.Open(bytes, out.file_id) != 0) return out;  // refused: password-protected
    h.Close();
    out.opened = true;
    out.section = ReadTaskSection(h, bytes, out.file_id);
    return out;
}

// ---- Values as the XML writes them ---------------------------------------------------------------

// Days from 31 December 1983 and tenths of a minute of "2015-02-09T08:00:00".
bool XmlDate(const std::string& text, uint32_t* day, uint32_t* time) {
    int y, mo, d, h, mi, s;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return false;
    // Days since 1970-01-01 (civil calendar), then moved to the file's origin.
    y -= mo <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int days1970 = era * 146097 + doe - 719468;
    *day = static_cast<uint32_t>(days1970 - 5112);  // 1983-12-31 is day 5112 after 1970-01-01
    *time = static_cast<uint32_t>((h * 60 + mi) * 10 + s / 6);
    return true;
}

// Tenths of a minute of "PT8H30M0S".
bool XmlDuration(const std::string& text, uint32_t* amount) {
    int h, m, s;
    if (std::sscanf(text.c_str(), "PT%dH%dM%dS", &h, &m, &s) != 3) return false;
    *amount = static_cast<uint32_t>((h * 60 + m) * 10 + s / 6);
    return true;
}

std::string DayTimeText(const DayTime& d) { return std::to_string(d.day) + "/" + std::to_string(d.time); }

// ---- Differences ---------------------------------------------------------------------------------

struct Difference {
    std::string file, column, detail;
    const MspdiRecord* xml;
    const ReadTask* task;
};

// Differences understood, with their reasons.
struct KnownDifference {
    const char* column;
    const char* reason;
    std::function<bool(const Difference&)> applies;
};

// The record's date of a Start or Finish difference is later than the export's, at the same
// time of day.
bool Later(const Difference& d) {
    const DayTime& ours = d.column == "Start" ? d.task->record.start : d.task->record.finish;
    uint32_t day = 0, time = 0;
    return XmlDate(d.xml->Get(d.column), &day, &time) && ours.day > day && ours.time == time;
}

const std::vector<KnownDifference> kKnownDifferences = {
    {"Start", "a manually scheduled task's record holds its scheduled start; Microsoft Project shows the manual one",
     [](const Difference& d) { return d.xml->Get("Manual") == "1"; }},
    {"Finish", "a manually scheduled task's record holds its scheduled finish; Microsoft Project shows the manual one",
     [](const Difference& d) { return d.xml->Get("Manual") == "1"; }},
    // task-links has no export of 2000: the 2003 export, nearest, lists the same tasks, links
    // and durations, but its project is scheduled from 17 October 2014, the one saved by
    // Project 2000 from 29 October.
    {"Start", "task-links saved by Project 2000 is scheduled from a later project start than the 2003 export",
     [](const Difference& d) { return d.file.rfind("task-links-project2000-", 0) == 0 && Later(d); }},
    {"Finish", "task-links saved by Project 2000 is scheduled from a later project start than the 2003 export",
     [](const Difference& d) { return d.file.rfind("task-links-project2000-", 0) == 0 && Later(d); }},
};

class Comparison {
public:
    void Check(const std::string& file, const std::string& column, bool same, const std::string& detail,
               const MspdiRecord& xml, const ReadTask& task) {
        ++compared_[column];
        if (same) return;
        Difference d{file, column, detail, &xml, &task};
        for (const KnownDifference& k : kKnownDifferences)
            if (column == k.column && k.applies(d)) {
                ++known_[std::string(column) + ": " + k.reason];
                return;
            }
        unexplained_.push_back(d);
    }
    void Extra(const std::string& file, const std::string& what) {
        unexplained_.push_back({file, "rows", what, nullptr, nullptr});
    }

    void Report() const {
        for (const auto& [column, n] : compared_) std::printf("  compared %-12s %zu\n", column.c_str(), n);
        for (const auto& [reason, n] : known_) std::printf("  known (%zu): %s\n", n, reason.c_str());
        std::map<std::string, size_t> per_file_column;
        for (const Difference& d : unexplained_) {
            if (per_file_column[d.file + " " + d.column]++ < 3)
                ADD_FAILURE() << d.file << ": " << d.column << ": " << d.detail;
        }
        for (const auto& [where, n] : per_file_column)
            if (n > 3) ADD_FAILURE() << where << ": " << n << " differences in all";
    }

private:
    std::map<std::string, size_t> compared_;
    std::map<std::string, size_t> known_;
    std::vector<Difference> unexplained_;
};

void CompareWithXml(const std::string& name, const TaskSection& section, const MspdiProject& xml, Comparison* cmp) {
    std::map<uint32_t, const ReadTask*> by_id;
    for (const ReadTask& t : section.tasks)
        if (!t.record.blank_row) by_id[t.record.id] = &t;
    std::set<uint32_t> xml_ids;
    for (const MspdiRecord& x : xml.tasks) {
        const std::string id_text = x.Get("ID");
        if (id_text.empty() || id_text == "0") continue;  // the project summary task
        const uint32_t id = static_cast<uint32_t>(std::stoul(id_text));
        xml_ids.insert(id);
        auto found = by_id.find(id);
        if (x.Get("IsNull") == "1") {
            if (found != by_id.end()) cmp->Extra(name, "null task " + id_text + " delivered as a task");
            continue;
        }
        if (found == by_id.end()) {
            cmp->Extra(name, "task " + id_text + " (" + x.Get("Name") + ") not delivered");
            continue;
        }
        const ReadTask& t = *found->second;
        const TaskRecord& r = t.record;
        cmp->Check(name, "UniqueID", std::to_string(r.unique_id) == x.Get("UID"),
                   "ID " + id_text + ": " + std::to_string(r.unique_id) + " vs " + x.Get("UID"), x, t);
        cmp->Check(name, "OutlineLevel", std::to_string(r.outline_level) == x.Get("OutlineLevel"),
                   "ID " + id_text + ": " + std::to_string(r.outline_level) + " vs " + x.Get("OutlineLevel"), x, t);
        // Names of the FixedMeta layout come with the variable data; compared where it was read.
        if (r.name.handle != 0 || !t.name.empty())
            cmp->Check(name, "Name", Utf8(t.name) == x.Get("Name"),
                       "ID " + id_text + ": " + Utf8(t.name) + " vs " + x.Get("Name"), x, t);
        uint32_t xml_flags = 0;
        for (uint32_t i = 1; i <= 20; ++i) {
            auto f = x.custom.find("Flag" + std::to_string(i));
            if (f != x.custom.end() && f->second == "1") xml_flags |= 1u << i;
        }
        cmp->Check(
            name, "Flags", (r.custom_flags & 0x1FFFFE) == xml_flags,
            "ID " + id_text + ": " + std::to_string(r.custom_flags & 0x1FFFFE) + " vs " + std::to_string(xml_flags), x,
            t);
        uint32_t day = 0, time = 0, amount = 0;
        if (XmlDate(x.Get("Start"), &day, &time))
            cmp->Check(name, "Start", r.start.day == day && r.start.time == time,
                       "ID " + id_text + ": " + DayTimeText(r.start) + " vs " + x.Get("Start"), x, t);
        if (XmlDate(x.Get("Finish"), &day, &time))
            cmp->Check(name, "Finish", r.finish.day == day && r.finish.time == time,
                       "ID " + id_text + ": " + DayTimeText(r.finish) + " vs " + x.Get("Finish"), x, t);
        if (XmlDuration(x.Get("Duration"), &amount))
            cmp->Check(name, "Duration", r.duration == amount,
                       "ID " + id_text + ": " + std::to_string(r.duration) + " vs " + x.Get("Duration"), x, t);
    }
    for (const auto& [id, task] : by_id)
        if (!xml_ids.count(id)) cmp->Extra(name, "task " + std::to_string(id) + " is not in the export");
}

// An export of a later year may hold another revision of the project: such a pair is compared
// only where the task lists agree (the same unique IDs at the same IDs).
bool ListsAgree(const TaskSection& section, const MspdiProject& xml) {
    std::set<std::pair<uint32_t, uint32_t>> ours, theirs;
    for (const ReadTask& t : section.tasks)
        if (!t.record.blank_row) ours.insert({t.record.id, t.record.unique_id});
    for (const MspdiRecord& x : xml.tasks)
        if (!x.Get("ID").empty() && x.Get("ID") != "0" && x.Get("IsNull") != "1")
            theirs.insert(
                {static_cast<uint32_t>(std::stoul(x.Get("ID"))), static_cast<uint32_t>(std::stoul(x.Get("UID")))});
    return ours == theirs;
}

bool SameYear(const fs::path& mpp, const std::string& xml) {
    std::smatch a, b;
    const std::string m = mpp.filename().string(), x = fs::path(xml).filename().string();
    return std::regex_search(m, a, std::regex(R"(project(\d+))")) &&
           std::regex_search(x, b, std::regex(R"(project(\d+))")) && a[1] == b[1];
}

TEST(TaskCorpus, EveryFileIsReadToTheEndAndMatchesItsExport) {
    const std::vector<fs::path> files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    Comparison cmp;
    size_t read = 0, with_tasks = 0, paired = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        Harness h;
        const ReadFile f = ReadCorpusFile(h, path);
        if (!f.opened) continue;
        ++read;
        EXPECT_FALSE(f.section.fatal);
        EXPECT_TRUE(f.section.ended);
        if (!f.section.tasks.empty()) ++with_tasks;
        const std::string xml_path = PairedMspdi(path.string());
        if (xml_path.empty()) continue;
        const std::optional<MspdiProject> xml = ReadMspdi(xml_path);
        ASSERT_TRUE(xml.has_value()) << xml_path;
        if (!SameYear(path, xml_path) && !ListsAgree(f.section, *xml)) {
            std::printf("  %s: another revision than %s, not compared\n", path.filename().c_str(),
                        fs::path(xml_path).filename().c_str());
            continue;
        }
        ++paired;
        CompareWithXml(path.filename().string(), f.section, *xml, &cmp);
    }
    std::printf("  %zu files read, %zu with tasks, %zu compared with their export\n", read, with_tasks, paired);
    cmp.Report();
}

// ---- What the real files showed ------------------------------------------------------------------

TaskSection ReadMisc(Harness& h, const std::string& name, uint16_t* file_id = nullptr) {
    const fs::path path = fs::path(MPP_CORPUS_DIR) / "misc" / name;
    if (!fs::exists(path)) return {};
    const ReadFile f = ReadCorpusFile(h, path);
    if (file_id != nullptr) *file_id = f.file_id;
    return f.section;
}

#define SKIP_WITHOUT(name) \
    if (!fs::exists(fs::path(MPP_CORPUS_DIR) / "misc" / (name))) GTEST_SKIP() << "no " << (name)

// A Project 2013 file with a null task's placeholder (slot flags 0x4, a 16-byte record, unique ID
// then ID) after its tasks: the tasks are T1, T2, T4 and T5 at IDs 1, 2, 3 and 5, ID 4 the blank
// row of unique ID 8; nothing follows.
TEST(TaskCorpusFacts, TheNullTaskOf2013IsTheBlankRowOfItsId) {
    const std::string name = "task__task-deletion__task-deletion2-project2013-mpp14.mpp";
    SKIP_WITHOUT(name);
    Harness h;
    uint16_t file_id = 0;
    const TaskSection s = ReadMisc(h, name, &file_id);
    ASSERT_EQ(file_id, MPP_FILEID_PROJECT2013);
    ASSERT_FALSE(s.fatal);
    std::vector<std::string> rows;
    for (const ReadTask& t : s.tasks)
        rows.push_back((t.record.blank_row ? "blank " : "") + std::to_string(t.record.id) + ":" +
                       std::to_string(t.record.unique_id));
    EXPECT_EQ(rows, (std::vector<std::string>{"1:2", "2:4", "3:6", "blank 4:8", "5:9"}));
    ASSERT_NE(FindTaskByUniqueId(4, h.ps()), nullptr);
    EXPECT_EQ(FindTaskByUniqueId(4, h.ps())->id, 2u);
}

// A Project 98 file whose task item lists lie beyond the size of "FixFix   0" (its
// "FixDeferFix   0" is three times larger): every task's list is read, WBS and all.
TEST(TaskCorpusFacts, ItemListsBeyondTheSizeOfTheRecordStreamAreRead) {
    const std::string name = "legacy__sample98.mpp";
    SKIP_WITHOUT(name);
    Harness h;
    const TaskSection s = ReadMisc(h, name);
    ASSERT_FALSE(s.fatal);
    ASSERT_EQ(s.tasks.size(), 19u);
    for (const ReadTask& t : s.tasks) {
        EXPECT_NE(t.record.wbs.handle, 0u) << "task " << t.record.id;
        EXPECT_EQ(t.record.custom_duration_unit[0], 7u) << "task " << t.record.id;
    }
}

// Durations of an odd number of minutes have bit 1 set (1 minute is 10 tenths): they are read as
// stored, not cleared.
TEST(TaskCorpusFacts, AOneMinuteDurationIsKept) {
    for (const std::string name : {"mpp9duration.mpp", "mpp14duration.mpp"}) {
        SKIP_WITHOUT(name);
        Harness h;
        const TaskSection s = ReadMisc(h, name);
        ASSERT_FALSE(s.fatal);
        ASSERT_FALSE(s.tasks.empty());
        EXPECT_EQ(s.tasks[0].record.duration, 10u) << name;
        EXPECT_EQ(s.tasks[0].record.duration_unit, 3u) << name;
    }
}

}  // namespace
