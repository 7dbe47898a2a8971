// The links of every real project file with links, against Microsoft Project's XML export of the
// same project: each task's predecessor and successor columns as the link table writes them, and
// as the task rows of the whole document deliver them, against the XML's PredecessorLink lists
// as Microsoft Project shows them (IDs, types, lags in their units).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "filter/sections/links_step.h"
#include "filter/tasks/task_kind.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/links.h"
#include "filter/values/value_writers.h"
#include "host/api/driver.h"
#include "host/services/storage.h"
#include "tests/corpus/mspdi.h"
#include "tests/filter/harness.h"
#include "tests/tasks/row_support.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp;
using mpp::testing::Harness;
using mpp::testing::MspdiProject;

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t Identify(const fs::path& path) {
    host::OpenError error{};
    std::string message;
    StorageObject* file = host::OpenCompoundFile(path.string(), &error, &message);
    if (file == nullptr) return 0;
    const uint16_t file_id = host::IdentifyFileId(file).file_id;
    file->ops.Close(file);
    return file_id;
}

// Builds the task index, which the link columns take the tasks' IDs from.
void BuildTaskIndex(ProcState* ps) {
    if (ps->doc.fixed_meta_layout)
        BuildFixedMetaIndex(kRecordTask, ps);
    else
        BuildFixFixIndex(kRecordTask, FixFixTaskRecords(ps), ps);
}

// The unique IDs of the file's task records, from the task index.
std::set<uint32_t> TaskUniqueIds(ProcState* ps) {
    std::set<uint32_t> ids;
    BuildTaskIndex(ps);
    for (IndexNode* n = FirstIndexNode(kRecordTask, ps); n != nullptr; n = NextIndexNode(n))
        if (n->entry->unique_id != 0) ids.insert(n->entry->unique_id);
    return ids;
}

// A corpus file with links and the XML export it is compared with.
struct LinkedFile {
    fs::path path;
    uint16_t file_id = 0;
    MspdiProject project;
};

// The task-links files whose XML export lists the same tasks as the file's task index (an
// export saved from another revision of the project is no measure of the file).
std::vector<LinkedFile> LinkedFiles() {
    const fs::path dir = fs::path(MPP_CORPUS_DIR) / "generated" / "task-links";
    std::error_code ec;
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".mpp") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<LinkedFile> files;
    for (const fs::path& path : paths) {
        const std::string xml = mpp::testing::PairedMspdi(path.string());
        std::optional<MspdiProject> project = xml.empty() ? std::nullopt : mpp::testing::ReadMspdi(xml);
        if (!project) continue;
        LinkedFile f{path, Identify(path), std::move(*project)};
        Harness h;
        if (h.Open(FileBytes(path), f.file_id) != 0) continue;
        std::set<uint32_t> ours, theirs;
        if (!h.Guard([&] { ours = TaskUniqueIds(h.ps()); })) continue;
        for (const auto& t : f.project.tasks)
            if (t.Get("UID") != "0") theirs.insert(static_cast<uint32_t>(std::stoul(t.Get("UID"))));
        if (ours != theirs) {
            std::printf("  %s: its task list differs from %s; not compared\n", path.filename().c_str(),
                        fs::path(xml).filename().c_str());
            continue;
        }
        files.push_back(std::move(f));
    }
    return files;
}

extern "C" {
int32_t VwStreamSection(uint32_t, ProcState*);
int32_t VwStreamRead(uint32_t, ProcState*);
}

// The whole document through the filter's entry points, as a host drives them, into tables.
mpp::host::Document ReadDocument(Harness& h) {
    mpp::host::Document document;
    mpp::host::ModelSink model(&document);
    mpp::host::Session& session = h.session();
    session.sink = &model;
    constexpr int kMaxCalls = 100000;
    for (int calls = 0; calls < kMaxCalls && !session.document_ended; ++calls) {
        session.section_ended = false;
        if (!h.Guard([&] { VwStreamSection(0, h.ps()); })) break;
        while (++calls < kMaxCalls && !session.section_ended && !session.document_ended)
            if (!h.Guard([&] { VwStreamRead(0, h.ps()); })) break;
    }
    model.Finish();
    session.sink = &h.trace();
    return document;
}

