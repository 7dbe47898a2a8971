// Writing a resource row: one field per column of the document's resource section, in column
// order, each by its column's rule, each ended with SoRtn2 (13). Most columns follow a handful
// of regular forms and are listed below as data; the few with rules of their own are written by
// the functions named in their rules.
//
// Kinds of resource, from the record's non-work code and kind flags:
//   budget           the budget bit (0x20; 0x40 in FileId 1233) of the kind flags
//   budget work      budget, and a work resource
//   budget cost      budget, and kind flag 0x10
//   material         non-work, without kind flag 0x10
//   cost             non-work, with kind flag 0x10
// In the FixFix layout every resource is a work resource without the budget bit.
#include <array>
#include <iterator>
#include <type_traits>

#include "filter/calendars/calendar_table.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_kind.h"
#include "filter/sections/schemas.h"
#include "filter/storage/var_items.h"
#include "filter/tasks/task_var_data.h"
#include "filter/values/notes.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"

namespace mpp {

namespace {

using R = ResourceRecord;

// ---- The kinds of resource ---------------------------------------------------------------------

constexpr uint8_t kCostKind = 0x10;
constexpr uint8_t kBudgetBit = 0x20;
constexpr uint8_t kBudgetBit1233 = 0x40;

struct Kinds {
    bool fixed_meta;
    bool budget;
    bool budget_work;
    bool budget_cost;
    bool non_work;
    bool material;
    bool cost;
};

Kinds KindsOf(const ResourceRecord& r, const ProcState* ps) {
    const uint8_t budget_bit = ps->doc.file_id == MPP_FILEID_PROJECT2013 ? kBudgetBit1233 : kBudgetBit;
    Kinds k{};
    k.fixed_meta = ps->doc.fixed_meta_layout != 0;
    k.budget = (r.kind_flags & budget_bit) != 0;
    k.non_work = r.non_work != 0;
    k.budget_work = k.budget && !k.non_work;
    k.budget_cost = k.budget && (r.kind_flags & kCostKind) != 0;
    k.material = k.non_work && (r.kind_flags & kCostKind) == 0;
    k.cost = k.non_work && (r.kind_flags & kCostKind) != 0;
    return k;
}

// ---- Column rules ------------------------------------------------------------------------------

enum class Form : uint8_t {
    kText,     // SoRtn103 and the text
    kNumber,   // SoRtn9 with the field's address, then the rule's suffix
    kHours,    // kNumber, then " " and the unit label for a non-work resource, else " hrs"
    kWorkHours,  // kHours with a work resource's work (thousandths of a minute) in hours
    kPercent,  // units (hundredths of a percent) in percent, then "%"
    kDate,     // the day as a u32, or "NA"
    kDuration,  // a custom duration shown in the unit of its format
    kMoney,    // money stored in hundredths, in currency units
    kMoneyUnits,  // money stored in currency units (the custom costs)
    kRate,     // a rate (currency units a time unit): the money, then "/" and the rule's text
    kFixed,    // SoRtn103 and the rule's literal
    kYesNo,    // "Yes" when the field has a bit of the rule's mask
    kFlag,     // custom flag: "Yes" when the layout's bit for flag (column - first) is set
    kOutline,  // SoRtn103 and the text of the outline-code value the field names (0: none)
    kOwn,      // the rule's function
};

// When a column is written empty instead (SoRtn103 only).
enum class Empty : uint8_t {
    kNever,
    kBudget,
    kBudgetOrMaterial,
    kBudgetOrNonWork,
    kBudgetOrCost,
    kUnlessBudgetCost,
    kUnlessBudgetWork,
};

enum class Layout : uint8_t { kBoth, kFixFix, kFixedMeta };

struct Rule {
    uint16_t first;
    uint16_t last;
    Form form;
    Empty empty;
    Layout layout;
    uint8_t base;        // element of the field that column first shows
    const char* text;    // kFixed: the literal; kNumber: the suffix (may be null)
    uint32_t mask;       // kYesNo
    const void* (*address)(const R& r, uint32_t element);
    uint32_t (*value)(const R& r, uint32_t element);
    uint32_t (*unit)(const R& r, uint32_t element);  // kDuration
    void (*own)(const Kinds& kinds, ProcState* ps);
};

template <auto member>
const void* AddressOf(const R& r, uint32_t element) {
    const auto& field = r.*member;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>)
        return &field[element];
    else
        return (void)element, &field;
}

template <typename T>
uint32_t Widen(const T& v) {
    if constexpr (std::is_same_v<T, DayTime>)
        return v.day;
    else
        return v;
}

template <auto member>
uint32_t ValueOf(const R& r, uint32_t element) {
    const auto& field = r.*member;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>)
        return Widen(field[element]);
    else
        return (void)element, Widen(field);
}

