#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/values/project_formats.h"
#include "filter/values/value_checks.h"
#include "mpp/filter.h"
#include "mpp/host.h"
#include "mpp/units.h"

namespace mpp {

// Tenths of a minute per unit.
constexpr double kPerMinute = 10.0;
constexpr double kPerHour = 600.0;

namespace {

// The unit of a duration-format code (no estimated mark), or null.
const MppUnit* UnitOf(uint16_t code) {
    for (const MppUnit& u : kMppUnits)
        if (u.code == code) return &u;
    return nullptr;
}

// Writes the low digits hexadecimal digits of value, upper case, at out; returns their end.
char* AppendHex(char* out, uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = kHex[value & 0xF];
        value >>= 4;
    }
    return out + digits;
}

}  // namespace

void SetGuid(GuidSlot* slot, const uint8_t (&b)[16]) {
    slot->part1 = static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    slot->part2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    slot->part3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    slot->part4 = static_cast<uint16_t>(b[8] << 8 | b[9]);
    slot->part5 = static_cast<uint32_t>(b[10]) << 24 | static_cast<uint32_t>(b[11] << 16 | b[12] << 8 | b[13]);
    slot->part6 = static_cast<uint16_t>(b[14] << 8 | b[15]);
}

void ReadGuidAt(StreamReader* r, uint32_t offset, uint32_t size, GuidSlot* slot) {
    constexpr uint32_t kGuidSize = 16;
    if (offset > size || size - offset < kGuidSize) return;
    ReaderSeek(r, offset, kReaderSeekSet);
    uint8_t bytes[kGuidSize];
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(ReadByte(r));
    SetGuid(slot, bytes);
}

void PutText(const char* text, ProcState* ps) {
    for (const char* p = text; *p != '\0'; ++p) out::Char(ps, static_cast<uint8_t>(*p));
}

void PutHandleText(const HandleBuffer* text, ProcState* ps) {
    if (text->handle == 0) return;
    const auto* units = static_cast<const uint16_t*>(SYSNativeLock(text->handle));
    if (units != nullptr) {
        for (uint32_t i = 0; i < text->count && units[i] != 0; ++i) out::Char(ps, units[i]);
    }
    SYSNativeUnlock(text->handle);
}

void PutDecimal(uint32_t value, ProcState* ps) {
    char digits[11];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) out::Char(ps, static_cast<uint8_t>(digits[--n]));
}

namespace {

// The working time of the project's standard calendar: Monday to Friday, 08:00 to 12:00 and
// 13:00 to 17:00 (times of day in tenths of a minute). Day 0 is Saturday 31 December 1983.
constexpr uint32_t kMorningFrom = 4800, kMorningTo = 7200, kAfternoonFrom = 7800, kAfternoonTo = 10200;
constexpr uint32_t kWorkingDay = (kMorningTo - kMorningFrom) + (kAfternoonTo - kAfternoonFrom);
constexpr uint32_t kFirstWorkingWeekday = 2;  // days 0 and 1 of each week are the weekend

uint32_t WorkedBefore(uint32_t time, uint32_t from, uint32_t to) {
    return time <= from ? 0 : (time >= to ? to : time) - from;
}

// Working time, in tenths of a minute, from the start of day 0 to (day, time).
int64_t WorkingTimeTo(uint16_t day, uint16_t time) {
    const uint32_t weekday = day % 7u;
    const int64_t days = 5 * int64_t{day / 7u} + (weekday > kFirstWorkingWeekday ? weekday - kFirstWorkingWeekday : 0);
    int64_t within = 0;
    if (weekday >= kFirstWorkingWeekday)
        within = WorkedBefore(time, kMorningFrom, kMorningTo) + WorkedBefore(time, kAfternoonFrom, kAfternoonTo);
    return days * kWorkingDay + within;
}

}  // namespace

// The working time from the second date-time to the first, as Microsoft Project counts a
// variance: the lunch hour, the nights and the weekends between them do not count, and a date
// in non-working time counts from the next working time. Shown in the project's duration
// format, as Microsoft Project shows a variance.
void PutHoursVariance(uint16_t d1, uint16_t t1, uint16_t d2, uint16_t t2, ProcState* ps) {
    int64_t tenths = 0;
    bool zero = (t1 == t2 && d1 == d2) || d2 == 0xFFFF || d1 == 0 || d1 == 0xFFFF || d2 == 0;
    if (!zero) tenths = WorkingTimeTo(d1, t1) - WorkingTimeTo(d2, t2);
    PutShownSpan(static_cast<double>(tenths), ps);
}

