// The texts of the project's outline-code values, from TBkndOutlCode: read once per document by
// the section driver before the first section, and looked up by value ID for the task, resource
// and assignment rows.
#ifndef MPP_FILTER_LOOKUPS_OUTLINE_CODES_H
#define MPP_FILTER_LOOKUPS_OUTLINE_CODES_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/proc_state.h"
#include "filter/lookups/lookups_state.h"

namespace mpp {

// One outline-code value of TBkndOutlCode: its ID and text. Entries are kept sorted by value ID,
// then by their place in "VarMeta", so that the first entry of an ID is found by binary search.
struct OutlineCodeValue {
    uint32_t value_id;
    uint32_t position;  // entry number in "VarMeta"
    HandleBuffer text;
};

// Reads the outline-code value texts, unless they have been read (the FixFix layout has none).
void LoadOutlineCodeValues(ProcState* ps);

// The text of an outline-code value, or null when there is none.
const HandleBuffer* FindOutlineCodeValue(uint32_t value_id, const ProcState* ps);

// Frees the value texts; the values are unread afterwards.
void ReleaseOutlineCodeValues(ProcState* ps);

}  // namespace mpp

#endif
