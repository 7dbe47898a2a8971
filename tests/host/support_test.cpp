// The host's support filters as a filter drives them: which ranges get one, the nested run
// through the routine block and the saved routines, and the release of every converter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/model/output.h"
#include "host/services/support_filters.h"
#include "host/model/trace.h"
#include "mpp/host.h"
#include "mpp/support.h"
#include "tests/fixtures/compound.h"
#include "tests/host/host_test_support.h"

namespace {

using namespace mpp::fixtures;
using mpp::host::NotesFormat;
using mpp::testing::ObjectPtr;

// Built from iterators, so NUL bytes inside or at the end of the string are kept.
std::vector<uint8_t> Of(const std::string& s) { return {s.begin(), s.end()}; }

// A stream holding bytes and the range over all of it, as the filter hands notes over.
class RangeOver {
public:
    explicit RangeOver(const std::vector<uint8_t>& bytes) {
        // An empty input still gets a stream of one byte, "-". The range below takes its length
        // from bytes.size(), so the empty case is a range of length 0 over a stream that has
        // content.
        file_ = mpp::testing::OpenBytes(WriteCompound(Root({Stream("Var2Data", bytes.empty() ? Of("-") : bytes)})));
        stream_ = mpp::testing::OpenNamed(file_.get(), MPP_OPEN_STREAM, "Var2Data");
        range_ = mpp::testing::OpenRange(stream_.get(), 0, bytes.size());
    }
    StorageObject* get() const { return range_.get(); }

private:
    // Declared from the outside in: members are destroyed in reverse order, so the range goes
    // before its stream and the stream before the file.
    ObjectPtr file_, stream_, range_;
};

// The support-filter area as the filter fills it: the host's routines over a trace, the host
// values naming the trace's session, and an owner.
class Area {
public:
    Area() : area_(new SupportFilterArea{}) {
        // Routine numbers start at 1 and slots at 0, so routine 129, which writes runs, sits in
        // slot 128.
        for (uint16_t id = 1; id <= MPP_ROUTINE_SLOTS; ++id)
            area_->saved_routines.slot[id - 1] = mpp::host::HostRoutine(id);
        // The area points into this object, at session_ and owner_, so an Area has to stay where
        // it was built for as long as the routines may use it.
        area_->user1 = reinterpret_cast<HostValue>(&session_);
        area_->owner = &owner_;
        area_->input_code = MPP_SUPPORT_INPUT_CODE;
    }
    SupportFilterArea* operator->() { return area_.get(); }
    SupportFilterArea* get() { return area_.get(); }
    const std::vector<std::string>& lines() const { return trace_.lines(); }
    int owner_ = 0;

private:
    std::unique_ptr<SupportFilterArea> area_;
    mpp::host::TraceSink trace_;
    mpp::host::Session session_{&trace_};
};

int32_t Open(StorageObject* range, Area& area, uint32_t code = MPP_SUPPORT_OPEN_CODE) {
    // The later routines receive just a code and the area, so the handle and the routine block are
    // stored there, together with the result of the open.
    area->input = range;
    area->open_result = static_cast<uint32_t>(FAOpenSupportFilter(range, code, &area->block, &area->handle));
    return static_cast<int32_t>(area->open_result);
}

// The read, convert and end routines as the filter calls them, the input field holding the filter's own reader
// (here something that is no StorageObject at all) meanwhile.
void RunAndClose(Area& area) {
    int not_a_storage_object = 0;
    area->input = &not_a_storage_object;
    // The order counts: routine 0 reads the input under the run code, routine 1 converts what was
    // read and is refused before that, and routine 4 ends the run. The handle is closed last.
    EXPECT_EQ(area->block.routine[0](MPP_SUPPORT_RUN_CODE, area.get()), 0);
    EXPECT_EQ(area->block.routine[1](0, area.get()), 0);
    // The switch answers with the owner stored in the area, compared here by address.
    EXPECT_EQ(FASwitchFilterContext(area->context, &area->saved_routines), &area.owner_);
    EXPECT_EQ(area->block.routine[4](0, area.get()), 0);
    FACloseSupportFilter(area->handle);
}

std::vector<std::string> Converted(const std::string& bytes) {
    RangeOver range(Of(bytes));
    Area area;
    EXPECT_EQ(Open(range.get(), area), 0);
    RunAndClose(area);
    return area.lines();
}

class SupportFilters : public ::testing::Test {
protected:
    void TearDown() override {
        // The notes format and the handler are process-wide and would leak into the next test. A
        // handler may also hold references to a test body's locals, which are gone by now. The
        // live count shows whether each opened converter was closed.
        mpp::host::SetNotesFormat(NotesFormat::kPlainText);
        mpp::host::SetConvertedBytesHandler(nullptr);
        EXPECT_EQ(mpp::host::LiveSupportFilterCount(), 0u);
    }
};

TEST_F(SupportFilters, OnlyRtfRangesGetOne) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t code;
        bool opens;
    };
    const Case cases[] = {
        {"RTF", "{\\rtf1 x}", MPP_SUPPORT_OPEN_CODE, true},
        {"RTF, another open code", "{\\rtf1 x}", MPP_SUPPORT_OPEN_CODE + 1, false},
        {"plain text", "just text", MPP_SUPPORT_OPEN_CODE, false},
        {"shorter than the signature", "{\\rt", MPP_SUPPORT_OPEN_CODE, false},
        {"empty", "", MPP_SUPPORT_OPEN_CODE, false},
        {"binary", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), MPP_SUPPORT_OPEN_CODE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangeOver range(Of(c.bytes));
        // A null object is refused as well, so a range that failed to open would let the refusing
        // cases pass for the wrong reason.
        ASSERT_NE(range.get(), nullptr);
        Area area;
        EXPECT_EQ(Open(range.get(), area, c.code) == 0, c.opens);
        // A refused open must leave no converter behind, since the caller gets no handle to close
        // it with.
        EXPECT_EQ(mpp::host::LiveSupportFilterCount(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_NE(area->handle, 0u);
            for (SupportRoutineFn routine : area->block.routine) EXPECT_NE(routine, nullptr);
            FACloseSupportFilter(area->handle);
        }
    }
    SupportRoutineBlock block{};
    uint64_t handle = 0;
    EXPECT_NE(FAOpenSupportFilter(nullptr, MPP_SUPPORT_OPEN_CODE, &block, &handle), 0);
}

