// The resource row's columns as data: one line per column or series of columns of the resource
// section, with its name, its kind of value, the formats that have it and its rule. Most columns
// follow a handful of regular forms; the few with rules of their own are written by the functions
// named in their rules (resource_row.cpp). Each rule maker gives its rules the type of value its
// form writes, and the list of own writers gives theirs (the table refuses a rule without one).
//
// Kinds of resource, from the record's non-work code and kind flags:
//   budget           the budget bit (0x20; 0x40 in FileId 1233) of the kind flags
//   budget work      budget, and a work resource
//   budget cost      budget, and kind flag 0x10
//   material         non-work, without kind flag 0x10
//   cost             non-work, with kind flag 0x10
// In the FixFix layout every resource is a work resource without the budget bit.
#ifndef MPP_FILTER_RESOURCES_RESOURCE_COLUMNS_H
#define MPP_FILTER_RESOURCES_RESOURCE_COLUMNS_H

#include <cstdint>
#include <type_traits>

#include "filter/frame/routines.h"
#include "filter/lookups/outline_code_column.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/values/column_forms.h"
#include "filter/values/column_rules.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace resource_columns {

using R = ResourceRecord;

// The kinds of resource a record is (resource_row.cpp, KindsOf).
struct Kinds {
    bool fixed_meta;
    bool budget;
    bool budget_work;
    bool budget_cost;
    bool non_work;
    bool material;
    bool cost;
};

// ---- The row ---------------------------------------------------------------------------------

// The row the column rules write: the record, its layout and the kinds of resource it is.
struct Row {
    const R& record;
    Kinds kinds;
    bool fixed_meta;

    bool WrittenEmpty(uint8_t when) const;
};

}  // namespace resource_columns

template <>
struct ColumnRowOf<ResourceRecord> {
    using Type = resource_columns::Row;
};

