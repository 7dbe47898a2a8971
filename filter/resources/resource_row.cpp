// Writing a resource row: one field per column of the document's resource section, in column
// order, each by its column's rule, each ended with SO_SPECIAL (13). Most columns follow a handful
// of regular forms and are listed below as data; the few with rules of their own are written by
// the functions named in their rules. Each rule maker gives its rules the type of value its form
// writes, and the list of own writers gives theirs (the index refuses a rule without one).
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

#include "filter/calendars/calendar_state.h"
#include "filter/calendars/calendar_table.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_kind.h"
#include "filter/resources/resource_record.h"
#include "filter/values/schemas.h"
#include "filter/storage/var_items.h"
#include "filter/lookups/outline_codes.h"
#include "filter/values/column_rules.h"
#include "filter/values/notes.h"
#include "filter/values/value_state.h"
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

const R& Record(const ProcState* ps) { return StateOf<ResourceRecord>(ps); }

// ---- Column rules ------------------------------------------------------------------------------

// The row the column rules write: the record and the kinds of resource it is.
struct Row {
    const R& record;
    Kinds kinds;

    bool WrittenEmpty(uint8_t when) const;
};

using Rule = ColumnRule<Row>;
using Writer = ColumnWriter<Row>;
using enum ColumnType;

// When a column is written empty instead (SO_FIELD_BEGIN only).
enum class Empty : uint8_t {
    kNever,
    kBudget,
    kBudgetOrMaterial,
    kBudgetOrNonWork,
    kBudgetOrCost,
    kUnlessBudgetCost,
    kUnlessBudgetWork,
};

bool Row::WrittenEmpty(uint8_t when) const {
    const Kinds& k = kinds;
    switch (static_cast<Empty>(when)) {
        case Empty::kNever: return false;
        case Empty::kBudget: return k.budget;
        case Empty::kBudgetOrMaterial: return k.budget || k.material;
        case Empty::kBudgetOrNonWork: return k.budget || k.non_work;
        case Empty::kBudgetOrCost: return k.budget || k.cost;
        case Empty::kUnlessBudgetCost: return !k.budget_cost;
        case Empty::kUnlessBudgetWork: return !k.budget_work;
    }
    return false;
}

template <auto member>
const auto& Element(const R& r, uint32_t k) {
    return RuleElement<member>(r, k);
}

template <typename T>
uint32_t Widen(const T& v) {
    if constexpr (std::is_same_v<T, DayTime>)
        return v.day;
    else
        return v;
}

template <auto member>
uint32_t ValueOf(const R& r, uint32_t k) {
    return Widen(Element<member>(r, k));
}

// ---- The forms of the columns' values ----------------------------------------------------------

// SO_VALUE with the field's address, then the suffix (none: null).
template <auto member, const char* suffix = nullptr>
void NumberForm(const Row& row, uint32_t k, ProcState* ps) {
    out::Value(ps, &Element<member>(row.record, k));
    if constexpr (suffix != nullptr) PutText(suffix, ps);
}

// Work, stored in thousandths of a minute: in hours, then " hrs"; a material's (the FixedMeta
// layout's only) on the same scale, one unit of its label for an hour, as the quantity and the
// label.
template <auto member>
void HoursForm(const Row& row, uint32_t k, ProcState* ps) {
    const ValueCell& stored = Element<member>(row.record, k);
    if (row.kinds.material && row.kinds.fixed_meta) {
        PutShownQuantity(WorkHours(CellDouble(stored)), row.record.unit_label, ps);
        return;
    }
    const ValueCell hours = WorkHoursCell(stored, row.kinds.fixed_meta);
    out::Value(ps, &hours);
    PutText(" hrs", ps);
}

// Units (hundredths of a percent) in percent, then "%".
template <auto member>
void PercentForm(const Row& row, uint32_t k, ProcState* ps) {
    const ValueCell percent = UnitsPercentCell(Element<member>(row.record, k), row.kinds.fixed_meta);
    out::Value(ps, &percent);
    PutText("%", ps);
}

