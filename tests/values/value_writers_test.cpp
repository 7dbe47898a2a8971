// The shared value writers, as the host receives them: one field's calls, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"
#include "tests/filter/harness.h"

namespace {

using mpp::testing::Harness;

// The calls of one writer as a compact string: a typed float as "<f>", characters as they are,
// a field begun without a value as "|".
class Writer : public mpp::host::OutputSink {
public:
    std::string got;
    void Char(uint32_t c) override { got += static_cast<char>(c); }
    void FieldBegin() override { got += "|"; }
    void Value(const void* v, const mpp::host::FieldDef*) override {
        float f;
        std::memcpy(&f, v, sizeof f);
        got += "<" + Shortest(f) + ">";
    }
    static std::string Shortest(float f) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
        return buf;
    }
};

std::string Written(const std::function<void(ProcState*)>& write) {
    Harness h;
    Writer w;
    h.session().sink = &w;
    write(h.ps());
    return w.got;
}

TEST(ValueWriters, Decimal) {
    for (auto [v, text] : std::vector<std::pair<uint32_t, std::string>>{
             {0, "0"}, {7, "7"}, {10005, "10005"}, {100000, "100000"}, {4294967295u, "4294967295"}})
        EXPECT_EQ(Written([v = v](ProcState* ps) { mpp::PutDecimal(v, ps); }), text);
}

TEST(ValueWriters, LinkTypeAndLag) {
    EXPECT_EQ(Written([](ProcState* ps) {
                  for (uint16_t t = 0; t < 6; ++t) mpp::PutLinkType(t, ps);
              }),
              "FFFSSFSS");
    struct Case {
        uint32_t amount;
        uint16_t unit;
        std::string text;
    };
    // Lags in tenths of a minute, each in its own unit: working days of 8 hours, weeks of 40,
    // months of 20 days; elapsed days of 24 hours, weeks of 7 days, months of 30 days.
    for (const Case& c : {
             Case{10, 3, "1 min"},
             Case{25, 3, "2.5 mins"},
             Case{600, 4, "60 emins"},
             Case{600, 5, "1 hr"},
             Case{4800, 5, "8 hrs"},
             Case{900, 6, "1.5 ehrs"},
             Case{4800, 7, "1 day"},
             Case{9600, 7, "2 days"},
             Case{1600, 7, "0.33 days"},
             Case{0, 7, "0 days"},
             Case{14400, 8, "1 eday"},
             Case{43200, 8, "3 edays"},
             Case{24000, 9, "1 wk"},
             Case{36000, 9, "1.5 wks"},
             Case{100800, 10, "1 ewk"},
             Case{96000, 11, "1 mon"},
             Case{192000, 11, "2 mons"},
             Case{864000, 12, "2 emons"},
             Case{50, 19, "50%"},
             Case{1, 19, "1%"},
             Case{50, 20, "50e%"},
             Case{4800, 39, "1 day"},  // the estimated form of days
             Case{1200, 0, "2 hrs"},   // a code of no unit: the amount is still time
             Case{4294967295u, 5, "7158278.83 hrs"},
         })
        EXPECT_EQ(Written([&](ProcState* ps) { mpp::PutLag(c.amount, c.unit, ps); }), c.text)
            << c.amount << " " << c.unit;
}

