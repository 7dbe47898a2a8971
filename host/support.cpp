// Support filters convert embedded items (notes, view items) for the filter. None is available
// yet: a later change adds the converters behind FAOpenSupportFilter.
#include <cstddef>

#include "mpp/host.h"
#include "mpp/support.h"

extern "C" {

int32_t FAOpenSupportFilter(StorageObject*, uint32_t, SupportRoutineBlock*, uint64_t*) {
    return 1;  // no support filter for any format
}

// The context area lives inside a SupportFilterArea, whose owner field names the ProcState to go
// back to.
void* FASwitchFilterContext(void* context_area, OutputRoutineTable*) {
    if (context_area == nullptr) return nullptr;
    auto* area = reinterpret_cast<SupportFilterArea*>(static_cast<unsigned char*>(context_area) -
                                                      offsetof(SupportFilterArea, context));
    return area->owner;
}

void FACloseSupportFilter(uint64_t) {}  // no handle is ever handed out yet

}  // extern "C"