constexpr Rule Base(uint16_t first, uint16_t last, Form form) {
    return Rule{first, last, form, Empty::kNever, Layout::kBoth, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
}
constexpr Rule In(Rule rule, Layout layout) { return rule.layout = layout, rule; }
constexpr Rule From(Rule rule, uint8_t base) { return rule.base = base, rule; }
constexpr Rule When(Rule rule, Empty empty) { return rule.empty = empty, rule; }
constexpr Rule Then(Rule rule, const char* suffix) { return rule.text = suffix, rule; }

template <auto member>
constexpr Rule Text(uint16_t first, uint16_t last = 0) {
    Rule rule = Base(first, last == 0 ? first : last, Form::kText);
    rule.address = &AddressOf<member>;
    return rule;
}
constexpr Rule TextAt(uint16_t column, const void* (*address)(const R&, uint32_t)) {
    Rule rule = Base(column, column, Form::kText);
    rule.address = address;
    return rule;
}
template <auto member>
constexpr Rule Number(uint16_t first, uint16_t last = 0) {
    Rule rule = Base(first, last == 0 ? first : last, Form::kNumber);
    rule.address = &AddressOf<member>;
    return rule;
}
template <auto member>
constexpr Rule Money(uint16_t first, uint16_t last = 0, Form form = Form::kMoney) {
    Rule rule = Number<member>(first, last);
    rule.form = form;
    return rule;
}
template <auto member>
constexpr Rule Rate(uint16_t column) {
    Rule rule = Money<member>(column, column, Form::kRate);
    rule.text = "hr";
    return rule;
}
template <auto member>
constexpr Rule Hours(uint16_t first, uint16_t last = 0) {
    Rule rule = Number<member>(first, last);
    rule.form = Form::kHours;
    return rule;
}
// Work whose stored scale the sample files show: a work resource's in hours. The columns that
// every sample file leaves at zero (baselines, overtime) stay Hours, written as stored.
template <auto member>
constexpr Rule WorkHours(uint16_t first, uint16_t last = 0) {
    Rule rule = Number<member>(first, last);
    rule.form = Form::kWorkHours;
    return rule;
}
// Units in percent (FixedMeta maximum units).
template <auto member>
constexpr Rule Percent(uint16_t column) {
    Rule rule = Number<member>(column);
    rule.form = Form::kPercent;
    return rule;
}
template <auto member>
constexpr Rule Date(uint16_t first, uint16_t last = 0) {
    Rule rule = Base(first, last == 0 ? first : last, Form::kDate);
    rule.value = &ValueOf<member>;
    return rule;
}
template <auto member>
constexpr Rule YesNo(uint16_t column, uint32_t mask) {
    Rule rule = Base(column, column, Form::kYesNo);
    rule.value = &ValueOf<member>;
    rule.mask = mask;
    return rule;
}
template <auto amount, auto unit>
constexpr Rule Work(uint16_t first, uint16_t last) {
    Rule rule = Base(first, last, Form::kDuration);
    rule.value = &ValueOf<amount>;
    rule.unit = &ValueOf<unit>;
    return rule;
}
template <auto member>
constexpr Rule Outline(uint16_t first, uint16_t last) {
    Rule rule = Base(first, last, Form::kOutline);
    rule.value = &ValueOf<member>;
    return rule;
}
constexpr Rule Fixed(uint16_t first, uint16_t last, const char* text) {
    Rule rule = Base(first, last, Form::kFixed);
    rule.text = text;
    return rule;
}
constexpr Rule Own(uint16_t column, void (*own)(const Kinds&, ProcState*)) {
    Rule rule = Base(column, column, Form::kOwn);
    rule.own = own;
    return rule;
}

// ---- Columns with rules of their own -----------------------------------------------------------

const R& Record(const ProcState* ps) { return ps->work.resource; }

// A text with at least one unit before its end (a stored text may be a lone terminating 0).
bool HasText(const HandleBuffer& text) { return text.count != 0 && text.units != nullptr && text.units[0] != 0; }

// Value-text sub-tables: accrual codes 1-3 at 21-23 (23 also for every budget resource), option
// codes 0-4 at 24-28. A code outside its sub-table is written as its number rather than as a
// text of another sub-table.
constexpr uint32_t kAccrualTexts = 20;  // + accrual code 1..3
constexpr uint32_t kBudgetAccrualText = 23;
constexpr uint32_t kOptionTexts = 24, kOptionCount = 5;

void WriteAccrual(const Kinds& kinds, ProcState* ps) {
    const uint8_t code = Record(ps).accrual_code;
    out::FieldBegin(ps);
    if (kinds.budget)
        out::HostString(ps, ValueTextHostId(kBudgetAccrualText));
    else if (code >= 1 && code <= 3)
        out::HostString(ps, ValueTextHostId(kAccrualTexts + code));
    else
        PutDecimal(code, ps);
}

void WriteOption(const Kinds&, ProcState* ps) {
    const uint8_t code = Record(ps).option_code;
    out::FieldBegin(ps);
    if (code < kOptionCount)
        out::HostString(ps, ValueTextHostId(kOptionTexts + code));
    else
        PutDecimal(code, ps);
}

// FixFix: the base calendar of the resource's calendar, through the document's calendar list
// ("NA" without one). FixedMeta: the base calendar's name as the readers found it, for every
// kind of resource: material and cost resources keep a calendar of their own too, and Microsoft
// Project's export names its base calendar for them as for work resources.
void WriteBaseCalendar(const Kinds& kinds, ProcState* ps) {
    const R& r = Record(ps);
    out::FieldBegin(ps);
    if (kinds.fixed_meta) {
        if (r.base_calendar_name.count != 0) PutHandleText(&r.base_calendar_name, ps);
        return;
    }
    if (!HasCalendarList(ps)) {
        PutText("NA", ps);
        return;
    }
    if (const CalendarInfo* calendar = FindCalendar(r.calendar_id, ps)) PutCalendarName(calendar->base_id, ps);
}

// FixedMeta layout, standard rate: a material resource's rate is per unit, not per hour.
void WriteStandardRate(const Kinds& kinds, ProcState* ps) {
    if (kinds.budget || kinds.cost) {
        out::FieldBegin(ps);
        return;
    }
    const double rate = CellNumber(Record(ps).standard_rate, true);
    if (kinds.non_work)
        PutMoney(rate, ps);
    else
        PutRate(rate, "hr", ps);
}

// The address and, after "#", the sub-address.
void WriteHyperlinkTarget(const Kinds&, ProcState* ps) {
    const HyperlinkTexts& h = Record(ps).hyperlink;
    out::FieldBegin(ps);
    PutHandleText(&h.address, ps);
    if (h.sub_address.count != 0) {
        PutText("#", ps);
        PutHandleText(&h.sub_address, ps);
    }
}

void WriteSlotFlag(const Kinds& kinds, ProcState* ps) {
    constexpr uint32_t kFixFixSlotFlag = 0x800;
    const R& r = Record(ps);
    PutYesNo(kinds.fixed_meta ? r.slot_flag != 0 : (r.flags_word & kFixFixSlotFlag) != 0, ps);
}

void WriteNotes(const Kinds&, ProcState* ps) { PutNotes(kRecordResource, ps); }

void WriteType(const Kinds& kinds, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(!kinds.non_work ? "Work" : kinds.cost ? "Cost" : "Material", ps);
}

void WriteBudget(const Kinds& kinds, ProcState* ps) { PutYesNo(kinds.budget, ps); }

void WriteBookingType(const Kinds&, ProcState* ps) {
    constexpr uint8_t kProposed = 0x08;
    out::FieldBegin(ps);
    PutText((Record(ps).flags_b & kProposed) != 0 ? "Proposed" : "Committed", ps);
}

// Per day (Peak): a non-work resource with a unit label shows units per day, a work resource a
// percentage.
void WritePerDay(const Kinds& kinds, ProcState* ps) {
    const R& r = Record(ps);
    if (kinds.budget) {
        out::FieldBegin(ps);
        return;
    }
    if (kinds.non_work && r.unit_label.handle != 0) {
        ValueCell per_unit = r.per_day;
        SetCellDouble(&per_unit, CellDouble(r.per_day) / 100.0);
        out::Value(ps, &per_unit);
        if (HasText(r.unit_label)) {
            PutText(" ", ps);
            PutHandleText(&r.unit_label, ps);
        }
        PutText("/day", ps);
        return;
    }
    // Stored as the units are, in hundredths of a percent.
    const ValueCell percent = UnitsPercentCell(r.per_day, kinds.fixed_meta);
    out::Value(ps, &percent);
    PutText("%", ps);
}

// Overallocated: per day above the units, a yes-or-no field (nothing per day is "No", as Microsoft
// Project shows it). The FixFix layout holds both as 32-bit integers; the doubles of the FixedMeta
// layout, in hundredths of a percent, count as above only by more than half of one (a peak stored
// as 10000.0009765625 is the 100% Microsoft Project shows, not an overallocation).
constexpr double kOverallocationMargin = 0.5;

void WriteOverallocated(const Kinds& kinds, ProcState* ps) {
    const R& r = Record(ps);
    out::FieldBegin(ps);
    const bool over = kinds.fixed_meta ? CellDouble(r.per_day) - CellDouble(r.units) > kOverallocationMargin
                                       : CellU32(r.per_day) > CellU32(r.units);
    PutText(over ? "Yes" : "No", ps);
}

void WriteCalendarGuid(const Kinds&, ProcState* ps) {
    out::FieldBegin(ps);
    PutGuid(kGuidCalendar, ps);
}

void WriteResourceGuid(const Kinds&, ProcState* ps) {
    out::FieldBegin(ps);
    PutGuid(kGuidResource, ps);
}

void WriteFileName(const Kinds&, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(ps->doc.file_name, ps);
}

// ---- Custom flags ------------------------------------------------------------------------------

// Custom flags 1-20. FixFix: the flags word, flags 1-10 at bits 6-15 and 11-20 at bits 21-30.
// FixedMeta: the record's custom flags, flag n at bit n - 1 (as the readers gathered them).
constexpr std::array<uint8_t, 20> kFixFixFlagBits = {6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                     21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

void WriteCustomFlag(uint32_t flag, const Kinds& kinds, ProcState* ps) {
    const R& r = Record(ps);
    const uint32_t word = kinds.fixed_meta ? r.custom_flags : r.flags_word;
    const uint32_t bit = kinds.fixed_meta ? flag : kFixFixFlagBits[flag];
    PutYesNo((word >> bit & 1u) != 0, ps);
}


// ---- The column table --------------------------------------------------------------------------

using enum Layout;
using enum Empty;

constexpr Rule kRules[] = {
    Text<&R::name>(0),
    Text<&R::text1>(1),
    Text<&R::text2>(2),
    In(Number<&R::units>(3), kFixFix),
    In(When(Percent<&R::units>(3), kBudgetOrNonWork), kFixedMeta),
    In(Rate<&R::standard_rate>(4), kFixFix),
    In(Own(4, &WriteStandardRate), kFixedMeta),
    In(Rate<&R::overtime_rate>(5), kFixFix),
    In(When(Rate<&R::overtime_rate>(5), kBudgetOrNonWork), kFixedMeta),
    In(Money<&R::cost_per_use>(6), kFixFix),
    In(When(Money<&R::cost_per_use>(6), kBudgetOrCost), kFixedMeta),
    Own(7, &WriteAccrual),
    Own(8, &WriteBaseCalendar),
    Text<&R::text3>(9),
    Number<&R::unique_id>(10),
    Number<&R::id>(11),
    Text<&R::text4>(12),
    When(WorkHours<&R::work>(13), kBudget),
    When(Money<&R::cost>(14), kBudget),
    Number<&R::percent_work_complete>(15),
    When(Money<&R::baseline_cost>(16), kBudget),
    When(Money<&R::actual_cost>(17), kBudget),
    When(Money<&R::remaining_cost>(18), kBudget),
    When(Money<&R::overtime_cost>(19), kBudgetOrMaterial),
    When(Money<&R::actual_overtime_cost>(20), kBudgetOrMaterial),
    When(Money<&R::remaining_overtime_cost>(21), kBudgetOrMaterial),
    When(Money<&R::cost_variance>(22), kBudget),
    Fixed(23, 23, " "),
    When(Hours<&R::baseline_work>(24), kBudget),
    When(WorkHours<&R::actual_work>(25), kBudget),
    When(WorkHours<&R::remaining_work>(26), kBudget),
    When(Hours<&R::overtime_work>(27), kBudget),
    When(Hours<&R::actual_overtime_work>(28), kBudget),
    When(Hours<&R::remaining_overtime_work>(29), kBudget),  // shown, as 27 and 28, for material too
    When(WorkHours<&R::work_variance>(30), kBudget),
    When(WorkHours<&R::regular_work>(31), kBudget),
    Date<&R::date1>(32),
    Date<&R::date2>(33),
    Fixed(34, 37, "NA"),
    Own(38, &WriteHyperlinkTarget),
    TextAt(39, [](const R& r, uint32_t) -> const void* { return &r.hyperlink.text; }),
    TextAt(40, [](const R& r, uint32_t) -> const void* { return &r.hyperlink.address; }),
    TextAt(41, [](const R& r, uint32_t) -> const void* { return &r.hyperlink.sub_address; }),
    Fixed(42, 42, "No"),
    Fixed(43, 44, " "),
    Own(45, &WriteSlotFlag),
    Fixed(46, 46, " "),
    YesNo<&R::flags2_word>(47, 0x80000),
    Number<&R::entry_count>(48),
    Fixed(49, 49, " "),
    Own(50, &WriteOption),
    Money<&R::custom_cost>(51, 60, Form::kMoneyUnits),
    Date<&R::custom_date>(61, 70),
    Work<&R::custom_duration, &R::custom_duration_unit>(71, 80),
    Date<&R::custom_finish>(81, 90),
    Base(91, 110, Form::kFlag),
    Number<&R::custom_number>(111, 130),
    Date<&R::custom_start>(131, 140),
    Text<&R::custom_text>(141, 170),
    When(Money<&R::baseline_n_cost>(171, 180), kBudget),
    When(Hours<&R::baseline_n_work>(181, 190), kBudget),
    When(Money<&R::baseline_n_budget_cost>(191, 200), kUnlessBudgetCost),
    When(Then(Number<&R::baseline_n_budget_work>(201, 210), " hrs"), kUnlessBudgetWork),
    Own(211, &WriteNotes),
    Own(212, &WriteType),
    Text<&R::unit_label>(213),
    Text<&R::text5>(214),
    Text<&R::text6>(215),
    Text<&R::text7>(216),
    Own(217, &WriteBudget),
    YesNo<&R::flags_b>(218, 0x04),
    Own(219, &WriteBookingType),
    When(Money<&R::budget>(220, 220), kUnlessBudgetCost),
    From(When(Then(Number<&R::budget>(221, 221), " hrs"), kUnlessBudgetWork), 1),
    From(When(Money<&R::budget>(222, 222), kUnlessBudgetCost), 2),
    From(When(Then(Number<&R::budget>(223, 223), " hrs"), kUnlessBudgetWork), 3),
    Outline<&R::outline_value>(224, 233),
    Own(234, &WritePerDay),
    Own(235, &WriteOverallocated),
    Own(236, &WriteCalendarGuid),
    Own(237, &WriteResourceGuid),
    Own(238, &WriteFileName),
};

// Each column's rule per layout (0: FixFix, 1: FixedMeta), so that a field finds its rule at
// once; every column of the largest schema has exactly one rule in each layout.
struct RuleIndex {
    uint8_t rule[2][MPP_RESOURCE_COLUMN_MAX];
};

consteval RuleIndex IndexRules() {
    static_assert(std::size(kRules) < 255);
    RuleIndex index{};
    bool taken[2][MPP_RESOURCE_COLUMN_MAX] = {};
    for (size_t i = 0; i < std::size(kRules); ++i) {
        const Rule& rule = kRules[i];
        for (int layout = 0; layout < 2; ++layout) {
            if (rule.layout == (layout == 0 ? kFixedMeta : kFixFix)) continue;
            for (uint32_t c = rule.first; c <= rule.last; ++c) {
                if (c >= MPP_RESOURCE_COLUMN_MAX || taken[layout][c]) item_rules::SeriesDoesNotFitItsField();
                taken[layout][c] = true;
                index.rule[layout][c] = static_cast<uint8_t>(i);
            }
        }
    }
    for (const auto& row : taken)
        for (bool t : row)
            if (!t) item_rules::SeriesDoesNotFitItsField();
    return index;
}

constexpr RuleIndex kRuleIndex = IndexRules();

bool WrittenEmpty(Empty empty, const Kinds& k) {
    switch (empty) {
        case kNever: return false;
        case kBudget: return k.budget;
        case kBudgetOrMaterial: return k.budget || k.material;
        case kBudgetOrNonWork: return k.budget || k.non_work;
        case kBudgetOrCost: return k.budget || k.cost;
        case kUnlessBudgetCost: return !k.budget_cost;
        case kUnlessBudgetWork: return !k.budget_work;
    }
    return false;
}

void WriteColumn(const Rule& rule, uint32_t column, const Kinds& kinds, ProcState* ps) {
    const R& r = Record(ps);
    if (WrittenEmpty(rule.empty, kinds)) {
        out::FieldBegin(ps);
        return;
    }
    const uint32_t k = rule.base + (column - rule.first);
    switch (rule.form) {
        case Form::kText: PutFileText(*static_cast<const HandleBuffer*>(rule.address(r, k)), ps); return;
        case Form::kNumber:
            out::Value(ps, rule.address(r, k));
            if (rule.text != nullptr) PutText(rule.text, ps);
            return;
        case Form::kHours:
        case Form::kWorkHours: {
            const ValueCell& stored = *static_cast<const ValueCell*>(rule.address(r, k));
            // A material resource's work counts its unit, whose stored scale no sample file
            // shows yet: written as stored.
            const ValueCell hours = rule.form == Form::kWorkHours && !kinds.non_work
                                        ? WorkHoursCell(stored, kinds.fixed_meta)
                                        : stored;
            out::Value(ps, &hours);
            // A material resource's quantity with its label; without a label, the number alone.
            if (kinds.non_work) {
                if (HasText(r.unit_label)) {
                    PutText(" ", ps);
                    PutHandleText(&r.unit_label, ps);
                }
            } else {
                PutText(" hrs", ps);
            }
            return;
        }
        case Form::kPercent: {
            const ValueCell percent = UnitsPercentCell(*static_cast<const ValueCell*>(rule.address(r, k)), kinds.fixed_meta);
            out::Value(ps, &percent);
            PutText("%", ps);
            return;
        }
        case Form::kDate: PutDate(static_cast<uint16_t>(rule.value(r, k)), ps); return;
        case Form::kDuration:
            PutShownDuration(rule.value(r, k), static_cast<uint16_t>(rule.unit(r, k)), ps);
            return;
        case Form::kMoney:
        case Form::kMoneyUnits: {
            const double stored = CellNumber(*static_cast<const ValueCell*>(rule.address(r, k)), kinds.fixed_meta);
            PutMoney(rule.form == Form::kMoney ? MoneyOfHundredths(stored) : stored, ps);
            return;
        }
        case Form::kRate:
            // Rates are doubles in both layouts.
            PutRate(CellNumber(*static_cast<const ValueCell*>(rule.address(r, k)), true), rule.text, ps);
            return;
        case Form::kFixed:
            out::FieldBegin(ps);
            PutText(rule.text, ps);
            return;
        case Form::kYesNo: PutYesNo((rule.value(r, k) & rule.mask) != 0, ps); return;
        case Form::kFlag: WriteCustomFlag(k, kinds, ps); return;
        case Form::kOutline: {
            const uint32_t value_id = rule.value(r, k);
            out::FieldBegin(ps);
            if (value_id == 0) return;
            LoadOutlineCodeValues(ps);  // once per document; a file without tasks has not yet
            if (const HandleBuffer* text = FindOutlineCodeValue(value_id, ps)) PutHandleText(text, ps);
            return;
        }
        case Form::kOwn: rule.own(kinds, ps); return;
    }
}

}  // namespace

void EmitResourceRow(ProcState* ps) {
    const uint32_t count = ColumnCount(kRecordResource, ps);
    const R& r = Record(ps);
    if (r.gap) {
        for (uint32_t column = 0; column < count; ++column) {
            out::FieldBegin(ps);
            out::EndField(ps);
        }
        return;
    }
    const Kinds kinds = KindsOf(r, ps);
    const int layout = kinds.fixed_meta ? 1 : 0;
    // The work writer marks a task's estimated durations; a resource's custom durations have no
    // such mark, whatever task was read last.
    ps->work.values.task_estimated = 0;
    for (uint32_t position = 0; position < count; ++position) {
        const uint32_t column = ColumnAt(kRecordResource, position, ps);
        if (column >= MPP_RESOURCE_COLUMN_MAX) break;
        WriteColumn(kRules[kRuleIndex.rule[layout][column]], column, kinds, ps);
        out::EndField(ps);
    }
}

}  // namespace mpp
