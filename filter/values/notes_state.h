// The support-filter run in progress, kept in ProcState.
#ifndef MPP_FILTER_VALUES_NOTES_STATE_H
#define MPP_FILTER_VALUES_NOTES_STATE_H

#include <cstdint>

#include "filter/frame/working_data.h"
#include "mpp/storage.h"

namespace mpp {

struct StreamReader;  // filter/io/stream_reader.h

// A stream object over bytes the filter holds: a note that the FixFix layout keeps in a chain of
// blocks, read into the note's text buffer, handed to a support filter as one range. It owns
// nothing; closing it only forgets the bytes.
struct MemoryRange {
    StorageObject object;  // the operations, first as in every stream object
    const uint8_t* bytes;
    uint32_t size;
    uint32_t position;
};

// What a note or view item holds while its bytes are handed to a host support filter. It lives
// here and not in the frames of the notes writer because the host's fatal-error routine does
// not return: whatever a run was holding when it was cut short must still be reachable by
// VwStreamClose (ReleaseSupportRun).
struct SupportRunState {
    StorageObject* range;  // the byte range of the note or item; closed when it is done
    MemoryRange memory;    // the range of a note held in its text buffer
    StreamReader* reader;  // the reader over range while the support filter runs
    uint64_t handle;       // the support filter's handle while filter_open
    uint32_t filter_open;  // 1 from a successful FAOpenSupportFilter until FACloseSupportFilter
    uint32_t reserved;
};

template <>
struct WorkSlot<SupportRunState> : WorkSlotAt<SupportRunState, &WorkingData::support_run> {};

}  // namespace mpp

#endif
