// Money and durations as Microsoft Project shows them, and the project's formats they are shown
// with, read from "Props" of files made in code in both layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filter/frame/memory.h"
#include "filter/values/project_formats.h"
#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"
#include "mpp/host.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/bytes.h"
#include "tests/storage/storage_support.h"

namespace {

using mpp::fixtures::Bytes;
using mpp::fixtures::Stream;
using mpp::ProjectFormats;
using mpp::testing::Harness;

// One field's calls: the typed value (a double for money, a float for a duration) as "<v>",
// the shown-form code as "[number]" or "[text]", the characters as UTF-8.
class Recorder : public mpp::host::OutputSink {
public:
    explicit Recorder(bool doubles) : doubles_(doubles) {}
    std::string got;
    void Char(uint32_t c) override {
        if (c < 0x80) {
            got += static_cast<char>(c);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", c);
            got += buf;
        }
    }
    void Special(uint32_t code) override {
        got += code == MPP_SPECIAL_SHOWN_NUMBER     ? "[number]"
               : code == MPP_SPECIAL_SHOWN_TEXT     ? "[text]"
               : code == MPP_SPECIAL_SHOWN_QUANTITY ? "[quantity]"
                                                    : "[?]";
    }
    void Value(const void* v, const mpp::host::FieldDef*) override {
        double d = 0;
        if (doubles_) {
            std::memcpy(&d, v, sizeof d);
        } else {
            float f;
            std::memcpy(&f, v, sizeof f);
            d = f;
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "<%.9g>", d);
        got += buf;
    }

private:
    bool doubles_;
};

// The baseline the cases vary: a pound sign, two decimals, an 8-hour day (480 minutes), a week of
// five such days and durations shown in days (format 7). The currency position stays 0 from the
// initializer, which puts the symbol before the amount.
ProjectFormats Pound() {
    ProjectFormats f{};
    f.loaded = 1;
    f.currency_symbol[0] = 0xA3;
    f.currency_length = 1;
    f.currency_digits = 2;
    f.default_duration_format = 7;
    f.days_per_month = 20;
    f.minutes_per_day = 480;
    f.minutes_per_week = 2400;
    return f;
}

std::string Written(const ProjectFormats& formats, bool doubles, const std::function<void(ProcState*)>& write) {
    Harness h;
    Recorder r(doubles);
    h.session().sink = &r;
    mpp::StateOf<mpp::ValueState>(h.ps()).formats = formats;
    write(h.ps());
    return r.got;
}

TEST(ShownValues, Durations) {
    // A 7-hour day with a week of five of them and a month of 21. One month is then 21 * 420 =
    // 8820 minutes, which is the 88200 tenths and the 147 hours of the last case that uses it.
    ProjectFormats short_days = Pound();
    short_days.minutes_per_day = 420;
    short_days.minutes_per_week = 2100;
    short_days.days_per_month = 21;
    // Format 5 is hours, so a case that falls back to the project's own format shows "hrs" here
    // and "days" with Pound().
    ProjectFormats hours_default = Pound();
    hours_default.default_duration_format = 5;
    struct Case {
        const char* what;
        double amount;  // tenths of a minute
        uint16_t format;
        ProjectFormats formats;
        std::string text;
    };
    // The typed value is in hours whatever the unit, the amount divided by 600, while the text
    // divides by the unit's own length: 9600 tenths are 960 minutes, so <16> and, at 480 a day, "2
    // days". Adding 32 to a format marks an estimate with "?", as in 39 for 7 and 53 for 21.
    // Formats 0 and 19 fall back to the project's default.
    const Case cases[] = {
        {"one minute", 10, 3, Pound(), "<0.0166666675>[text]1 min"},
        {"minutes", 25, 3, Pound(), "<0.0416666679>[text]2.5 mins"},
        {"elapsed minutes", 10, 4, Pound(), "<0.0166666675>[text]1 emin"},
        {"hours", 2400, 5, Pound(), "<4>[text]4 hrs"},
        {"elapsed hours", 600, 6, Pound(), "<1>[text]1 ehr"},
        {"working days", 9600, 7, Pound(), "<16>[text]2 days"},
        {"zero days", 0, 7, Pound(), "<0>[text]0 days"},
        {"elapsed days are 24 hours", 72000, 8, Pound(), "<120>[text]5 edays"},
        {"working weeks", 72000, 9, Pound(), "<120>[text]3 wks"},
        {"elapsed weeks", 100800, 10, Pound(), "<168>[text]1 ewk"},
        {"working months", 96000, 11, Pound(), "<160>[text]1 mon"},
        {"elapsed months are 30 days", 432000, 12, Pound(), "<720>[text]1 emon"},
        {"estimated days", 4800, 39, Pound(), "<8>[text]1 day?"},
        {"estimated in the project's format", 4800, 53, Pound(), "<8>[text]1 day?"},
        {"the project's format", 1200, 21, hours_default, "<2>[text]2 hrs"},
        {"no format", 1200, 0, Pound(), "<2>[text]0.25 days"},
        {"a code no unit has", 1200, 19, hours_default, "<2>[text]2 hrs"},
        {"days of the project's working day", 4200, 7, short_days, "<7>[text]1 day"},
        {"weeks of the project's week", 21000, 9, short_days, "<35>[text]1 wk"},
        {"months of the project's days", 88200, 11, short_days, "<147>[text]1 mon"},
        {"two decimals at most", 1000, 7, Pound(), "<1.66666663>[text]0.21 days"},
        {"negative", -2400, 7, Pound(), "<-4>[text]-0.5 days"},
        {"rounded to zero has no sign", -1, 7, Pound(), "<-0.00166666671>[text]0 days"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.formats, false, [&](ProcState* ps) { mpp::PutShownDuration(c.amount, c.format, ps); }),
                  c.text)
            << c.what;
}

// A slack or a variance has no format of its own: the project's, whatever its estimated mark.
TEST(ShownValues, SpansInTheProjectsFormat) {
    ProjectFormats short_days = Pound();
    short_days.minutes_per_day = 420;
    ProjectFormats hours_default = Pound();
    hours_default.default_duration_format = 5;
    ProjectFormats estimated_weeks = Pound();
    estimated_weeks.default_duration_format = 41;
    struct Case {
        const char* what;
        double amount;  // tenths of a minute
        ProjectFormats formats;
        std::string text;
    };
    const Case cases[] = {
        {"ten days", 48000, Pound(), "<80>[text]10 days"},
        {"a negative slack", -4800, Pound(), "<-8>[text]-1 day"},
        {"zero", 0, Pound(), "<0>[text]0 days"},
        {"days of the project's working day", -4800, short_days, "<-8>[text]-1.14 days"},
        {"a project in hours", -4800, hours_default, "<-8>[text]-8 hrs"},
        {"no estimated mark", 24000, estimated_weeks, "<40>[text]1 wk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.formats, false, [&](ProcState* ps) { mpp::PutShownSpan(c.amount, ps); }), c.text) << c.what;
}

// A variance counts the working time between two dates on the standard calendar (Monday to
// Friday, 8:00-12:00 and 13:00-17:00), shown in the project's format.
TEST(ShownValues, HoursVariance) {
    ProjectFormats hours_default = Pound();
    hours_default.default_duration_format = 5;
    struct Case {
        uint16_t d1, t1, d2, t2;
        std::string text;
    };
    const Case cases[] = {
        {100, 600, 100, 600, "<0>[text]0 hrs"},   // identical
        {100, 600, 0xFFFF, 0, "<0>[text]0 hrs"},  // second date missing
        {0, 600, 100, 0, "<0>[text]0 hrs"},       // first day 0
        {0xFFFF, 0, 100, 0, "<0>[text]0 hrs"},
        {100, 0, 0, 0, "<0>[text]0 hrs"},
        // Day 100 is a Monday, day 99 a Sunday: no working time between their midnights.
        {100, 0, 99, 0, "<0>[text]0 hrs"},
        // Within a day: 9:00 against 8:30, and the lunch hour does not count.
        {100, 5400, 100, 5100, "<0.5>[text]0.5 hrs"},
        {100, 7800, 100, 7200, "<0>[text]0 hrs"},
        {100, 10200, 100, 5400, "<7>[text]7 hrs"},
        // A week apart: five working days, either way.
        {107, 0, 100, 0, "<40>[text]40 hrs"},
        {100, 0, 107, 0, "<-40>[text]-40 hrs"},
        // A date in non-working time counts from the next working time: Saturday 09:00 is
        // Monday 08:00, Friday 18:00 is Friday 17:00 (day 98 is a Saturday, 104 a Friday).
        {100, 4800, 98, 5400, "<0>[text]0 hrs"},
        {104, 10800, 104, 10200, "<0>[text]0 hrs"},
        {105, 4800, 104, 10200, "<0>[text]0 hrs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            Written(hours_default, false, [&](ProcState* ps) { mpp::PutHoursVariance(c.d1, c.t1, c.d2, c.t2, ps); }),
            c.text)
            << c.d1 << "/" << c.t1 << " - " << c.d2 << "/" << c.t2;
    // In a project of days: a week late is 5 days, a day early -1 day.
    EXPECT_EQ(Written(Pound(), false, [](ProcState* ps) { mpp::PutHoursVariance(107, 0, 100, 0, ps); }),
              "<40>[text]5 days");
    EXPECT_EQ(Written(Pound(), false, [](ProcState* ps) { mpp::PutHoursVariance(100, 4800, 101, 4800, ps); }),
              "<-8>[text]-1 day");
}

// A material's work: the quantity as a double, in its label with up to two decimals and grouped
// thousands; without a label (none, or a lone terminating unit) the quantity alone.
TEST(ShownValues, MaterialQuantities) {
    struct Case {
        const char* what;
        double quantity;
        std::u16string label;  // empty: no buffer
        std::string text;
    };
    const Case cases[] = {
        {"whole", 10, u"metre", "<10>[quantity]10 metre"},
        {"grouped", 1234.5, u"metre", "<1234.5>[quantity]1,234.5 metre"},
        {"two decimals", 0.016666666666666666, u"t", "<0.0166666667>[quantity]0.02 t"},
        {"negative", -3.25, u"kg", "<-3.25>[quantity]-3.25 kg"},
        {"rounds to zero", -0.001, u"kg", "<-0.001>[quantity]0 kg"},
        {"no label", 2.5, u"", "<2.5>[quantity]2.5"},
        {"a label of no text", 4, std::u16string(1, u'\0'), "<4>[quantity]4"},
        {"not a number", std::nan(""), u"kg", "<nan>[quantity]NaN kg"},
    };
    for (const Case& c : cases) {
        mpp::HandleBuffer label{};
        if (!c.label.empty()) {
            label.count = static_cast<uint32_t>(c.label.size());
            label.handle = SYSNativeAlloc(uint64_t{label.count} * 2);
            label.units = static_cast<uint16_t*>(SYSNativeLock(label.handle));
            std::memcpy(label.units, c.label.data(), c.label.size() * 2);
        }
        EXPECT_EQ(Written(Pound(), true, [&](ProcState* ps) { mpp::PutShownQuantity(c.quantity, label, ps); }), c.text)
            << c.what;
        if (label.handle != 0) mpp::FreeHandleBuffer(&label);
    }
}

TEST(ShownValues, Money) {
    auto with = [](uint8_t position, uint8_t digits, std::u16string symbol) {
        ProjectFormats f = Pound();
        f.currency_position = position;
        f.currency_digits = digits;
        f.currency_length = static_cast<uint8_t>(symbol.size());
        for (size_t i = 0; i < symbol.size(); ++i) f.currency_symbol[i] = symbol[i];
        return f;
    };
    struct Case {
        const char* what;
        double amount;
        ProjectFormats formats;
        std::string text;
    };
    const Case cases[] = {
        {"before", 1, Pound(), "<1>[number]U+00A31.00"},
        {"grouped by thousands", 1234567.891, Pound(), "<1234567.89>[number]U+00A31,234,567.89"},
        {"negative", -12.5, Pound(), "<-12.5>[number]-U+00A312.50"},
        {"rounded to zero has no sign", -0.001, Pound(), "<-0.001>[number]U+00A30.00"},
        {"after", 5, with(1, 1, u"X"), "<5>[number]5.0X"},
        {"before with a space", 5, with(2, 2, u"$"), "<5>[number]$ 5.00"},
        {"after with a space", 0, with(3, 2, u"\u20AC"), "<0>[number]0.00 U+20AC"},
        {"no decimals", 2.5, with(0, 0, u"$"), "<2.5>[number]$3"},
        {"a symbol of two characters", 77600, with(1, 2, u"\u0440."), "<77600>[number]77,600.00U+0440."},
        {"no symbol", 3, with(0, 2, u""), "<3>[number]3.00"},
        {"halves away from zero", 0.125, Pound(), "<0.125>[number]U+00A30.13"},
        {"the most digits written exactly", 9999999999999.99, Pound(), "<1e+13>[number]U+00A39,999,999,999,999.99"},
        {"past them", 12345678901234.5, Pound(), "<1.23456789e+13>[number]U+00A312,345,678,901,234.50"},
        {"far past them", 1e20, Pound(), "<1e+20>[number]U+00A3100,000,000,000,000,000,000.00"},
        {"more decimals than exact", 0.5, with(0, 17, u"$"), "<0.5>[number]$0.50000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.formats, true, [&](ProcState* ps) { mpp::PutMoney(c.amount, ps); }), c.text) << c.what;
    EXPECT_EQ(Written(Pound(), true, [](ProcState* ps) { mpp::PutRate(26, "hr", ps); }), "<26>[number]U+00A326.00/hr");
}

// "Props" blocks: (length, property ID, word) and the bytes.
Bytes Block(uint32_t id, const Bytes& body) {
    Bytes b;
    // The length counts the body alone, without the 12 bytes of header: a block with one 16-bit
    // value says 2 and takes 14 bytes.
    b.u32(static_cast<uint32_t>(body.size())).u32(id).u32(0).raw(body.data());
    return b;
}

// The project's settings as both layouts keep them: a run of blocks after others whose walk
// from the stream's start does not reach them (the FixFix layout's leading block is not a list
// of blocks).
Bytes SettingsRun() {
    // The numbers checked against this run differ from the defaults the other test expects, such
    // as 420 minutes against 480, so falling back to defaults cannot pass for reading them.
    Bytes b;
    b.raw(Block(0x0240000F, Bytes().u16(3)).data());
    // The body has room for three units, but the symbol ends at the first zero, hence the expected
    // length of 1.
    b.raw(Block(0x02400010, Bytes().u16(0x20AC).u16(0).u16(0)).data());
    b.raw(Block(0x02400011, Bytes().u16(3)).data());
    b.raw(Block(0x02400012, Bytes().u16(0)).data());
    b.raw(Block(0x02400015, Bytes().u16(5)).data());
    b.raw(Block(0x0240001D, Bytes().u32(420)).data());
    b.raw(Block(0x0240001E, Bytes().u32(2100)).data());
    b.raw(Block(0x0240138F, Bytes().u16(21)).data());
    return b;
}

TEST(ProjectFormatsFromProps, BothLayouts) {
    for (uint16_t file_id : {MPP_FILEID_PROJECT98, MPP_FILEID_PROJECT2000, MPP_FILEID_PROJECT2010}) {
        SCOPED_TRACE(file_id);
        Bytes props;
        // The leading block claims 0x60 bytes but has 6. Following that length would land 90 bytes
        // into the run, at block 0x0240001E, and miss the six settings before it.
        props.zeros(16).u32(0x60).u32(0x024003E8).u32(0x10000).zeros(6);  // a length the run does not follow
        props.raw(SettingsRun().data());
        Harness h;
        // An assertion rather than an expectation, since the formats mean nothing when the file
        // did not open.
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(file_id, {Stream("Props", props)}), file_id), 0);
        const ProjectFormats& f = mpp::Formats(h.ps());
        EXPECT_EQ(f.currency_length, 1);
        EXPECT_EQ(f.currency_symbol[0], 0x20AC);
        EXPECT_EQ(f.currency_position, 3);
        EXPECT_EQ(f.currency_digits, 0);
        EXPECT_EQ(f.default_duration_format, 5);
        EXPECT_EQ(f.minutes_per_day, 420u);
        EXPECT_EQ(f.minutes_per_week, 2100u);
        EXPECT_EQ(f.days_per_month, 21);
        h.Close();
    }
}

TEST(ProjectFormatsFromProps, DefaultsWhereTheFileHoldsNone) {
    struct Case {
        const char* what;
        std::vector<mpp::fixtures::Node> storages;
    };
    Bytes cut;
    cut.zeros(16).raw(Block(0x02400010, Bytes().u16(0x24).u16(0)).data());
    // The header promises 4000 bytes and 4 follow. The 100 in them must not be taken for the
    // minutes per day, which block 0x0240001D carries in the other test.
    cut.u32(4000).u32(0x0240001D).u32(0).u32(100);  // a block longer than the stream
    const Case cases[] = {
        {"no Props", {}},
        {"no settings", {Stream("Props", Bytes().zeros(16).raw(Block(0x11111111, Bytes().u32(480)).data()))}},
        {"a block past the end", {Stream("Props", cut)}},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_EQ(h.Open(mpp::testing::ProjectFile(MPP_FILEID_PROJECT2010, c.storages), MPP_FILEID_PROJECT2010), 0)
            << c.what;
        // The currency symbol is not compared here, because the cut stream does hold one in a
        // whole block before the broken one.
        const ProjectFormats& f = mpp::Formats(h.ps());
        EXPECT_EQ(f.currency_digits, 2) << c.what;
        EXPECT_EQ(f.minutes_per_day, 480u) << c.what;
        EXPECT_EQ(f.minutes_per_week, 2400u) << c.what;
        EXPECT_EQ(f.days_per_month, 20) << c.what;
        EXPECT_EQ(f.default_duration_format, 7) << c.what;
        h.Close();
    }
}

}  // namespace
