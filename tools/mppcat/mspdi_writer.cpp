// Microsoft Project XML (MSPDI, namespace http://schemas.microsoft.com/project): the project's
// settings, its custom-field definitions, its tasks with their baselines and custom fields, its
// resources and its assignments, each element in the order and the encoding Microsoft Project's
// own exports use (durations "PT8H0M0S", slack and variances in tenths of a minute, costs in
// hundredths, dates "2011-07-06T08:00:00", -65535 for an assignment without a resource).
//
// The document begins with the project's settings and definitions, which are known only once
// every record has been seen (the custom fields the records set), so the records' elements go
// to a temporary file as they come and follow the head when the run ends: memory stays flat in
// the rows but for the unique IDs of the tasks and resources by ID (16 bytes a record), by which
// an assignment names them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "working_days.h"
#include "writer.h"

namespace mppcat {
namespace {

// ---- Values in the XML's encodings ------------------------------------------------------------

// A coded value: Microsoft Project's text for it and the XML's code.
struct Code {
    std::string_view text;
    int code;
};

constexpr Code kConstraintCodes[] = {
    {"As Soon As Possible", 0},    {"As Late As Possible", 1},   {"Must Start On", 2},
    {"Must Finish On", 3},         {"Start No Earlier Than", 4}, {"Start No Later Than", 5},
    {"Finish No Earlier Than", 6}, {"Finish No Later Than", 7},
};
constexpr Code kTaskTypeCodes[] = {{"Fixed Units", 0}, {"Fixed Duration", 1}, {"Fixed Work", 2}};
constexpr Code kAccrueCodes[] = {{"Start", 1}, {"End", 2}, {"Prorated", 3}};
constexpr Code kBookingCodes[] = {{"Committed", 0}, {"Proposed", 1}};
constexpr Code kContourCodes[] = {{"Flat", 0},        {"Back Loaded", 1}, {"Front Loaded", 2},
                                  {"Double Peak", 3}, {"Early Peak", 4},  {"Late Peak", 5},
                                  {"Bell", 6},        {"Turtle", 7},      {"Contoured", 8}};
constexpr Code kEarnedValueCodes[] = {{"% Complete", 0}, {"Physical % Complete", 1}};
constexpr Code kRateTableCodes[] = {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}, {"E", 4}};
constexpr Code kWorkgroupCodes[] = {{"Default", 0}, {"None", 1}, {"Email", 2}, {"Web", 3}};
constexpr Code kTaskModeCodes[] = {{"Auto Scheduled", 0}, {"Manually Scheduled", 1}};
// Project 98's named priorities, Lowest (100) to Do Not Level (1000).
constexpr Code kPriorityCodes[] = {{"Lowest", 100},  {"Very Low", 200},     {"Lower", 300},  {"Low", 400},
                                   {"Medium", 500},  {"High", 600},         {"Higher", 700}, {"Very High", 800},
                                   {"Highest", 900}, {"Do Not Level", 1000}};
// A resource's type: Type is 1 for work resources and 0 for the others; a cost resource is told
// apart by IsCostResource.
constexpr Code kResourceTypeCodes[] = {{"Work", 1}, {"Material", 0}, {"Cost", 0}};
constexpr Code kCostResourceCodes[] = {{"Work", 0}, {"Material", 0}, {"Cost", 1}};

std::optional<int> CodeOf(std::span<const Code> codes, std::string_view text) {
    for (const Code& c : codes)
        if (c.text == text) return c.code;
    return std::nullopt;
}

// The XML's format codes of a duration's unit ("days" 7, "edays" 8), 32 more when estimated.
struct UnitCode {
    std::string_view unit;
    int code;
};
constexpr UnitCode kDurationUnitCodes[] = {
    {"min", 3},  {"mins", 3},  {"emin", 4}, {"emins", 4}, {"hr", 5},    {"hrs", 5},    {"ehr", 6},
    {"ehrs", 6}, {"day", 7},   {"days", 7}, {"eday", 8},  {"edays", 8}, {"wk", 9},     {"wks", 9},
    {"ewk", 10}, {"ewks", 10}, {"mon", 11}, {"mons", 11}, {"emon", 12}, {"emons", 12},
};
// A rate's unit ("/hr") as the XML's rate format code.
constexpr UnitCode kRateUnitCodes[] = {{"min", 1}, {"hr", 2},  {"day", 3}, {"d", 3},  {"wk", 4},
                                       {"w", 4},   {"mon", 5}, {"mo", 5},  {"yr", 7}, {"y", 7}};

std::optional<int> UnitCodeOf(std::span<const UnitCode> codes, std::string_view unit) {
    std::string lower(unit);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const UnitCode& c : codes)
        if (c.unit == lower) return c.code;
    return std::nullopt;
}

// A number with at most two decimals and no trailing zeros: "0", "1.5", "1234.25".
std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string s = buffer;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// Two decimals always: "0.00", "1.50", as the exports write money and variances.
std::string TwoDecimals(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return std::string(buffer) == "-0.00" ? "0.00" : buffer;
}

std::string Date(const mppfilter::DateTime& d) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02u:%02u:%02u", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return buffer;
}

// Hours as an XML duration: "PT8H0M0S", "PT0H30M0S", "-PT8H0M0S".
std::string XmlDuration(double hours) {
    const long long total = std::llround(std::fabs(hours) * 3600);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%sPT%lldH%lldM%lldS", hours < 0 && total != 0 ? "-" : "", total / 3600,
                  total % 3600 / 60, total % 60);
    return buffer;
}

// A duration cell's hours; a material resource's quantity, which the XML writes as so many
// hours; nothing for a missing value.
std::optional<double> HoursOf(const mppfilter::Cell& cell) {
    if (cell.type != mppfilter::CellType::kDuration) return std::nullopt;
    const mppfilter::Duration& d = cell.duration();
    return std::isnan(d.hours) ? d.amount : d.hours;
}

std::optional<double> RealOf(const mppfilter::Cell& cell) {
    if (cell.type == mppfilter::CellType::kReal) return cell.real();
    if (cell.type == mppfilter::CellType::kInteger) return static_cast<double>(cell.integer());
    return std::nullopt;
}

std::optional<bool> FlagOf(const mppfilter::Cell& cell) {
    if (cell.type == mppfilter::CellType::kFlag) return cell.flag();
    if (cell.text == "Yes") return true;
    if (cell.text == "No") return false;
    return std::nullopt;
}

// The duration format code of a duration cell ("2 days?" 39); nothing without a unit of time.
std::optional<int> DurationFormatOf(const mppfilter::Cell& cell) {
    if (cell.type != mppfilter::CellType::kDuration) return std::nullopt;
    const mppfilter::Duration& d = cell.duration();
    const std::optional<int> code = UnitCodeOf(kDurationUnitCodes, d.unit);
    if (!code) return std::nullopt;
    return *code + (d.estimated ? 32 : 0);
}

// How an element's value is made from its column's cell.
enum class Encoding {
    kInteger,         // an integer
    kText,            // the text; an empty one is left out
    kDate,            // "2011-07-06T08:00:00"
    kDuration,        // "PT8H0M0S"
    kTenths,          // a duration in tenths of a minute
    kThousandths,     // a duration in thousandths of a minute, two decimals
    kHundredths,      // money in hundredths of the currency
    kMoney,           // money in the currency, two decimals
    kPercent,         // an integer percentage
    kUnits,           // a percentage as a fraction: 100% is 1
    kFlag,            // 0 or 1
    kEstimated,       // a flag, or whether a duration is marked estimated
    kGuid,            // without braces, upper case
    kCode,            // the code of the cell's text in `codes`
    kPriority,        // a number, or Project 98's named level
    kDurationFormat,  // the format code of the duration cell's unit
    kRate,            // a rate per hour
    kRateFormat,      // the format code of the rate's unit
};

// The project's lengths of a day and a week in minutes, and of a month in days, for rates
// given per day, week or month.
struct WorkingTime {
    double minutes_per_day = 480, minutes_per_week = 2400, days_per_month = 20;
};

// A rate cell ("£10.00/hr", "£80.00/day") per hour, and its unit.
std::optional<std::pair<double, std::string>> RateOf(const mppfilter::Cell& cell, const WorkingTime& time) {
    const std::optional<double> amount = RealOf(cell);
    if (!amount) return std::nullopt;
    const size_t slash = cell.text.rfind('/');
    if (slash == std::string::npos) return std::make_pair(*amount, std::string());
    const std::string unit = cell.text.substr(slash + 1);
    const std::optional<int> code = UnitCodeOf(kRateUnitCodes, unit);
    if (!code) return std::nullopt;
    double minutes = 60;
    switch (*code) {
        case 1: minutes = 1; break;
        case 3: minutes = time.minutes_per_day; break;
        case 4: minutes = time.minutes_per_week; break;
        case 5: minutes = time.minutes_per_day * time.days_per_month; break;
        case 7: minutes = time.minutes_per_day * time.days_per_month * 12; break;
        default: break;
    }
    return std::make_pair(*amount * 60 / minutes, unit);
}

// The element's value from the cell; nothing where the field has no value.
std::optional<std::string> Encode(Encoding encoding, std::span<const Code> codes, const mppfilter::Cell& cell,
                                  const WorkingTime& time) {
    if (cell.missing) return std::nullopt;
    switch (encoding) {
        case Encoding::kInteger:
            if (cell.type == mppfilter::CellType::kInteger) return std::to_string(cell.integer());
            return cell.bare_number && !cell.text.empty() ? std::optional<std::string>(cell.text) : std::nullopt;
        case Encoding::kText:
            if (cell.text.empty()) return std::nullopt;
            return cell.text;
        case Encoding::kDate:
            if (cell.type != mppfilter::CellType::kDateTime) return std::nullopt;
            return Date(cell.date_time());
        case Encoding::kDuration:
            if (const auto h = HoursOf(cell)) return XmlDuration(*h);
            return std::nullopt;
        case Encoding::kTenths:
            if (const auto h = HoursOf(cell)) return std::to_string(std::llround(*h * 600));
            return std::nullopt;
        case Encoding::kThousandths:
            if (const auto h = HoursOf(cell)) return TwoDecimals(*h * 60000);
            return std::nullopt;
        case Encoding::kHundredths:
            if (const auto v = RealOf(cell)) return Number(*v * 100);
            return std::nullopt;
        case Encoding::kMoney:
            if (const auto v = RealOf(cell)) return TwoDecimals(*v);
            return std::nullopt;
        case Encoding::kPercent:
            if (const auto v = RealOf(cell)) return Number(*v);
            return std::nullopt;
        case Encoding::kUnits:
            if (const auto v = RealOf(cell)) return Number(*v / 100);
            return std::nullopt;
        case Encoding::kFlag:
            if (const auto f = FlagOf(cell)) return *f ? "1" : "0";
            return std::nullopt;
        case Encoding::kEstimated:
            if (cell.type == mppfilter::CellType::kDuration) return cell.duration().estimated ? "1" : "0";
            return Encode(Encoding::kFlag, codes, cell, time);
        case Encoding::kGuid: {
            std::string g = cell.text;
            g.erase(std::remove_if(g.begin(), g.end(), [](char c) { return c == '{' || c == '}'; }), g.end());
            std::transform(g.begin(), g.end(), g.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (g.empty()) return std::nullopt;
            return g;
        }
        case Encoding::kCode:
            if (const auto c = CodeOf(codes, cell.text)) return std::to_string(*c);
            return std::nullopt;
        case Encoding::kPriority:
            if (cell.type == mppfilter::CellType::kInteger) return std::to_string(cell.integer());
            if (const auto c = CodeOf(kPriorityCodes, cell.text)) return std::to_string(*c);
            return std::nullopt;
        case Encoding::kDurationFormat:
            if (const auto c = DurationFormatOf(cell)) return std::to_string(*c);
            return std::nullopt;
        case Encoding::kRate:
            if (const auto r = RateOf(cell, time)) return Number(r->first);
            return std::nullopt;
        case Encoding::kRateFormat:
            // A rate the resource's type does not have (a cost resource's, a material's overtime
            // rate) shows empty; Microsoft Project keeps it per hour.
            if (cell.text.empty()) return "2";
            if (const auto r = RateOf(cell, time); r && !r->second.empty())
                if (const auto c = UnitCodeOf(kRateUnitCodes, r->second)) return std::to_string(*c);
            return std::nullopt;
    }
    return std::nullopt;
}

// Appends s as element text: &, < and > escaped, characters XML 1.0 cannot hold left out, bytes
// that are not UTF-8 as U+FFFD.
void AppendXmlText(std::string* out, std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t n = Utf8Length(s, i);
            if (n == 0) {
                *out += "\xEF\xBF\xBD";
                ++i;
                continue;
            }
            // U+FFFE and U+FFFF are no XML characters.
            if (n == 3 && c == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                static_cast<unsigned char>(s[i + 2]) >= 0xBE) {
                i += n;
                continue;
            }
            out->append(s.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            default:
                if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') *out += static_cast<char>(c);
                break;
        }
        ++i;
    }
}