void PutLinkType(uint16_t type, ProcState* ps) {
    static constexpr const char* kTypes[] = {"FF", "FS", "SF", "SS"};
    if (type < 4) PutText(kTypes[type], ps);
}

namespace {

// A lag's unit, by its duration-format code (or the same unit marked estimated); a code of no
// unit still gives a time amount, in hours. Its days, weeks and months of working time are the
// default project's; its elapsed ones 24-hour days, 7-day weeks and 30-day months.
const MppUnit& LagUnitOf(uint16_t code) {
    for (uint16_t c : {code, static_cast<uint16_t>(code - MPP_UNIT_ESTIMATED)})
        for (const MppUnit& u : kMppUnits)
            if (u.code == c) return u;
    return *UnitOf(MPP_UNIT_HOURS);
}

}  // namespace

bool IsPercentLag(uint16_t unit) { return LagUnitOf(unit).span == MPP_SPAN_PERCENT; }

void PutLag(uint32_t amount, uint16_t unit, ProcState* ps) {
    const MppUnit& u = LagUnitOf(unit);
    if (u.span == MPP_SPAN_PERCENT) {
        PutDecimal(amount, ps);
        PutText(u.one, ps);
        return;
    }
    // At most two decimals, without trailing zeros: 1.5 days, 0.33 wks, 2 hrs.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(amount) / u.tenths);
    char* end = text + std::strlen(text);
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    *end = '\0';
    PutText(text, ps);
    PutText(std::strcmp(text, "1") == 0 ? u.one : u.many, ps);
}

void PutGuid(uint16_t slot, ProcState* ps) {
    GuidSlot g{};
    bool known = slot == kGuidTask || slot == kGuidResource || slot == kGuidCalendar;
    if (known) g = StateOf<ValueState>(ps).guids[slot];
    // XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX, upper-case hexadecimal.
    char text[40];
    char* at = text;
    at = AppendHex(at, g.part1, 8);
    *at++ = '-';
    at = AppendHex(at, g.part2, 4);
    *at++ = '-';
    at = AppendHex(at, g.part3, 4);
    *at++ = '-';
    at = AppendHex(at, g.part4, 4);
    *at++ = '-';
    at = AppendHex(at, g.part5, 8);
    at = AppendHex(at, g.part6, 4);
    *at = '\0';
    PutText(text, ps);
    if (known) StateOf<ValueState>(ps).guids[slot] = GuidSlot{};
}

// ---- Money and durations as shown ------------------------------------------------------------

namespace {

// 10 to the power n; exact for every power a double holds exactly, as std::pow's is.
double PowerOfTen(uint32_t n) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return n < std::size(kPowers) ? kPowers[n] : std::pow(10.0, n);
}

// Below this, a whole number of hundredths (or of any unit down to 10^-15) divided by its power
// of ten lies so close to the decimal it stands for that "%.*f" prints exactly that decimal's
// digits: the double's error is under a quarter of the last digit.
constexpr double kExactDigitsBelow = 1e15;
constexpr uint32_t kMostExactDecimals = 15;

// "%.*f" of scaled / 10^decimals, where scaled is a whole number, somewhere in digits (64
// bytes); returns where it starts, its length in *length and in *whole the length of the part
// before the point (all of it when there is none). Without printf where the result is exact in
// integers: then the digits are written backwards from the buffer's end.
const char* FormatScaled(double scaled, uint32_t decimals, double scale, char (&digits)[64], size_t* length,
                         size_t* whole) {
    if (!(scaled < kExactDigitsBelow) || decimals > kMostExactDecimals) {
        const int n = std::snprintf(digits, sizeof digits, "%.*f", static_cast<int>(decimals), scaled / scale);
        *length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof digits - 1);
        const char* point = static_cast<const char*>(std::memchr(digits, '.', *length));
        *whole = point != nullptr ? static_cast<size_t>(point - digits) : *length;
        return digits;
    }
    // At most 15 digits before the point and 15 after it.
    uint64_t rest = static_cast<uint64_t>(scaled);
    char* const end = digits + sizeof digits;
    char* at = end;
    for (uint32_t i = 0; i < decimals; ++i) {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals != 0) *--at = '.';
    do {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    *length = static_cast<size_t>(end - at);
    *whole = decimals != 0 ? *length - decimals - 1 : *length;
    return at;
}

