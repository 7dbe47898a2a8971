// The host's support filters: converters the filter hands embedded documents to (notes and the
// view storage's embedded items), behind FAOpenSupportFilter, FASwitchFilterContext and
// FACloseSupportFilter of mpp/host.h.
//
// A converter is chosen by the first bytes of the range it is opened on; only RTF ("{\rtf") has
// one, so any other range gets "no support filter" (FAOpenSupportFilter answers non-zero) and
// the filter writes nothing for it. An RTF converter writes the document's text (or its RTF,
// see SetNotesFormat) into whatever the filter has open (a notes field or an embedded-item
// group) as one SO_RUN run of UTF-16 units (character set 0x14b00000), through the routine
// table and host values that the filter saved in the support-filter area.
//
// A converter's state is a host object, found through the handle FAOpenSupportFilter hands out
// (a number, never an address, so a stale or foreign handle finds nothing); the working-state
// part of the support-filter area is not used. It keeps the range object it was opened on and
// reads its input through it, whatever the filter puts in the area's input field later.
#ifndef MPP_HOST_SUPPORT_FILTERS_H
#define MPP_HOST_SUPPORT_FILTERS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "mpp/output.h"

namespace mpp::host {

// How an RTF converter writes what it converts, for every document this thread runs from now on.
enum class NotesFormat {
    kPlainText,  // the text a reader sees (the default)
    kRtf         // the RTF as it is stored: every byte up to the closing NUL as one character
};
void SetNotesFormat(NotesFormat format);
NotesFormat GetNotesFormat();

// At most this many bytes of one range are read (64 MiB); the rest of a longer range is not
// converted. Ranges come from the file, whose streams are bounded by its size anyway.
inline constexpr size_t kMaxSupportInputBytes = size_t{64} << 20;

// Called with the bytes of every range a converter runs on, before it writes the range's text:
// session is the first host value of the run (the Session whose sink receives that text), so a
// receiver tells an embedded item from a note by what it has open in that session: the item
// group (SO_GROUP_BEGIN tag 0xA00A0000, value the item ID) or a field. Replaces the previous handler;
// an empty function removes it. Each thread has its own handler, called for the documents it runs.
using ConvertedBytesHandler = std::function<void(HostValue session, const std::vector<uint8_t>& bytes)>;
void SetConvertedBytesHandler(ConvertedBytesHandler handler);

// Converters opened and not yet closed, over the whole process.
uint64_t LiveSupportFilterCount();

}  // namespace mpp::host

#endif
