// The resource item tables of both "VarMeta" forms: which item type fills which field of the
// resource record, and how (the engine is storage/var_data_items.h).
#include <iterator>

#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"

namespace mpp {

namespace {

using enum VarForm;
using R = ResourceRecord;

// FileId 1226, 1228, 1233. The types are the low halves of the resource fields' IDs in
// Microsoft Project's XML exports (Number20 is field 0x0C4000DB, type 219, the type after
// number 19). Custom costs (123-125, 166-172) hold 8 bytes beside the custom numbers, a double
// of hundredths like every other cost.
constexpr VarItemRule kCurrentForm[] = {
    VarSingle<&R::name, kText>(1),
    VarSingle<&R::initials, kText>(2),
    VarSingle<&R::group, kText>(3),
    VarSingle<&R::code, kText>(10),
    VarSingle<&R::email_address, kText>(35),
    VarSingle<&R::unit_label, kText>(299),
    VarSingle<&R::text5, kText>(311),
    VarSingle<&R::text6, kText>(801),
    VarSingle<&R::text7, kText>(252),
    VarSeries<&R::custom_text, kText>(8, 9),
    VarSeries<&R::custom_text, kText>(30, 32, 1, 2),
    VarSeries<&R::custom_text, kText>(97, 101, 1, 5),
    VarSeries<&R::custom_text, kText>(225, 244, 1, 10),
    VarSingle<&R::baseline_work, kEight>(15),
    VarSingle<&R::baseline_cost, kEight>(17),
    VarSingle<&R::notes_begin, kRange, &R::notes_end>(20),
    VarSingle<&R::item_count, kCount>(87),
    VarSeries<&R::custom_number, kEight>(112, 116),
    VarSeries<&R::custom_number, kEight>(205, 219, 1, 5),
    VarSeries<&R::custom_duration, kLong>(117, 119),
    VarSeries<&R::custom_duration, kLong>(183, 189, 1, 3),
    VarSeries<&R::custom_duration_unit, kWord>(120, 122),
    VarSeries<&R::custom_duration_unit, kWord>(245, 251, 1, 3),
    VarSeries<&R::custom_date, kDayTime>(173, 182),
    VarSeries<&R::custom_finish, kDay>(107, 111),
    VarSeries<&R::custom_finish, kDay>(190, 194, 1, 5),
    VarSeries<&R::custom_start, kDay>(102, 106),
    VarSeries<&R::custom_start, kDay>(220, 224, 1, 5),
    VarSeries<&R::custom_cost, kEight>(123, 125),
    VarSeries<&R::custom_cost, kEight>(166, 172, 1, 3),
    VarSeries<&R::baseline_n_cost, kEight>(343, 433, 10),
    VarSeries<&R::baseline_n_work, kEight>(342, 432, 10),
    VarSeries<&R::baseline_n_budget_cost, kEight>(761, 797, 4),
    VarSeries<&R::baseline_n_budget_work, kEight>(760, 796, 4),
    VarSingle<&R::budget_cost, kEight>(754),
    VarSingle<&R::budget_work, kEight>(753),
    VarSingle<&R::baseline_budget_cost, kEight>(757),
    VarSingle<&R::baseline_budget_work, kEight>(756),
    VarSeries<&R::outline_value, kOutlineValue>(279, 297, 2),
    VarSingle<&R::hyperlink, kHyperlink>(136),
};

static_assert(TypesAreClaimedOnce(kCurrentForm));

// FileId 1224, by type code; no file of the corpus has a code whose low byte is not 0. Custom
// costs (0x7D00-0x8600) are read like the custom numbers. The outline codes 1-10 are the value
// IDs of 0x7100-0x7A00, as the tasks' stand just before their hyperlink (texts in TBkndOutlCode).
constexpr VarItemRule kOldForm[] = {
    VarSingle<&R::name, kText>(0x0100),
    VarSingle<&R::initials, kText>(0x0300),
    VarSingle<&R::group, kText>(0x0400),
    VarSingle<&R::code, kText>(0x0500),
    VarSingle<&R::email_address, kText>(0x0600),
    VarSeries<&R::custom_text, kText>(0x0A00, 0x2700, 0x100),
    VarSeries<&R::custom_start, kDay>(0x2800, 0x3100, 0x100),
    VarSeries<&R::custom_finish, kDay>(0x3200, 0x3B00, 0x100),
    VarSeries<&R::custom_number, kEight>(0x3C00, 0x4F00, 0x100),
    VarSeries<&R::custom_duration, kLong>(0x5000, 0x5900, 0x100),
    VarSingle<&R::item_count, kCount>(0x6500),
    VarSeries<&R::custom_date, kDayTime>(0x6700, 0x7000, 0x100),
    VarSeries<&R::outline_value, kLong>(0x7100, 0x7A00, 0x100),  // outline codes 1-10
    VarSingle<&R::hyperlink, kHyperlink>(0x7B00),
    VarSingle<&R::notes_begin, kRange, &R::notes_end>(0x7C00),
    VarSeries<&R::custom_cost, kEight>(0x7D00, 0x8600, 0x100),
};

static_assert(TypesAreClaimedOnce(kOldForm));

}  // namespace

constexpr VarItemTables kResourceVarItems = {
    {kCurrentForm, static_cast<uint32_t>(std::size(kCurrentForm))},
    {kOldForm, static_cast<uint32_t>(std::size(kOldForm))},
};

}  // namespace mpp
