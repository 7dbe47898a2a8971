#include "filter/properties/summary_values.h"

#include <cmath>
#include <cstddef>

namespace mpp {

namespace {

// ---- Characters and tokens ----------------------------------------------------------------------

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(uint16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Spaces, the no-break space and the narrow no-break space some locales group digits with.
bool IsSpace(uint16_t c) { return c == ' ' || c == 0xA0 || c == 0x202F; }
// A letter of a word: ASCII letters, and every other character beyond ASCII that is not a space
// (the words and currency symbols of other languages).
bool IsLetter(uint16_t c) { return IsAsciiLetter(c) || (c >= 0x80 && !IsSpace(c)); }
uint16_t Lower(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + ('a' - 'A')) : c; }

// Whether units[begin, end) spells word (lower-case ASCII), whatever its case.
bool Spells(const uint16_t* units, uint32_t begin, uint32_t end, const char* word) {
    uint32_t i = begin;
    for (; i < end && *word != '\0'; ++i, ++word)
        if (Lower(units[i]) != static_cast<uint8_t>(*word)) return false;
    return i == end && *word == '\0';
}

template <size_t n>
int IndexOfWord(const uint16_t* units, uint32_t begin, uint32_t end, const char* const (&words)[n]) {
    for (size_t i = 0; i < n; ++i)
        if (Spells(units, begin, end, words[i])) return static_cast<int>(i);
    return -1;
}

// ---- Numbers -------------------------------------------------------------------------------------

// A number's digits and separators as written. A separator is ".", ",", a space or "'" with a
// digit on each side. Where both "." and "," occur, the one that comes last separates the
// decimals; where one of them occurs once, it separates the decimals unless exactly three digits
// follow it (Microsoft Project shows at most two decimals of a duration or an amount of money);
// one that occurs more often, and every space and "'", groups thousands.
struct NumberRun {
    uint32_t begin = 0, end = 0;
};

bool IsNumberSeparator(uint16_t c) { return c == '.' || c == ',' || c == '\'' || IsSpace(c); }

// The run of digits that starts at begin (a digit).
NumberRun RunAt(const uint16_t* units, uint32_t begin, uint32_t count) {
    uint32_t end = begin;
    // A digit, or a separator with a digit after it, belongs to the run.
    while (end < count &&
           (IsDigit(units[end]) || (IsNumberSeparator(units[end]) && end + 1 < count && IsDigit(units[end + 1]))))
        ++end;
    return {begin, end};
}

double ValueOf(const uint16_t* units, NumberRun run) {
    uint32_t dots = 0, commas = 0, last_dot = 0, last_comma = 0;
    for (uint32_t i = run.begin; i < run.end; ++i) {
        if (units[i] == '.') ++dots, last_dot = i;
        if (units[i] == ',') ++commas, last_comma = i;
    }
    uint32_t decimal = UINT32_MAX;  // where the decimals begin after
    if (dots != 0 && commas != 0) {
        decimal = last_dot > last_comma ? last_dot : last_comma;
    } else if (dots + commas == 1) {
        const uint32_t at = dots != 0 ? last_dot : last_comma;
        if (run.end - at - 1 != 3) decimal = at;
    }
    double whole = 0, fraction = 0, scale = 1;
    for (uint32_t i = run.begin; i < run.end; ++i) {
        if (!IsDigit(units[i])) continue;
        const double digit = units[i] - '0';
        if (decimal != UINT32_MAX && i > decimal) {
            scale /= 10;
            fraction += digit * scale;
        } else {
            whole = whole * 10 + digit;
        }
    }
    return whole + fraction;
}

// ---- Dates ---------------------------------------------------------------------------------------

constexpr const char* kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                   "july",    "august",   "september", "october", "november", "december"};
constexpr const char* kShortMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr const char* kWeekdays[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
constexpr const char* kShortWeekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

struct Number {
    uint32_t value;
    uint32_t digits;
};

// What a date's text says, before the order of its numbers is settled.
struct DateParts {
    Number numbers[3];
    uint32_t count = 0;
    int month = 0;     // 1-12 from a month's name; 0: none
    int weekday = -1;  // 0 Monday … 6 Sunday from an English name; -1: none or another language's
    bool timed = false;
    uint32_t hour = 0, minute = 0;
    int meridiem = 0;  // 1 AM, 2 PM
};

bool ReadDateParts(SummaryText text, DateParts* parts) {
    const uint16_t* u = text.units;
    bool seen_token = false;
    for (uint32_t i = 0; i < text.count;) {
        const uint16_t c = u[i];
        if (IsDigit(c)) {
            uint32_t end = i;
            uint32_t value = 0;
            while (end < text.count && IsDigit(u[end]) && value < 100000) value = value * 10 + (u[end++] - '0');
            if (end < text.count && IsDigit(u[end])) return false;
            // A time: hours ":" minutes, seconds after another ":" not kept.
            if (end + 1 < text.count && u[end] == ':' && IsDigit(u[end + 1])) {
                if (parts->timed) return false;
                uint32_t minute = 0, at = end + 1;
                while (at < text.count && IsDigit(u[at]) && minute < 100) minute = minute * 10 + (u[at++] - '0');
                if (at + 1 < text.count && u[at] == ':' && IsDigit(u[at + 1]))
                    for (++at; at < text.count && IsDigit(u[at]);) ++at;
                parts->timed = true;
                parts->hour = value;
                parts->minute = minute;
                i = at;
            } else {
                if (parts->count == 3) return false;
                parts->numbers[parts->count++] = {value, end - i};
                i = end;
            }
            seen_token = true;
        } else if (IsLetter(c)) {
            uint32_t end = i;
            while (end < text.count && IsLetter(u[end])) ++end;
            int k = -1;
            if (Spells(u, i, end, "am") || Spells(u, i, end, "pm")) {
                parts->meridiem = Lower(u[i]) == 'a' ? 1 : 2;
            } else if ((k = IndexOfWord(u, i, end, kMonths)) >= 0 || (k = IndexOfWord(u, i, end, kShortMonths)) >= 0) {
                if (parts->month != 0) return false;
                parts->month = k + 1;
            } else if ((k = IndexOfWord(u, i, end, kWeekdays)) >= 0 ||
                       (k = IndexOfWord(u, i, end, kShortWeekdays)) >= 0) {
                parts->weekday = k;
            } else if (seen_token || (end < text.count && IsDigit(u[end]))) {
                // Only a weekday of another language stands before the date; a word joined to
                // a number ("W5/1/02", a week number) or among its numbers is not of a date.
                return false;
            }
            seen_token = true;
            i = end;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == '\'' || IsSpace(c)) {
            ++i;
        } else {
            return false;
        }
    }
    return parts->count != 0;
}

// Days from 1 March of year 0 to the date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

constexpr int kFirstYear = 1984, kLastYear = 2149;
// A two-digit year: Microsoft Project's dates begin in 1984.
constexpr uint32_t kCenturyTurn = 84;

bool DayOf(uint32_t year, uint32_t month, uint32_t day, int weekday, uint16_t* out) {
    if (year < 100) year += year < kCenturyTurn ? 2000 : 1900;
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) return false;
    static constexpr uint32_t kLengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kLengths[month - 1] || (month == 2 && day == 29 && !leap)) return false;
    const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1983, 12, 31);
    // 31 December 1983 was a Saturday (5, counted from Monday).
    if (weekday >= 0 && (days + 5) % 7 != weekday) return false;
    *out = static_cast<uint16_t>(days);
    return true;
}