void AppendElement(std::string* out, int depth, std::string_view tag, std::string_view value) {
    out->append(static_cast<size_t>(depth), '\t');
    *out += '<';
    *out += tag;
    *out += '>';
    AppendXmlText(out, value);
    *out += "</";
    *out += tag;
    *out += ">\n";
}

void Open(std::string* out, int depth, std::string_view tag) {
    out->append(static_cast<size_t>(depth), '\t');
    *out += '<';
    *out += tag;
    *out += ">\n";
}

void Close(std::string* out, int depth, std::string_view tag) {
    out->append(static_cast<size_t>(depth), '\t');
    *out += "</";
    *out += tag;
    *out += ">\n";
}

// ---- The records' elements ------------------------------------------------------------------

// Where the record's nested elements go among its plain ones.
// Where the record's nested elements go among its plain ones, and the elements written when the
// body is copied out (a task's calendar, a resource's: the calendars come after the records).
enum class Nested { kNone, kLinks, kBaselines, kCustomFields, kTaskCalendar, kResourceCalendar };

// One element of a record: its tag, the column it is made from (the first of the candidates the
// section has) and how.
struct Rule {
    std::string_view tag;
    std::array<std::string_view, 2> columns;
    Encoding encoding;
    std::span<const Code> codes = {};
    Nested nested = Nested::kNone;
    // Left out for a cost resource, which has no work, units or rates.
    bool work_resource = false;
    // Written where the file's format has no such column: what every record of that format is.
    std::string_view absent = "";
};

constexpr Rule kTaskRules[] = {
    {"UID", {"Unique ID"}, Encoding::kInteger},
    {"GUID", {"GUID"}, Encoding::kGuid},
    {"ID", {"ID"}, Encoding::kInteger},
    {"Name", {"Name"}, Encoding::kText},
    // Formats before Project 2010's have neither inactive nor manually scheduled tasks.
    {"Active", {"Active"}, Encoding::kFlag, {}, Nested::kNone, false, "1"},
    {"Manual", {"Task Mode"}, Encoding::kCode, kTaskModeCodes, Nested::kNone, false, "0"},
    {"Type", {"Type"}, Encoding::kCode, kTaskTypeCodes},
    {"CreateDate", {"Created"}, Encoding::kDate},
    {"Contact", {"Contact"}, Encoding::kText},
    {"WBS", {"WBS"}, Encoding::kText},
    {"OutlineNumber", {"Outline Number"}, Encoding::kText},
    {"OutlineLevel", {"Outline Level"}, Encoding::kInteger},
    {"Priority", {"Priority"}, Encoding::kPriority},
    {"Start", {"Start"}, Encoding::kDate},
    {"Finish", {"Finish"}, Encoding::kDate},
    {"Duration", {"Duration"}, Encoding::kDuration},
    // The dates a task shows, which Microsoft Project also writes as its manual ones.
    {"ManualStart", {"Start"}, Encoding::kDate},
    {"ManualFinish", {"Finish"}, Encoding::kDate},
    {"ManualDuration", {"Duration"}, Encoding::kDuration},
    {"DurationFormat", {"Duration"}, Encoding::kDurationFormat},
    {"Work", {"Work"}, Encoding::kDuration},
    {"Stop", {"Stop"}, Encoding::kDate},
    {"Resume", {"Resume"}, Encoding::kDate},
    {"EffortDriven", {"Effort Driven"}, Encoding::kFlag},
    {"OverAllocated", {"Overallocated"}, Encoding::kFlag},
    // Where the file has no flag of its own, the duration's mark.
    {"Estimated", {"Estimated", "Duration"}, Encoding::kEstimated},
    {"Milestone", {"Milestone"}, Encoding::kFlag},
    {"Summary", {"Summary"}, Encoding::kFlag},
    {"Critical", {"Critical"}, Encoding::kFlag},
    {"EarlyStart", {"Early Start"}, Encoding::kDate},
    {"EarlyFinish", {"Early Finish"}, Encoding::kDate},
    {"LateStart", {"Late Start"}, Encoding::kDate},
    {"LateFinish", {"Late Finish"}, Encoding::kDate},
    {"StartVariance", {"Start Variance"}, Encoding::kTenths},
    {"FinishVariance", {"Finish Variance"}, Encoding::kTenths},
    {"WorkVariance", {"Work Variance"}, Encoding::kThousandths},
    {"FreeSlack", {"Free Slack"}, Encoding::kTenths},
    {"TotalSlack", {"Total Slack"}, Encoding::kTenths},
    {"StartSlack", {"Start Slack"}, Encoding::kTenths},
    {"FinishSlack", {"Finish Slack"}, Encoding::kTenths},
    {"FixedCost", {"Fixed Cost"}, Encoding::kHundredths},
    {"FixedCostAccrual", {"Fixed Cost Accrual"}, Encoding::kCode, kAccrueCodes},
    {"PercentComplete", {"% Complete"}, Encoding::kPercent},
    {"PercentWorkComplete", {"% Work Complete"}, Encoding::kPercent},
    {"Cost", {"Cost"}, Encoding::kHundredths},
    {"OvertimeCost", {"Overtime Cost"}, Encoding::kHundredths},
    {"OvertimeWork", {"Overtime Work"}, Encoding::kDuration},
    {"ActualStart", {"Actual Start"}, Encoding::kDate},
    {"ActualFinish", {"Actual Finish"}, Encoding::kDate},
    {"ActualDuration", {"Actual Duration"}, Encoding::kDuration},
    {"ActualCost", {"Actual Cost"}, Encoding::kHundredths},
    {"ActualOvertimeCost", {"Actual Overtime Cost"}, Encoding::kHundredths},
    {"ActualWork", {"Actual Work"}, Encoding::kDuration},
    {"ActualOvertimeWork", {"Actual Overtime Work"}, Encoding::kDuration},
    {"RegularWork", {"Regular Work"}, Encoding::kDuration},
    {"RemainingDuration", {"Remaining Duration"}, Encoding::kDuration},
    {"RemainingCost", {"Remaining Cost"}, Encoding::kHundredths},
    {"RemainingWork", {"Remaining Work"}, Encoding::kDuration},
    {"RemainingOvertimeCost", {"Remaining Overtime Cost"}, Encoding::kHundredths},
    {"RemainingOvertimeWork", {"Remaining Overtime Work"}, Encoding::kDuration},
    {"ACWP", {"ACWP"}, Encoding::kMoney},
    {"CV", {"CV"}, Encoding::kMoney},
    {"ConstraintType", {"Constraint Type"}, Encoding::kCode, kConstraintCodes},
    {"CalendarUID", {"Task Calendar"}, Encoding::kText, {}, Nested::kTaskCalendar},
    {"ConstraintDate", {"Constraint Date"}, Encoding::kDate},
    {"Deadline", {"Deadline"}, Encoding::kDate},
    {"LevelAssignments", {"Level Assignments"}, Encoding::kFlag},
    {"LevelingCanSplit", {"Leveling Can Split"}, Encoding::kFlag},
    {"LevelingDelay", {"Leveling Delay"}, Encoding::kTenths},
    {"LevelingDelayFormat", {"Leveling Delay"}, Encoding::kDurationFormat},
    {"Hyperlink", {"Hyperlink"}, Encoding::kText},
    {"HyperlinkAddress", {"Hyperlink Address"}, Encoding::kText},
    {"HyperlinkSubAddress", {"Hyperlink SubAddress"}, Encoding::kText},
    {"IgnoreResourceCalendar", {"Ignore Resource Calendar"}, Encoding::kFlag},
    {"Notes", {"Notes"}, Encoding::kText},
    {"HideBar", {"Hide Bar"}, Encoding::kFlag},
    {"Rollup", {"Rollup"}, Encoding::kFlag},
    {"BCWS", {"BCWS"}, Encoding::kMoney},
    {"BCWP", {"BCWP"}, Encoding::kMoney},
    {"PhysicalPercentComplete", {"Physical % Complete"}, Encoding::kPercent},
    {"EarnedValueMethod", {"Earned Value Method"}, Encoding::kCode, kEarnedValueCodes},
    {"PredecessorLink", {"Predecessors"}, Encoding::kText, {}, Nested::kLinks},
    {"ActualWorkProtected", {"Actual Work Protected"}, Encoding::kDuration},
    {"ActualOvertimeWorkProtected", {"Actual Overtime Work Protected"}, Encoding::kDuration},
    {"IsPublished", {"Publish"}, Encoding::kFlag},
    {"Baseline", {}, Encoding::kText, {}, Nested::kBaselines},
    {"ExtendedAttribute", {}, Encoding::kText, {}, Nested::kCustomFields},
};