// % Work Complete: whole percent in the FixedMeta layout, hundredths in the FixFix layout.
void WriteWorkComplete(const Row& row, uint32_t, ProcState* ps) {
    const uint32_t stored = row.record.percent_work_complete;
    const uint32_t percent = row.kinds.fixed_meta ? stored
                                                  : static_cast<uint32_t>(WholePercent(static_cast<int32_t>(stored)));
    out::Value(ps, &percent);
}

constexpr ColumnWriter<Row> WorkCompleteForm{&WriteWorkComplete, ColumnType::kNumber};

// The day as a u32 (a date-time's time of day after it), or "NA".
template <auto member>
void DateForm(const Row& row, uint32_t k, ProcState* ps) {
    const auto& date = Element<member>(row.record, k);
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(date)>, DayTime>)
        PutDateTime(date, ps);
    else
        PutDate(date, ps);
}

// A custom duration (signed) shown in the unit of its format.
template <auto amount, auto unit>
void DurationForm(const Row& row, uint32_t k, ProcState* ps) {
    PutShownDuration(static_cast<int32_t>(ValueOf<amount>(row.record, k)),
                     static_cast<uint16_t>(ValueOf<unit>(row.record, k)), ps);
}

// Money stored in hundredths (the custom costs too), sent in currency units.
template <auto member>
void MoneyForm(const Row& row, uint32_t k, ProcState* ps) {
    PutMoney(MoneyOfHundredths(CellNumber(Element<member>(row.record, k), row.kinds.fixed_meta)), ps);
}

// A rate in currency units an hour: doubles in both layouts.
template <auto member>
void RateForm(const Row& row, uint32_t k, ProcState* ps) {
    PutRate(CellNumber(Element<member>(row.record, k), true), "hr", ps);
}

// SO_FIELD_BEGIN and the literal.
template <const char* text>
void FixedForm(const Row&, uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(text, ps);
}

// A column the resource never has a value in ("NA"), and a flag that is never set ("No"). The
// columns of no value are dates (Actual and Baseline Start and Finish), which a resource has
// only through its assignments.
void WriteMissing(const Row&, uint32_t, ProcState* ps) { PutMissing(ps); }
void WriteNo(const Row&, uint32_t, ProcState* ps) { PutYesNo(false, ps); }
constexpr ColumnWriter<Row> MissingForm{&WriteMissing, ColumnType::kDate};
constexpr ColumnWriter<Row> NoForm{&WriteNo, ColumnType::kFlag};

// "Yes" when the field has a bit of the mask.
template <auto member, uint32_t mask>
void YesNoForm(const Row& row, uint32_t k, ProcState* ps) {
    PutYesNo((ValueOf<member>(row.record, k) & mask) != 0, ps);
}

// SO_FIELD_BEGIN and the text of the outline-code value the field names (0: none).
template <auto member>
void OutlineForm(const Row& row, uint32_t k, ProcState* ps) {
    const uint32_t value_id = ValueOf<member>(row.record, k);
    out::FieldBegin(ps);
    if (value_id == 0) return;
    if (const HandleBuffer* text = FindOutlineCodeValue(value_id, ps)) PutHandleText(text, ps);
}

void WriteCustomFlag(uint32_t flag, const Kinds& kinds, ProcState* ps);

void WriteCustomFlagColumn(const Row& row, uint32_t k, ProcState* ps) { WriteCustomFlag(k, row.kinds, ps); }

constexpr Writer CustomFlagForm{&WriteCustomFlagColumn, kFlag};

template <void (*write)(const Kinds&, ProcState*)>
void OwnForm(const Row& row, uint32_t, ProcState* ps) {
    write(row.kinds, ps);
}

// ---- Rule makers -------------------------------------------------------------------------------

