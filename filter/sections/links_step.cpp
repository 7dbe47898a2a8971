#include "filter/sections/links_step.h"

#include "filter/sections/sections.h"
#include "filter/tasks/links.h"

namespace mpp {

// The FixedMeta layout keeps its links in TBkndCons "FixedMeta" and "FixedData"; the FixFix
// layout in TBkndCons "FixFix   0". Without either, no table is made and the link columns are
// empty.
void BuildTaskLinks(ProcState* ps) {
    if (ps->doc.fixed_meta_layout && RecordStream(kStorageLinks, kStreamFixedData, ps) != nullptr)
        ReadIndexedLinks(ps);
    else if (RecordStream(kStorageLinks, kStreamFixFix, ps) != nullptr)
        ReadFixFixLinks(ps);
}

}  // namespace mpp