constexpr Rule kResourceRules[] = {
    {"UID", {"Unique ID"}, Encoding::kInteger},
    {"GUID", {"GUID"}, Encoding::kGuid},
    {"ID", {"ID"}, Encoding::kInteger},
    {"Name", {"Name", "Resource Name"}, Encoding::kText},
    {"Type", {"Type"}, Encoding::kCode, kResourceTypeCodes},
    {"Initials", {"Initials"}, Encoding::kText},
    {"Code", {"Code"}, Encoding::kText},
    {"Group", {"Group"}, Encoding::kText},
    {"WorkGroup", {"Workgroup"}, Encoding::kCode, kWorkgroupCodes},
    {"EmailAddress", {"Email Address", "E-Mail Address"}, Encoding::kText},
    {"Hyperlink", {"Hyperlink"}, Encoding::kText},
    {"HyperlinkAddress", {"Hyperlink Address"}, Encoding::kText},
    {"HyperlinkSubAddress", {"Hyperlink SubAddress"}, Encoding::kText},
    {"MaxUnits", {"Max Units"}, Encoding::kUnits, {}, Nested::kNone, true},
    {"PeakUnits", {"Peak"}, Encoding::kUnits},
    {"OverAllocated", {"Overallocated"}, Encoding::kFlag},
    {"CanLevel", {"Can Level"}, Encoding::kFlag},
    {"AccrueAt", {"Accrue At"}, Encoding::kCode, kAccrueCodes},
    {"Work", {"Work"}, Encoding::kDuration, {}, Nested::kNone, true},
    {"RegularWork", {"Regular Work"}, Encoding::kDuration, {}, Nested::kNone, true},
    {"OvertimeWork", {"Overtime Work"}, Encoding::kDuration},
    {"ActualWork", {"Actual Work"}, Encoding::kDuration, {}, Nested::kNone, true},
    {"RemainingWork", {"Remaining Work"}, Encoding::kDuration, {}, Nested::kNone, true},
    {"ActualOvertimeWork", {"Actual Overtime Work"}, Encoding::kDuration},
    {"RemainingOvertimeWork", {"Remaining Overtime Work"}, Encoding::kDuration},
    {"PercentWorkComplete", {"% Work Complete"}, Encoding::kPercent},
    {"StandardRate", {"Standard Rate"}, Encoding::kRate, {}, Nested::kNone, true},
    {"StandardRateFormat", {"Standard Rate"}, Encoding::kRateFormat},
    {"Cost", {"Cost"}, Encoding::kHundredths},
    {"OvertimeRate", {"Overtime Rate"}, Encoding::kRate, {}, Nested::kNone, true},
    {"OvertimeRateFormat", {"Overtime Rate"}, Encoding::kRateFormat},
    {"OvertimeCost", {"Overtime Cost"}, Encoding::kHundredths, {}, Nested::kNone, true},
    {"CostPerUse", {"Cost Per Use"}, Encoding::kHundredths, {}, Nested::kNone, true},
    {"ActualCost", {"Actual Cost"}, Encoding::kHundredths},
    {"ActualOvertimeCost", {"Actual Overtime Cost"}, Encoding::kHundredths, {}, Nested::kNone, true},
    {"RemainingCost", {"Remaining Cost"}, Encoding::kHundredths},
    {"RemainingOvertimeCost", {"Remaining Overtime Cost"}, Encoding::kHundredths, {}, Nested::kNone, true},
    {"WorkVariance", {"Work Variance"}, Encoding::kThousandths},
    {"CostVariance", {"Cost Variance"}, Encoding::kHundredths},
    {"SV", {"SV"}, Encoding::kMoney},
    {"CV", {"CV"}, Encoding::kMoney},
    {"ACWP", {"ACWP"}, Encoding::kMoney},
    {"CalendarUID", {"Unique ID"}, Encoding::kInteger, {}, Nested::kResourceCalendar},
    {"Notes", {"Notes"}, Encoding::kText},
    {"BCWS", {"BCWS"}, Encoding::kMoney},
    {"BCWP", {"BCWP"}, Encoding::kMoney},
    {"IsGeneric", {"Generic"}, Encoding::kFlag},
    {"IsEnterprise", {"Enterprise"}, Encoding::kFlag},
    {"BookingType", {"Booking Type"}, Encoding::kCode, kBookingCodes},
    {"ActualWorkProtected", {"Actual Work Protected"}, Encoding::kDuration},
    {"ActualOvertimeWorkProtected", {"Actual Overtime Work Protected"}, Encoding::kDuration},
    {"CreationDate", {"Created"}, Encoding::kDate},
    {"IsCostResource", {"Type"}, Encoding::kCode, kCostResourceCodes},
    {"IsBudget", {"Budget"}, Encoding::kFlag},
    {"ExtendedAttribute", {}, Encoding::kText, {}, Nested::kCustomFields},
};

// UID, TaskUID and ResourceUID come first, from the assignment's own ID and its task's and
// resource's IDs.
constexpr Rule kAssignmentRules[] = {
    {"GUID", {"GUID"}, Encoding::kGuid},
    {"PercentWorkComplete", {"% Work Complete"}, Encoding::kPercent},
    {"ActualCost", {"Actual Cost"}, Encoding::kHundredths},
    {"ActualFinish", {"Actual Finish"}, Encoding::kDate},
    {"ActualOvertimeCost", {"Actual Overtime Cost"}, Encoding::kHundredths},
    {"ActualOvertimeWork", {"Actual Overtime Work"}, Encoding::kDuration},
    {"ActualStart", {"Actual Start"}, Encoding::kDate},
    {"ActualWork", {"Actual Work"}, Encoding::kDuration},
    {"ACWP", {"ACWP"}, Encoding::kMoney},
    {"Confirmed", {"Confirmed"}, Encoding::kFlag},
    {"Cost", {"Cost"}, Encoding::kHundredths},
    {"CostRateTable", {"Cost Rate Table"}, Encoding::kCode, kRateTableCodes},
    {"CostVariance", {"Cost Variance"}, Encoding::kHundredths},
    {"CV", {"CV"}, Encoding::kMoney},
    {"Delay", {"Assignment Delay"}, Encoding::kTenths},
    {"Finish", {"Finish"}, Encoding::kDate},
    {"FinishVariance", {"Finish Variance"}, Encoding::kTenths},
    {"Hyperlink", {"Hyperlink"}, Encoding::kText},
    {"HyperlinkAddress", {"Hyperlink Address"}, Encoding::kText},
    {"HyperlinkSubAddress", {"Hyperlink SubAddress"}, Encoding::kText},
    {"WorkVariance", {"Work Variance"}, Encoding::kThousandths},
    {"LevelingDelay", {"Leveling Delay"}, Encoding::kTenths},
    {"LevelingDelayFormat", {"Leveling Delay"}, Encoding::kDurationFormat},
    {"LinkedFields", {"Linked Fields"}, Encoding::kFlag},
    {"Notes", {"Notes"}, Encoding::kText},
    {"Overallocated", {"Overallocated"}, Encoding::kFlag},
    {"OvertimeCost", {"Overtime Cost"}, Encoding::kHundredths},
    {"OvertimeWork", {"Overtime Work"}, Encoding::kDuration},
    {"RegularWork", {"Regular Work"}, Encoding::kDuration},
    {"RemainingCost", {"Remaining Cost"}, Encoding::kHundredths},
    {"RemainingOvertimeCost", {"Remaining Overtime Cost"}, Encoding::kHundredths},
    {"RemainingOvertimeWork", {"Remaining Overtime Work"}, Encoding::kDuration},
    {"RemainingWork", {"Remaining Work"}, Encoding::kDuration},
    {"ResponsePending", {"Response Pending"}, Encoding::kFlag},
    {"Start", {"Start"}, Encoding::kDate},
    {"Stop", {"Stop"}, Encoding::kDate},
    {"Resume", {"Resume"}, Encoding::kDate},
    {"StartVariance", {"Start Variance"}, Encoding::kTenths},
    {"Units", {"Assignment Units"}, Encoding::kUnits},
    {"UpdateNeeded", {"Update Needed"}, Encoding::kFlag},
    {"VAC", {"VAC"}, Encoding::kMoney},
    {"Work", {"Work"}, Encoding::kDuration},
    {"WorkContour", {"Work Contour"}, Encoding::kCode, kContourCodes},
    {"BCWS", {"BCWS"}, Encoding::kMoney},
    {"BCWP", {"BCWP"}, Encoding::kMoney},
    {"BookingType", {"Booking Type"}, Encoding::kCode, kBookingCodes},
    {"ActualWorkProtected", {"Actual Work Protected"}, Encoding::kDuration},
    {"ActualOvertimeWorkProtected", {"Actual Overtime Work Protected"}, Encoding::kDuration},
    {"CreationDate", {"Created"}, Encoding::kDate},
    {"BudgetCost", {"Budget Cost"}, Encoding::kHundredths},
    {"BudgetWork", {"Budget Work"}, Encoding::kDuration},
    {"ExtendedAttribute", {}, Encoding::kText, {}, Nested::kCustomFields},
};

// A baseline's elements, in the order of the exports, from "Baseline Start" (baseline 0) or
// "Baseline3 Start"; a baseline is written where one of its values is set.
struct BaselineRule {
    std::string_view tag, field;
    Encoding encoding;
};
constexpr BaselineRule kBaselineRules[] = {
    {"Cost", "Cost", Encoding::kHundredths},
    {"Duration", "Duration", Encoding::kDuration},
    {"DurationFormat", "Duration", Encoding::kDurationFormat},
    {"Finish", "Finish", Encoding::kDate},
    {"Start", "Start", Encoding::kDate},
    {"Work", "Work", Encoding::kDuration},
};
constexpr int kBaselines = 11;