constexpr Rule Base(uint16_t first, uint16_t last, Writer writer) {
    return Rule{first, last == 0 ? first : last, RuleLayout::kBoth, 0, 0, writer};
}
constexpr Rule In(Rule rule, RuleLayout layout) { return rule.layout = layout, rule; }
constexpr Rule When(Rule rule, Empty empty) { return rule.when = static_cast<uint8_t>(empty), rule; }

template <auto member>
constexpr Rule Text(uint16_t first, uint16_t last = 0) {
    return Base(first, last, &TextForm<member, Row>);
}
template <HandleBuffer HyperlinkTexts::*part>
constexpr Rule HyperlinkText(uint16_t column) {
    return Base(column, column, &HyperlinkTextForm<part, Row>);
}
template <auto member, const char* suffix = nullptr>
constexpr Rule Number(uint16_t first, uint16_t last = 0) {
    return Base(first, last, {&NumberForm<member, suffix>, kNumber});
}
template <auto member>
constexpr Rule Money(uint16_t first, uint16_t last = 0) {
    return Base(first, last, {&MoneyForm<member>, kNumber});
}
template <auto member>
constexpr Rule Rate(uint16_t column) {
    return Base(column, column, {&RateForm<member>, kNumber});
}
template <auto member>
constexpr Rule WorkHours(uint16_t first, uint16_t last = 0) {
    return Base(first, last, {&HoursForm<member>, kDuration});
}
// Units in percent (maximum units).
template <auto member>
constexpr Rule Percent(uint16_t column) {
    return Base(column, column, {&PercentForm<member>, kNumber});
}
template <auto member>
constexpr Rule Date(uint16_t first, uint16_t last = 0) {
    return Base(first, last, {&DateForm<member>, kDate});
}
template <auto member, uint32_t mask>
constexpr Rule YesNo(uint16_t column) {
    return Base(column, column, {&YesNoForm<member, mask>, kFlag});
}
template <auto amount, auto unit>
constexpr Rule Work(uint16_t first, uint16_t last) {
    return Base(first, last, {&DurationForm<amount, unit>, kDuration});
}
template <auto member>
constexpr Rule Outline(uint16_t first, uint16_t last) {
    return Base(first, last, {&OutlineForm<member>, kText});
}
template <const char* text>
constexpr Rule Fixed(uint16_t first, uint16_t last, ColumnType type = kText) {
    return Base(first, last, {&FixedForm<text>, type});
}
// A column with a rule of its own: the type its writer writes, from the list of them below
// (kUntyped, which the index refuses, for a writer the list does not name).
template <void (*write)(const Kinds&, ProcState*)>
constexpr Rule Own(uint16_t column);

// ---- Columns with rules of their own -----------------------------------------------------------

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
    if (!kinds.fixed_meta && !HasCalendarList(ps)) {
        PutMissing(ps);
        return;
    }
    out::FieldBegin(ps);
    if (kinds.fixed_meta) {
        if (r.base_calendar_name.count != 0) PutHandleText(&r.base_calendar_name, ps);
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
    PutYesNo(kinds.fixed_meta ? r.can_level != 0 : (r.flags_word & kFixFixSlotFlag) != 0, ps);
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
    PutText((Record(ps).booking_flags & kProposed) != 0 ? "Proposed" : "Committed", ps);
}

// Peak: a non-work resource with a unit label shows units per day, a work resource a
// percentage.
void WritePeak(const Kinds& kinds, ProcState* ps) {
    const R& r = Record(ps);
    if (kinds.budget) {
        out::FieldBegin(ps);
        return;
    }
    if (kinds.non_work && r.unit_label.handle != 0) {
        // Stored as the units are, one unit of the label for 100%.
        ValueCell per_unit = r.peak;
        SetCellDouble(&per_unit, UnitsQuantity(CellDouble(r.peak)));
        out::Value(ps, &per_unit);
        PutLabel(r.unit_label, ps);
        PutText("/day", ps);
        return;
    }
    // Stored as the units are, in hundredths of a percent.
    const ValueCell percent = UnitsPercentCell(r.peak, kinds.fixed_meta);
    out::Value(ps, &percent);
    PutText("%", ps);
}

