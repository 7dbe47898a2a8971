// Notes and the view storage's embedded items. The filter does not decode either: it hands the
// bytes of each one to a host support filter, which converts them and writes its output through
// the host's own routines while the filter waits (a nested, synchronous run).
//
// The support-filter area (mpp/support.h, inside ResumeData) is the nested run's working state:
// it is zeroed before every run and holds a copy of the routine table and the host values, which
// the support filter writes through; the routine table is the same after a run as before it.
#ifndef MPP_FILTER_VALUES_NOTES_H
#define MPP_FILTER_VALUES_NOTES_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"
#include "mpp/storage.h"

namespace mpp {

// The tag of the group around an embedded item's converted content (SO_GROUP_BEGIN / SO_GROUP_END).
inline constexpr uint32_t kEmbeddedItemTag = 0xA00A0000u;
// The view item ID before the first item; each item adds the item counter to it.
inline constexpr uint32_t kViewItemIdBase = 0x30000000u;

// Opens a support filter on range, runs it and closes it; false when no support filter opened
// for the range (nothing was written then). The caller keeps and closes range either way. When
// no reader can be made over the range (memory exhausted) the support filter is closed again
// without being run; it did open, so the result is true.
bool RunSupportFilter(StorageObject* range, ProcState* ps);

// Writes the notes field of the current record of kind; begins the field itself, the caller ends
// it. The note is the record's notes range of "Var2Data" or, without one, the bytes of the kind's
// notes text buffer (the FixFix layout reads a note's RTF there from its chain). A record with
// neither gets an empty field. Otherwise the field begins without a typed value and holds
// whatever the support filter wrote; the range is cleared and the kind's notes text buffer
// released afterwards, whether or not a support filter could be opened.
void PutNotes(RecordKind kind, ProcState* ps);

// Delivers the embedded items of the view entry at offset of "CV_iew" "Var2Data": u32 total
// length, nine u32 lengths (three per item kind, 0: absent), then the items' bytes back to back.
// Does not check the lengths against the stream: an item that lies outside it simply does not
// open.
void DeliverViewItems(uint32_t offset, ProcState* ps);

// Delivers one embedded item of kind 0, 1 or 2 from [begin, begin + length) of "CV_iew"
// "Var2Data". Counts the attempt; writes nothing when the range or a support filter cannot be
// opened, otherwise the item's heading, its group and the support filter's output in it.
void DeliverEmbeddedItem(uint32_t kind, uint32_t begin, uint32_t length, ProcState* ps);

// Releases what an interrupted run still holds (its reader, support filter and range): for
// VwStreamClose, after a fatal error cut a run short. Does nothing when no run is in progress.
void ReleaseSupportRun(ProcState* ps);

}  // namespace mpp

#endif
