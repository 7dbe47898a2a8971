// The item types of an assignment's "VarMeta" entries in FileId 1226, 1228 and 1233.
//
// Where the types come from. The custom texts 1-30 (88-97, 218-237) are confirmed by the corpus:
// the assignment texts of every generated assignment-text file match Microsoft Project's XML
// export, whose field IDs 0x0F400058... name the same types. The other custom fields are read
// off files whose fields hold telling values (number i = i, start i on consecutive days at 8:00,
// duration i = i hours, ...) without an XML export to confirm them: starts, finishes, dates,
// numbers, durations with their units and (Project 2007 saves) costs in the first set of types
// below 16384, and a second set from 16384 that later versions write beside it with the same
// values. The first set wins where both are present: the generated files carry only the first
// (their texts have no second-set entries at all). Custom flags, custom costs of later versions
// and outline codes have only the second set. Baselines 1-10 follow the series 289 + 9(i - 1)
// ... 296 + 9(i - 1) there too.
#include <iterator>

#include "filter/assignments/assignment_var_items.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum VarForm;
constexpr VarFill kFallback = VarFill::kWhenEmpty;

// Types not listed (49-53, 267, 634, 652, 665, 667, the budget series beyond the ones named, ...)
// carry nothing the assignment rows show.
constexpr VarRule kRules[] = {
    Item<&A::baseline_work, kF64>(16),
    Item<&A::baseline_cost, kF64>(32),
    NoteRange<&A::notes_begin, &A::notes_end>(71),
    Items<&A::custom_text, kText>(88, 97),                    // texts 1-10
    Items<&A::custom_date_set3, kDayTime>(98, 102),           // starts 1-5
    Items<&A::custom_date_set2, kDayTime>(103, 107),          // finishes 1-5
    Items<&A::custom_number, kF64>(108, 112),                 // numbers 1-5
    Items<&A::custom_duration, kLong>(113, 115),              // durations 1-3
    Items<&A::custom_duration_unit, kWord>(116, 118),         // their units
    Items<&A::custom_cost, kF64>(119, 121),                   // costs 1-3
    Item<&A::baseline_start, kDay>(146),
    Item<&A::baseline_finish, kDay>(147),
    Item<&A::hyperlink, kHyperlink>(150),
    Items<&A::custom_cost, kF64>(159, 165, 1, 3),             // costs 4-10
    Items<&A::custom_date_set1, kDay>(166, 175),              // dates 1-10
    Items<&A::custom_duration, kLong>(176, 182, 1, 3),        // durations 4-10
    Items<&A::custom_date_set2, kDayTime>(183, 187, 1, 5),    // finishes 6-10
    Items<&A::custom_number, kF64>(198, 212, 1, 5),           // numbers 6-20
    Items<&A::custom_date_set3, kDayTime>(213, 217, 1, 5),    // starts 6-10
    Items<&A::custom_text, kText>(218, 237, 1, 10),           // texts 11-30
    Items<&A::custom_duration_unit, kWord>(238, 244, 1, 3),   // units of durations 4-10
    Items<&A::baseline_n_work, kF64>(289, 370, 9),
    Items<&A::baseline_n_cost, kF64>(290, 371, 9),
    Items<&A::baseline_n_start_day, kDay>(295, 376, 9),
    Items<&A::baseline_n_finish_day, kDay>(296, 377, 9),
    Item<&A::budget_work, kF64>(669),
    Item<&A::budget_cost, kF64>(670),
    Item<&A::baseline_budget_work, kF64>(673),
    Item<&A::baseline_budget_cost, kF64>(674),
    Items<&A::baseline_n_budget_work, kF64>(677, 713, 4),
    Items<&A::baseline_n_budget_cost, kF64>(678, 714, 4),
    // The second set.
    Items<&A::custom_date_set1, kDay>(16384, 16393, 1, 0, kFallback),
    Items<&A::custom_flag, kFlag>(16394, 16413),              // flags 1-20, only here
    Items<&A::custom_cost, kF64>(16414, 16423, 1, 0, kFallback),
    Durations<&A::custom_duration, &A::custom_duration_unit>(16424, 16433, kFallback),
    Items<&A::custom_date_set2, kDayTime>(16434, 16443, 1, 0, kFallback),
    Items<&A::custom_number, kF64>(16444, 16463, 1, 0, kFallback),
    Items<&A::outline_code_key, kOutlineCode>(16464, 16473),  // only here; not seen in any file
    Items<&A::custom_date_set3, kDayTime>(16474, 16483, 1, 0, kFallback),
    Items<&A::custom_text, kText>(16484, 16513, 1, 0, kFallback),
};
static_assert(TypesAreClaimedOnce(kRules));

}  // namespace

VarTable CurrentVarItems() { return {kRules, static_cast<uint32_t>(std::size(kRules))}; }

}  // namespace mpp
