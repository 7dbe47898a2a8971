// The resource item table of the FixFix layout: item types 61 to 179 of a resource's item list.
#include <iterator>

#include "filter/resources/resource_kind.h"
#include "filter/resources/resource_record.h"
#include "filter/storage/var_items.h"

namespace mpp {

namespace {

using enum ItemForm;
using R = ResourceRecord;

// Types 154, 156 and 167 carry nothing the resource rows show.
constexpr ItemRule kResourceItems[] = {
    Single<&R::group, kTextIfHigh>(61),
    Single<&R::code, kText>(62),
    Single<&R::email_address, kText>(63),
    Series<&R::custom_text, kText>(64, 93),
    Series<&R::custom_start, kHighWord>(94, 103),
    Series<&R::custom_finish, kHighWord>(104, 113),
    Series<&R::custom_number, kEight>(114, 133),
    Series<&R::custom_duration, kLong>(134, 143),
    Series<&R::custom_duration_unit, kLowWord>(144, 153),
    Count<&R::item_count>(155, 6),
    Series<&R::custom_date, kTimeDay>(157, 166),
    Single<&R::hyperlink, kHyperlink>(168),
    Single<&R::notes_text, kText>(169),  // the notes' RTF, which the notes writer converts
    Series<&R::custom_cost, kShortBytes>(170, 179),
};
static_assert(TypesAreClaimedOnce(kResourceItems));

}  // namespace

ItemTable ResourceItemTable() { return {kResourceItems, static_cast<uint32_t>(std::size(kResourceItems))}; }

}  // namespace mpp
