// RTF, as notes and view items of project files hold it: recognising it, and turning it into
// the plain text a reader of the note sees.
//
// The input is bytes from the file, so the converter is written for damaged and hostile input:
// it never reads outside the span, keeps its group stack on the heap and bounded, makes progress
// on every byte, and stops at the first NUL (notes end in one), at the close of the outermost
// group, or at the end of the span, whichever comes first.
#ifndef MPP_HOST_RTF_H
#define MPP_HOST_RTF_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace mpp::host {

// At most this many UTF-16 units of text come out of one document (1 Mi units, about 500 pages
// of text); the rest is dropped. A note longer than this is not a note a person typed.
inline constexpr size_t kMaxRtfTextUnits = size_t{1} << 20;
// Groups nested deeper than this are damaged input: their content is dropped (their braces are
// still counted, so the groups around them close where they should).
inline constexpr size_t kMaxRtfGroupDepth = 256;

// True when bytes begin with "{\rtf".
bool LooksLikeRtf(std::span<const uint8_t> bytes);

// The text of the document: characters in the document's code page (\ansicpg, 1252 when not
// given; a font's \fcharset or \cpg where the text selects that font) and \uN escapes (with
// their \ucN fallbacks skipped) as UTF-16; \par, \line, \sect, \page and \row as one U+000A,
// \tab and \cell as U+0009; font, colour and style tables, information, pictures, objects,
// headers, footers, footnotes, field instructions and every \* destination left out; trailing
// line breaks removed.
std::u16string RtfToText(std::span<const uint8_t> rtf, size_t max_units = kMaxRtfTextUnits);

// The RTF itself, for a host that keeps notes as RTF: every byte up to the first NUL (or the
// end) as one UTF-16 unit of the same value, at most max_units of them.
std::u16string RtfSourceText(std::span<const uint8_t> rtf, size_t max_units = kMaxRtfTextUnits);

}  // namespace mpp::host

#endif