TEST_F(SupportFilters, WritesTheTextAsOneRunThroughTheSavedRoutines) {
    // Code page 1252 turns \'e9 into U+00E9. The first \par becomes a line feed between the
    // paragraphs, the last one adds nothing, and the font name and the bytes after the closing
    // brace stay out of the text.
    EXPECT_EQ(Converted("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Calibri;}}\\f0 Caf\\'e9\\par second\\par}\r\n" +
                        std::string(1, '\0')),
              (std::vector<std::string>{"129 Run \"Caf\\u00e9\\u000asecond\" cs=0x14b00000"}));
    // An empty note writes nothing at all.
    EXPECT_TRUE(Converted("{\\rtf1{\\fonttbl{\\f0 Calibri;}}\\par}").empty());
}

TEST_F(SupportFilters, ReadsRangesLongerThanOneChunk) {
    // The picture puts 307200 bytes between the two words, so "end" appears just when reading goes
    // on to the end of the range. The picture's own characters are no text.
    std::string picture(size_t{300} * 1024, 'a');
    EXPECT_EQ(Converted("{\\rtf1 start{\\pict " + picture + "}end}"),
              (std::vector<std::string>{"129 Run \"startend\" cs=0x14b00000"}));
}

TEST_F(SupportFilters, RtfFormatKeepsTheSource) {
    mpp::host::SetNotesFormat(NotesFormat::kRtf);
    // The NUL after the closing brace is dropped. The trace escapes backslashes, so one in the
    // source is two in the line and four in this literal.
    EXPECT_EQ(Converted("{\\rtf1 a\\par}" + std::string(1, '\0')),
              (std::vector<std::string>{"129 Run \"{\\\\rtf1 a\\\\par}\" cs=0x14b00000"}));
}

TEST_F(SupportFilters, HandsTheBytesToTheHandlerBeforeTheText) {
    const std::string note = "{\\rtf1 item}" + std::string(1, '\0');
    RangeOver range(Of(note));
    Area area;
    std::vector<std::vector<uint8_t>> seen;
    // Neither 0 nor 1, so a handler that was not called cannot pass for one that ran before the
    // first line.
    size_t lines_before = 99;
    mpp::host::SetConvertedBytesHandler([&](HostValue session, const std::vector<uint8_t>& bytes) {
        EXPECT_EQ(session, area->user1);
        lines_before = area.lines().size();
        seen.push_back(bytes);
    });
    ASSERT_EQ(Open(range.get(), area), 0);
    RunAndClose(area);
    // Called once, with the bytes as they were stored, the trailing NUL included, although the
    // text leaves it out.
    EXPECT_EQ(seen, (std::vector<std::vector<uint8_t>>{Of(note)}));
    EXPECT_EQ(lines_before, 0u);
    EXPECT_EQ(area.lines().size(), 1u);
}

TEST_F(SupportFilters, RoutinesRefuseWhatIsNotAnOpenRun) {
    RangeOver range(Of("{\\rtf1 x}"));
    Area area;
    ASSERT_EQ(Open(range.get(), area), 0);
    // A copy of the routines, so that they can be called after the close while the area still
    // names the closed handle.
    SupportRoutineBlock block = area->block;
    EXPECT_NE(block.routine[1](0, area.get()), 0) << "converting before the input is read";
    EXPECT_NE(block.routine[0](MPP_SUPPORT_RUN_CODE + 1, area.get()), 0) << "another run code";
    uint64_t handle = area->handle;
    FACloseSupportFilter(handle);
    FACloseSupportFilter(handle);  // a second close finds nothing
    FACloseSupportFilter(0);
    for (SupportRoutineFn routine : {block.routine[0], block.routine[1], block.routine[4]})
        EXPECT_NE(routine(MPP_SUPPORT_RUN_CODE, area.get()), 0) << "a closed handle";
    EXPECT_NE(block.routine[0](MPP_SUPPORT_RUN_CODE, nullptr), 0);
    EXPECT_TRUE(area.lines().empty());
    EXPECT_EQ(FASwitchFilterContext(nullptr, nullptr), nullptr);
}

}  // namespace
