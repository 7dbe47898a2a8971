// The assignment item table of the FixFix layout: item types 71 to 194 of an assignment's item
// list.
#include <iterator>

#include "filter/assignments/assignment_kind.h"
#include "filter/assignments/assignment_record.h"
#include "filter/storage/var_items.h"

namespace mpp {

namespace {

using enum ItemForm;
using A = AssignmentRecord;

// Types 72-78, 169-171, 182 and 183 carry nothing the assignment rows show.
constexpr ItemRule kAssignmentItems[] = {
    Single<&A::work_contour, kContour>(71),
    Series<&A::custom_text, kText>(79, 108),
    Series<&A::custom_start, kTimeDay>(109, 118),   // the custom starts
    Series<&A::custom_finish, kTimeDay>(119, 128),  // the custom finishes
    Series<&A::custom_number, kEight>(129, 148),
    Series<&A::custom_duration, kLong>(149, 158),
    Series<&A::custom_duration_unit, kLowWord>(159, 168),
    Series<&A::custom_date, kHighWord>(172, 181),  // the custom dates
    Single<&A::hyperlink, kHyperlink>(184),
    Series<&A::custom_cost, kShortBytes>(185, 194),
};
static_assert(TypesAreClaimedOnce(kAssignmentItems));

}  // namespace

ItemTable AssignmentItemTable() { return {kAssignmentItems, static_cast<uint32_t>(std::size(kAssignmentItems))}; }

}  // namespace mpp