TEST(ValueWriters, GuidIsWrittenOnceThenZero) {
    const uint8_t stored[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::string got = Written([&](ProcState* ps) {
        mpp::SetGuid(&mpp::StateOf<mpp::ValueState>(ps).guids[mpp::kGuidTask], stored);
        mpp::PutGuid(mpp::kGuidTask, ps);
        mpp::PutText(" ", ps);
        mpp::PutGuid(mpp::kGuidTask, ps);
        mpp::PutText(" ", ps);
        mpp::PutGuid(2, ps);  // never filled
    });
    EXPECT_EQ(got,
              "12345678-9ABC-DEF0-0123-456789ABCDEF 00000000-0000-0000-0000-000000000000 "
              "00000000-0000-0000-0000-000000000000");
}

TEST(ValueWriters, SharedForms) {
    EXPECT_EQ(Written([](ProcState* ps) { mpp::PutDate(0xFFFF, ps); }), "|NA");
    EXPECT_EQ(Written([](ProcState* ps) {
                  mpp::PutYesNo(true, ps);
                  mpp::PutYesNo(false, ps);
              }),
              "|Yes|No");
    EXPECT_EQ(Written([](ProcState* ps) { mpp::PutText("", ps); }), "");
}

// The calls of the shared forms as a trace, with the value forms the host asked for.
std::vector<std::string> Traced(const std::function<void(ProcState*)>& write, uint8_t forms) {
    Harness h;
    mpp::StateOf<mpp::ValueState>(h.ps()).value_forms = forms;
    write(h.ps());
    return h.trace().lines();
}

// The time of day, the marks of missing values and flags: sent only when the host asked for
// them, each by its own form; without them the calls are the plain ones.
TEST(ValueWriters, ValueFormsOnlyWhenAsked) {
    using Lines = std::vector<std::string>;
    constexpr uint8_t kTime = MPP_VALUE_FORM_TIME_OF_DAY, kMarks = MPP_VALUE_FORM_MARKS;
    constexpr uint8_t kAll = kTime | kMarks | MPP_VALUE_FORM_PLAIN_NAMES;
    const Lines day = {"9 Value <raw>"};
    const Lines at_eight = {"9 Value <raw>", "99 Attribute 85 4800 0 0"};
    const Lines na = {"103 FieldBegin", "1 Char 'N'", "1 Char 'A'"};
    const Lines marked_na = {"103 FieldBegin", "2 Special 0x202", "1 Char 'N'", "1 Char 'A'"};
    const Lines blank = {"103 FieldBegin", "1 Char ' '"};
    const Lines marked_blank = {"103 FieldBegin", "2 Special 0x202", "1 Char ' '"};
    const Lines no = {"103 FieldBegin", "1 Char 'N'", "1 Char 'o'"};
    const Lines marked_no = {"103 FieldBegin", "2 Special 0x203", "1 Char 'N'", "1 Char 'o'"};
    struct Case {
        const char* what;
        std::function<void(ProcState*)> write;
        uint8_t forms;
        Lines lines;
    };
    const Case cases[] = {
        {"a date-time, plain",
         [](ProcState* ps) {
             mpp::PutDateTime({11272, 4800}, ps);
         },
         0, day},
        {"a date-time with its time",
         [](ProcState* ps) {
             mpp::PutDateTime({11272, 4800}, ps);
         },
         kTime, at_eight},
        {"a date-time at midnight",
         [](ProcState* ps) {
             mpp::PutDateTime({11272, 0}, ps);
         },
         kTime,
         {"9 Value <raw>", "99 Attribute 85 0 0 0"}},
        {"a time past the day's end is not sent",
         [](ProcState* ps) {
             mpp::PutDateTime({11272, 14400}, ps);
         },
         kAll, day},
        {"a day alone has no time", [](ProcState* ps) { mpp::PutDate(11272, ps); }, kAll, day},
        {"no date, plain",
         [](ProcState* ps) {
             mpp::PutDateTime({0xFFFF, 4800}, ps);
         },
         kTime, na},
        {"no date, marked",
         [](ProcState* ps) {
             mpp::PutDateTime({0xFFFF, 4800}, ps);
         },
         kAll, marked_na},
        {"a blank missing word, marked", [](ProcState* ps) { mpp::PutDate(0xFFFF, " ", ps); }, kMarks, marked_blank},
        {"a blank missing word, plain", [](ProcState* ps) { mpp::PutDate(0xFFFF, " ", ps); }, kTime, blank},
        {"missing, marked", [](ProcState* ps) { mpp::PutMissing(ps); }, kMarks, marked_na},
        {"a flag, plain", [](ProcState* ps) { mpp::PutYesNo(false, ps); }, kTime, no},
        {"a flag, marked", [](ProcState* ps) { mpp::PutYesNo(false, ps); }, kMarks, marked_no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines got = Traced(c.write, c.forms);
        // The value's bytes depend on the trace's field kinds: only its call is compared.
        for (std::string& line : got)
            if (line.rfind("9 Value ", 0) == 0) line = "9 Value <raw>";
        EXPECT_EQ(got, c.lines);
    }
}

}  // namespace
