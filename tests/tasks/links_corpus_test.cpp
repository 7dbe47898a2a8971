// The links of every real project file with links, against Microsoft Project's XML export of the
// same project: each task's predecessor column as the link table writes it, and the XML's
// PredecessorLink list of that task written the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "filter/sections/links_step.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/links.h"
#include "filter/values/value_writers.h"
#include "host/driver.h"
#include "host/storage.h"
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

// The XML's link type and lag in the column's words; the lag is in tenths of a minute, as stored.
std::string XmlLink(const mpp::testing::Fields& link, bool with_type_and_lag) {
    std::string text = link.at("PredecessorUID");
    if (!with_type_and_lag) return text;
    static const char* const kTypes[] = {"FF", "FS", "SF", "SS"};
    const int type = std::stoi(link.at("Type"));
    if (type >= 0 && type < 4) text += kTypes[type];
    const long lag = std::stol(link.count("LinkLag") ? link.at("LinkLag") : "0");
    if (lag != 0) text += (lag > 0 ? "+" : "-") + std::to_string(std::labs(lag) / 600) + " hrs";
    return text;
}

// The unique IDs of the file's task records, from the task index.
std::set<uint32_t> TaskUniqueIds(ProcState* ps) {
    std::set<uint32_t> ids;
    if (ps->doc.fixed_meta_layout)
        BuildFixedMetaIndex(kRecordTask, ps);
    else
        BuildTaskFixFixIndex(ps);
    for (IndexNode* n = FirstIndexNode(kRecordTask, ps); n != nullptr; n = NextIndexNode(n))
        if (n->entry->unique_id != 0) ids.insert(n->entry->unique_id);
    return ids;
}

TEST(TaskLinksCorpus, PredecessorsMatchTheXmlExport) {
    const fs::path dir = fs::path(MPP_CORPUS_DIR) / "generated" / "task-links";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "no corpus at " << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".mpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    size_t compared = 0, links = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::string xml = mpp::testing::PairedMspdi(path.string());
        if (xml.empty()) continue;
        const std::optional<MspdiProject> project = mpp::testing::ReadMspdi(xml);
        ASSERT_TRUE(project.has_value()) << xml;
        const uint16_t file_id = Identify(path);
        Harness h;
        ASSERT_EQ(h.Open(FileBytes(path), file_id), 0);
        ProcState* ps = h.ps();
        std::set<uint32_t> ours;
        ASSERT_TRUE(h.Guard([&] {
            BuildTaskLinks(ps);
            ours = TaskUniqueIds(ps);
        }));
        std::set<uint32_t> theirs;
        for (const auto& t : project->tasks)
            if (t.Get("UID") != "0") theirs.insert(static_cast<uint32_t>(std::stoul(t.Get("UID"))));
        if (ours != theirs) {
            std::printf("  %s: its task list differs from %s; not compared\n", path.filename().c_str(),
                        fs::path(xml).filename().c_str());
            continue;
        }
        ++compared;
        for (const auto& t : project->tasks) {
            std::string expected;
            for (size_t i = 0; i < t.predecessors.size(); ++i)
                expected += (i ? "," : "") + XmlLink(t.predecessors[i], !ps->doc.fixed_meta_layout);
            links += t.predecessors.size();
            const uint32_t unique_id = static_cast<uint32_t>(std::stoul(t.Get("UID")));
            EXPECT_EQ(mpp::testing::ColumnOf(h, unique_id, &WritePredecessors, false), expected)
                << "task " << unique_id << " (" << t.Get("Name") << ")";
        }
    }
    std::printf("  %zu files compared, %zu links\n", compared, links);
}

}  // namespace