// The digits of |value| rounded to decimals places, grouped by thousands, with trailing zeros
// of the fraction kept (money) or dropped (durations).
void PutAmount(double value, uint32_t decimals, bool keep_zeros, bool group, ProcState* ps) {
    // Halves away from zero, as Microsoft Project rounds.
    const double scale = PowerOfTen(decimals);
    char buffer[64];
    size_t length = 0;
    size_t whole = 0;
    const char* digits = FormatScaled(std::round(std::fabs(value) * scale), decimals, scale, buffer, &length, &whole);
    for (size_t i = 0; i < whole; ++i) {
        if (group && i != 0 && (whole - i) % 3 == 0) out::Char(ps, ',');
        out::Char(ps, static_cast<uint8_t>(digits[i]));
    }
    if (whole == length) return;  // no point
    size_t end = length;
    if (!keep_zeros)
        while (end > whole + 1 && digits[end - 1] == '0') --end;
    if (end == whole + 1) return;  // no fraction left
    for (size_t i = whole; i < end; ++i) out::Char(ps, static_cast<uint8_t>(digits[i]));
}

bool RoundsToZero(double value, uint32_t decimals) { return std::fabs(value) * PowerOfTen(decimals) < 0.5; }

void PutCurrencySymbol(const ProjectFormats& f, ProcState* ps) {
    for (uint8_t i = 0; i < f.currency_length; ++i) out::Char(ps, f.currency_symbol[i]);
}

void PutMoneyText(double amount, const ProjectFormats& f, ProcState* ps) {
    if (!std::isfinite(amount)) {
        PutText(std::isnan(amount) ? "NaN" : amount > 0 ? "Infinity" : "-Infinity", ps);
        return;
    }
    if (amount < 0 && !RoundsToZero(amount, f.currency_digits)) PutText("-", ps);
    const bool before = f.currency_position == 0 || f.currency_position == 2;
    const bool spaced = f.currency_position >= 2;
    if (before) {
        PutCurrencySymbol(f, ps);
        if (spaced) PutText(" ", ps);
    }
    PutAmount(amount, f.currency_digits, true, true, ps);
    if (!before) {
        if (spaced) PutText(" ", ps);
        PutCurrencySymbol(f, ps);
    }
}

void BeginShown(double value, uint32_t code, ProcState* ps) {
    out::Value(ps, &value);
    out::Special(ps, code);
}

constexpr uint16_t kHoursFormat = MPP_UNIT_HOURS;

// A duration's unit by its format code (no estimated mark); null for a code of no time unit.
const MppUnit* FindDurationUnit(uint16_t code) {
    const MppUnit* u = UnitOf(code);
    return u != nullptr && u->span != MPP_SPAN_PERCENT ? u : nullptr;
}

// Tenths of a minute per unit: a working day, week or month as long as the project's.
double TenthsOf(const MppUnit& u, const ProjectFormats& f) {
    switch (u.span) {
        case MPP_SPAN_WORKING_DAY: return kPerMinute * f.minutes_per_day;
        case MPP_SPAN_WORKING_WEEK: return kPerMinute * f.minutes_per_week;
        case MPP_SPAN_WORKING_MONTH: return kPerMinute * f.minutes_per_day * f.days_per_month;
        default: return u.tenths;
    }
}

}  // namespace

double MoneyOfHundredths(double hundredths) { return hundredths / 100.0; }

double CellNumber(const ValueCell& cell, bool is_double) {
    if (is_double) {
        double v;
        std::memcpy(&v, cell.value, sizeof v);
        return v;
    }
    int32_t v;
    std::memcpy(&v, cell.value, sizeof v);
    return v;
}

void PutMoney(double amount, ProcState* ps) {
    if (!PossibleAmount(amount, ps)) return PutMissing(ps);
    BeginShown(amount, MPP_SPECIAL_SHOWN_NUMBER, ps);
    PutMoneyText(amount, Formats(ps), ps);
}