// The orders of a date's three numbers.
enum Order : uint8_t { kDayMonthYear, kMonthDayYear, kYearMonthDay, kOrders };

// The day the parts make in an order, if they make one.
bool DayInOrder(const DateParts& p, Order order, uint16_t* day) {
    if (p.month != 0) {
        // A month's name and two numbers: the day, then the year ("28 January 2002", "January
        // 28, 2002", "Jan 28 '02"), unless the first is a year of four digits.
        if (p.count != 2 || order != kDayMonthYear) return false;
        const bool year_first = p.numbers[0].digits >= 3;
        const Number& d = p.numbers[year_first ? 1 : 0];
        const Number& y = p.numbers[year_first ? 0 : 1];
        return DayOf(y.value, static_cast<uint32_t>(p.month), d.value, p.weekday, day);
    }
    if (p.count != 3) return false;
    const Number* n = p.numbers;
    // A year of four digits stands first or last.
    if (n[0].digits >= 3 && order != kYearMonthDay) return false;
    if (n[2].digits >= 3 && order == kYearMonthDay) return false;
    switch (order) {
        case kDayMonthYear: return DayOf(n[2].value, n[1].value, n[0].value, p.weekday, day);
        case kMonthDayYear: return DayOf(n[2].value, n[0].value, n[1].value, p.weekday, day);
        default: return DayOf(n[0].value, n[1].value, n[2].value, p.weekday, day);
    }
}