// Overallocated: the peak above the units, a yes-or-no field (no peak is "No", as Microsoft
// Project shows it). The FixFix layout holds both as 32-bit integers; the doubles of the FixedMeta
// layout, in hundredths of a percent, count as above only by more than half of one (a peak stored
// as 10000.0009765625 is the 100% Microsoft Project shows, not an overallocation).
constexpr double kOverallocationMargin = 0.5;

void WriteOverallocated(const Kinds& kinds, ProcState* ps) {
    const R& r = Record(ps);
    BeginFlag(ps);
    const bool over = kinds.fixed_meta ? CellDouble(r.peak) - CellDouble(r.units) > kOverallocationMargin
                                       : CellU32(r.peak) > CellU32(r.units);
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

// The columns with rules of their own, by their writers: the type each writes.
struct OwnColumn {
    void (*write)(const Kinds&, ProcState*);
    ColumnType type;
};
constexpr OwnColumn kOwnColumns[] = {
    {&WriteAccrual, kText},         {&WriteOption, kText},
    {&WriteBaseCalendar, kText},    {&WriteStandardRate, kNumber},
    {&WriteHyperlinkTarget, kText}, {&WriteSlotFlag, kFlag},
    {&WriteNotes, kText},           {&WriteType, kText},
    {&WriteBudget, kFlag},          {&WriteBookingType, kText},
    {&WritePeak, kNumber},          {&WriteOverallocated, kFlag},
    {&WriteCalendarGuid, kText},    {&WriteResourceGuid, kText},
    {&WriteFileName, kText},
};

constexpr ColumnType OwnType(void (*write)(const Kinds&, ProcState*)) {
    for (const OwnColumn& own : kOwnColumns)
        if (own.write == write) return own.type;
    return kUntyped;
}

template <void (*write)(const Kinds&, ProcState*)>
constexpr Rule Own(uint16_t column) {
    return Base(column, column, {&OwnForm<write>, OwnType(write)});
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

using enum RuleLayout;
using enum Empty;

constexpr char kSpace[] = " ";

constexpr Rule kRules[] = {
    Text<&R::name>(0),
    Text<&R::initials>(1),
    Text<&R::group>(2),
    When(Percent<&R::units>(3), kBudgetOrNonWork),
    In(Rate<&R::standard_rate>(4), kFixFix),
    In(Own<&WriteStandardRate>(4), kFixedMeta),
    In(Rate<&R::overtime_rate>(5), kFixFix),
    In(When(Rate<&R::overtime_rate>(5), kBudgetOrNonWork), kFixedMeta),
    In(Money<&R::cost_per_use>(6), kFixFix),
    In(When(Money<&R::cost_per_use>(6), kBudgetOrCost), kFixedMeta),
    Own<&WriteAccrual>(7),
    Own<&WriteBaseCalendar>(8),
    Text<&R::code>(9),
    Number<&R::unique_id>(10),
    Number<&R::id>(11),
    Text<&R::email_address>(12),
    When(WorkHours<&R::work>(13), kBudget),
    When(Money<&R::cost>(14), kBudget),
    Base(15, 15, &WorkCompleteForm),
    When(Money<&R::baseline_cost>(16), kBudget),
    When(Money<&R::actual_cost>(17), kBudget),
    When(Money<&R::remaining_cost>(18), kBudget),
    When(Money<&R::overtime_cost>(19), kBudgetOrMaterial),
    When(Money<&R::actual_overtime_cost>(20), kBudgetOrMaterial),
    When(Money<&R::remaining_overtime_cost>(21), kBudgetOrMaterial),
    When(Money<&R::cost_variance>(22), kBudget),
    Fixed<kSpace>(23, 23),
    When(WorkHours<&R::baseline_work>(24), kBudget),
    When(WorkHours<&R::actual_work>(25), kBudget),
    When(WorkHours<&R::remaining_work>(26), kBudget),
    When(WorkHours<&R::overtime_work>(27), kBudget),
    When(WorkHours<&R::actual_overtime_work>(28), kBudget),
    When(WorkHours<&R::remaining_overtime_work>(29), kBudget),  // shown, as 27 and 28, for material too
    When(WorkHours<&R::work_variance>(30), kBudget),
    When(WorkHours<&R::regular_work>(31), kBudget),
    Date<&R::date1>(32),
    Date<&R::date2>(33),
    Base(34, 37, &MissingForm),
    Own<&WriteHyperlinkTarget>(38),
    HyperlinkText<&HyperlinkTexts::text>(39),
    HyperlinkText<&HyperlinkTexts::address>(40),
    HyperlinkText<&HyperlinkTexts::sub_address>(41),
    Base(42, 42, &NoForm),
    Fixed<kSpace>(43, 43, kDuration),  // the assignments' own delay and units, blank in a resource's row
    Fixed<kSpace>(44, 44, kNumber),
    Own<&WriteSlotFlag>(45),
    Fixed<kSpace>(46, 46, kDuration),
    YesNo<&R::flags2_word, 0x80000>(47),
    Number<&R::item_count>(48),
    Fixed<kSpace>(49, 49),
    Own<&WriteOption>(50),
    Money<&R::custom_cost>(51, 60),
    Date<&R::custom_date>(61, 70),
    Work<&R::custom_duration, &R::custom_duration_unit>(71, 80),
    Date<&R::custom_finish>(81, 90),
    Base(91, 110, &CustomFlagForm),
    Number<&R::custom_number>(111, 130),
    Date<&R::custom_start>(131, 140),
    Text<&R::custom_text>(141, 170),
    When(Money<&R::baseline_n_cost>(171, 180), kBudget),
    When(WorkHours<&R::baseline_n_work>(181, 190), kBudget),
    When(Money<&R::baseline_n_budget_cost>(191, 200), kUnlessBudgetCost),
    When(WorkHours<&R::baseline_n_budget_work>(201, 210), kUnlessBudgetWork),
    Own<&WriteNotes>(211),
    Own<&WriteType>(212),
    Text<&R::unit_label>(213),
    Text<&R::text5>(214),
    Text<&R::text6>(215),
    Text<&R::text7>(216),
    Own<&WriteBudget>(217),
    YesNo<&R::booking_flags, 0x04>(218),
    Own<&WriteBookingType>(219),
    When(Money<&R::budget_cost>(220), kUnlessBudgetCost),
    When(WorkHours<&R::budget_work>(221), kUnlessBudgetWork),
    When(Money<&R::baseline_budget_cost>(222), kUnlessBudgetCost),
    When(WorkHours<&R::baseline_budget_work>(223), kUnlessBudgetWork),
    Outline<&R::outline_value>(224, 233),
    Own<&WritePeak>(234),
    Own<&WriteOverallocated>(235),
    Own<&WriteCalendarGuid>(236),
    Own<&WriteResourceGuid>(237),
    Own<&WriteFileName>(238),
};

constexpr ColumnRules<Row, MPP_RESOURCE_COLUMN_MAX> kResourceColumnRules =
    MakeColumnRules<MPP_RESOURCE_COLUMN_MAX>(kRules);

}  // namespace

ColumnType ResourceColumnType(uint32_t column, bool fixed_meta) {
    return kResourceColumnRules.Type(column, fixed_meta);
}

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
    const Row row{r, KindsOf(r, ps)};
    const ColumnOrder order = ColumnOrderOf(kRecordResource, ps);
    for (uint32_t position = 0; position < count; ++position) {
        const uint32_t column = order.At(position);
        if (column >= MPP_RESOURCE_COLUMN_MAX) break;
        kResourceColumnRules.Write(column, row.kinds.fixed_meta, row, ps);
        out::EndField(ps);
    }
}

}  // namespace mpp
