// The writers of property texts: 8-bit text in the document's code page, UTF-8 text and UTF-16
// text, each read from a property-set stream and handed to the host.
#ifndef MPP_FILTER_PROPERTIES_TEXT_WRITERS_H
#define MPP_FILTER_PROPERTIES_TEXT_WRITERS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

struct StreamReader;

// At most count bytes of 8-bit text in charset, up to a zero byte (the bytes after it are not
// read), sent in runs of up to 256 characters. The four double-byte sets join a lead byte with
// the byte after it; kCharsetUtf16 decodes UTF-8 leniently (a sequence cut short gives what was
// read); any other set gives one character per byte. Stops where the stream ends.
void PutCodePageText(StreamReader* r, uint32_t count, uint32_t charset, ProcState* ps);

// count bytes of UTF-8 text, the last of which (normally its NUL) is not part of the text,
// through a borrowed host buffer as UTF-16; zero characters are left out. Text that is not
// UTF-8 goes out byte by byte. A text longer than the host buffer's 65,535 units is cut there;
// one that runs past the end of the stream is cut at the end. Without memory for decoding, or
// without a host buffer, the text is left out. The stream position afterwards is unspecified.
void PutUtf8Text(StreamReader* r, uint32_t count, ProcState* ps);

// Up to count UTF-16LE units, up to a zero unit (consumed), through a borrowed host buffer in
// charset; cut at 65,535 units or at the end of the stream.
void PutUtf16Text(StreamReader* r, uint32_t count, uint32_t charset, ProcState* ps);

// Decodes count bytes of UTF-8 into units, storing at most *capacity units; *capacity receives
// the number of units the text needs. 0; -1 when that exceeds the capacity given; -2 at once for
// a byte that cannot start a sequence or a sequence that does not fit in count. Continuation
// bytes are not checked; four-byte sequences give a surrogate pair.
int32_t DecodeUtf8(const uint8_t* bytes, uint16_t* units, uint32_t count, uint32_t* capacity);

}  // namespace mpp

#endif
