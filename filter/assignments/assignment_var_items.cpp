// The assignment item tables of both "VarMeta" forms.
//
// FileId 1226, 1228 and 1233, by item type.
//
// Where the types come from. The custom texts 1-30 (88-97, 218-237) are confirmed by the corpus:
// the assignment texts of every generated assignment-text file match Microsoft Project's XML
// export, whose field IDs 0x0F400058... name the same types. The other custom fields are read
// off files whose fields hold telling values (number i = i, start i on consecutive days at 8:00,
// duration i = i hours, ...) without an XML export to confirm them: starts, finishes, dates,
// numbers, durations with their units and (Project 2007 saves) costs in the first set of types
// below 16384, and a second set from 16384 that later versions write beside it with the same
// values. The first set wins where both are present: the generated files carry only the first
// (their texts have no second-set entries at all). Custom costs of later versions and outline
// codes have only the second set. The types are the low halves of the assignment fields' IDs in
// the XML exports (0x0F400058 text 1 ... 0x0F4000D4 number 20 of the first set, 0x0F404000 date 1
// ... 0x0F404081 text 30 of the second). Custom flags are bits of the assignment's "FixedMeta"
// slot in every version (fixed_data_reader.cpp); Project 2007 and 2010 also write them here as
// types 16394-16413, which can only add a flag the slot lacks. Baselines 1-10 follow the series
// 289 + 9(i - 1) ... 296 + 9(i - 1) there too.
//
// FileId 1224, by type code. The custom texts 1-30 are codes 0x0F00 + 0x100 (i - 1), confirmed by
// the generated assignment-text files against their XML exports; the hyperlink is code 0x7F00. No
// file of the corpus carries other assignment custom fields in this version, so no other code is
// read.
#include <iterator>

#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_var_items.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum VarForm;
constexpr VarFill kFallback = VarFill::kWhenEmpty;

// Types not listed (49-53, 267, 634, 652, 665, 667, the budget series beyond the ones named, ...)
// carry nothing the assignment rows show.
constexpr VarItemRule kCurrentForm[] = {
    VarSingle<&A::baseline_work, kEight>(16),
    VarSingle<&A::baseline_cost, kEight>(32),
    VarSingle<&A::notes_begin, kRange, &A::notes_end>(71),
    VarSeries<&A::custom_text, kText>(88, 97),             // texts 1-10
    VarSeries<&A::custom_start, kDayTime>(98, 102),        // starts 1-5
    VarSeries<&A::custom_finish, kDayTime>(103, 107),      // finishes 1-5
    VarSeries<&A::custom_number, kEight>(108, 112),        // numbers 1-5
    VarSeries<&A::custom_duration, kLong>(113, 115),       // durations 1-3
    VarSeries<&A::custom_duration_unit, kWord>(116, 118),  // their units
    VarSeries<&A::custom_cost, kEight>(119, 121),          // costs 1-3
    VarSingle<&A::baseline_start, kDayTime>(146),
    VarSingle<&A::baseline_finish, kDayTime>(147),
    VarSingle<&A::hyperlink, kHyperlink>(150),
    VarSeries<&A::custom_cost, kEight>(159, 165, 1, 3),          // costs 4-10
    VarSeries<&A::custom_date, kDay>(166, 175),                  // dates 1-10
    VarSeries<&A::custom_duration, kLong>(176, 182, 1, 3),       // durations 4-10
    VarSeries<&A::custom_finish, kDayTime>(183, 187, 1, 5),      // finishes 6-10
    VarSeries<&A::custom_number, kEight>(198, 212, 1, 5),        // numbers 6-20
    VarSeries<&A::custom_start, kDayTime>(213, 217, 1, 5),       // starts 6-10
    VarSeries<&A::custom_text, kText>(218, 237, 1, 10),          // texts 11-30
    VarSeries<&A::custom_duration_unit, kWord>(238, 244, 1, 3),  // units of durations 4-10
    VarSeries<&A::baseline_n_work, kEight>(289, 370, 9),
    VarSeries<&A::baseline_n_cost, kEight>(290, 371, 9),
    VarSeries<&A::baseline_n_start_day, kDay>(295, 376, 9),
    VarSeries<&A::baseline_n_finish_day, kDay>(296, 377, 9),
    VarSingle<&A::budget_work, kEight>(669),
    VarSingle<&A::budget_cost, kEight>(670),
    VarSingle<&A::baseline_budget_work, kEight>(673),
    VarSingle<&A::baseline_budget_cost, kEight>(674),
    VarSeries<&A::baseline_n_budget_work, kEight>(677, 713, 4),
    VarSeries<&A::baseline_n_budget_cost, kEight>(678, 714, 4),
    // The second set.
    VarSeries<&A::custom_date, kDay>(16384, 16393, 1, 0, kFallback),
    VarSeries<&A::custom_flag, kWord>(16394, 16413, 1, 0, kFallback),  // flags 1-20, as the slot's
    VarSeries<&A::custom_cost, kEight>(16414, 16423, 1, 0, kFallback),
    VarSeries<&A::custom_duration, kDuration, &A::custom_duration_unit>(16424, 16433, 1, 0, kFallback),
    VarSeries<&A::custom_finish, kDayTime>(16434, 16443, 1, 0, kFallback),
    VarSeries<&A::custom_number, kEight>(16444, 16463, 1, 0, kFallback),
    VarSeries<&A::outline_code_key, kOutlineValue>(16464, 16473),  // only here; not seen in any file
    VarSeries<&A::custom_start, kDayTime>(16474, 16483, 1, 0, kFallback),
    VarSeries<&A::custom_text, kText>(16484, 16513, 1, 0, kFallback),
};
static_assert(TypesAreClaimedOnce(kCurrentForm));

constexpr VarItemRule kOldForm[] = {
    VarSeries<&A::custom_text, kText>(0x0F00, 0x2C00, 0x100),
    VarSingle<&A::hyperlink, kHyperlink>(0x7F00),
};
static_assert(TypesAreClaimedOnce(kOldForm));

}  // namespace

constexpr VarItemTables kAssignmentVarItems = {
    {kCurrentForm, static_cast<uint32_t>(std::size(kCurrentForm))},
    {kOldForm, static_cast<uint32_t>(std::size(kOldForm))},
};

}  // namespace mpp
