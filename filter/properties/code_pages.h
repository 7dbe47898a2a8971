// Host character sets for the code pages a property set names, and the lead bytes of the four
// double-byte sets.
#ifndef MPP_FILTER_PROPERTIES_CODE_PAGES_H
#define MPP_FILTER_PROPERTIES_CODE_PAGES_H

#include <cstdint>

namespace mpp {

// Host character sets with a meaning of their own here.
inline constexpr uint32_t kCharsetUtf16 = 0x14b00000;  // UTF-16 text; UTF-8 to the code-page writer
// Held as the document character set while a section whose code page is Unicode is read: it
// tells the text writers to decode 8-bit strings as UTF-8. Never sent to the host.
inline constexpr uint32_t kCharsetUtf8Marker = 0xB000B;
inline constexpr uint32_t kCharsetShiftJis = 0x13A40000;
inline constexpr uint32_t kCharsetGbk = 0x13A80000;
inline constexpr uint32_t kCharsetKorean = 0x13B50000;
inline constexpr uint32_t kCharsetBig5 = 0x13B60000;

inline constexpr uint16_t kCodePageUtf16 = 1200;
inline constexpr uint16_t kCodePageUtf8 = 65001;

// The character set of a code page in a document summary or summary information section.
uint32_t SectionCharset(uint16_t code_page);
// The character set of a code page in a user-defined section.
uint32_t UserSectionCharset(uint16_t code_page);

// Whether byte starts a double-byte character of charset (one of the four sets above; any other
// set has none).
bool IsLeadByte(uint32_t charset, uint32_t byte);

}  // namespace mpp

#endif