bool TimeOf(const DateParts& p, uint16_t* time) {
    uint32_t hour = p.hour;
    if (p.meridiem != 0) {
        if (hour < 1 || hour > 12) return false;
        hour = hour % 12 + (p.meridiem == 2 ? 12 : 0);
    }
    if (hour > 23 || p.minute > 59) return false;
    *time = static_cast<uint16_t>((hour * 60 + p.minute) * 10);
    return true;
}

// ---- Amounts -------------------------------------------------------------------------------------

// The text's one number and what stands before and after it.
struct Amount {
    NumberRun run;
    uint32_t before_end;   // the characters before the number end here (its start)
    uint32_t after_begin;  // those after it begin here (its end)
};

bool OneNumber(SummaryText text, Amount* out) {
    bool found = false;
    for (uint32_t i = 0; i < text.count;) {
        if (!IsDigit(text.units[i])) {
            ++i;
            continue;
        }
        if (found) return false;
        found = true;
        out->run = RunAt(text.units, i, text.count);
        out->before_end = i;
        out->after_begin = out->run.end;
        i = out->run.end;
    }
    return found;
}

// Duration and work units: the words and their length.
enum class Span : uint8_t { kMinute, kHour, kDay, kWeek, kMonth, kElapsedDay, kElapsedWeek, kElapsedMonth };
struct UnitWord {
    const char* word;
    Span span;
};
constexpr UnitWord kUnitWords[] = {
    {"m", Span::kMinute},
    {"min", Span::kMinute},
    {"mins", Span::kMinute},
    {"minute", Span::kMinute},
    {"minutes", Span::kMinute},
    {"em", Span::kMinute},
    {"emin", Span::kMinute},
    {"emins", Span::kMinute},
    {"h", Span::kHour},
    {"hr", Span::kHour},
    {"hrs", Span::kHour},
    {"hour", Span::kHour},
    {"hours", Span::kHour},
    {"eh", Span::kHour},
    {"ehr", Span::kHour},
    {"ehrs", Span::kHour},
    {"d", Span::kDay},
    {"day", Span::kDay},
    {"days", Span::kDay},
    {"ed", Span::kElapsedDay},
    {"eday", Span::kElapsedDay},
    {"edays", Span::kElapsedDay},
    {"w", Span::kWeek},
    {"wk", Span::kWeek},
    {"wks", Span::kWeek},
    {"week", Span::kWeek},
    {"weeks", Span::kWeek},
    {"ew", Span::kElapsedWeek},
    {"ewk", Span::kElapsedWeek},
    {"ewks", Span::kElapsedWeek},
    {"mo", Span::kMonth},
    {"mon", Span::kMonth},
    {"mons", Span::kMonth},
    {"month", Span::kMonth},
    {"months", Span::kMonth},
    {"emo", Span::kElapsedMonth},
    {"emon", Span::kElapsedMonth},
    {"emons", Span::kElapsedMonth},
};

double HoursOf(Span span, const SummaryTime& t) {
    constexpr double kMinutesPerHour = 60, kElapsedDayHours = 24, kElapsedMonthDays = 30;
    switch (span) {
        case Span::kMinute: return 1 / kMinutesPerHour;
        case Span::kHour: return 1;
        case Span::kDay: return t.minutes_per_day / kMinutesPerHour;
        case Span::kWeek: return t.minutes_per_week / kMinutesPerHour;
        case Span::kMonth: return t.days_per_month * t.minutes_per_day / kMinutesPerHour;
        case Span::kElapsedDay: return kElapsedDayHours;
        case Span::kElapsedWeek: return 7 * kElapsedDayHours;
        case Span::kElapsedMonth: return kElapsedMonthDays * kElapsedDayHours;
    }
    return 0;
}

}  // namespace

