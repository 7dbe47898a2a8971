/*
 * Helpers for reading property set streams: they match format identifiers, fetch a code page,
 * bound reads by the stream's size and load the section list. The cached size and the two section
 * table handles live in PropertyState, so calls with the same ProcState share them.
 * ReadSectionList reads from the reader's current position, and its tables last until
 * FreeSectionList or the next ReadSectionList.
 */
#include "filter/properties/property_format.h"

#include <cstring>

#include "filter/frame/memory.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/property_state.h"
#include "mpp/host.h"

namespace mpp {

// F29F85E0-4FF9-1068-AB91-08002B27B3D9, stored little-endian as the format has it, and as some
// writers store it, each group in reading order.
const FormatId kSummaryInformationFormat = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                            0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const FormatId kSummaryInformationFormatSwapped = {0xF2, 0x9F, 0x85, 0xE0, 0x4F, 0xF9, 0x10, 0x68,
                                                   0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
// D5CDD502-2E9C-101B-9397-08002B2CF9AE and D5CDD505-…: the document summary and the
// user-defined properties of DocumentSummaryInformation.
const FormatId kDocumentSummaryFormat = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                         0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
const FormatId kUserDefinedFormat = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                     0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

bool SameFormat(const uint8_t* stored, const FormatId& format) {
    return std::memcmp(stored, format, sizeof(FormatId)) == 0;
}

uint16_t ReadCodePage(StreamReader* r, uint32_t position) {
    ReaderSeek(r, position, kReaderSeekSet);
    ReadU32(r);  // the type
    // Only the low 16 bits count, unsigned: a stored -535 comes back as 65001. The reader is left
    // after them, not put back.
    return static_cast<uint16_t>(ReadU16(r));
}

uint32_t StreamSize(StreamReader* r, ProcState* ps) {
    PropertyState& state = StateOf<PropertyState>(ps);
    // One entry, keyed by the reader's pointer: asking about another reader replaces it.
    if (state.sized_reader != r) {
        uint32_t position = ReaderTell(r);
        state.sized_reader_size = ReaderSize(r);
        state.sized_reader = r;
        ReaderSeek(r, position, kReaderSeekSet);
    }
    return state.sized_reader_size;
}

uint32_t BytesLeft(StreamReader* r, ProcState* ps) {
    uint32_t size = StreamSize(r, ps);
    uint32_t position = ReaderTell(r);
    // At or past the end the answer is 0; with size 100 and position 104 the subtraction would
    // wrap to 4294967292.
    return position < size ? size - position : 0;
}

void ReportPropertySetDamage(const StreamReader* r) { ReportDamage(r, MPP_DAMAGE_PROPERTY_SET); }

// Returns zeroed memory, or null with *handle set to 0, whichever step failed.
void* TryAllocTable(uint64_t size, MppHandle* handle) {
    *handle = SYSNativeAlloc(size);
    if (*handle == 0) return nullptr;
    void* p = SYSNativeLock(*handle);
    if (p == nullptr) {
        SYSNativeFree(*handle);
        *handle = 0;
        return nullptr;
    }
    std::memset(p, 0, size);
    return p;
}

bool ReadSectionList(StreamReader* r, uint32_t count, SectionList* list, ProcState* ps) {
    PropertyState& state = StateOf<PropertyState>(ps);
    // The handles are about to be overwritten, so earlier tables go first; lists from a previous
    // call lose their memory here.
    FreeSectionList(ps);
    *list = SectionList{nullptr, nullptr, 0};
    if (count == 0) return true;
    // Widened before multiplying: a count of 0x10000000 times 16 would wrap to 0 in 32 bits.
    auto* offsets = static_cast<uint32_t*>(TryAllocTable(uint64_t{count} * 4, &state.section_offsets));
    auto* formats = static_cast<uint8_t(*)[16]>(TryAllocTable(uint64_t{count} * 16, &state.section_fmtids));
    // One allocation may have succeeded, so both are released.
    if (offsets == nullptr || formats == nullptr) {
        FreeSectionList(ps);
        return false;
    }
    // Each stream entry is 20 bytes, the identifier then its offset, split here into two parallel
    // tables.
    for (uint32_t i = 0; i < count; ++i) {
        for (uint8_t& b : formats[i]) b = static_cast<uint8_t>(ReadByte(r));
        offsets[i] = ReadU32(r);
    }
    *list = SectionList{offsets, formats, count};
    return true;
}

void FreeSectionList(ProcState* ps) {
    FreeHandle(&StateOf<PropertyState>(ps).section_offsets);
    FreeHandle(&StateOf<PropertyState>(ps).section_fmtids);
}

}  // namespace mpp