namespace resource_columns {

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

inline bool Row::WrittenEmpty(uint8_t when) const {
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

using column_forms::ValueOf;

// ---- The forms of the columns' values ----------------------------------------------------------

// Work in hours, a material's (the FixedMeta layout's only) as a quantity of its label.
template <auto member>
void HoursForm(const Row& row, uint32_t k, ProcState* ps) {
    const bool material = row.kinds.material && row.fixed_meta;
    PutWorkCell(RuleElement<member>(row.record, k), row.fixed_meta, material ? &row.record.unit_label : nullptr, ps);
}

// Units (hundredths of a percent) in percent, then "%".
template <auto member>
void PercentForm(const Row& row, uint32_t k, ProcState* ps) {
    const ValueCell percent = UnitsPercentCell(RuleElement<member>(row.record, k), row.kinds.fixed_meta);
    out::Value(ps, &percent);
    PutText("%", ps);
}


// A rate in currency units an hour: doubles in both layouts.
template <auto member>
void RateForm(const Row& row, uint32_t k, ProcState* ps) {
    PutRate(CellNumber(RuleElement<member>(row.record, k), true), "hr", ps);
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
void WriteMissing(const Row&, uint32_t, ProcState* ps);
void WriteNo(const Row&, uint32_t, ProcState* ps);
inline constexpr ColumnWriter<Row> MissingForm{&WriteMissing, ColumnType::kDate};
inline constexpr ColumnWriter<Row> NoForm{&WriteNo, ColumnType::kFlag};

// Custom flag k + 1.
void WriteCustomFlagColumn(const Row& row, uint32_t k, ProcState* ps);

inline constexpr Writer CustomFlagForm{&WriteCustomFlagColumn, kFlag};

template <void (*write)(const Kinds&, ProcState*)>
void OwnForm(const Row& row, uint32_t, ProcState* ps) {
    write(row.kinds, ps);
}

// ---- Columns with rules of their own (resource_row.cpp) ----------------------------------------

void WriteAccrual(const Kinds&, ProcState* ps);
void WriteOption(const Kinds&, ProcState* ps);
void WriteBaseCalendar(const Kinds&, ProcState* ps);
void WriteStandardRate(const Kinds&, ProcState* ps);
void WriteHyperlinkTarget(const Kinds&, ProcState* ps);
void WriteSlotFlag(const Kinds&, ProcState* ps);
void WriteNotes(const Kinds&, ProcState* ps);
void WriteType(const Kinds&, ProcState* ps);
void WriteBudget(const Kinds&, ProcState* ps);
void WriteBookingType(const Kinds&, ProcState* ps);
void WritePeak(const Kinds&, ProcState* ps);
void WriteOverallocated(const Kinds&, ProcState* ps);
void WriteCalendarGuid(const Kinds&, ProcState* ps);
void WriteResourceGuid(const Kinds&, ProcState* ps);
void WriteFileName(const Kinds&, ProcState* ps);

// The columns with rules of their own, by their writers: the type each writes.
struct OwnColumn {
    void (*write)(const Kinds&, ProcState*);
    ColumnType type;
};
inline constexpr OwnColumn kOwnColumns[] = {
    {&WriteAccrual, kText},         {&WriteOption, kText},
    {&WriteBaseCalendar, kText},    {&WriteStandardRate, kNumber},
    {&WriteHyperlinkTarget, kText}, {&WriteSlotFlag, kFlag},
    {&WriteNotes, kText},           {&WriteType, kText},
    {&WriteBudget, kFlag},          {&WriteBookingType, kText},
    {&WritePeak, kNumber},          {&WriteOverallocated, kFlag},
    {&WriteCalendarGuid, kText},    {&WriteResourceGuid, kText},
    {&WriteFileName, kText},
};

// kUntyped, which the table refuses, for a writer the list does not name.
constexpr ColumnType OwnType(void (*write)(const Kinds&, ProcState*)) {
    for (const OwnColumn& own : kOwnColumns)
        if (own.write == write) return own.type;
    return kUntyped;
}

// ---- Rule makers -------------------------------------------------------------------------------

template <HandleBuffer HyperlinkTexts::*part>
constexpr Rule HyperlinkText() {
    return Writes(Writer{&HyperlinkTextForm<part, Row>});
}
template <auto member>
constexpr Rule Rate() {
    return Series<member>(Writer{&RateForm<member>, kNumber}, 0);
}
template <auto member>
constexpr Rule WorkHours(uint8_t base = 0) {
    return Series<member>(Writer{&HoursForm<member>, kDuration}, base);
}
// Units in percent (maximum units).
template <auto member>
constexpr Rule Percent() {
    return Series<member>(Writer{&PercentForm<member>, kNumber}, 0);
}
template <const char* text>
constexpr Rule Fixed(ColumnType type = kText) {
    return Writes(Writer{&FixedForm<text>, type});
}
template <void (*write)(const Kinds&, ProcState*)>
constexpr Rule Own() {
    return Writes(Writer{&OwnForm<write>, OwnType(write)});
}

// ---- The table ---------------------------------------------------------------------------------

using enum RuleLayout;
using enum Empty;

inline constexpr char kSpace[] = " ";

// clang-format off
inline constexpr Column<Row> kLines[] = {
    // columns   name  kind  formats  rule
    {0, 0, 79734, 5, kAllFormats, Text<&R::name>()},
    {1, 1, 79735, 5, kAllFormats, Text<&R::initials>()},
    {2, 2, 79736, 5, kAllFormats, Text<&R::group>()},
    {3, 3, 79737, 6, kAllFormats, In(When(Percent<&R::units>(), kBudgetOrNonWork), kFixFix)},
    {3, 3, 79737, 12, kAllFormats, In(When(Percent<&R::units>(), kBudgetOrNonWork), kFixedMeta)},
    {4, 4, 79738, 7, kAllFormats, In(Rate<&R::standard_rate>(), kFixFix)},
    {4, 4, 79738, 7, kAllFormats, In(Own<&WriteStandardRate>(), kFixedMeta)},
    {5, 5, 79739, 7, kAllFormats, In(Rate<&R::overtime_rate>(), kFixFix)},
    {5, 5, 79739, 7, kAllFormats, In(When(Rate<&R::overtime_rate>(), kBudgetOrNonWork), kFixedMeta)},
    {6, 6, 79740, 0, kAllFormats, In(Money<&R::cost_per_use>(), kFixFix)},
    {6, 6, 79740, 0, kAllFormats, In(When(Money<&R::cost_per_use>(), kBudgetOrCost), kFixedMeta)},
    {7, 7, 79741, 5, kAllFormats, Own<&WriteAccrual>()},
    {8, 8, 79742, 5, kAllFormats, Own<&WriteBaseCalendar>()},
    {9, 9, 79743, 5, kAllFormats, Text<&R::code>()},
    {10, 10, 79546, 4, kAllFormats, Number<&R::unique_id>()},
    {11, 11, 79744, 4, kAllFormats, Number<&R::id>()},
    {12, 12, 79745, 5, kAllFormats, Text<&R::email_address>()},
    {13, 13, 79541, 13, kAllFormats, When(WorkHours<&R::work>(), kBudget)},
    {14, 14, 79542, 0, kAllFormats, When(Money<&R::cost>(), kBudget)},
    {15, 15, 79545, 6, kAllFormats, WholePercentOf<&R::percent_work_complete>()},
    {16, 16, 79574, 0, kAllFormats, When(Money<&R::baseline_cost>(), kBudget)},
    {17, 17, 79575, 0, kAllFormats, When(Money<&R::actual_cost>(), kBudget)},
    {18, 18, 79576, 0, kAllFormats, When(Money<&R::remaining_cost>(), kBudget)},
    {19, 19, 79577, 0, kAllFormats, When(Money<&R::overtime_cost>(), kBudgetOrMaterial)},
    {20, 20, 79578, 0, kAllFormats, When(Money<&R::actual_overtime_cost>(), kBudgetOrMaterial)},
    {21, 21, 79579, 0, kAllFormats, When(Money<&R::remaining_overtime_cost>(), kBudgetOrMaterial)},
    {22, 22, 79581, 10, kAllFormats, When(Money<&R::cost_variance>(), kBudget)},
    {23, 23, 79582, 5, kAllFormats, Fixed<kSpace>()},
    {24, 24, 79565, 2, kAllFormats, When(WorkHours<&R::baseline_work>(), kBudget)},
    {25, 25, 79566, 2, kAllFormats, When(WorkHours<&R::actual_work>(), kBudget)},
    {26, 26, 79567, 13, kAllFormats, When(WorkHours<&R::remaining_work>(), kBudget)},
    {27, 27, 79568, 2, kAllFormats, When(WorkHours<&R::overtime_work>(), kBudget)},
    {28, 28, 79569, 2, kAllFormats, When(WorkHours<&R::actual_overtime_work>(), kBudget)},
    {29, 29, 79570, 2, kAllFormats, When(WorkHours<&R::remaining_overtime_work>(), kBudget)},  // shown, as 27 and 28, for material too
    {30, 30, 79572, 2, kAllFormats, When(WorkHours<&R::work_variance>(), kBudget)},
    {31, 31, 79571, 13, kAllFormats, When(WorkHours<&R::regular_work>(), kBudget)},
    {32, 32, 79746, 1, kAllFormats, Date<&R::date1>()},
    {33, 33, 79747, 1, kAllFormats, Date<&R::date2>()},
    {34, 34, 79549, 1, kAllFormats, Writes(&MissingForm)},
    {35, 35, 79552, 1, kAllFormats, Writes(&MissingForm)},
    {36, 36, 79548, 5, kAllFormats, Writes(&MissingForm)},
    {37, 37, 79551, 5, kAllFormats, Writes(&MissingForm)},
    {38, 38, 79583, 5, kAllFormats, Own<&WriteHyperlinkTarget>()},
    {39, 39, 79584, 5, kAllFormats, HyperlinkText<&HyperlinkTexts::text>()},
    {40, 40, 79585, 5, kAllFormats, HyperlinkText<&HyperlinkTexts::address>()},
    {41, 41, 79586, 5, kAllFormats, HyperlinkText<&HyperlinkTexts::sub_address>()},
    {42, 42, 79587, 5, kAllFormats, Writes(&NoForm)},
    {43, 43, 79588, 5, kAllFormats, Fixed<kSpace>(kDuration)},  // the assignments' own delay and units, blank in a resource's row
    {44, 44, 79589, 5, kAllFormats, Fixed<kSpace>(kNumber)},
    {45, 45, 79755, 5, kAllFormats, Own<&WriteSlotFlag>()},
    {46, 46, 79564, 5, kAllFormats, Fixed<kSpace>(kDuration)},
    {47, 47, 79598, 5, kAllFormats, Flag<&R::flags2_word, 0x80000>()},
    {48, 48, 79601, 4, kAllFormats, Number<&R::item_count>()},
    {49, 49, 79612, 5, kAllFormats, Fixed<kSpace>()},
    {50, 50, 79748, 5, kAllFormats, Own<&WriteOption>()},
    {51, 60, 79614, 0, kAllFormats, Money<&R::custom_cost>()},
    {61, 70, 79624, 1, kAllFormats, Date<&R::custom_date>()},
    {71, 80, 79634, 8, kAllFormats, Duration<&R::custom_duration, &R::custom_duration_unit, true>()},
    {81, 90, 79644, 1, kAllFormats, Date<&R::custom_finish>()},
    {91, 110, 79654, 5, kAllFormats, Writes(&CustomFlagForm)},
    {111, 130, 79674, 3, kAllFormats, Number<&R::custom_number>()},
    {131, 140, 79694, 1, kAllFormats, Date<&R::custom_start>()},
    {141, 170, 79704, 5, kAllFormats, Text<&R::custom_text>()},
    {171, 180, 79936, 0, kFrom2007, When(Money<&R::baseline_n_cost>(), kBudget)},
    {181, 190, 79976, 2, kFrom2007, When(WorkHours<&R::baseline_n_work>(), kBudget)},
    {191, 200, 79792, 0, kFrom2007, When(Money<&R::baseline_n_budget_cost>(), kUnlessBudgetCost)},
    {201, 210, 79802, 2, kFrom2007, When(WorkHours<&R::baseline_n_budget_work>(), kUnlessBudgetWork)},
    {211, 211, 79761, 15, kAllFormats, Own<&WriteNotes>()},
    {212, 212, 79611, 5, kFixedMetaFormats, Own<&WriteType>()},
    {213, 213, 80018, 5, kFrom2007, Text<&R::unit_label>()},
    {214, 214, 80019, 5, kFrom2007, Text<&R::text5>()},
    {215, 215, 80020, 5, kFrom2007, Text<&R::text6>()},
    {216, 216, 80021, 5, kFrom2007, Text<&R::text7>()},
    {217, 217, 80022, 5, kFrom2007, Own<&WriteBudget>()},
    {218, 218, 80023, 5, kFrom2007, Flag<&R::booking_flags, 0x04>()},
    {219, 219, 80024, 5, kFrom2007, Own<&WriteBookingType>()},
    {220, 220, 79812, 0, kFrom2007, When(Money<&R::budget_cost>(), kUnlessBudgetCost)},
    {221, 221, 79813, 2, kFrom2007, When(WorkHours<&R::budget_work>(), kUnlessBudgetWork)},
    {222, 222, 79833, 0, kFrom2007, When(Money<&R::baseline_budget_cost>(), kUnlessBudgetCost)},
    {223, 223, 79834, 2, kFrom2007, When(WorkHours<&R::baseline_budget_work>(), kUnlessBudgetWork)},
    {224, 233, 79814, 5, kFixedMetaFormats, OutlineCode<&R::outline_value>()},
    {234, 234, 79753, 6, kFrom2007, In(Own<&WritePeak>(), kFixFix)},
    {234, 234, 79753, 12, kFrom2007, In(Own<&WritePeak>(), kFixedMeta)},
    {235, 235, 80028, 5, kFrom2007, Own<&WriteOverallocated>()},
    {236, 236, 80030, 5, kFrom2007, Own<&WriteCalendarGuid>()},
    {237, 237, 80017, 5, kFrom2007, Own<&WriteResourceGuid>()},
    {238, 238, 80026, 5, kFrom2007, Own<&WriteFileName>()},
};
// clang-format on

}  // namespace resource_columns

inline constexpr auto kResourceColumnTable =
    MakeColumnTable<ColumnsOf(resource_columns::kLines)>(resource_columns::kLines);
inline constexpr KindColumns kResourceColumns = kResourceColumnTable.View();

}  // namespace mpp

#endif