// The custom fields' IDs in Microsoft Project XML, by the table's name for them, as the exports
// define them: tasks' in 0x0B40xxxx, resources' in 0x0C40xxxx, assignments' in 0x0F40xxxx. Fields
// whose ID no export shows are not written.
struct FieldId {
    std::string_view name;
    uint32_t id;
    // The field its definition names beside it: a task field's counterpart among the assignment
    // fields, a resource field's assignment field of the same name; 0 for none.
    uint32_t secondary = 0;
};
constexpr FieldId kTaskFieldIds[] = {
    {"Text1", 0xB400033, 0xF404064},     {"Start1", 0xB400034, 0xF40405A},    {"Text2", 0xB400036, 0xF404065},
    {"Start2", 0xB400037, 0xF40405B},    {"Text3", 0xB400039, 0xF404066},     {"Start3", 0xB40003A, 0xF40405C},
    {"Text4", 0xB40003C, 0xF404067},     {"Start4", 0xB40003D, 0xF40405D},    {"Text5", 0xB40003F, 0xF404068},
    {"Start5", 0xB400040, 0xF40405E},    {"Text6", 0xB400042, 0xF404069},     {"Text7", 0xB400043, 0xF40406A},
    {"Text8", 0xB400044, 0xF40406B},     {"Text9", 0xB400045, 0xF40406C},     {"Text10", 0xB400046, 0xF40406D},
    {"Flag1", 0xB400048, 0xF40400A},     {"Flag2", 0xB400049, 0xF40400B},     {"Flag3", 0xB40004A, 0xF40400C},
    {"Flag4", 0xB40004B, 0xF40400D},     {"Flag5", 0xB40004C, 0xF40400E},     {"Flag6", 0xB40004D, 0xF40400F},
    {"Flag7", 0xB40004E, 0xF404010},     {"Flag8", 0xB40004F, 0xF404011},     {"Flag9", 0xB400050, 0xF404012},
    {"Flag10", 0xB400051, 0xF404013},    {"Number1", 0xB400057, 0xF40403C},   {"Number2", 0xB400058, 0xF40403D},
    {"Number3", 0xB400059, 0xF40403E},   {"Number4", 0xB40005A, 0xF40403F},   {"Number5", 0xB40005B, 0xF404040},
    {"Duration1", 0xB400067, 0xF404028}, {"Duration2", 0xB400068, 0xF404029}, {"Duration3", 0xB400069, 0xF40402A},
    {"Cost1", 0xB40006A, 0xF40401E},     {"Cost2", 0xB40006B, 0xF40401F},     {"Cost3", 0xB40006C, 0xF404020},
    {"Cost4", 0xB400102, 0xF404021},     {"Cost5", 0xB400103, 0xF404022},     {"Cost6", 0xB400104, 0xF404023},
    {"Cost7", 0xB400105, 0xF404024},     {"Cost8", 0xB400106, 0xF404025},     {"Cost9", 0xB400107, 0xF404026},
    {"Cost10", 0xB400108, 0xF404027},    {"Date1", 0xB400109, 0xF404000},     {"Date2", 0xB40010A, 0xF404001},
    {"Date3", 0xB40010B, 0xF404002},     {"Date4", 0xB40010C, 0xF404003},     {"Date5", 0xB40010D, 0xF404004},
    {"Date6", 0xB40010E, 0xF404005},     {"Date7", 0xB40010F, 0xF404006},     {"Date8", 0xB400110, 0xF404007},
    {"Date9", 0xB400111, 0xF404008},     {"Date10", 0xB400112, 0xF404009},    {"Duration4", 0xB400113, 0xF40402B},
    {"Duration5", 0xB400114, 0xF40402C}, {"Duration6", 0xB400115, 0xF40402D}, {"Duration7", 0xB400116, 0xF40402E},
    {"Duration8", 0xB400117, 0xF40402F}, {"Duration9", 0xB400118, 0xF404030}, {"Duration10", 0xB400119, 0xF404031},
    {"Start6", 0xB40011A, 0xF40405F},    {"Start7", 0xB40011C, 0xF404060},    {"Start8", 0xB40011E, 0xF404061},
    {"Start9", 0xB400120, 0xF404062},    {"Start10", 0xB400122, 0xF404063},   {"Flag11", 0xB400124, 0xF404014},
    {"Flag12", 0xB400125, 0xF404015},    {"Flag13", 0xB400126, 0xF404016},    {"Flag14", 0xB400127, 0xF404017},
    {"Flag15", 0xB400128, 0xF404018},    {"Flag16", 0xB400129, 0xF404019},    {"Flag17", 0xB40012A, 0xF40401A},
    {"Flag18", 0xB40012B, 0xF40401B},    {"Flag19", 0xB40012C, 0xF40401C},    {"Flag20", 0xB40012D, 0xF40401D},
    {"Number6", 0xB40012E, 0xF404041},   {"Number7", 0xB40012F, 0xF404042},   {"Number8", 0xB400130, 0xF404043},
    {"Number9", 0xB400131, 0xF404044},   {"Number10", 0xB400132, 0xF404045},  {"Number11", 0xB400133, 0xF404046},
    {"Number12", 0xB400134, 0xF404047},  {"Number13", 0xB400135, 0xF404048},  {"Number14", 0xB400136, 0xF404049},
    {"Number15", 0xB400137, 0xF40404A},  {"Number16", 0xB400138, 0xF40404B},  {"Number17", 0xB400139, 0xF40404C},
    {"Number18", 0xB40013A, 0xF40404D},  {"Number19", 0xB40013B, 0xF40404E},  {"Number20", 0xB40013C, 0xF40404F},
    {"Text11", 0xB40013D, 0xF40406E},    {"Text12", 0xB40013E, 0xF40406F},    {"Text13", 0xB40013F, 0xF404070},
    {"Text14", 0xB400140, 0xF404071},    {"Text15", 0xB400141, 0xF404072},    {"Text16", 0xB400142, 0xF404073},
    {"Text17", 0xB400143, 0xF404074},    {"Text18", 0xB400144, 0xF404075},    {"Text19", 0xB400145, 0xF404076},
    {"Text20", 0xB400146, 0xF404077},    {"Text21", 0xB400147, 0xF404078},    {"Text22", 0xB400148, 0xF404079},
    {"Text23", 0xB400149, 0xF40407A},    {"Text24", 0xB40014A, 0xF40407B},    {"Text25", 0xB40014B, 0xF40407C},
    {"Text26", 0xB40014C, 0xF40407D},    {"Text27", 0xB40014D, 0xF40407E},    {"Text28", 0xB40014E, 0xF40407F},
    {"Text29", 0xB40014F, 0xF404080},    {"Text30", 0xB400150, 0xF404081},
};
constexpr FieldId kResourceFieldIds[] = {
    {"Text1", 0xC400008, 0xF400058},    {"Text2", 0xC400009, 0xF400059},    {"Text3", 0xC40001E, 0xF40005A},
    {"Text4", 0xC40001F, 0xF40005B},    {"Text5", 0xC400020, 0xF40005C},    {"Text6", 0xC400061, 0xF40005D},
    {"Text7", 0xC400062, 0xF40005E},    {"Text8", 0xC400063, 0xF40005F},    {"Text9", 0xC400064, 0xF400060},
    {"Text10", 0xC400065, 0xF400061},   {"Number1", 0xC400070, 0xF40006C},  {"Number2", 0xC400071, 0xF40006D},
    {"Number3", 0xC400072, 0xF40006E},  {"Number4", 0xC400073, 0xF40006F},  {"Number5", 0xC400074, 0xF400070},
    {"Flag10", 0xC40007E, 0xF40007A},   {"Flag1", 0xC40007F, 0xF40007B},    {"Flag2", 0xC400080, 0xF40007C},
    {"Flag3", 0xC400081, 0xF40007D},    {"Flag4", 0xC400082, 0xF40007E},    {"Flag5", 0xC400083, 0xF40007F},
    {"Flag6", 0xC400084, 0xF400080},    {"Flag7", 0xC400085, 0xF400081},    {"Flag8", 0xC400086, 0xF400082},
    {"Flag9", 0xC400087, 0xF400083},    {"Flag11", 0xC4000C3, 0xF4000BC},   {"Flag12", 0xC4000C4, 0xF4000BD},
    {"Flag13", 0xC4000C5, 0xF4000BE},   {"Flag14", 0xC4000C6, 0xF4000BF},   {"Flag15", 0xC4000C7, 0xF4000C0},
    {"Flag16", 0xC4000C8, 0xF4000C1},   {"Flag17", 0xC4000C9, 0xF4000C2},   {"Flag18", 0xC4000CA, 0xF4000C3},
    {"Flag19", 0xC4000CB, 0xF4000C4},   {"Flag20", 0xC4000CC, 0xF4000C5},   {"Number6", 0xC4000CD, 0xF4000C6},
    {"Number7", 0xC4000CE, 0xF4000C7},  {"Number8", 0xC4000CF, 0xF4000C8},  {"Number9", 0xC4000D0, 0xF4000C9},
    {"Number10", 0xC4000D1, 0xF4000CA}, {"Number11", 0xC4000D2, 0xF4000CB}, {"Number12", 0xC4000D3, 0xF4000CC},
    {"Number13", 0xC4000D4, 0xF4000CD}, {"Number14", 0xC4000D5, 0xF4000CE}, {"Number15", 0xC4000D6, 0xF4000CF},
    {"Number16", 0xC4000D7, 0xF4000D0}, {"Number17", 0xC4000D8, 0xF4000D1}, {"Number18", 0xC4000D9, 0xF4000D2},
    {"Number19", 0xC4000DA, 0xF4000D3}, {"Number20", 0xC4000DB, 0xF4000D4}, {"Text11", 0xC4000E1, 0xF4000DA},
    {"Text12", 0xC4000E2, 0xF4000DB},   {"Text13", 0xC4000E3, 0xF4000DC},   {"Text14", 0xC4000E4, 0xF4000DD},
    {"Text15", 0xC4000E5, 0xF4000DE},   {"Text16", 0xC4000E6, 0xF4000DF},   {"Text17", 0xC4000E7, 0xF4000E0},
    {"Text18", 0xC4000E8, 0xF4000E1},   {"Text19", 0xC4000E9, 0xF4000E2},   {"Text20", 0xC4000EA, 0xF4000E3},
    {"Text21", 0xC4000EB, 0xF4000E4},   {"Text22", 0xC4000EC, 0xF4000E5},   {"Text23", 0xC4000ED, 0xF4000E6},
    {"Text24", 0xC4000EE, 0xF4000E7},   {"Text25", 0xC4000EF, 0xF4000E8},   {"Text26", 0xC4000F0, 0xF4000E9},
    {"Text27", 0xC4000F1, 0xF4000EA},   {"Text28", 0xC4000F2, 0xF4000EB},   {"Text29", 0xC4000F3, 0xF4000EC},
    {"Text30", 0xC4000F4, 0xF4000ED},
};
constexpr FieldId kAssignmentFieldIds[] = {
    {"Text1", 0xF400058},    {"Text2", 0xF400059},    {"Text3", 0xF40005A},    {"Text4", 0xF40005B},
    {"Text5", 0xF40005C},    {"Text6", 0xF40005D},    {"Text7", 0xF40005E},    {"Text8", 0xF40005F},
    {"Text9", 0xF400060},    {"Text10", 0xF400061},   {"Number1", 0xF40006C},  {"Number2", 0xF40006D},
    {"Number3", 0xF40006E},  {"Number4", 0xF40006F},  {"Number5", 0xF400070},  {"Flag10", 0xF40007A},
    {"Flag1", 0xF40007B},    {"Flag2", 0xF40007C},    {"Flag3", 0xF40007D},    {"Flag4", 0xF40007E},
    {"Flag5", 0xF40007F},    {"Flag6", 0xF400080},    {"Flag7", 0xF400081},    {"Flag8", 0xF400082},
    {"Flag9", 0xF400083},    {"Flag11", 0xF4000BC},   {"Flag12", 0xF4000BD},   {"Flag13", 0xF4000BE},
    {"Flag14", 0xF4000BF},   {"Flag15", 0xF4000C0},   {"Flag16", 0xF4000C1},   {"Flag17", 0xF4000C2},
    {"Flag18", 0xF4000C3},   {"Flag19", 0xF4000C4},   {"Flag20", 0xF4000C5},   {"Number6", 0xF4000C6},
    {"Number7", 0xF4000C7},  {"Number8", 0xF4000C8},  {"Number9", 0xF4000C9},  {"Number10", 0xF4000CA},
    {"Number11", 0xF4000CB}, {"Number12", 0xF4000CC}, {"Number13", 0xF4000CD}, {"Number14", 0xF4000CE},
    {"Number15", 0xF4000CF}, {"Number16", 0xF4000D0}, {"Number17", 0xF4000D1}, {"Number18", 0xF4000D2},
    {"Number19", 0xF4000D3}, {"Number20", 0xF4000D4}, {"Text11", 0xF4000DA},   {"Text12", 0xF4000DB},
    {"Text13", 0xF4000DC},   {"Text14", 0xF4000DD},   {"Text15", 0xF4000DE},   {"Text16", 0xF4000DF},
    {"Text17", 0xF4000E0},   {"Text18", 0xF4000E1},   {"Text19", 0xF4000E2},   {"Text20", 0xF4000E3},
    {"Text21", 0xF4000E4},   {"Text22", 0xF4000E5},   {"Text23", 0xF4000E6},   {"Text24", 0xF4000E7},
    {"Text25", 0xF4000E8},   {"Text26", 0xF4000E9},   {"Text27", 0xF4000EA},   {"Text28", 0xF4000EB},
    {"Text29", 0xF4000EC},   {"Text30", 0xF4000ED},
};

// A custom field's value as the XML writes it; nothing where the field is not set (an empty
// text, a flag that is off, a number, cost or duration of 0, no date), which the exports leave out.
std::optional<std::string> CustomValue(std::string_view name, const mppfilter::Cell& cell, const WorkingTime& time) {
    if (cell.missing) return std::nullopt;
    auto family = [&](std::string_view prefix) { return name.starts_with(prefix); };
    if (family("Text")) return Encode(Encoding::kText, {}, cell, time);
    if (family("Flag")) {
        const auto f = FlagOf(cell);
        return f && *f ? std::optional<std::string>("1") : std::nullopt;
    }
    if (family("Number")) {
        const auto v = RealOf(cell);
        return v && *v != 0 ? std::optional<std::string>(Number(*v)) : std::nullopt;
    }
    if (family("Cost")) {
        const auto v = RealOf(cell);
        return v && *v != 0 ? std::optional<std::string>(Number(*v * 100)) : std::nullopt;
    }
    if (family("Duration")) {
        const auto h = HoursOf(cell);
        return h && *h != 0 ? std::optional<std::string>(XmlDuration(*h)) : std::nullopt;
    }
    return Encode(Encoding::kDate, {}, cell, time);  // Date, Start, Finish
}

// ---- Links ----------------------------------------------------------------------------------

// One predecessor as the task table shows it: "3", "3SS", "3FS+1 day", "3FF-2 edays?", "3SF+50%".
struct ShownLink {
    int64_t id = 0;
    int type = 1;  // FF 0, FS 1, SF 2, SS 3
    long long lag_tenths = 0;
    int lag_format = 7;
};

// Tenths of a minute per unit of a lag, which is shown in the default project's days (8 hours),
// weeks (40 hours) and months (20 days) whatever the project's own; a percentage is in tenths of
// a percent.
struct LagUnit {
    std::string_view word;
    int format;
    double tenths;
};
constexpr LagUnit kLagUnits[] = {
    {"min", 3, 10},       {"mins", 3, 10},     {"emin", 4, 10},     {"emins", 4, 10},     {"hr", 5, 600},
    {"hrs", 5, 600},      {"ehr", 6, 600},     {"ehrs", 6, 600},    {"day", 7, 4800},     {"days", 7, 4800},
    {"eday", 8, 14400},   {"edays", 8, 14400}, {"wk", 9, 24000},    {"wks", 9, 24000},    {"ewk", 10, 100800},
    {"ewks", 10, 100800}, {"mon", 11, 96000},  {"mons", 11, 96000}, {"emon", 12, 432000}, {"emons", 12, 432000},
    {"%", 19, 10},        {"e%", 20, 10},
};