TEST(TaskLinksCorpus, TheLinkTableListsTheXmlLinks) {
    const std::vector<LinkedFile> files = LinkedFiles();
    if (files.empty()) GTEST_SKIP() << "no task-links files with their XML under " << MPP_CORPUS_DIR;
    size_t links = 0;
    for (const LinkedFile& f : files) {
        SCOPED_TRACE(f.path.filename().string());
        Harness h;
        ASSERT_EQ(h.Open(FileBytes(f.path), f.file_id), 0);
        ASSERT_TRUE(h.Guard([&] {
            BuildTaskLinks(h.ps());
            BuildTaskIndex(h.ps());
        }));
        for (const auto& t : f.project.tasks) {
            links += t.predecessors.size();
            const uint32_t unique_id = static_cast<uint32_t>(std::stoul(t.Get("UID")));
            EXPECT_EQ(mpp::testing::ColumnOf(h, unique_id, &WritePredecessors, false),
                      mpp::testing::XmlPredecessorsText(f.project, t))
                << "task " << unique_id << " (" << t.Get("Name") << ")";
            EXPECT_EQ(mpp::testing::ColumnOf(h, unique_id, &WriteSuccessors, false),
                      mpp::testing::XmlSuccessorsText(f.project, t))
                << "task " << unique_id << " (" << t.Get("Name") << ")";
        }
    }
    std::printf("  %zu files compared, %zu links\n", files.size(), links);
}

// The task section of the whole document: each row's Predecessors (4) and Successors (75)
// columns against the XML task of the row's unique ID (column 10); every XML task has its row.
TEST(TaskLinksCorpus, TheLinkColumnsOfEveryRowMatchTheXml) {
    constexpr size_t kPredecessors = 4, kUniqueId = 10, kSuccessors = 75;
    const std::vector<LinkedFile> files = LinkedFiles();
    if (files.empty()) GTEST_SKIP() << "no task-links files with their XML under " << MPP_CORPUS_DIR;
    for (const LinkedFile& f : files) {
        SCOPED_TRACE(f.path.filename().string());
        Harness h;
        ASSERT_EQ(h.Open(FileBytes(f.path), f.file_id), 0);
        const mpp::host::Document document = ReadDocument(h);
        const mpp::host::Document::Table* tasks = document.Find("tasks");
        ASSERT_NE(tasks, nullptr);
        std::map<std::string, std::pair<std::string, std::string>> columns_of_uid;
        for (const mpp::host::Record& row : tasks->records) {
            if (row.fields.size() <= kSuccessors) continue;  // a task without a name has no fields
            const std::string uid = mpp::host::RenderCell(row.fields[kUniqueId]).text;
            if (!uid.empty())
                columns_of_uid.emplace(uid, std::pair(mpp::host::RenderCell(row.fields[kPredecessors]).text,
                                                      mpp::host::RenderCell(row.fields[kSuccessors]).text));
        }
        const bool fixed_meta = mpp::testing::FixedMetaFileId(f.file_id);
        for (const auto& t : f.project.tasks) {
            const std::string uid = t.Get("UID");
            // Only the later versions deliver the project summary task as a row.
            if (uid == "0" && (!fixed_meta || f.file_id == 1224)) continue;
            auto row = columns_of_uid.find(uid);
            ASSERT_NE(row, columns_of_uid.end()) << "no row for task " << uid;
            EXPECT_EQ(row->second.first, mpp::testing::XmlPredecessorsText(f.project, t))
                << "task " << uid << " (" << t.Get("Name") << ")";
            EXPECT_EQ(row->second.second, mpp::testing::XmlSuccessorsText(f.project, t))
                << "task " << uid << " (" << t.Get("Name") << ")";
        }
    }
}

}  // namespace
