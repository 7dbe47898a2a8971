// The task item table of the 8-byte "VarMeta" form (FileId 1224), by type code.
//
// Code 0x1A00 is custom start 2 in the files Microsoft Project writes, which name their tasks
// with code 0x0B00; files whose directory carries no 0x0B00 at all name them with 0x1A00 instead,
// and there OldNameRule() takes its place. The custom durations' unit codes follow their amounts
// (amount 0x3700 + 0x200 * k, unit 0x3800 + 0x200 * k). The baselines 1-10 lie together in one
// item of code 0xA300, which is not read.
#include <iterator>

#include "filter/tasks/task_var_items.h"

namespace mpp {

namespace {

using enum VarItemForm;
using T = TaskRecord;

constexpr VarItemRule kOldItems[] = {
    VarSingle<&T::wbs, kText>(0x0A00),
    VarSingle<&T::name, kText>(0x0B00),
    VarSingle<&T::contact, kText>(0x0C00),
    VarSeries<&T::custom_text, kText>(0x0E00, 0x1700, 0x100),               // custom texts 1-10
    VarSeries<&T::custom_start, kDay>(0x1800, 0x2A00, 0x200),               // custom starts 1-10
    VarSeries<&T::custom_finish, kDay>(0x1900, 0x2B00, 0x200),              // custom finishes 1-10
    VarSeries<&T::custom_number, kEight>(0x2D00, 0x3600, 0x100),            // custom numbers 1-10
    VarSeries<&T::custom_duration, kLong>(0x3700, 0x4900, 0x200),           // custom durations 1-10
    VarSeries<&T::custom_duration_unit, kWord>(0x3800, 0x4A00, 0x200),      // their unit codes
    VarSingle<&T::flag_word_a, kFlagWordA>(0x4D00),
    VarSingle<&T::item_count, kCount>(0x4E00),
    VarSeries<&T::custom_date, kDay>(0x5000, 0x5900, 0x100),                // custom dates 1-10
    VarSeries<&T::custom_text, kText>(0x5A00, 0x6D00, 0x100, 10),           // custom texts 11-30
    VarSeries<&T::custom_number, kEight>(0x6E00, 0x7700, 0x100, 10),        // custom numbers 11-20
    VarSingle<&T::hyperlink, kHyperlink>(0x8500),
    VarSeries<&T::custom_cost, kEight>(0x8600, 0x8F00, 0x100),              // custom costs 1-10
};
static_assert(VarTypesAreClaimedOnce(kOldItems));

constexpr VarItemRule kOldName = VarSingle<&T::name, kNameIfNone>(0x1A00);

}  // namespace

VarItemTable OldVarItemTable() { return {kOldItems, static_cast<uint32_t>(std::size(kOldItems))}; }

const VarItemRule& OldNameRule() { return kOldName; }

}  // namespace mpp
