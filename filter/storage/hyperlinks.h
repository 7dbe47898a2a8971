// The hyperlink structure: the data of a FixedMeta record's hyperlink item and the payload of a
// FixFix record's hyperlink chain, split into the record's three hyperlink texts.
//
//   offset 0   u32  T, size of the whole structure, this word included
//   offset 4   8    not used
//   offset 12       entries until offset T, each:
//                     offset 0   u32  n, text length in bytes
//                     offset 4   u32  kind: 0 display text, 1 address, 2 sub-address (Project
//                                     2010 and later add a fourth entry of kind 3, not shown)
//                     offset 8   u32  not used (12, the header's size, in Microsoft Project's
//                                     files)
//                     offset 12  n    UTF-16LE text (Microsoft Project ends it with a 0 unit)
#ifndef MPP_FILTER_STORAGE_HYPERLINKS_H
#define MPP_FILTER_STORAGE_HYPERLINKS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_fields.h"

namespace mpp {

// Splits the size bytes at bytes, a hyperlink structure, into out's texts: entry of kind k
// replaces text k with its n / 2 units. Entries are read while they start below T and their
// header lies inside the bytes; an entry of length 0 or of another kind is passed over, and one
// whose text would run past the bytes ends the split. Nothing past the bytes is ever read.
void SplitHyperlink(const uint8_t* bytes, uint32_t size, HyperlinkTexts* out, ProcState* ps);

}  // namespace mpp

#endif
