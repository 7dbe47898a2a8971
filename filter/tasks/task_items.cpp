// The task item table of the FixFix layout: item types 99 to 247 of a task's item list.
#include <iterator>

#include "filter/tasks/task_kind.h"
#include "filter/storage/var_items.h"
#include "filter/tasks/task_record.h"

namespace mpp {

namespace {

using enum ItemForm;
using T = TaskRecord;

// Types 100-103, 136, 167-171, 173 and 214-235 carry nothing the task rows show.
constexpr ItemRule kTaskItems[] = {
    Single<&T::subproject_file, kText>(99),
    Single<&T::wbs, kText>(104),
    Single<&T::contact, kText>(105),
    Series<&T::custom_text, kText>(106, 115),                 // custom texts 1-10
    Series<&T::custom_start, kTimeDay>(116, 134, 2),          // custom starts 1-10 (even types)
    Series<&T::custom_finish, kTimeDay>(117, 135, 2),         // custom finishes 1-10 (odd types)
    Series<&T::custom_number, kEight>(137, 146),              // custom numbers 1-10
    Series<&T::custom_duration, kLong>(147, 165, 2),          // amounts (odd types)
    Series<&T::custom_duration_unit, kLowWord>(148, 166, 2),  // unit codes (even types)
    Count<&T::item_count>(172, 4),
    Series<&T::custom_date, kTimeDay>(174, 183),
    Series<&T::custom_text, kText>(184, 203, 1, 10),     // custom texts 11-30
    Series<&T::custom_number, kEight>(204, 213, 1, 10),  // custom numbers 11-20
    Single<&T::hyperlink, kHyperlink>(236),
    Series<&T::custom_cost, kShortBytes>(237, 246),
    Single<&T::notes_text, kText>(247),
};
static_assert(TypesAreClaimedOnce(kTaskItems));

}  // namespace

ItemTable TaskItemTable() { return {kTaskItems, static_cast<uint32_t>(std::size(kTaskItems))}; }

}  // namespace mpp