void ReadSummaryDates(SummaryText start, SummaryText finish, SummaryDate* start_date, SummaryDate* finish_date) {
    *start_date = SummaryDate{};
    *finish_date = SummaryDate{};
    DateParts parts[2];
    const bool read[2] = {ReadDateParts(start, &parts[0]), ReadDateParts(finish, &parts[1])};
    // The days of the first order that makes a date of each text that reads as one; every other
    // order that does must make the same days, or the texts do not say which they are.
    int chosen = -1;
    uint16_t chosen_days[2] = {};
    for (uint8_t o = 0; o < kOrders; ++o) {
        uint16_t days[2] = {};
        bool fits = read[0] || read[1];
        for (int s = 0; s < 2; ++s)
            if (read[s] && !DayInOrder(parts[s], static_cast<Order>(o), &days[s])) fits = false;
        // A project does not finish before it starts.
        if (!fits || (read[0] && read[1] && days[1] < days[0])) continue;
        if (chosen < 0) {
            chosen = o;
            chosen_days[0] = days[0];
            chosen_days[1] = days[1];
        } else if ((read[0] && days[0] != chosen_days[0]) || (read[1] && days[1] != chosen_days[1])) {
            return;
        }
    }
    if (chosen < 0) return;
    SummaryDate* out[2] = {start_date, finish_date};
    for (int s = 0; s < 2; ++s) {
        if (!read[s]) continue;
        uint16_t time = 0;
        if (parts[s].timed && !TimeOf(parts[s], &time)) continue;
        *out[s] = SummaryDate{true, chosen_days[s], parts[s].timed, time};
    }
}

bool ReadSummaryHours(SummaryText text, const SummaryTime& time, double* hours) {
    Amount a;
    if (!OneNumber(text, &a)) return false;
    for (uint32_t i = 0; i < a.before_end; ++i)
        if (!IsSpace(text.units[i])) return false;
    uint32_t i = a.after_begin;
    while (i < text.count && IsSpace(text.units[i])) ++i;
    const uint32_t word = i;
    while (i < text.count && IsAsciiLetter(text.units[i])) ++i;
    const uint32_t word_end = i;
    if (i < text.count && text.units[i] == '?') ++i;
    while (i < text.count && IsSpace(text.units[i])) ++i;
    if (i != text.count || word == word_end) return false;
    for (const UnitWord& u : kUnitWords)
        if (Spells(text.units, word, word_end, u.word)) {
            *hours = ValueOf(text.units, a.run) * HoursOf(u.span, time);
            return true;
        }
    return false;
}

bool ReadSummaryMoney(SummaryText text, double* amount) {
    Amount a;
    if (!OneNumber(text, &a)) return false;
    // Around the number: the currency's symbol or letters, spaces, a minus or parentheses.
    bool minus = false, open = false, close = false;
    for (uint32_t i = 0; i < text.count; ++i) {
        if (i >= a.before_end && i < a.after_begin) continue;
        const uint16_t c = text.units[i];
        if (c == '-') {
            if (minus) return false;
            minus = true;
        } else if (c == '(' && i < a.before_end) {
            open = true;
        } else if (c == ')' && i >= a.after_begin) {
            close = true;
        } else if (!IsLetter(c) && !IsSpace(c) && c != '.' && c != '$') {
            // "р." ends in a point; "$" is the one symbol of ASCII.
            return false;
        }
    }
    if (open != close) return false;
    const double v = ValueOf(text.units, a.run);
    *amount = minus || open ? -v : v;
    return true;
}

bool ReadSummaryPercent(SummaryText text, int32_t* percent) {
    uint32_t i = 0;
    while (i < text.count && IsSpace(text.units[i])) ++i;
    uint32_t value = 0, digits = 0;
    for (; i < text.count && IsDigit(text.units[i]) && digits < 9; ++i, ++digits)
        value = value * 10 + (text.units[i] - '0');
    if (digits == 0) return false;
    while (i < text.count && IsSpace(text.units[i])) ++i;
    if (i >= text.count || text.units[i] != '%') return false;
    for (++i; i < text.count; ++i)
        if (!IsSpace(text.units[i])) return false;
    *percent = static_cast<int32_t>(value);
    return true;
}

}  // namespace mpp
