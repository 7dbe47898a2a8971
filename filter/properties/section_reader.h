// One section of a property set: its code page, and each property its map knows delivered to
// the host as a tagged group around the value.
#ifndef MPP_FILTER_PROPERTIES_SECTION_READER_H
#define MPP_FILTER_PROPERTIES_SECTION_READER_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

struct StreamReader;

// Reads the section at the stream's position. map gives the host property code of each
// property ID below map_length (0: not delivered). The section's code page sets *charset and is
// sent as the document character set; a Unicode code page leaves UTF-16 in *charset afterwards.
// The date layout is sent before the first property delivered in the document (*layout_flags).
// 0; also 0, reading nothing, when the section's size or property index runs past the end of
// the stream; 1 for a property count no section can hold.
int32_t ReadPropertySection(StreamReader* r, uint32_t* charset, const uint32_t* map, uint32_t map_length,
                            uint16_t* layout_flags, ProcState* ps);

}  // namespace mpp

#endif
