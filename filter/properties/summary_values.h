// The values of the document summary's seven field slots, which Microsoft Project writes as it
// shows them on the saving machine ("Thu 20/11/08 09:00", "3,175h", "£0.00", "0%"), read back
// into the values they show: the project's start and finish (a day and, where the text has one,
// a time of day), its duration and work in hours, its cost in currency units, its percentages.
//
// The texts follow the saving machine's settings, which the file does not keep: the order of day,
// month and year, the separators of thousands and decimals, the words of the units. A text is
// read only where it says its value unambiguously; any other text is not a value of its slot.
#ifndef MPP_FILTER_PROPERTIES_SUMMARY_VALUES_H
#define MPP_FILTER_PROPERTIES_SUMMARY_VALUES_H

#include <cstdint>

namespace mpp {

// A slot's text: 16-bit characters (the widened slot, at most 20).
struct SummaryText {
    const uint16_t* units;
    uint32_t count;
};

struct SummaryDate {
    bool known = false;
    uint16_t day = 0;    // days from 31 December 1983
    bool timed = false;  // the text shows a time of day
    uint16_t time = 0;   // tenths of a minute since midnight
};

// The start and the finish slots, read together: they are written in one order of day, month and
// year. A date is "Mon 28/01/02", "1/28/02 12:33 PM", "28 January 2002", "2002-01-28 08:00", … A
// year of two digits is 1984-2083. The order is the one that makes both texts dates (of their
// weekday, where an English weekday stands before them), the finish not before the start; where
// more than one does and they make
// different days ("08/03/17" may be 8 March, 3 August or 17 March), neither text is a date: the
// file does not say which. A text without a year, of a week number or a word that is no month or
// English weekday, or outside 1984-2149, is no date.
void ReadSummaryDates(SummaryText start, SummaryText finish, SummaryDate* start_date, SummaryDate* finish_date);

// The project's units of time, for a duration or work in days, weeks or months.
struct SummaryTime {
    double minutes_per_day;
    double minutes_per_week;
    double days_per_month;
};

// A duration or work in hours: a number and a unit ("12 days", "3,175h", "0,23d", "1 wk?",
// "2 emons"); false when the text is not one.
bool ReadSummaryHours(SummaryText text, const SummaryTime& time, double* hours);

// Money in currency units: a number with the currency's symbol or letters before or after it, a
// minus or parentheses for a negative amount ("£1,234.50", "9,99 €", "($3.00)"); false when the
// text is not one.
bool ReadSummaryMoney(SummaryText text, double* amount);

// A whole percentage ("25%"); false when the text is not one.
bool ReadSummaryPercent(SummaryText text, int32_t* percent);

}  // namespace mpp

#endif
