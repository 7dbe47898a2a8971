// The document summary's texts read back as the values they show: dates in every order of day,
// month and year the saving machine may have written, durations and work in their units, money
// with its symbol, percentages; and the texts that show no value.
#include <gtest/gtest.h>

#include <string>

#include "filter/properties/summary_values.h"

namespace {

using mpp::SummaryDate;
using mpp::SummaryText;

// Owns the text that View points into. The calls below use a temporary Units, which lives until
// the end of the full expression and so outlasts the call; a view kept any longer would dangle.
struct Units {
    explicit Units(const std::u16string& s) : text(s) {}
    std::u16string text;
    SummaryText View() const {
        // The length is in 16-bit units and leaves out the terminator, so an empty text is a view
        // of length 0.
        return {reinterpret_cast<const uint16_t*>(text.data()), static_cast<uint32_t>(text.size())};
    }
};

// The time is shown only when the text had one, so a date without a time reads "11262" and differs
// from midnight, "11262 0".
std::string Show(const SummaryDate& d) {
    if (!d.known) return "no date";
    std::string out = std::to_string(d.day);
    if (d.timed) out += " " + std::to_string(d.time);
    return out;
}

TEST(SummaryValues, Dates) {
    struct Case {
        const char* what;
        std::u16string start, finish;
        std::string start_read, finish_read;  // day and time (tenths of a minute), or "no date"
    };
    // Days count from 1 January 1984 as day 1, so 31 October 2014 is 10958 days for thirty years,
    // plus 304, which makes 11262. Times are tenths of a minute after midnight: 08:00 is 4800, and
    // 12:33 AM is 330.
    const Case cases[] = {
        {"day first, told by its weekday", u"Fri 31/10/14", u"Mon 03/11/14", "11262", "11265"},
        {"month first, told by its weekday", u"Fri 10/31/14", u"Mon 11/3/14", "11262", "11265"},
        {"a day above 12 tells the order of both", u"31/10/14 08:00", u"03/11/14 17:00", "11262 4800", "11265 10200"},
        // 3 October to 4 September, or 2010 to 2009, would finish before it starts.
        {"the finish not before the start tells the order", u"10/03/17", u"09/04/17", "12123", "12153"},
        {"twelve-hour times", u"1/28/02 12:33 AM", u"1/28/02 12:33 PM", "6603 330", "6603 7530"},
        {"a year of four digits first", u"2014-10-31", u"2014-11-03 17:00", "11262", "11265 10200"},
        {"a year of four digits last", u"10/31/2014", u"11/3/2014", "11262", "11265"},
        {"texts of two orders", u"10/31/2014", u"31/10/2014", "no date", "no date"},
        {"a month's name", u"January 28, 2002", u"31 October 2014 08:00", "6603", "11262 4800"},
        {"a short month's name and a two-digit year", u"Mon Jan 28 '02", u"", "6603", "no date"},
        {"one text alone", u"", u"Fri 31/10/14 17:00", "no date", "11262 10200"},
        // Neither text tells day from month (nor a two-digit year from the day): no date, whatever
        // day would be likely.
        {"open: day or month first", u"08/03/17", u"08/03/17", "no date", "no date"},
        {"open: a two-digit year first or last", u"14-10-31", u"14-10-31", "no date", "no date"},
        {"open: the meridiem does not tell", u"14-10-31 AM 08:00", u"14-10-31 PM 05:00", "no date", "no date"},
        {"open: another language's weekday does not tell", u"Dom 01/03/15", u"Dom 01/03/15", "no date", "no date"},
        {"open: the finish's order is told, the start's is not", u"01/03/15", u"Sun 01/03/15", "11383", "11383"},
        // No dates.
        {"a weekday that contradicts", u"Mon 31/10/14", u"", "no date", "no date"},
        {"no year", u"Mon 28", u"Jan 28", "no date", "no date"},
        {"a week number", u"W5/1/02", u"", "no date", "no date"},
        {"a word among the numbers", u"31 x 10 14", u"", "no date", "no date"},
        {"before 1984", u"31/12/1983", u"", "no date", "no date"},
        {"after 2149", u"01/01/2150", u"", "no date", "no date"},
        {"a two-digit year is 1984-2083", u"01/01/84", u"01/01/83", "1", "36161"},
        {"not a day of the month", u"31/02/2014", u"", "no date", "no date"},
        {"an hour that is not one", u"31/10/14 25:00", u"31/10/14 13:00 PM", "no date", "no date"},
        {"nothing", u"", u"", "no date", "no date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummaryDate start, finish;
        // Both texts go in together because one can settle the order for the other: "Sun 01/03/15"
        // fits 1 March and not 3 January, so the bare "01/03/15" is read day first as well. Two
        // texts that demand different orders give no date at all.
        mpp::ReadSummaryDates(Units(c.start).View(), Units(c.finish).View(), &start, &finish);
        EXPECT_EQ(Show(start), c.start_read);
        EXPECT_EQ(Show(finish), c.finish_read);
    }
}

TEST(SummaryValues, DurationsAndWork) {
    // A project of 7.5-hour days, 37.5-hour weeks and 20-day months.
    const mpp::SummaryTime time{450, 2250, 20};
    struct Case {
        std::u16string text;
        bool read;
        double hours;
    };
    // Working units go by the project's calendar: 12 days are 12 × 7.5 = 90 hours, and 1 month is
    // 20 × 7.5 = 150. Elapsed units run round the clock, so 1 emon is 30 × 24 = 720. A comma
    // followed by two digits is a decimal sign (0,23d is 0.23 × 7.5 = 1.725), while one followed
    // by three groups thousands (3,175h is 3175).
    const Case cases[] = {
        {u"1 day", true, 7.5},    {u"12 days?", true, 90},     {u"0,23d", true, 1.725},
        {u"9.99d", true, 74.925}, {u"3,175h", true, 3175},     {u"1,234.5 hrs", true, 1234.5},
        {u"2 wks", true, 75},     {u"1 mon", true, 150},       {u"30 mins", true, 0.5},
        {u"2 edays", true, 48},   {u"1 ewk", true, 168},       {u"1 emon", true, 720},
        {u"0h", true, 0},         {u"  5 hrs ", true, 5},      {u"1.5", false, 0},
        {u"5 jours", false, 0},   {u"about 5 days", false, 0}, {u"5 days 2 hrs", false, 0},
        {u"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // Starts at a value no row expects, so that "0h" fails if the function reports success
        // without storing a result.
        double hours = -1;
        EXPECT_EQ(mpp::ReadSummaryHours(Units(c.text).View(), time, &hours), c.read);
        if (c.read) {
            EXPECT_DOUBLE_EQ(hours, c.hours);
        }
    }
}

TEST(SummaryValues, MoneyAndPercentages) {
    struct Case {
        std::u16string text;
        bool read;
        double amount;
    };
    // With both signs present the later one marks the decimals: 1.234,50 is 1234.5. One sign alone
    // goes by the digits after it: 9,99 is 9.99 but 1,234 is 1234. A minus or a closed pair of
    // brackets makes the amount negative; an unclosed bracket, a double minus or a second amount
    // makes the text unreadable.
    const Case money[] = {
        {u"£0.00", true, 0},
        {u"£99,999.99", true, 99999.99},
        {u"$0,00", true, 0},
        {u"9,99 €", true, 9.99},
        {u"€ 1.234,50", true, 1234.5},
        {u"99,999.99р.", true, 99999.99},
        {u"1 234,56 €", true, 1234.56},
        {u"-$3.00", true, -3},
        {u"($3.00)", true, -3},
        {u"0.0X", true, 0},
        {u"1,234", true, 1234},
        {u"$1 and $2", false, 0},
        {u"($3.00", false, 0},
        {u"--3", false, 0},
        {u"", false, 0},
    };
    for (const Case& c : money) {
        // Cuts each 16-bit unit down to a char, which garbles signs such as the euro. Only the
        // failure message is affected, not the text under test.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        double amount = -1;
        EXPECT_EQ(mpp::ReadSummaryMoney(Units(c.text).View(), &amount), c.read);
        if (c.read) {
            EXPECT_DOUBLE_EQ(amount, c.amount);
        }
    }
    struct Percent {
        std::u16string text;
        bool read;
        int32_t percent;
    };
    // The sign is required and may follow a space, and the number must be whole: 2.5% is refused,
    // not rounded.
    for (const Percent& c : {Percent{u"0%", true, 0}, Percent{u"25%", true, 25}, Percent{u"100 %", true, 100},
                             Percent{u"25", false, 0}, Percent{u"2.5%", false, 0}, Percent{u"%", false, 0}}) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        int32_t percent = -1;
        EXPECT_EQ(mpp::ReadSummaryPercent(Units(c.text).View(), &percent), c.read);
        if (c.read) {
            EXPECT_EQ(percent, c.percent);
        }
    }
}

}  // namespace