std::optional<ShownLink> ParseLink(std::string_view item) {
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    size_t i = 0;
    ShownLink link;
    while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i])))
        link.id = link.id * 10 + (item[i++] - '0');
    if (i == 0 || i > 10) return std::nullopt;
    static constexpr std::string_view kTypes[] = {"FF", "FS", "SF", "SS"};
    for (int t = 0; t < 4; ++t)
        if (item.substr(i, 2) == kTypes[t]) {
            link.type = t;
            i += 2;
            break;
        }
    if (i == item.size()) return link;
    if (item[i] != '+' && item[i] != '-') return std::nullopt;
    const bool negative = item[i++] == '-';
    std::string amount;
    while (i < item.size() && (std::isdigit(static_cast<unsigned char>(item[i])) || item[i] == '.' || item[i] == ','))
        if (item[i++] != ',') amount += item[i - 1];
    if (amount.empty()) return std::nullopt;
    std::string_view word = item.substr(i);
    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    const bool estimated = !word.empty() && word.back() == '?';
    if (estimated) word.remove_suffix(1);
    for (const LagUnit& unit : kLagUnits)
        if (unit.word == word) {
            link.lag_tenths = std::llround(std::strtod(amount.c_str(), nullptr) * unit.tenths) * (negative ? -1 : 1);
            link.lag_format = unit.format + (estimated ? 32 : 0);
            return link;
        }
    return std::nullopt;
}

// ---- The project's settings ---------------------------------------------------------------------

// How a setting of the project section is written.
enum class Setting { kDate, kText, kInteger, kScheduleFrom, kSymbolPosition, kWeekDay, kTimeOfDay, kCalendar };

struct SettingRule {
    std::string_view tag, column;
    Setting setting;
};

// In the order of the exports' Project elements.
constexpr SettingRule kSettingRules[] = {
    {"LastSaved", "Last Saved", Setting::kDate},
    {"ScheduleFromStart", "Schedule From", Setting::kScheduleFrom},
    {"StartDate", "Start", Setting::kDate},
    {"FinishDate", "Finish", Setting::kDate},
    {"CurrencyDigits", "Currency Digits", Setting::kInteger},
    {"CurrencySymbol", "Currency Symbol", Setting::kText},
    {"CurrencySymbolPosition", "Currency Symbol Position", Setting::kSymbolPosition},
    {"CalendarUID", "Calendar", Setting::kCalendar},
    {"DefaultStartTime", "Default Start Time", Setting::kTimeOfDay},
    {"DefaultFinishTime", "Default Finish Time", Setting::kTimeOfDay},
    {"MinutesPerDay", "Minutes per Day", Setting::kInteger},
    {"MinutesPerWeek", "Minutes per Week", Setting::kInteger},
    {"DaysPerMonth", "Days per Month", Setting::kInteger},
    {"WeekStartDay", "Week Starts On", Setting::kWeekDay},
    {"StatusDate", "Status Date", Setting::kDate},
    {"CurrentDate", "Current Date", Setting::kDate},
};
constexpr Code kSymbolPositionCodes[] = {
    {"Before", 0}, {"After", 1}, {"Before with a space", 2}, {"After with a space", 3}};
constexpr Code kWeekDayCodes[] = {{"Sunday", 0},   {"Monday", 1}, {"Tuesday", 2}, {"Wednesday", 3},
                                  {"Thursday", 4}, {"Friday", 5}, {"Saturday", 6}};

// A setting's value; a calendar stays its name until the calendars are known.
std::optional<std::string> SettingValue(Setting setting, const mppfilter::Cell& cell) {
    if (cell.missing) return std::nullopt;
    switch (setting) {
        case Setting::kDate: return Encode(Encoding::kDate, {}, cell, {});
        case Setting::kInteger: return Encode(Encoding::kInteger, {}, cell, {});
        case Setting::kText:
        case Setting::kCalendar: return Encode(Encoding::kText, {}, cell, {});
        case Setting::kScheduleFrom:
            if (cell.text == "Start") return "1";
            if (cell.text == "Finish") return "0";
            return std::nullopt;
        case Setting::kSymbolPosition:
            if (const auto c = CodeOf(kSymbolPositionCodes, cell.text)) return std::to_string(*c);
            return std::nullopt;
        case Setting::kWeekDay:
            if (const auto c = CodeOf(kWeekDayCodes, cell.text)) return std::to_string(*c);
            return std::nullopt;
        case Setting::kTimeOfDay:
            if (cell.text.size() != 5 || cell.text[2] != ':') return std::nullopt;
            return cell.text + ":00";
    }
    return std::nullopt;
}

// ---- The writer -------------------------------------------------------------------------------

enum class Kind {
    kOther,
    kSummary,
    kTasks,
    kResources,
    kAssignments,
    kCalendars,
    kProject,
    kFields,
    kLookupValues,
    kTableColumns
};

Kind KindOf(std::string_view key) {
    if (key == "summary") return Kind::kSummary;
    if (key == "tasks") return Kind::kTasks;
    if (key == "resources") return Kind::kResources;
    if (key == "assignments") return Kind::kAssignments;
    if (key == "project") return Kind::kProject;
    if (key == "fields") return Kind::kFields;
    if (key == "table_columns") return Kind::kTableColumns;
    if (key == "lookup_values") return Kind::kLookupValues;
    return Kind::kOther;
}

// A record kind's rules resolved against a section's columns.
struct Resolved {
    std::span<const Rule> rules;
    std::vector<int> positions;  // per rule, the column's position or -1
    std::span<const FieldId> field_ids;
    std::vector<std::pair<size_t, int>> custom;                                      // field ID index, position
    std::array<std::array<int, std::size(kBaselineRules)>, kBaselines> baselines{};  // positions
};

int Position(const mppfilter::Section& section, const std::array<std::string_view, 2>& columns) {
    for (std::string_view c : columns)
        if (!c.empty())
            if (const int at = section.ColumnIndex(c); at >= 0) return at;
    return -1;
}

const mppfilter::Cell* CellAt(const mppfilter::Row& row, int position) {
    return position >= 0 && static_cast<size_t>(position) < row.cells.size() ? &row.cells[position] : nullptr;
}

// Unique IDs by ID, 16 bytes a record: records come in the order of their IDs, so the list is
// sorted as it grows, and sorted once more should a record come out of order.
class UidsById {
public:
    void Add(int64_t id, int64_t uid) {
        if (!ids_.empty() && id < ids_.back().first) sorted_ = false;
        ids_.emplace_back(id, uid);
    }
    std::optional<int64_t> Find(int64_t id) {
        if (!sorted_) {
            std::stable_sort(ids_.begin(), ids_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            sorted_ = true;
        }
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), id,
                                         [](const auto& entry, int64_t key) { return entry.first < key; });
        if (it == ids_.end() || it->first != id) return std::nullopt;
        return it->second;
    }

private:
    std::vector<std::pair<int64_t, int64_t>> ids_;
    bool sorted_ = true;
};

// ---- Calendars --------------------------------------------------------------------------------

constexpr Code kWeekDayBits[] = {{"Sunday", 1},    {"Monday", 2},  {"Tuesday", 4},  {"Wednesday", 8},
                                 {"Thursday", 16}, {"Friday", 32}, {"Saturday", 64}};
constexpr Code kMonthItemCodes[] = {{"Sunday", 3},   {"Monday", 4}, {"Tuesday", 5}, {"Wednesday", 6},
                                    {"Thursday", 7}, {"Friday", 8}, {"Saturday", 9}};
constexpr Code kMonthPositionCodes[] = {{"First", 0}, {"Second", 1}, {"Third", 2}, {"Fourth", 3}, {"Last", 4}};
constexpr Code kMonthCodes[] = {{"January", 0},   {"February", 1}, {"March", 2},     {"April", 3},
                                {"May", 4},       {"June", 5},     {"July", 6},      {"August", 7},
                                {"September", 8}, {"October", 9},  {"November", 10}, {"December", 11}};
constexpr int kWorkingTimes = 5;  // the "From n" and "To n" columns of a day or an exception

// "08:00" as "08:00:00".
std::string TimeOfDay(std::string_view shown) { return std::string(shown) + (shown.size() == 5 ? ":00" : ""); }

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysOf(int64_t y, unsigned m, unsigned d) { return mppfilter::DaysFromCivil(y, m, d); }
mppfilter::DateTime CivilOf(int64_t days) {
    const mppfilter::CivilDate c = mppfilter::CivilFromDays(days);
    mppfilter::DateTime t;
    t.year = static_cast<int32_t>(c.year);
    t.month = c.month;
    t.day = c.day;
    t.has_time = true;
    return t;
}
// 0 for Sunday … 6 for Saturday.
int WeekdayOf(int64_t days) { return static_cast<int>(((days % 7) + 11) % 7); }
unsigned DaysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}
// The day of a month that is its position-th (0 to 3; 4: the last) weekday (0 Sunday … 6).
int64_t NthWeekday(int64_t y, unsigned m, int position, int weekday) {
    if (position >= 4) {
        const int64_t last = DaysOf(y, m, DaysInMonth(y, m));
        return last - (WeekdayOf(last) - weekday + 7) % 7;
    }
    const int64_t first = DaysOf(y, m, 1);
    return first + (weekday - WeekdayOf(first) + 7) % 7 + int64_t{7} * position;
}

// An exception's pattern, in the XML's codes.
struct Recurrence {
    int type = 0;  // 1 daily, 7 every Period days, 6 weekly, 5 and 4 monthly, 3 and 2 yearly
    int period = 1;
    int days_of_week = 0;  // bits, Sunday 1 … Saturday 64
    int month = -1;        // 0 January … 11
    int month_item = -1;   // 3 Sunday … 9 Saturday
    int month_position = -1;
    int month_day = 0;
    int64_t occurrences = 0;  // 0: until the finish
};

// The days an exception covers, from its start to its finish and no more than its occurrences:
// every day of a range that does not recur. Weeks are counted from Sunday, months and years from
// the start's. Bounded, so that a damaged pattern cannot run on.
std::vector<int64_t> OccurrenceDays(const Recurrence& r, int64_t start, int64_t finish) {
    std::vector<int64_t> days;
    if (finish < start || finish - start > 366L * 200) return days;
    const int period = r.period > 0 ? r.period : 1;
    const mppfilter::DateTime s = CivilOf(start);
    auto add = [&](int64_t day) {
        if (day < start || day > finish) return;
        if (r.occurrences > 0 && static_cast<int64_t>(days.size()) >= r.occurrences) return;
        days.push_back(day);
    };
    switch (r.type) {
        case 1:
        case 7:
            for (int64_t d = start; d <= finish; d += r.type == 1 ? 1 : period) add(d);
            break;
        case 6: {
            const int64_t week0 = start - WeekdayOf(start);
            for (int64_t d = start; d <= finish; ++d)
                if ((d - week0) / 7 % period == 0 && (r.days_of_week >> WeekdayOf(d) & 1) != 0) add(d);
            break;
        }
        case 5:
        case 4:
        case 3:
        case 2: {
            const bool yearly = r.type <= 3;
            const bool by_position = r.type == 5 || r.type == 3;
            if (by_position && (r.month_item < 3 || r.month_item > 9 || r.month_position < 0)) break;
            if (!by_position && (r.month_day < 1 || r.month_day > 31)) break;
            if (yearly && (r.month < 0 || r.month > 11)) break;
            int64_t y = s.year;
            unsigned m = yearly ? static_cast<unsigned>(r.month) + 1 : s.month;
            for (int step = 0; step < 12 * 200; ++step) {
                int64_t day = 0;
                if (by_position) {
                    day = NthWeekday(y, m, r.month_position, r.month_item - 3);
                } else if (static_cast<unsigned>(r.month_day) <= DaysInMonth(y, m)) {
                    day = DaysOf(y, m, static_cast<unsigned>(r.month_day));
                } else {
                    day = start - 1;  // no such day this month
                }
                if (day > finish) break;
                add(day);
                const int months = yearly ? 12 : period;
                m += static_cast<unsigned>(months);
                while (m > 12) {
                    m -= 12;
                    ++y;
                }
            }
            break;
        }
        default:
            for (int64_t d = start; d <= finish; ++d) add(d);
            break;
    }
    return days;
}

