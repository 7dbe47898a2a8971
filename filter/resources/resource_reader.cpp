// Finding and decoding resource records. Until the resource readers land, none is found.
#include <cstring>

#include "filter/sections/record_readers.h"
#include "filter/sections/sections.h"

namespace mpp {

void ResetResourceRecord(ProcState* ps) {
    std::memset(static_cast<void*>(&ps->work.resource), 0, sizeof ps->work.resource);
}

uint32_t ReadNextResource(ProcState*) { return kNoRecord; }
void ReleaseResourceTexts(ProcState*) {}
uint32_t LocateFixedMetaResource(uint32_t, ProcState*) { return 0; }
uint32_t FindFixFixResource(uint32_t, ProcState*) { return 0; }

}  // namespace mpp
