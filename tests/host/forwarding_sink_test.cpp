// The sinks that pass output calls on: the tee and a trace in front of another sink hand every
// call to the sinks behind them unchanged, each to the operation it came in as, and a record
// break is answered by the first sink behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/model/tee_sink.h"
#include "host/model/trace.h"
#include "mpp/output.h"

namespace {

using mpp::host::FieldDef;
using mpp::host::OutputSink;
using mpp::host::TeeSink;
using mpp::host::TraceSink;

// A named sink call that can be replayed on several sinks, so the trace taken directly and the one
// taken through a forwarder come from identical arguments.
struct Call {
    const char* what;
    std::function<void(OutputSink&)> make;
};

// These are at namespace scope so that the lambdas, which capture nothing, can pass pointers to
// them that stay valid and equal from one replay to the next.
const uint32_t kNumber = 77;
const double kReal = 2.5;
const uint16_t kUnits[] = {u'a', u'b', 0x263A};
const uint32_t kRecord21[] = {21, 0, 0};

// One call of each sink operation, with arguments that show in its trace line.
const std::vector<Call>& Calls() {
    // Within a call the numbers differ from one another, so a forwarder that swaps two of them
    // changes the trace line. A new sink operation needs a row here to be covered.
    static const std::vector<Call> calls = {
        {"Char", [](OutputSink& s) { s.Char('x'); }},
        {"Special", [](OutputSink& s) { s.Special(13); }},
        {"Break", [](OutputSink& s) { s.Break(MPP_BREAK_SECTION); }},
        {"Value",
         [](OutputSink& s) {
             FieldDef field{};
             field.third = 0x10000;
             s.Value(&kNumber, &field);
         }},
        {"FieldsBegin", [](OutputSink& s) { s.FieldsBegin(); }},
        {"FieldsEnd", [](OutputSink& s) { s.FieldsEnd(); }},
        {"SectionBegin", [](OutputSink& s) { s.SectionBegin(1, 2, 3); }},
        {"Fatal", [](OutputSink& s) { s.Fatal(4); }},
        {"GroupBegin", [](OutputSink& s) { s.GroupBegin(0x60, 5, &kNumber); }},
        {"GroupEnd", [](OutputSink& s) { s.GroupEnd(0x60, 6); }},
        {"Name", [](OutputSink& s) { s.Name(u"Tasks", 0x14b00000, 7); }},
        {"TypedPrefix", [](OutputSink& s) { s.TypedPrefix(8); }},
        {"TypedValue", [](OutputSink& s) { s.TypedValue(4, &kReal); }},
        {"Item", [](OutputSink& s) { s.Item(9, 10); }},
        {"ItemKind", [](OutputSink& s) { s.ItemKind(11, 12, kRecord21); }},
        {"Charset", [](OutputSink& s) { s.Charset(0x14E40100); }},
        {"HostString", [](OutputSink& s) { s.HostString(13); }},
        {"Attribute", [](OutputSink& s) { s.Attribute(14, 15, 16, 17); }},
        {"FieldName", [](OutputSink& s) { s.FieldName(u"Name", 18); }},
        {"FieldKind", [](OutputSink& s) { s.FieldKind(19, 20, 0x10004); }},
        {"SectionName", [](OutputSink& s) { s.SectionName(u"Resources", 21); }},
        {"FieldBegin", [](OutputSink& s) { s.FieldBegin(); }},
        {"DocumentCharset", [](OutputSink& s) { s.DocumentCharset(0x13A40000); }},
        {"Run", [](OutputSink& s) { s.Run(kUnits, 3, 0x14b00000); }},
        {"HandOver", [](OutputSink& s) { s.HandOver(kUnits, 2, 0x14E40100); }},
        {"TextAttribute", [](OutputSink& s) { s.TextAttribute(22, 23, 1, 24); }},
    };
    return calls;
}

// The trace of a call on a bare TraceSink is the reference for what arrives through a tee and
// through a chained trace. Each row makes fresh sinks, so no lines carry over.
TEST(ForwardingSinks, EveryCallReachesTheSinksBehindAsItCame) {
    for (const Call& call : Calls()) {
        SCOPED_TRACE(call.what);
        TraceSink direct;
        call.make(direct);
        // One line is required first, since two empty traces would compare equal and prove
        // nothing.
        ASSERT_EQ(direct.lines().size(), 1u);

        TraceSink first, second;
        TeeSink tee(&first, &second);
        call.make(tee);
        EXPECT_EQ(first.lines(), direct.lines());
        EXPECT_EQ(second.lines(), direct.lines());

        TraceSink behind;
        TraceSink front(&behind);
        call.make(front);
        EXPECT_EQ(front.lines(), direct.lines());
        EXPECT_EQ(behind.lines(), direct.lines());
    }
}

TEST(ForwardingSinks, RecordBreakAnsweredByTheFirstSinkBehind) {
    struct Case {
        const char* what;
        int32_t first_answer, second_answer, expected;
    };
    // The two answers in a row differ, so the result shows which sink gave it: in the second row
    // the tee must return the first sink's 0 although the second answers 1.
    const Case cases[] = {
        {"the first pauses", 1, 0, 1},
        {"only the second pauses", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceSink first, second;
        first.set_record_answer(c.first_answer);
        second.set_record_answer(c.second_answer);
        TeeSink tee(&first, &second);
        EXPECT_EQ(tee.Break(MPP_BREAK_RECORD), c.expected);
        EXPECT_EQ(second.lines().size(), 1u) << "the second sink still sees the break";

        // A trace in front of a sink gives that sink's answer, not its own.
        TraceSink front(&first);
        // The front gets the opposite of first's answer: in the first row it holds 0 while first
        // answers 1, and 1 must come back.
        front.set_record_answer(c.second_answer);
        EXPECT_EQ(front.Break(MPP_BREAK_RECORD), c.first_answer);
    }
    // With no sink behind it, a trace gives its own answer, and for the record break alone: the
    // section break returns 0 though the answer is set to 1.
    TraceSink alone;
    alone.set_record_answer(1);
    EXPECT_EQ(alone.Break(MPP_BREAK_RECORD), 1);
    EXPECT_EQ(alone.Break(MPP_BREAK_SECTION), 0);
}

}  // namespace