// The calendars, their working weeks and their exceptions, which the reading gives as three
// sections after the records and Microsoft Project XML nests in one Calendar element each, held
// until the document's head is written: a project's calendars are its base calendars and one for
// each resource.
class CalendarsXml {
public:
    // Whether the section is one of the calendars'; then its rows go to Record.
    bool Begin(const mppfilter::Section& section) {
        section_ = section.key == "calendars"             ? Section::kCalendars
                   : section.key == "calendar_hours"      ? Section::kHours
                   : section.key == "calendar_exceptions" ? Section::kExceptions
                                                          : Section::kNone;
        if (section_ == Section::kNone) return false;
        at_.clear();
        for (const char* name : {"Unique ID",
                                 "GUID",
                                 "Name",
                                 "Base Calendar Unique ID",
                                 "Is Base Calendar",
                                 "Resource Unique ID",
                                 "Calendar Unique ID",
                                 "Day",
                                 "Day Type",
                                 "Working",
                                 "Start",
                                 "Finish",
                                 "Recurrence",
                                 "Recurrence Type",
                                 "Period",
                                 "Days of Week",
                                 "Month Day",
                                 "Month Position",
                                 "Month Item",
                                 "Month",
                                 "Occurrences",
                                 "By Occurrences"})
            at_[name] = section.ColumnIndex(name);
        for (int i = 1; i <= kWorkingTimes; ++i) {
            from_[i - 1] = section.ColumnIndex("From " + std::to_string(i));
            to_[i - 1] = section.ColumnIndex("To " + std::to_string(i));
        }
        return true;
    }

    void Record(const mppfilter::Row& row) {
        switch (section_) {
            case Section::kCalendars: return AddCalendar(row);
            case Section::kHours: return AddDay(row);
            case Section::kExceptions: return AddException(row);
            case Section::kNone: return;
        }
    }

    void Write(std::string* out) const {
        if (calendars_.empty()) return;
        Open(out, 1, "Calendars");
        for (const auto& [uid, c] : calendars_) {
            Open(out, 2, "Calendar");
            *out += c.head;
            const std::multimap<int64_t, std::string> exception_days = ExceptionDays(c);
            if (!c.days.empty() || !exception_days.empty()) {
                Open(out, 3, "WeekDays");
                *out += c.days;
                for (const auto& [day, xml] : exception_days) *out += xml;
                Close(out, 3, "WeekDays");
            }
            if (!c.exceptions.empty()) {
                Open(out, 3, "Exceptions");
                *out += c.exceptions;
                Close(out, 3, "Exceptions");
            }
            Close(out, 2, "Calendar");
        }
        Close(out, 1, "Calendars");
    }

    // The unique ID of the calendar of that name; of a resource's own calendar.
    std::optional<int64_t> Named(std::string_view name) const {
        const auto it = by_name_.find(std::string(name));
        return it == by_name_.end() ? std::nullopt : std::optional<int64_t>(it->second);
    }
    std::optional<int64_t> OfResource(int64_t resource) const {
        const auto it = by_resource_.find(resource);
        return it == by_resource_.end() ? std::nullopt : std::optional<int64_t>(it->second);
    }

private:
    enum class Section { kNone, kCalendars, kHours, kExceptions };
    // An exception's days, to be written as the working week's days of type 0, each run of days
    // of one exception a period, by their first day: how Microsoft Project writes them beside
    // the exceptions, for the readers of its older XML.
    struct Pending {
        int precedence = 0;  // which exception a day that several cover is written with
        std::vector<int64_t> days;
        std::optional<bool> working;
        std::string times;
    };
    struct Calendar {
        std::string head, days, exceptions;
        std::vector<Pending> pending;  // in the file's order
    };

    const mppfilter::Cell* At(const mppfilter::Row& row, const char* column) const {
        const auto it = at_.find(column);
        return it == at_.end() ? nullptr : CellAt(row, it->second);
    }
    std::optional<int64_t> Integer(const mppfilter::Row& row, const char* column) const {
        const mppfilter::Cell* c = At(row, column);
        if (c == nullptr || c->type != mppfilter::CellType::kInteger) return std::nullopt;
        return c->integer();
    }
    std::string Text(const mppfilter::Row& row, const char* column) const {
        const mppfilter::Cell* c = At(row, column);
        return c == nullptr || c->missing ? std::string() : c->text;
    }
    std::optional<bool> Flag(const mppfilter::Row& row, const char* column) const {
        const mppfilter::Cell* c = At(row, column);
        return c == nullptr ? std::nullopt : FlagOf(*c);
    }

    void AddCalendar(const mppfilter::Row& row) {
        const auto uid = Integer(row, "Unique ID");
        if (!uid) return;
        Calendar& c = calendars_[*uid];
        AppendElement(&c.head, 3, "UID", std::to_string(*uid));
        if (const mppfilter::Cell* guid = At(row, "GUID"))
            if (const auto value = Encode(Encoding::kGuid, {}, *guid, {})) AppendElement(&c.head, 3, "GUID", *value);
        const std::string name = Text(row, "Name");
        if (!name.empty()) {
            AppendElement(&c.head, 3, "Name", name);
            by_name_.emplace(name, *uid);
        }
        if (const auto base = Flag(row, "Is Base Calendar"))
            AppendElement(&c.head, 3, "IsBaseCalendar", *base ? "1" : "0");
        const auto base_uid = Integer(row, "Base Calendar Unique ID");
        AppendElement(&c.head, 3, "BaseCalendarUID", base_uid ? std::to_string(*base_uid) : "-1");
        if (const auto resource = Integer(row, "Resource Unique ID")) by_resource_.emplace(*resource, *uid);
    }

    // The working times of a day or an exception, from its From and To columns.
    void AppendWorkingTimes(std::string* out, const mppfilter::Row& row, int depth) const {
        std::string times;
        for (int i = 0; i < kWorkingTimes; ++i) {
            const mppfilter::Cell* from = CellAt(row, from_[i]);
            const mppfilter::Cell* to = CellAt(row, to_[i]);
            if (from == nullptr || to == nullptr || from->text.empty() || to->text.empty()) continue;
            Open(&times, depth + 1, "WorkingTime");
            AppendElement(&times, depth + 2, "FromTime", TimeOfDay(from->text));
            AppendElement(&times, depth + 2, "ToTime", TimeOfDay(to->text));
            Close(&times, depth + 1, "WorkingTime");
        }
        if (times.empty()) return;
        Open(out, depth, "WorkingTimes");
        *out += times;
        Close(out, depth, "WorkingTimes");
    }

    // A day of the working week; a day that keeps its base calendar's hours is left out.
    void AddDay(const mppfilter::Row& row) {
        const auto uid = Integer(row, "Calendar Unique ID");
        const auto day = Integer(row, "Day");
        const auto it = uid ? calendars_.find(*uid) : calendars_.end();
        if (it == calendars_.end() || !day || Text(row, "Day Type") == "Default") return;
        const auto working = Flag(row, "Working");
        if (!working) return;
        std::string& out = it->second.days;
        Open(&out, 4, "WeekDay");
        AppendElement(&out, 5, "DayType", std::to_string(*day));
        AppendElement(&out, 5, "DayWorking", *working ? "1" : "0");
        AppendWorkingTimes(&out, row, 5);
        Close(&out, 4, "WeekDay");
    }

    void AddException(const mppfilter::Row& row) {
        const auto uid = Integer(row, "Calendar Unique ID");
        const auto it = uid ? calendars_.find(*uid) : calendars_.end();
        const mppfilter::Cell* start = At(row, "Start");
        const mppfilter::Cell* finish = At(row, "Finish");
        if (it == calendars_.end() || start == nullptr || finish == nullptr ||
            start->type != mppfilter::CellType::kDateTime || finish->type != mppfilter::CellType::kDateTime)
            return;
        std::string& out = it->second.exceptions;
        Open(&out, 4, "Exception");
        const auto by_occurrences = Flag(row, "By Occurrences");
        if (by_occurrences) AppendElement(&out, 5, "EnteredByOccurrences", *by_occurrences ? "1" : "0");
        Open(&out, 5, "TimePeriod");
        mppfilter::DateTime from = start->date_time(), to = finish->date_time();
        from.hour = from.minute = from.second = 0;
        to.hour = 23;
        to.minute = 59;
        to.second = 0;
        AppendElement(&out, 6, "FromDate", Date(from));
        AppendElement(&out, 6, "ToDate", Date(to));
        Close(&out, 5, "TimePeriod");
        Recurrence recurrence;
        if (const auto n = Integer(row, "Occurrences")) {
            AppendElement(&out, 5, "Occurrences", std::to_string(*n));
            recurrence.occurrences = *n;
        }
        if (const std::string name = Text(row, "Name"); !name.empty()) AppendElement(&out, 5, "Name", name);
        if (const auto type = Integer(row, "Recurrence Type")) {
            AppendElement(&out, 5, "Type", std::to_string(*type));
            if (!Text(row, "Recurrence").empty()) recurrence.type = static_cast<int>(*type);
        }
        if (const auto period = Integer(row, "Period")) {
            AppendElement(&out, 5, "Period", std::to_string(*period));
            recurrence.period = static_cast<int>(std::clamp<int64_t>(*period, 1, 1000));
        }
        // Days of the week as bits: "Monday, Wednesday" is 2 + 8.
        if (const std::string days = Text(row, "Days of Week"); !days.empty()) {
            int bits = 0;
            size_t at = 0;
            while (at < days.size()) {
                size_t end = days.find(',', at);
                if (end == std::string::npos) end = days.size();
                std::string_view day = std::string_view(days).substr(at, end - at);
                while (!day.empty() && day.front() == ' ') day.remove_prefix(1);
                if (const auto bit = CodeOf(kWeekDayBits, day)) bits |= *bit;
                at = end + 1;
            }
            if (bits != 0) AppendElement(&out, 5, "DaysOfWeek", std::to_string(bits));
            recurrence.days_of_week = bits;
        }
        if (const auto month = CodeOf(kMonthCodes, Text(row, "Month"))) {
            AppendElement(&out, 5, "Month", std::to_string(*month));
            recurrence.month = *month;
        }
        if (const auto item = CodeOf(kMonthItemCodes, Text(row, "Month Item"))) {
            AppendElement(&out, 5, "MonthItem", std::to_string(*item));
            recurrence.month_item = *item;
        }
        if (const auto position = CodeOf(kMonthPositionCodes, Text(row, "Month Position"))) {
            AppendElement(&out, 5, "MonthPosition", std::to_string(*position));
            recurrence.month_position = *position;
        }
        if (const auto day = Integer(row, "Month Day")) {
            AppendElement(&out, 5, "MonthDay", std::to_string(*day));
            recurrence.month_day = static_cast<int>(std::clamp<int64_t>(*day, 0, 32));
        }
        const auto working = Flag(row, "Working");
        if (working) AppendElement(&out, 5, "DayWorking", *working ? "1" : "0");
        std::string times;
        AppendWorkingTimes(&times, row, 5);
        out += times;
        Close(&out, 4, "Exception");

        // The same days in the working week, once the calendar's exceptions are all read.
        it->second.pending.push_back(
            {WorkingDays::Precedence(Text(row, "Recurrence")),
             OccurrenceDays(recurrence, DaysOf(from.year, from.month, from.day), DaysOf(to.year, to.month, to.day)),
             working, std::move(times)});
    }

