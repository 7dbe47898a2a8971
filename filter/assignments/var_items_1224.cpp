// The item type codes of an assignment's "VarMeta" entries in FileId 1224. The custom texts
// 1-30 are codes 0x0F00 + 0x100 (i - 1), confirmed by the generated assignment-text files
// against their XML exports; the hyperlink is code 0x7F00. No file of the corpus carries other
// assignment custom fields in this version, so no other code is read.
#include <iterator>

#include "filter/assignments/assignment_var_items.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum VarForm;

constexpr VarRule kRules[] = {
    Items<&A::custom_text, kText>(0x0F00, 0x2C00, 0x100),
    Item<&A::hyperlink, kHyperlink>(0x7F00),
};
static_assert(TypesAreClaimedOnce(kRules));

}  // namespace

VarTable OldVarItems() { return {kRules, static_cast<uint32_t>(std::size(kRules))}; }

}  // namespace mpp