void PutRate(double amount, const char* per, ProcState* ps) {
    if (!PossibleAmount(amount, ps)) return PutMissing(ps);
    BeginShown(amount, MPP_SPECIAL_SHOWN_NUMBER, ps);
    PutMoneyText(amount, Formats(ps), ps);
    PutText("/", ps);
    PutText(per, ps);
}

uint16_t NotEstimated(uint16_t format) {
    return format > MPP_UNIT_ESTIMATED ? static_cast<uint16_t>(format - MPP_UNIT_ESTIMATED) : format;
}

void PutShownDuration(double amount, uint16_t format, ProcState* ps) {
    const ProjectFormats& f = Formats(ps);
    const bool estimated = format > MPP_UNIT_ESTIMATED;
    const MppUnit* unit = FindDurationUnit(NotEstimated(format));
    if (unit == nullptr) unit = FindDurationUnit(f.default_duration_format);
    if (unit == nullptr) unit = FindDurationUnit(kHoursFormat);
    const float hours = static_cast<float>(amount / kPerHour);
    out::Value(ps, &hours);
    out::Special(ps, MPP_SPECIAL_SHOWN_TEXT);
    // Microsoft Project shows up to two decimals of the unit.
    constexpr uint32_t kDecimals = 2;
    const double shown = amount / TenthsOf(*unit, f);
    const double rounded = std::round(std::fabs(shown) * 100.0) / 100.0;
    if (shown < 0 && rounded != 0) PutText("-", ps);
    PutAmount(shown, kDecimals, false, false, ps);
    PutText(rounded == 1.0 ? unit->one : unit->many, ps);
    if (estimated) PutText("?", ps);
}

void PutShownSpan(double amount, ProcState* ps) {
    PutShownDuration(amount, NotEstimated(Formats(ps).default_duration_format), ps);
}

void PutShownQuantity(double quantity, const HandleBuffer& label, ProcState* ps) {
    BeginShown(quantity, MPP_SPECIAL_SHOWN_QUANTITY, ps);
    if (!std::isfinite(quantity)) {
        PutText(std::isnan(quantity) ? "NaN" : quantity > 0 ? "Infinity" : "-Infinity", ps);
    } else {
        constexpr uint32_t kDecimals = 2;
        if (quantity < 0 && !RoundsToZero(quantity, kDecimals)) PutText("-", ps);
        PutAmount(quantity, kDecimals, false, true, ps);
    }
    PutLabel(label, ps);
}

void PutLabel(const HandleBuffer& label, ProcState* ps) {
    if (label.handle == 0 || label.count == 0) return;
    const auto* units = static_cast<const uint16_t*>(SYSNativeLock(label.handle));
    const bool has_text = units != nullptr && units[0] != 0;
    SYSNativeUnlock(label.handle);
    if (!has_text) return;
    PutText(" ", ps);
    PutHandleText(&label, ps);
}

void ReadValueForms(ProcState* ps) {
    uint8_t option[16] = {};
    uint32_t size = sizeof option;
    uint8_t forms = 0;
    if (UTGetGlobalOption(MPP_OPTION_VALUE_FORMS, option, &size) == 0 && size >= 1)
        forms = static_cast<uint8_t>(option[0] & (MPP_VALUE_FORM_TIME_OF_DAY | MPP_VALUE_FORM_MARKS |
                                                  MPP_VALUE_FORM_PLAIN_NAMES | MPP_VALUE_FORM_COLUMN_TYPES));
    StateOf<ValueState>(ps).value_forms = forms;
}

bool WantsForm(const ProcState* ps, uint32_t form) { return (StateOf<ValueState>(ps).value_forms & form) != 0; }

void PutMissing(const char* word, ProcState* ps) {
    out::FieldBegin(ps);
    if (WantsForm(ps, MPP_VALUE_FORM_MARKS)) out::Special(ps, MPP_SPECIAL_MISSING);
    PutText(word, ps);
}

void PutMissing(ProcState* ps) { PutMissing("NA", ps); }

void PutDate(uint16_t day, const char* missing, ProcState* ps) {
    day = PossibleDay(day, ps);
    if (day == kNoDay) {
        PutMissing(missing, ps);
        return;
    }
    uint32_t value = day;
    out::Value(ps, &value);
}

void PutDate(uint16_t day, ProcState* ps) { PutDate(day, "NA", ps); }

