// Working state of the property-set readers, kept in ProcState.
//
// The readers' temporary tables live in host memory handles held here rather than in locals:
// the host's fatal-error routine does not return, so a table a fatal error interrupted is freed
// later by ReleasePropertyTables (document close). Every normal path frees its own tables.
#ifndef MPP_FILTER_PROPERTIES_PROPERTY_STATE_H
#define MPP_FILTER_PROPERTIES_PROPERTY_STATE_H

#include <cstdint>

#include "filter/frame/working_data.h"
#include "mpp/output.h"

namespace mpp {

struct StreamReader;

// The layouts the property values refer to; each is sent to the host once per document.
enum : uint16_t {
    kLayoutIntegerSent = 0x1,
    kLayoutDateSent = 0x2,
    kLayoutRealSent = 0x4,
};

struct PropertyState {
    uint16_t layout_flags;  // kLayout…Sent
    uint16_t reserved0;
    uint32_t reserved1;
    MppHandle section_offsets;  // a property-set stream's section list: u32 offsets
    MppHandle section_fmtids;   // and their 16-byte format IDs
    MppHandle property_index;   // one section's (property ID, value position) pairs
    MppHandle user_entries;     // a user-defined section's entries
    MppHandle user_lookup;      // the same entries ordered by property ID, for its dictionary
    MppHandle utf8_bytes;       // one UTF-8 text being decoded
    MppHandle utf8_units;
    // The size of the stream last measured by the text writers, so that each length read from
    // it is checked against what it can hold without measuring it again.
    const StreamReader* sized_reader;
    uint32_t sized_reader_size;
    uint32_t reserved2;
    // Where the SummaryInformation title's value was read (its type word; 0: none), its type and
    // the character set it was read in, so that it can be written again as the name of a project
    // summary task that keeps none of its own.
    uint32_t title_position;
    uint32_t title_type;
    uint32_t title_charset;
    uint32_t reserved3;
};

template <>
struct WorkSlot<PropertyState> : WorkSlotAt<PropertyState, &WorkingData::properties> {};

}  // namespace mpp

#endif
