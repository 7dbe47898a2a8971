// Resource notes of real project files, written by the notes writer through the host's RTF
// support filter, against the notes of Microsoft Project's XML export of the same project.
//
// The notes range of a resource is set by the resource reader; here each note is found the way
// that range points at it: an item of the resource "Var2Data" whose bytes, after the item's u32
// length, begin with "{\rtf".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filter/frame/proc_state.h"
#include "filter/resources/resource_record.h"
#include "filter/values/notes.h"
#include "host/services/charset.h"
#include "host/api/driver.h"
#include "host/services/storage.h"
#include "tests/corpus/mspdi.h"
#include "tests/filter/harness.h"

namespace {

namespace fs = std::filesystem;

class NoteText : public mpp::host::OutputSink {
public:
    std::string text;
    // Appends because a note may arrive in several runs; the test clears `text` before each note.
    // The third argument is ignored, so only the characters are compared.
    void Run(const uint16_t* chars, uint32_t count, uint32_t) override { text += mpp::host::Utf8(chars, count); }
};

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rewinds first, since the stream is shared with the filter and may stand at any position. A
// failed seek gives an empty result, and a failed read ends the loop with the bytes gathered so
// far. The stream stays open.
std::vector<uint8_t> ReadStream(StorageObject* stream) {
    std::vector<uint8_t> out;
    if (stream->ops.Seek(stream, MPP_SEEK_SET, 0) != 0) return out;
    uint8_t buffer[4096];
    uint32_t count = 0;
    while (stream->ops.Read(stream, buffer, sizeof buffer, &count) == 0 && count > 0)
        out.insert(out.end(), buffer, buffer + count);
    return out;
}

// Gives 0 when the file can't be opened as a compound file. The object opened here serves only to
// identify the format and is closed again; the test loads the bytes separately.
uint16_t FileIdOf(const fs::path& path) {
    mpp::host::OpenError error{};
    std::string message;
    StorageObject* file = mpp::host::OpenCompoundFile(path.string(), &error, &message);
    if (file == nullptr) return 0;
    uint16_t id = mpp::host::IdentifyFileId(file).file_id;
    file->ops.Close(file);
    return id;
}

TEST(NotesCorpus, ResourceNotesReadAsTheXmlExportGivesThem) {
    const fs::path dir = fs::path(MPP_CORPUS_DIR) / "generated" / "resource-misc";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".mpp") files.push_back(e.path());
    // Directory iteration has no defined order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    // Projects without a readable export are skipped, so this count keeps the test from passing
    // when nothing was compared.
    size_t compared = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::string xml = mpp::testing::PairedMspdi(path.string());
        auto project = xml.empty() ? std::nullopt : mpp::testing::ReadMspdi(xml);
        if (!project) continue;
        std::vector<std::string> expected;
        // Resources with empty notes are left out, because the scan below finds only items that
        // hold RTF.
        for (const mpp::testing::MspdiRecord& r : project->resources)
            if (!r.Get("Notes").empty()) expected.push_back(r.Get("Notes"));
        EXPECT_FALSE(expected.empty()) << "the folder's projects all have resource notes";

        mpp::testing::Harness h;
        NoteText sink;
        h.session().sink = &sink;
        ASSERT_EQ(h.Open(ReadFile(path), FileIdOf(path)), 0);
        ProcState* ps = h.ps();
        StorageObject* var2data = ps->doc.streams[mpp::kStorageResources][mpp::kStreamVar2Data].stream;
        ASSERT_NE(var2data, nullptr);
        std::vector<uint8_t> bytes = ReadStream(var2data);
        std::vector<std::string> got;
        const std::string signature = "{\\rtf";
        // The search resumes one byte after each match, not after the item, so a chance match with
        // a wrong length can't hide a real note behind it.
        for (auto at = std::search(bytes.begin(), bytes.end(), signature.begin(), signature.end()); at != bytes.end();
             at = std::search(at + 1, bytes.end(), signature.begin(), signature.end())) {
            size_t begin = static_cast<size_t>(at - bytes.begin());
            if (begin < 4) continue;
            // Little-endian: bytes 2C 01 00 00 give 0x2C | 0x01 << 8 = 300. The top byte is
            // widened before its shift, so a value of 0x80 or more doesn't reach the sign bit of
            // an int.
            size_t length = bytes[begin - 4] | bytes[begin - 3] << 8 | bytes[begin - 2] << 16 |
                            static_cast<size_t>(bytes[begin - 1]) << 24;
            if (begin + length > bytes.size()) continue;
            // The range is half-open and leaves out the length word: begin 8 and length 20 give 8
            // to 28. It is set anew for each note because PutNotes zeroes both ends.
            mpp::StateOf<mpp::ResourceRecord>(ps).notes_begin = static_cast<uint32_t>(begin);
            mpp::StateOf<mpp::ResourceRecord>(ps).notes_end = static_cast<uint32_t>(begin + length);
            sink.text.clear();
            ASSERT_TRUE(h.Guard([&] { mpp::PutNotes(mpp::kRecordResource, ps); }));
            got.push_back(sink.text);
        }
        // Items needn't lie in the stream in the export's order, so both lists are sorted.
        // Repeated notes must still occur equally often.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        ++compared;
    }
    EXPECT_GT(compared, 0u) << "no file of " << dir << " has an export to compare with";
}

}  // namespace