    // The exceptions' days as the working week's days, a run of days one period; a day that
    // exceptions overlap on is written once, with the exception that wins it.
    static std::multimap<int64_t, std::string> ExceptionDays(const Calendar& calendar) {
        std::vector<const Pending*> order;
        for (const Pending& p : calendar.pending) order.push_back(&p);
        std::stable_sort(order.begin(), order.end(),
                         [](const Pending* a, const Pending* b) { return a->precedence > b->precedence; });
        std::set<int64_t> covered;
        std::multimap<int64_t, std::string> out;
        for (const Pending* p : order) {
            std::vector<int64_t> days = p->days;
            days.erase(std::remove_if(days.begin(), days.end(), [&](int64_t d) { return !covered.insert(d).second; }),
                       days.end());
            for (size_t i = 0; i < days.size();) {
                size_t j = i + 1;
                while (j < days.size() && days[j] == days[j - 1] + 1) ++j;
                std::string day;
                Open(&day, 4, "WeekDay");
                AppendElement(&day, 5, "DayType", "0");
                if (p->working) AppendElement(&day, 5, "DayWorking", *p->working ? "1" : "0");
                Open(&day, 5, "TimePeriod");
                mppfilter::DateTime first = CivilOf(days[i]), last = CivilOf(days[j - 1]);
                last.hour = 23;
                last.minute = 59;
                AppendElement(&day, 6, "FromDate", Date(first));
                AppendElement(&day, 6, "ToDate", Date(last));
                Close(&day, 5, "TimePeriod");
                day += p->times;
                Close(&day, 4, "WeekDay");
                out.emplace(days[i], std::move(day));
                i = j;
            }
        }
        return out;
    }

    Section section_ = Section::kNone;
    std::map<std::string, int> at_;
    std::array<int, kWorkingTimes> from_{}, to_{};
    std::map<int64_t, Calendar> calendars_;
    std::map<std::string, int64_t> by_name_;
    std::map<int64_t, int64_t> by_resource_;
};

class MspdiWriter : public Writer {
public:
    explicit MspdiWriter(Destination* destination) : destination_(destination) {}

    void OnBegin(const FileInfo& info) override { info_ = info; }

    void OnProperty(const mppfilter::Property& property) override {
        if (property.user_defined) return;
        if (const auto* text = std::get_if<std::string>(&property.value)) properties_[property.name] = *text;
    }

    void OnSectionBegin(const mppfilter::Section& section) override {
        kind_ = KindOf(section.key);
        if (kind_ == Kind::kOther && calendars_.Begin(section)) kind_ = Kind::kCalendars;
        switch (kind_) {
            case Kind::kTasks: Resolve(section, kTaskRules, kTaskFieldIds, "Tasks"); break;
            case Kind::kResources: Resolve(section, kResourceRules, kResourceFieldIds, "Resources"); break;
            case Kind::kAssignments: Resolve(section, kAssignmentRules, kAssignmentFieldIds, "Assignments"); break;
            case Kind::kSummary:
                summary_start_ = section.ColumnIndex("Start");
                summary_finish_ = section.ColumnIndex("Finish");
                break;
            case Kind::kProject:
                for (size_t i = 0; i < std::size(kSettingRules); ++i)
                    setting_at_[i] = section.ColumnIndex(kSettingRules[i].column);
                application_at_ = section.ColumnIndex("Application Version");
                break;
            case Kind::kFields:
                field_id_at_ = section.ColumnIndex("Field ID");
                field_name_at_ = section.ColumnIndex("Field");
                alias_at_ = section.ColumnIndex("Alias");
                break;
            case Kind::kTableColumns: field_id_at_ = section.ColumnIndex("Field ID"); break;
            case Kind::kLookupValues:
                lookup_field_at_ = section.ColumnIndex("Field ID");
                lookup_id_at_ = section.ColumnIndex("Value ID");
                lookup_value_at_ = section.ColumnIndex("Value");
                lookup_number_at_ = section.ColumnIndex("Number");
                lookup_description_at_ = section.ColumnIndex("Description");
                break;
            case Kind::kCalendars:
            case Kind::kOther: break;
        }
        if (kind_ == Kind::kAssignments) {
            uid_at_ = section.ColumnIndex("Unique ID");
            task_id_at_ = section.ColumnIndex("ID");
            resource_id_at_ = section.ColumnIndex("Resource ID");
        } else if (kind_ == Kind::kTasks || kind_ == Kind::kResources) {
            uid_at_ = section.ColumnIndex("Unique ID");
            task_id_at_ = section.ColumnIndex("ID");
            type_at_ = section.ColumnIndex("Type");
        }
    }

    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        switch (kind_) {
            case Kind::kSummary:
                if (const auto* c = CellAt(row, summary_start_))
                    project_start_ = Encode(Encoding::kDate, {}, *c, time_);
                if (const auto* c = CellAt(row, summary_finish_))
                    project_finish_ = Encode(Encoding::kDate, {}, *c, time_);
                return;
            case Kind::kTasks: return WriteRecord(row, "Task", &task_uids_);
            case Kind::kResources: return WriteRecord(row, "Resource", &resource_uids_);
            case Kind::kAssignments: return WriteRecord(row, "Assignment", nullptr);
            case Kind::kCalendars: return calendars_.Record(row);
            case Kind::kProject:
                has_settings_ = true;
                for (size_t i = 0; i < std::size(kSettingRules); ++i)
                    if (const mppfilter::Cell* c = CellAt(row, setting_at_[i]))
                        settings_[i] = SettingValue(kSettingRules[i].setting, *c);
                if (const mppfilter::Cell* c = CellAt(row, application_at_); c != nullptr && !c->missing)
                    application_major_ = std::atoi(c->text.c_str());
                return;
            case Kind::kFields: {
                const mppfilter::Cell* id = CellAt(row, field_id_at_);
                const mppfilter::Cell* name = CellAt(row, field_name_at_);
                const mppfilter::Cell* alias = CellAt(row, alias_at_);
                if (id != nullptr && name != nullptr && alias != nullptr && id->type == mppfilter::CellType::kInteger &&
                    !alias->missing && !alias->text.empty())
                    aliases_[static_cast<uint32_t>(id->integer())] = {name->text, alias->text};
                return;
            }
            case Kind::kTableColumns:
                if (const mppfilter::Cell* id = CellAt(row, field_id_at_);
                    id != nullptr && id->type == mppfilter::CellType::kInteger)
                    shown_fields_.insert(static_cast<uint32_t>(id->integer()));
                return;
            case Kind::kLookupValues: {
                // A value of a field's lookup table: its text or number, as the table holds it.
                const mppfilter::Cell* field = CellAt(row, lookup_field_at_);
                const mppfilter::Cell* id = CellAt(row, lookup_id_at_);
                const mppfilter::Cell* value = CellAt(row, lookup_value_at_);
                const mppfilter::Cell* number = CellAt(row, lookup_number_at_);
                const mppfilter::Cell* description = CellAt(row, lookup_description_at_);
                if (field == nullptr || id == nullptr || field->type != mppfilter::CellType::kInteger ||
                    id->type != mppfilter::CellType::kInteger)
                    return;
                std::string text = value != nullptr && !value->empty() ? value->text : "";
                if (text.empty() && number != nullptr && !number->empty()) text = number->text;
                if (text.empty()) return;
                value_lists_[static_cast<uint32_t>(field->integer())].push_back(
                    {std::to_string(id->integer()), text, description != nullptr ? description->text : ""});
                return;
            }
            case Kind::kOther: return;
        }
    }

    void OnSectionEnd(const mppfilter::Section&) override {
        if (!list_.empty()) {
            Close(&block_, 1, list_);
            list_.clear();
        }
        Spill();
        kind_ = Kind::kOther;
    }

    void OnEnd(bool opened, bool complete) override {
        if (!opened && body_ == nullptr) return;
        if (!list_.empty()) {
            Close(&block_, 1, list_);
            list_.clear();
        }
        Spill();
        std::ostream* out = destination_->Open("project", ".xml");
        if (out == nullptr) return;
        // SaveVersion: the XML's own version, 14 for the form of Project 2010's and later exports.
        std::string head =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
            "\t<SaveVersion>14</SaveVersion>\n";
        WriteHead(&head);
        out->write(head.data(), static_cast<std::streamsize>(head.size()));
        if (body_ != nullptr) CopyBody(out);
        std::string tail;
        // A reading that stopped part way says so; the document stays well-formed.
        if (!complete)
            tail += "\t<!-- The reading stopped part way: this document holds what was read before it. -->\n";
        tail += "</Project>\n";
        out->write(tail.data(), static_cast<std::streamsize>(tail.size()));
        destination_->Close();
    }

    std::string error() const override { return !error_.empty() ? error_ : destination_->error(); }

