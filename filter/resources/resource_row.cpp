// Writing a resource row: one field per column of the document's resource section, in column
// order, each by its line of the column table (resource_columns.h), each ended with SO_SPECIAL
// (13); and the writers of the columns with rules of their own.
#include <array>
#include <iterator>
#include <type_traits>

#include "filter/calendars/calendar_state.h"
#include "filter/calendars/calendar_table.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_kind.h"
#include "filter/resources/resource_columns.h"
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

namespace resource_columns {

namespace {

// ---- The kinds of resource ---------------------------------------------------------------------

constexpr uint8_t kCostKind = 0x10;
constexpr uint8_t kBudgetBit = 0x20;
constexpr uint8_t kBudgetBit1233 = 0x40;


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

}  // namespace

// ---- The forms that are no templates ------------------------------------------------------------

// A column the resource never has a value in ("NA"), and a flag that is never set ("No"). The
// columns of no value are dates (Actual and Baseline Start and Finish), which a resource has
// only through its assignments.
void WriteMissing(const Row&, uint32_t, ProcState* ps) { PutMissing(ps); }
void WriteNo(const Row&, uint32_t, ProcState* ps) { PutYesNo(false, ps); }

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

namespace {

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

}  // namespace

void WriteCustomFlagColumn(const Row& row, uint32_t k, ProcState* ps) { WriteCustomFlag(k, row.kinds, ps); }

}  // namespace resource_columns

using resource_columns::R;
using resource_columns::Row;

void EmitResourceRow(ProcState* ps) {
    const uint32_t count = ColumnCount(kRecordResource, ps);
    const R& r = StateOf<ResourceRecord>(ps);
    if (r.gap) {
        for (uint32_t column = 0; column < count; ++column) {
            out::FieldBegin(ps);
            out::EndField(ps);
        }
        return;
    }
    const Row row{r, resource_columns::KindsOf(r, ps), ps->doc.fixed_meta_layout != 0};
    const ColumnOrder order = ColumnOrderOf(kRecordResource, ps);
    for (uint32_t position = 0; position < count; ++position) {
        kResourceColumnTable.Write(order.At(position), row.fixed_meta, row, ps);
        out::EndField(ps);
    }
}

}  // namespace mpp