// A time of day past the day's last tenth of a minute is none the host could show: the date goes
// without it.
constexpr uint32_t kTenthsPerDay = 14400;

void PutDateTime(DayTime date, const char* missing, ProcState* ps) {
    const uint16_t day = PossibleDay(date.day, ps);
    PutDate(day, missing, ps);
    if (day != kNoDay && date.time < kTenthsPerDay && WantsForm(ps, MPP_VALUE_FORM_TIME_OF_DAY))
        out::Attribute(ps, MPP_ATTR_TIME_OF_DAY, date.time, 0, 0);
}

void PutDateTime(DayTime date, ProcState* ps) { PutDateTime(date, "NA", ps); }

void BeginFlag(ProcState* ps) {
    out::FieldBegin(ps);
    if (WantsForm(ps, MPP_VALUE_FORM_MARKS)) out::Special(ps, MPP_SPECIAL_FLAG);
}

void PutYesNo(bool yes, ProcState* ps) {
    BeginFlag(ps);
    PutText(yes ? "Yes" : "No", ps);
}

void PutFileText(const HandleBuffer& text, ProcState* ps) {
    out::FieldBegin(ps);
    PutHandleText(&text, ps);
}

void PutPriority(uint32_t stored, ProcState* ps) {
    constexpr uint32_t kLevels = 10, kPerLevel = 100;
    uint32_t priority = stored;
    if (!ps->doc.fixed_meta_layout) {
        if (!PossibleCode(stored, kLevels, ps)) {
            out::FieldBegin(ps);
            return;
        }
        priority = (stored + 1u) * kPerLevel;
    }
    out::Value(ps, &priority);
}

uint32_t ValueTextHostId(uint32_t index) {
    const uint8_t* id = MppInit.value_texts[index];
    return static_cast<uint32_t>(id[0]) | static_cast<uint32_t>(id[1]) << 8 | static_cast<uint32_t>(id[2]) << 16 |
           static_cast<uint32_t>(id[3]) << 24;
}

void PutValueTextOrCode(uint32_t start, uint32_t size, uint32_t code, ProcState* ps) {
    out::FieldBegin(ps);
    if (PossibleCode(code, size, ps)) out::HostString(ps, ValueTextHostId(start + code));
}

// Stored amounts per shown unit.
constexpr double kWorkPerHour = 60000.0;
constexpr double kUnitsPerPercent = 100.0;

double WorkHours(double thousandths_of_minute) { return thousandths_of_minute / kWorkPerHour; }

double UnitsPercent(double hundredths_of_percent) { return hundredths_of_percent / kUnitsPerPercent; }

double UnitsQuantity(double hundredths_of_percent) { return UnitsPercent(hundredths_of_percent) / kUnitsPerPercent; }

int32_t WholePercent(int32_t hundredths) { return hundredths / static_cast<int32_t>(kUnitsPerPercent); }

namespace {

ValueCell ScaledCell(const ValueCell& cell, bool fixed_meta, double (*scale)(double)) {
    ValueCell scaled = cell;
    if (fixed_meta) {
        double v;
        std::memcpy(&v, cell.value, sizeof v);
        v = scale(v);
        std::memcpy(scaled.value, &v, sizeof v);
    } else {
        int32_t stored;
        std::memcpy(&stored, cell.value, sizeof stored);
        const int32_t whole = static_cast<int32_t>(std::lround(scale(static_cast<double>(stored))));
        std::memcpy(scaled.value, &whole, sizeof whole);
    }
    return scaled;
}

}  // namespace

ValueCell WorkHoursCell(const ValueCell& amount, bool fixed_meta) { return ScaledCell(amount, fixed_meta, &WorkHours); }

ValueCell UnitsPercentCell(const ValueCell& units, bool fixed_meta) {
    return ScaledCell(units, fixed_meta, &UnitsPercent);
}

void PutWorkCell(const ValueCell& amount, bool fixed_meta, const HandleBuffer* material_label, ProcState* ps) {
    if (material_label != nullptr) {
        PutShownQuantity(WorkHours(CellNumber(amount, true)), *material_label, ps);
        return;
    }
    const ValueCell hours = WorkHoursCell(amount, fixed_meta);
    out::Value(ps, &hours);
    PutText(" hrs", ps);
}

}  // namespace mpp
