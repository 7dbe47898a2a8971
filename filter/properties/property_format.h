// The OLE property-set stream as the readers see it, and the little shared pieces of reading one.
//
//   Stream header (little-endian):
//   offset  width   field
//   0       4       byte-order mark 0xFFFE and format 0, read as one u32 0x0000FFFE
//   4       20      OS version and class ID (not read)
//   24      4       section count N
//   28      20 × N  section list: 16-byte format ID as stored, u32 section offset
//
//   Section, at its offset S:
//   0       4       section size
//   4       4       property count P
//   8       8 × P   (u32 property ID, u32 value offset from S)
//   A value starts with its u32 type code.
#ifndef MPP_FILTER_PROPERTIES_PROPERTY_FORMAT_H
#define MPP_FILTER_PROPERTIES_PROPERTY_FORMAT_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

struct StreamReader;

inline constexpr uint32_t kPropertySetMagic = 0x0000FFFE;
inline constexpr uint32_t kPropertySetSectionCount = 24;
inline constexpr uint32_t kPropertySetSectionList = 28;
inline constexpr uint32_t kPropertySetFirstSection = 44;  // the first section's offset
inline constexpr uint32_t kSectionListEntrySize = 20;
inline constexpr uint32_t kSectionHeaderSize = 8;
// A section list entry takes 20 bytes, but a stream that does not hold 64 bytes a section is not
// one the readers take: the section counts of both streams are checked against it.
inline constexpr uint32_t kStreamBytesPerSection = 64;
// The section list of a stream of size bytes cannot hold that many sections: the set is damaged
// (a smaller stream than 64 bytes a section is only not taken).
inline bool SectionListOverruns(uint32_t sections, uint32_t size) {
    return uint64_t{kPropertySetSectionList} + uint64_t{sections} * kSectionListEntrySize > size;
}

using FormatId = uint8_t[16];

// Format IDs, as stored.
extern const FormatId kSummaryInformationFormat;
extern const FormatId kSummaryInformationFormatSwapped;  // first three groups byte-swapped
extern const FormatId kDocumentSummaryFormat;
extern const FormatId kUserDefinedFormat;

bool SameFormat(const uint8_t* stored, const FormatId& format);

// Property IDs every section may hold.
inline constexpr uint32_t kPidDictionary = 0;
inline constexpr uint32_t kPidCodePage = 1;
// DocumentSummaryInformation: the document summary's field labels and values.
inline constexpr uint32_t kPidHeadingPairs = 12;
inline constexpr uint32_t kPidDocumentParts = 13;

// Value types.
enum : uint32_t {
    kTypeEmpty = 0,
    kTypeInteger = 3,
    kTypeReal = 5,
    kTypeBoolean = 11,
    kTypeString8 = 30,
    kTypeString16 = 31,
    kTypeFiletime = 64,
    kTypeStringVector = 0x101E,
    kTypeElapsedTime = 0x80000040,  // a FILETIME that counts an amount of time, not a date
};

// Host property codes with a meaning of their own here.
inline constexpr uint32_t kHostTitle = 6;
inline constexpr uint32_t kHostTotalEditingTime = 28;
inline constexpr uint32_t kHostLastSaved = 62;
inline constexpr uint32_t kHostDocumentParts = 74;
inline constexpr uint32_t kHostHeadingPairs = 75;
inline constexpr uint32_t kUserPropertyCodeBase = 500;

// Group tags.
inline constexpr uint32_t kPropertyGroup = 0xA0010004;
inline constexpr uint32_t kPropertyNameGroup = 0x201C0000;
inline constexpr uint32_t kPropertyNameGroupEnd = 0xFFFFFFFF;

// A property's tag: the host code for texts, the type and the code for every other value.
inline uint32_t PropertyTag(uint32_t type, uint32_t code) {
    return type == kTypeString8 || type == kTypeString16 ? code : type * 65536u + code;
}

// The code page of a code-page property whose value is at position (its type is not checked).
uint16_t ReadCodePage(StreamReader* r, uint32_t position);

// The stream's size, measured once per stream and document; the position is left unchanged.
uint32_t StreamSize(StreamReader* r, ProcState* ps);
// Bytes from the position to the end of the stream.
uint32_t BytesLeft(StreamReader* r, ProcState* ps);

// Tells the host that the property set r reads is damaged (its header, section list or a
// property's place); the reading goes on with what it can.
void ReportPropertySetDamage(const StreamReader* r);

// Host memory for a temporary table, into *handle, locked and zero-filled; null (and no handle)
// when memory is short. The caller decides whether that is fatal.
void* TryAllocTable(uint64_t size, MppHandle* handle);

// A property-set stream's section list, as read into the section list handles of the property
// state (locked until FreeSectionList).
struct SectionList {
    const uint32_t* offsets;
    const uint8_t (*formats)[16];
    uint32_t count;
};
// Reads count entries from the position; false when memory for them is short. The caller has
// checked count against what the stream can hold.
bool ReadSectionList(StreamReader* r, uint32_t count, SectionList* list, ProcState* ps);
void FreeSectionList(ProcState* ps);

}  // namespace mpp

#endif
