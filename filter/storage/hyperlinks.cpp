// The hyperlink structure of both layouts (see hyperlinks.h).
#include "filter/storage/hyperlinks.h"

#include <algorithm>
#include <iterator>

#include "filter/frame/memory.h"
#include "filter/storage/storage_internal.h"

namespace mpp {

using storage::AllocText;
using storage::LoadU16;
using storage::LoadU32;

namespace {

// Walks the entries of a hyperlink structure in one forward pass, and the kind in each header
// picks the member of HyperlinkTexts that receives the text.
constexpr uint32_t kHyperlinkSize = 0;
constexpr uint32_t kHyperlinkEntries = 12;
constexpr uint32_t kEntryLength = 0;
constexpr uint32_t kEntryKind = 4;
constexpr uint32_t kEntryHeaderSize = 12;

// The text each entry kind fills, by kind.
constexpr HandleBuffer HyperlinkTexts::*kTextOfKind[] = {&HyperlinkTexts::text, &HyperlinkTexts::address,
                                                         &HyperlinkTexts::sub_address};

}  // namespace

void SplitHyperlink(const uint8_t* bytes, uint32_t size, HyperlinkTexts* out, ProcState* ps) {
    const uint32_t end = size >= 4 ? std::min(LoadU32(bytes + kHyperlinkSize), size) : 0;
    // Since end never exceeds size, size - at cannot wrap here. With T and size both 40, an entry
    // at 12 with n = 8 puts four units in its text and moves at to 32, where 8 bytes are too few
    // for another header.
    for (uint32_t at = kHyperlinkEntries; at < end && size - at >= kEntryHeaderSize;) {
        const uint32_t n = LoadU32(bytes + at + kEntryLength);
        const uint32_t kind = LoadU32(bytes + at + kEntryKind);
        at += kEntryHeaderSize;
        if (n == 0 || kind >= std::size(kTextOfKind)) continue;
        // Comparing n with the bytes left, not at + n with size, keeps a huge n from wrapping
        // around 32 bits.
        if (n > size - at) break;
        HandleBuffer* field = &(out->*kTextOfKind[kind]);
        FreeHandleBuffer(field);
        uint16_t* text = AllocText(field, n / 2, ps);
        for (uint32_t i = 0; i < n / 2; ++i) text[i] = static_cast<uint16_t>(LoadU16(bytes + at + size_t{2} * i));
        field->count = n / 2;
        at += n;
    }
}

}  // namespace mpp