private:
    // The body from the temporary file, its marked lines made into the elements they stand for.
    void CopyBody(std::ostream* out) {
        std::rewind(body_.get());
        char* line = nullptr;
        size_t capacity = 0;
        ssize_t n = 0;
        std::string text;
        while ((n = getline(&line, &capacity, body_.get())) > 0) {
            if (line[0] != kMarker) {
                text.append(line, static_cast<size_t>(n));
            } else if (line[1] == 'P') {
                AppendLinks(&text, std::string_view(line + 2, static_cast<size_t>(n) - 3));
            } else if (line[1] == 'C') {
                // A task's calendar by its name; "None": the task has none.
                const std::string_view name(line + 2, static_cast<size_t>(n) - 3);
                const auto uid = calendars_.Named(name);
                if (uid || name == "None") AppendElement(&text, 3, "CalendarUID", std::to_string(uid ? *uid : -1));
            } else if (line[1] == 'R') {
                // A resource's own calendar, the one that names it.
                if (const auto uid = calendars_.OfResource(std::strtoll(line + 2, nullptr, 10)))
                    AppendElement(&text, 3, "CalendarUID", std::to_string(*uid));
            }
            if (text.size() >= kBlock) {
                out->write(text.data(), static_cast<std::streamsize>(text.size()));
                text.clear();
            }
        }
        std::free(line);
        out->write(text.data(), static_cast<std::streamsize>(text.size()));
        if (std::ferror(body_.get())) error_ = "the temporary file of the records could not be read back";
    }

    // A task's predecessors as shown ("2,3SS+1 day,4FF-50%") as its PredecessorLink elements:
    // each predecessor's unique ID, the link type, the lag in tenths of a minute and its format.
    // A predecessor of another project (a path before its ID) is not one of this document's.
    void AppendLinks(std::string* out, std::string_view shown) {
        size_t at = 0;
        while (at < shown.size()) {
            size_t end = shown.find(',', at);
            if (end == std::string_view::npos) end = shown.size();
            if (const auto link = ParseLink(shown.substr(at, end - at))) {
                if (const auto uid = task_uids_.Find(link->id)) {
                    Open(out, 3, "PredecessorLink");
                    AppendElement(out, 4, "PredecessorUID", std::to_string(*uid));
                    AppendElement(out, 4, "Type", std::to_string(link->type));
                    AppendElement(out, 4, "CrossProject", "0");
                    AppendElement(out, 4, "LinkLag", std::to_string(link->lag_tenths));
                    AppendElement(out, 4, "LagFormat", std::to_string(link->lag_format));
                    Close(out, 3, "PredecessorLink");
                }
            }
            at = end + 1;
        }
    }

    void Resolve(const mppfilter::Section& section, std::span<const Rule> rules, std::span<const FieldId> ids,
                 std::string_view list) {
        resolved_.rules = rules;
        resolved_.positions.clear();
        for (const Rule& r : rules) resolved_.positions.push_back(Position(section, r.columns));
        resolved_.field_ids = ids;
        resolved_.custom.clear();
        for (size_t i = 0; i < ids.size(); ++i)
            if (const int at = section.ColumnIndex(ids[i].name); at >= 0) resolved_.custom.emplace_back(i, at);
        for (int n = 0; n < kBaselines; ++n)
            for (size_t i = 0; i < std::size(kBaselineRules); ++i) {
                const std::string column = "Baseline" + (n == 0 ? std::string() : std::to_string(n)) + " " +
                                           std::string(kBaselineRules[i].field);
                resolved_.baselines[n][i] = kind_ == Kind::kTasks ? section.ColumnIndex(column) : -1;
            }
        list_ = std::string(list);
        Open(&block_, 1, list_);
    }

    std::optional<int64_t> IntegerAt(const mppfilter::Row& row, int position) const {
        const mppfilter::Cell* c = CellAt(row, position);
        if (c == nullptr || c->type != mppfilter::CellType::kInteger) return std::nullopt;
        return c->integer();
    }

    void WriteRecord(const mppfilter::Row& row, std::string_view tag, UidsById* uids) {
        std::string& out = block_;
        Open(&out, 2, tag);
        if (uids != nullptr) {
            const auto uid = IntegerAt(row, uid_at_);
            const auto id = IntegerAt(row, task_id_at_);
            if (uid && id) uids->Add(*id, *uid);
        } else {
            // An assignment: its own unique ID where the file keeps one, its task's and its
            // resource's by their IDs (-65535: no resource).
            if (const auto uid = IntegerAt(row, uid_at_)) AppendElement(&out, 3, "UID", std::to_string(*uid));
            if (const auto id = IntegerAt(row, task_id_at_))
                if (const auto task = task_uids_.Find(*id)) AppendElement(&out, 3, "TaskUID", std::to_string(*task));
            const auto id = IntegerAt(row, resource_id_at_);
            const auto resource = id ? resource_uids_.Find(*id) : std::nullopt;
            AppendElement(&out, 3, "ResourceUID", resource ? std::to_string(*resource) : "-65535");
        }
        const mppfilter::Cell* type_cell = uids == &resource_uids_ ? CellAt(row, type_at_) : nullptr;
        const std::string_view type = type_cell != nullptr ? std::string_view(type_cell->text) : std::string_view();
        for (size_t i = 0; i < resolved_.rules.size(); ++i) {
            const Rule& rule = resolved_.rules[i];
            if (rule.nested == Nested::kLinks) {
                // The predecessors name their tasks by ID, which may come later: the links are
                // written when the body is copied out, when every task's unique ID is known.
                if (const mppfilter::Cell* cell = CellAt(row, resolved_.positions[i]); cell && !cell->text.empty()) {
                    out += kMarker;
                    out += 'P';
                    for (char c : cell->text) out += c == '\n' || c == '\r' || c == kMarker ? ' ' : c;
                    out += '\n';
                }
                continue;
            }
            if (rule.nested == Nested::kTaskCalendar || rule.nested == Nested::kResourceCalendar) {
                if (const mppfilter::Cell* cell = CellAt(row, resolved_.positions[i]); cell && !cell->text.empty()) {
                    out += kMarker;
                    out += rule.nested == Nested::kTaskCalendar ? 'C' : 'R';
                    for (char c : cell->text) out += c == '\n' || c == '\r' || c == kMarker ? ' ' : c;
                    out += '\n';
                }
                continue;
            }
            if (rule.nested == Nested::kBaselines) {
                WriteBaselines(row);
                continue;
            }
            if (rule.nested == Nested::kCustomFields) {
                WriteCustomFields(row);
                continue;
            }
            if (resolved_.positions[i] < 0 && !rule.absent.empty()) {
                AppendElement(&out, 3, rule.tag, rule.absent);
                continue;
            }
            const mppfilter::Cell* cell = CellAt(row, resolved_.positions[i]);
            if (cell == nullptr || (rule.work_resource && type == "Cost")) continue;
            std::optional<std::string> value = Encode(rule.encoding, rule.codes, *cell, time_);
            // A material resource's rate is per unit of its material.
            if (!value && rule.encoding == Encoding::kRateFormat && type == "Material" && !cell->missing &&
                cell->text.find('/') == std::string::npos && RealOf(*cell))
                value = "8";
            if (value) AppendElement(&out, 3, rule.tag, *value);
        }
        Close(&out, 2, tag);
        if (block_.size() >= kBlock) Spill();
    }

    void WriteBaselines(const mppfilter::Row& row) {
        for (int n = 0; n < kBaselines; ++n) {
            std::string elements;
            for (size_t i = 0; i < std::size(kBaselineRules); ++i) {
                const mppfilter::Cell* cell = CellAt(row, resolved_.baselines[n][i]);
                if (cell == nullptr) continue;
                const BaselineRule& rule = kBaselineRules[i];
                // Unset amounts are 0, which the exports leave out; a duration's format goes
                // with the duration.
                if (rule.field != "Start" && rule.field != "Finish") {
                    const auto v = rule.field == "Cost" ? RealOf(*cell) : HoursOf(*cell);
                    if (!v || *v == 0) continue;
                }
                if (const auto value = Encode(rule.encoding, {}, *cell, time_))
                    AppendElement(&elements, 4, rule.tag, *value);
            }
            if (elements.empty()) continue;
            Open(&block_, 3, "Baseline");
            AppendElement(&block_, 4, "Number", std::to_string(n));
            block_ += elements;
            Close(&block_, 3, "Baseline");
        }
    }

    void WriteCustomFields(const mppfilter::Row& row) {
        for (const auto& [index, position] : resolved_.custom) {
            const mppfilter::Cell* cell = CellAt(row, position);
            if (cell == nullptr) continue;
            const FieldId& field = resolved_.field_ids[index];
            const auto value = CustomValue(field.name, *cell, time_);
            if (!value) continue;
            used_fields_.emplace(field.id, std::string(field.name));
            Open(&block_, 3, "ExtendedAttribute");
            AppendElement(&block_, 4, "FieldID", std::to_string(field.id));
            AppendElement(&block_, 4, "Value", *value);
            if (field.name.starts_with("Duration"))
                if (const auto code = DurationFormatOf(*cell))
                    AppendElement(&block_, 4, "DurationFormat", std::to_string(*code));
            Close(&block_, 3, "ExtendedAttribute");
        }
    }

    // The project's own elements, then the definitions of the custom fields the records set.
    void WriteHead(std::string* out) const {
        auto property = [&](std::string_view tag, const char* name) {
            if (const auto it = properties_.find(name); it != properties_.end() && !it->second.empty())
                AppendElement(out, 1, tag, it->second);
        };
        property("Title", "Title");
        property("Author", "Author");
        if (has_settings_) {
            for (size_t i = 0; i < std::size(kSettingRules); ++i) {
                if (!settings_[i]) continue;
                if (kSettingRules[i].setting != Setting::kCalendar) {
                    AppendElement(out, 1, kSettingRules[i].tag, *settings_[i]);
                } else if (const auto uid = calendars_.Named(*settings_[i])) {
                    AppendElement(out, 1, kSettingRules[i].tag, std::to_string(*uid));
                }
            }
        } else {
            // Without the project's settings, its dates are the project summary task's.
            if (project_start_) AppendElement(out, 1, "StartDate", *project_start_);
            if (project_finish_) AppendElement(out, 1, "FinishDate", *project_finish_);
        }
        // A definition for each custom field the records set or the file names by an alias, naming
        // the field beside it (and its alias); an assignment's field is defined through the
        // resource field that names it, as Microsoft Project 2007 and later define them.
        std::set<uint32_t> defined;
        for (const auto& [id, name] : used_fields_) defined.insert(id);
        for (const auto& [id, alias] : aliases_) defined.insert(id);
        auto kind_field = [](uint32_t id) -> const FieldId* {
            for (const std::span<const FieldId> table :
                 {std::span<const FieldId>(kTaskFieldIds), std::span<const FieldId>(kResourceFieldIds),
                  std::span<const FieldId>(kAssignmentFieldIds)})
                for (const FieldId& f : table)
                    if (f.id == id) return &f;
            return nullptr;
        };
        for (const auto& [id, list] : value_lists_) defined.insert(id);
        std::map<uint32_t, FieldId> definitions;
        for (const uint32_t id : defined) {
            const FieldId* field = nullptr;
            for (const FieldId& f : kResourceFieldIds)
                if (f.secondary == id) field = &f;
            if (field == nullptr) field = kind_field(id);
            if (field != nullptr) {
                definitions.emplace(field->id, *field);
            } else if (const auto alias = aliases_.find(id); alias != aliases_.end()) {
                // A field the records' columns do not show (an outline code, a resource date):
                // named as the fields section names it.
                definitions.emplace(id, FieldId{alias->second.field, id});
            }
        }
        // Microsoft Project 2010 and later define as well each custom field a table of the file
        // shows, without the counterpart of a field no record sets.
        if (application_major_ >= kFirstShowingTables)
            for (const uint32_t id : shown_fields_)
                if (const FieldId* field = kind_field(id); field != nullptr && !definitions.contains(id))
                    definitions.emplace(id, FieldId{field->name, id});
        if (!definitions.empty()) {
            Open(out, 1, "ExtendedAttributes");
            for (const auto& [id, field] : definitions) {
                Open(out, 2, "ExtendedAttribute");
                AppendElement(out, 3, "FieldID", std::to_string(id));
                AppendElement(out, 3, "FieldName", field.name);
                if (const auto alias = aliases_.find(id); alias != aliases_.end())
                    AppendElement(out, 3, "Alias", alias->second.alias);
                if (field.secondary != 0) AppendElement(out, 3, "SecondaryPID", std::to_string(field.secondary));
                if (const auto list = value_lists_.find(id); list != value_lists_.end()) {
                    Open(out, 3, "ValueList");
                    for (const LookupValue& v : list->second) {
                        Open(out, 4, "Value");
                        AppendElement(out, 5, "ID", v.id);
                        AppendElement(out, 5, "Value", v.value);
                        if (!v.description.empty()) AppendElement(out, 5, "Description", v.description);
                        Close(out, 4, "Value");
                    }
                    Close(out, 3, "ValueList");
                }
                Close(out, 2, "ExtendedAttribute");
            }
            Close(out, 1, "ExtendedAttributes");
        }
        calendars_.Write(out);
    }

    // Moves the gathered records to the temporary file.
    void Spill() {
        if (block_.empty()) return;
        if (body_ == nullptr) {
            body_.reset(std::tmpfile());
            if (body_ == nullptr) {
                error_ = "no temporary file could be made for the records";
                block_.clear();
                return;
            }
        }
        if (std::fwrite(block_.data(), 1, block_.size(), body_.get()) != block_.size())
            error_ = "the temporary file of the records could not be written";
        block_.clear();
    }

    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    static constexpr size_t kBlock = size_t{64} * 1024;
    // Starts a line of the body that stands for elements made when it is copied out: no text of
    // the XML holds this character.
    static constexpr char kMarker = '\x01';

    Destination* destination_;
    FileInfo info_;
    std::map<std::string, std::string> properties_;
    Kind kind_ = Kind::kOther;
    Resolved resolved_;
    std::string list_;  // the list element open in the body
    int uid_at_ = -1, task_id_at_ = -1, resource_id_at_ = -1, type_at_ = -1;
    int summary_start_ = -1, summary_finish_ = -1;
    std::optional<std::string> project_start_, project_finish_;
    UidsById task_uids_, resource_uids_;
    CalendarsXml calendars_;
    bool has_settings_ = false;
    std::array<int, std::size(kSettingRules)> setting_at_{};
    std::array<std::optional<std::string>, std::size(kSettingRules)> settings_{};
    std::map<uint32_t, std::string> used_fields_;  // the custom fields set, by ID
    // The custom fields' names and aliases (the fields section), by ID.
    struct Alias {
        std::string field, alias;
    };
    std::map<uint32_t, Alias> aliases_;
    int field_id_at_ = -1, field_name_at_ = -1, alias_at_ = -1;
    // The saving application's major version (14: Project 2010), and the fields the file's tables
    // show (the table_columns section).
    static constexpr int kFirstShowingTables = 14;
    int application_at_ = -1;
    int application_major_ = 0;
    std::set<uint32_t> shown_fields_;
    // The values of the custom fields' lookup tables (the lookup_values section), by field ID.
    struct LookupValue {
        std::string id, value, description;
    };
    std::map<uint32_t, std::vector<LookupValue>> value_lists_;
    int lookup_field_at_ = -1, lookup_id_at_ = -1, lookup_value_at_ = -1, lookup_number_at_ = -1,
        lookup_description_at_ = -1;
    WorkingTime time_;
    std::string block_;  // records on their way to the temporary file
    std::unique_ptr<FILE, FileCloser> body_;
    std::string error_;
};

}  // namespace

std::unique_ptr<Writer> MakeMspdiWriter(Destination* destination) { return std::make_unique<MspdiWriter>(destination); }

}  // namespace mppcat
