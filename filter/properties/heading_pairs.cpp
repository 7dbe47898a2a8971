#include "filter/properties/heading_pairs.h"

#include <algorithm>
#include <cstring>

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/property_format.h"

namespace mpp {

namespace {

constexpr uint32_t kSlotText = sizeof(SummarySlot::value);
static_assert(sizeof(SummarySlot::label) == kSlotText);

// One string of the vector into text: its first 20 bytes, the rest passed over.
void ReadSlotText(StreamReader* r, char* text, ProcState* ps) {
    uint32_t n = ReadU32(r);
    if (n > BytesLeft(r, ps)) out::Fatal(ps, MPP_FATAL_DATA);
    uint32_t kept = std::min(n, kSlotText);
    std::memset(text, 0, kSlotText);
    for (uint32_t i = 0; i < kept; ++i) text[i] = static_cast<char>(ReadByte(r));
    if (n > kept) ReaderSeek(r, n - kept, kReaderSeekCurrent);
}

}  // namespace

void ReadHeadingPairs(StreamReader* r, uint32_t id, uint32_t position, ProcState* ps) {
    if (id != kPidHeadingPairs && id != kPidDocumentParts) return;
    const uint32_t back = ReaderTell(r);
    // The element count sits just before the first element.
    if (position >= 4 && position <= StreamSize(r, ps)) {
        ReaderSeek(r, position - 4, kReaderSeekSet);
        const uint32_t elements = ReadU32(r);
        const bool pairs = id == kPidHeadingPairs;
        const uint32_t slots = std::min(pairs ? elements / 2 : elements, uint32_t{kSummarySlotCount});
        for (uint32_t j = 0; j < slots; ++j) {
            SummarySlot& slot = ps->doc.summary[j];
            if (pairs) {
                ReadU32(r);  // the label's type
                ReadSlotText(r, slot.label, ps);
                ReadU32(r);  // the paired integer's type and value
                ReadU32(r);
            } else {
                ReadSlotText(r, slot.value, ps);
            }
        }
    }
    ReaderSeek(r, back, kReaderSeekSet);
}

}  // namespace mpp
